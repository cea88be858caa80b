// The state folder as the service's user sees it. The tests run as root, who may write anything,
// so each check runs in a child process that has become an unprivileged user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/status_file.h"
#include "app/verificacao_etapas.h"
#include "tests/support/temp_dir.h"

namespace quorvel::app {
namespace {

namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;

// The state folder's lines, as checked by the user nobody, "<level> <text>" each.
std::string CheckedAsNobody(const std::string& folder) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        if (setgid(Nobody) != 0 || setuid(Nobody) != 0) _exit(126);
        AmbienteVerificacao ambiente;
        ambiente.Pastas = ProgramFolders::Portable(folder);
        Relatorio relatorio;
        VerificarPastaEstado(ambiente, relatorio);
        std::string text;
        for (const auto& linha : relatorio.Linhas)
            text += std::to_string(static_cast<int>(linha.Grau)) + " " + linha.Texto + "\n";
        if (write(pipeEnds[1], text.data(), text.size()) < 0) _exit(125);
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string text;
    char chunk[512];
    for (ssize_t got; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) return "child failed";
    return text;
}

TEST(VerificacaoPasta, WhatTheServicesUserCannotWriteIsNamed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    test_support::TempDir state;
    const std::string folder = state.Path() + "/";
    const std::string status = folder + StatusFileName;
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::string expected;  // level, then the start of the text
    } cases[] = {
        {"a folder of root only", [&] { fs::permissions(folder, fs::perms::owner_all); },
         "2 " + folder + " (dono root:root, modo 0700) n\xE3o pode ser escrita por este usu\xE1rio (nobody)"},
        {"status.json left by root",
         [&] {
             fs::permissions(folder, fs::perms::all);
             state.WriteFile(StatusFileName, "{}");
             fs::permissions(status, fs::perms::owner_read | fs::perms::owner_write);
         },
         "2 n\xE3o podem ser escritos por este usu\xE1rio (nobody): " + status + "."},
        {"a writable leftover of root", [&] { fs::permissions(status, fs::perms::all); },
         "1 arquivos do root deixados por uma execu\xE7\xE3o como root: " + status + "."},
        {"everything writable", [&] { fs::remove(status); }, "0 " + folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const std::string lines = CheckedAsNobody(folder);
        EXPECT_EQ(lines.rfind(c.expected, 0), 0u) << lines;
        EXPECT_EQ(lines.find('\n'), lines.size() - 1) << "one line: " << lines;
    }
}

}  // namespace
}  // namespace quorvel::app
