/*
 * Reports how cycles get launched on this machine. It says whether a cycle holds the database lock
 * right now, and whether the timer file and the session autostart entry are both set up. When both
 * launchers are present it adds an Aviso, since the two take turns on the same base. Otherwise a
 * single Ok names the launcher in use, or says there is none.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/verificacao_etapas.h"
#include "integration/cycle_lock.h"

namespace quorvel::app {

namespace {

const char* const Item = "Execu\xE7\xE3o";
const char* const Timer = "quorvel-integracao.timer";
const char* const Autostart = "quorvel-integracao.desktop";

// An autostart entry the desktop honours: present and neither hidden nor turned off.
bool AutostartAtivo(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A missing or unreadable entry counts as not active.
    if (!file) return false;
    // The whole file is read and both markers are searched as plain substrings anywhere in it.
    const std::string content(std::istreambuf_iterator<char>(file), {});
    return content.find("Hidden=true") == std::string::npos &&
           content.find("X-GNOME-Autostart-enabled=false") == std::string::npos;
}

}  // namespace

void VerificarExecucao(data::Connection* conexao, const AmbienteVerificacao& ambiente, Relatorio& relatorio) {
    // The lock is checked only with a connection; a null one, after a failed attach, skips it, and
    // the launchers are still checked.
    if (conexao != nullptr) {
        if (integration::CycleLock(*conexao).IsFree())
            relatorio.Ok(Item, "nenhum ciclo roda agora nesta base");
        else
            relatorio.Aviso(
                Item,
                "um ciclo roda agora nesta base; outro que comece agora \xE9 pulado at\xE9 que ele "
                "termine.");
    }
    std::error_code ignored;
    // The folder strings are joined directly to the file names, so they must end in a separator.
    // An error from exists, such as a missing permission, counts as no timer.
    const bool timer = std::filesystem::exists(ambiente.PastaTimers + Timer, ignored);
    const bool autostart = AutostartAtivo(ambiente.PastaAutostart + Autostart);
    if (timer && autostart) {
        relatorio.Aviso(Item,
                        std::string("o timer ") + Timer +
                            " est\xE1 ativo e o programa da bandeja inicia com a "
                            "sess\xE3o (" +
                            ambiente.PastaAutostart + Autostart +
                            "): os dois se revezam na mesma base. Escolha um: sudo systemctl disable --now " +
                            Timer + ", ou Hidden=true na entrada de autostart.");
    } else {
        // Example: the timer file exists and the autostart entry contains Hidden=true, so
        // autostart is false and the line says the cycle runs by the timer.
        relatorio.Ok(Item, timer       ? std::string("pelo timer ") + Timer
                           : autostart ? "pelo programa da bandeja, ao iniciar a sess\xE3o"
                                       : "nem timer nem autostart configurados; rode quorvel-ciclo por "
                                         "conta pr\xF3pria");
    }
}

}  // namespace quorvel::app
