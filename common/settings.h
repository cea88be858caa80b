#pragma once

#include <string>
#include <string_view>

namespace quorvel::common {

// The name of the optional settings file in the program folder.
inline constexpr const char* SettingsFileName = "integracao.ini";

// The program's own settings (integracao.ini). Every member starts at its default, so a missing
// file, an empty file or a file that sets only some keys all give a complete set.
struct Settings {
    // Folder of the daily log files. Empty: "logs" in the state folder; a relative path is taken
    // from the state folder.
    std::string PastaLogs;
    // Days a daily log file is kept; 0 keeps every file.
    int DiasLogs = 30;
    // Requests a pass keeps in flight, each over a connection of its own; 1 sends one at a time.
    int RequisicoesSimultaneas = 1;
    // Minutes an open read-write transaction of another connection may hold back the recorded end
    // of the change windows; one open longer is passed over.
    int LimiteTransacaoLonga = 8 * 60;
    // Minutes the tray program waits from the end of one cycle to the start of the next. At most
    // 20, so that a program that keeps its pace is never taken for a stopped one by --status.
    int IntervaloMinutos = 10;
};

// Reads "key=value" lines. Blank lines and lines whose first non-blank character is '#' or ';' are
// skipped; blanks around keys and values are dropped; keys are matched without regard to case.
// fileName only names the file in error messages. Raises common::Exception naming the file, the
// line and the key for an unknown key, a key given twice, a value that is not valid for its key,
// or a line without '='.
Settings ParseSettings(std::string_view text, const std::string& fileName);

// The settings of integracao.ini in folder (given with its trailing '/'); the defaults when the
// file does not exist. A file that exists but cannot be read, or does not parse, raises
// common::Exception naming it.
Settings ReadSettings(const std::string& folder);

}  // namespace quorvel::common
