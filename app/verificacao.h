#pragma once

#include <string>
#include <vector>

#include "app/program_folder.h"
#include "integration/entity_descriptor.h"

namespace quorvel::app {

// How ready one part of the installation is. The order is the order of gravity.
enum class Nivel { Ok = 0, Aviso = 1, Erro = 2 };

// One line of the readiness check: what was checked and, unless it is fine, what to do.
// Texts are Windows-1252.
struct LinhaVerificacao {
    Nivel Grau = Nivel::Ok;
    std::string Item;   // the part checked: "database.ini", "Banco", "Direitos", ...
    std::string Texto;  // what was found, and the fix in a technician's words
};

// Where the readiness check looks, beside the program's own folders.
struct AmbienteVerificacao {
    ProgramFolders Pastas;
    // The synchronised tables (the catalogue's list; the app hands it in).
    std::vector<integration::EntityDescriptor> Entidades;
    // Where a timer enabled at boot and a desktop autostart entry would be set up.
    std::string PastaTimers = "/etc/systemd/system/timers.target.wants/";
    std::string PastaAutostart = "/etc/xdg/autostart/";
};

// Checks, in this order, the files, the state folder, the database (attachment, schema, rights,
// indexes), PAR_GERAL and the service, and the ways the program is set up to run. Changes
// nothing: no record is sent, nothing is written to the database or the state folder.
std::vector<LinhaVerificacao> VerificarInstalacao(const AmbienteVerificacao& ambiente);

// 0 when every line is OK, 1 with an AVISO and no ERRO, 2 with an ERRO.
int StatusVerificacao(const std::vector<LinhaVerificacao>& linhas);

// "OK    item: text", "AVISO item: text" or "ERRO  item: text", one line each.
std::string TextoVerificacao(const std::vector<LinhaVerificacao>& linhas);

}  // namespace quorvel::app
