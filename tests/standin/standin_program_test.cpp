#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// Runs the executable as a demo script does and reads its standard output.
class StandinProcess {
public:
    StandinProcess() {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        // The fork result is not checked for failure, so a failed fork leaves pid at -1.
        pid = fork();
        if (pid == 0) {
            // In the child, the pipe's write end replaces standard output. Both original
            // descriptors are closed so that only stdout keeps the pipe open.
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            // STANDIN_PROGRAM is a path supplied when the test is built. Port 0 lets the program
            // pick its own port, which it then prints. The password contains '@', and the account
            // parser splits only at the first colon.
            execl(STANDIN_PROGRAM, STANDIN_PROGRAM, "--port", "0", "--account", "caixa@loja.com.br:s3nh@",
                  "--id-base", "50", "--dump-summary", static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit skips the parent's atexit handlers and stdio
            // buffers that the child inherited.
            _exit(127);
        }
        // The parent drops its write end, so EOF on the read end means the child has closed its
        // stdout, normally by exiting.
        close(fds[1]);
        output = fdopen(fds[0], "r");
    }
    ~StandinProcess() {
        // After Terminate the child is already reaped, so it must not be signalled again.
        if (pid > 0 && !reaped) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (output) fclose(output);
    }
    StandinProcess(const StandinProcess&) = delete;
    StandinProcess& operator=(const StandinProcess&) = delete;

    std::string ReadLine() {
        std::string line;
        // Reads up to the newline, which is dropped. At EOF it returns whatever was read, possibly
        // an empty string.
        for (int c; (c = fgetc(output)) != EOF && c != '\n';) line += static_cast<char>(c);
        return line;
    }
    std::string ReadRest() {
        std::string rest;
        // Blocks until the child closes its stdout, so it is meant to be called after Terminate.
        for (int c; (c = fgetc(output)) != EOF;) rest += static_cast<char>(c);
        return rest;
    }
    // The exit status after SIGTERM, or -1 when the program did not exit normally.
    int Terminate() {
        kill(pid, SIGTERM);
        int status = 0;
        // The wait is blocking. The child is expected to handle SIGTERM by printing its summary
        // and exiting.
        waitpid(pid, &status, 0);
        reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid = -1;
    bool reaped = false;
    FILE* output = nullptr;
};

TEST(StandinProgramTest, PrintsItsAddressAndOnSigtermWhatEachResourceReceived) {
    StandinProcess process;
    const std::string prefix = "listening on http://127.0.0.1:";
    const std::string first = process.ReadLine();
    // rfind at position 0 is a prefix test. The trailing port is whatever the child chose.
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;

    httplib::Client client(first.substr(std::string("listening on ").size()));
    const auto login =
        client.Post("/sessions", R"({"email":"caixa@loja.com.br","password":"s3nh@"})", "application/json");
    ASSERT_TRUE(login);
    ASSERT_EQ(login->status, 200);
    const httplib::Headers authorization{
        {"Authorization", "Bearer " + nlohmann::json::parse(login->body).value("token", "")}};
    ASSERT_EQ(client.Post("/moedas", authorization, "{}", "application/json")->status, 201);
    ASSERT_EQ(client.Post("/moedas", authorization, "{}", "application/json")->status, 201);
    // The 51 in the path is tied to the --id-base 50 given to the child.
    ASSERT_EQ(client.Put("/moedas/51", authorization, "{}", "application/json")->status, 200);
    ASSERT_EQ(client.Post("/pedvendafechamentos", authorization, "{}", "application/json")->status, 201);
    // The client's connection is closed before the child is asked to stop.
    client.stop();

    EXPECT_EQ(process.Terminate(), 0);
    const std::string summary = process.ReadRest();
    // Every resource appears, even those never touched, with /moedas showing two creates and one
    // update, and the last line ends in a newline.
    EXPECT_EQ(summary,
              "rescontroles: 0 created, 0 updated\n"
              "moedas: 2 created, 1 updated\n"
              "formapagamentos: 0 created, 0 updated\n"
              "resgarcons: 0 created, 0 updated\n"
              "centcustos: 0 created, 0 updated\n"
              "produtounidades: 0 created, 0 updated\n"
              "produtogrupos: 0 created, 0 updated\n"
              "pessoagrupos: 0 created, 0 updated\n"
              "bancos: 0 created, 0 updated\n"
              "pessoas: 0 created, 0 updated\n"
              "produtos: 0 created, 0 updated\n"
              "pargerals: 0 created, 0 updated\n"
              "parrestaurantes: 0 created, 0 updated\n"
              "parvendas: 0 created, 0 updated\n"
              "pedvendas: 0 created, 0 updated\n"
              "pedvendaitems: 0 created, 0 updated\n"
              "pedvendafechamentos: 1 created, 0 updated\n");
}

}  // namespace
