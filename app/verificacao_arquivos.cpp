/*
 * Checks the installation's files and the state folder for the readiness report. VerificarArquivos
 * reads database.ini and warns on each unknown key, suggesting a near known key. It parses the
 * connection settings and returns the parameter lines the database checks connect with, or none
 * when the file is missing, unreadable or invalid, and then checks the settings file.
 * VerificarPastaEstado checks that the state folder exists and is writable. It then checks that
 * the log folder, today's log and the status file can be written by this user and by the group,
 * and looks for files owned by root.
 */
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/cycle_journal.h"
#include "app/daily_log_file.h"
#include "app/status_file.h"
#include "app/verificacao_etapas.h"
#include "common/settings.h"
#include "data/connection_settings.h"

namespace quorvel::app {

namespace {

namespace fs = std::filesystem;

const char* const Ini = "database.ini";

// The keys of the ERP's database.ini; the connection uses some and ignores the others.
const char* const ChavesConhecidas[] = {"DriverName",
                                        "Database",
                                        "RoleName",
                                        "User_Name",
                                        "Password",
                                        "ServerCharSet",
                                        "SQLDialect",
                                        "ErrorResourceFile",
                                        "LocaleCode",
                                        "BlobSize",
                                        "CommitRetain",
                                        "WaitOnLocks",
                                        "Interbase TransIsolation",
                                        "Trim Char"};

// Each byte is cast to unsigned char before toupper, since a negative char is not a valid
// argument.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Removes spaces and tabs at both ends; a line of only blanks gives an empty string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Edits (insert, delete, replace) from a to b, letter case ignored.
std::size_t Distancia(const std::string& a, const std::string& b) {
    const std::string x = Upper(a);
    const std::string y = Upper(b);
    // Levenshtein distance kept in one row. row[j] holds the distance from the first i letters of
    // x to the first j of y. diagonal keeps the previous row's row[j-1] before it is overwritten.
    std::vector<std::size_t> row(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const std::size_t above = row[j];
            // Takes the cheapest of three steps: deletion (the row above plus one), insertion
            // (row[j-1] plus one), or a substitution or match (diagonal). For example, "Pasword"
            // to "Password" is one insertion.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

// The known key nearest to key, when one is near enough to be what was meant.
std::string ChaveMaisProxima(const std::string& key) {
    std::string nearest;
    // Only a distance of 3 or less qualifies. On a tie the earlier key in ChavesConhecidas wins,
    // because the comparison is strict. For example, "UserName" is 1 from "User_Name".
    std::size_t best = 4;  // more edits than this is another word
    for (const char* known : ChavesConhecidas) {
        const std::size_t distance = Distancia(key, known);
        if (distance < best) {
            best = distance;
            nearest = known;
        }
    }
    // Empty when no known key is within 3 edits.
    return nearest;
}

// A user's name, or its number when it has none.
std::string NomeUsuario(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    // A fixed 4096-byte buffer: when the entry does not fit, the call fails and the number is
    // shown instead of the name.
    std::vector<char> buffer(4096);
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return entry.pw_name;
    return "uid " + std::to_string(uid);
}

// A group's name, or its number when it has none.
std::string NomeGrupo(gid_t gid) {
    group entry{};
    group* found = nullptr;
    std::vector<char> buffer(4096);
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return entry.gr_name;
    return "gid " + std::to_string(gid);
}

std::string Usuario() {
    return NomeUsuario(geteuid());
}

bool Existe(const std::string& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

// Whether this user may write path, or make it (and the folders missing above it) when it does
// not exist yet.
bool Gravavel(const std::string& path) {
    // Climbs to the nearest existing ancestor and asks access() about it, since a missing path
    // would be created inside that folder. For example, for logs/today's log with logs missing,
    // the state folder is checked.
    fs::path existing = fs::path(path);
    while (!Existe(existing.string()) && existing.has_parent_path() && existing != existing.parent_path())
        existing = existing.parent_path();
    return access(existing.c_str(), W_OK) == 0;
}

std::string Modo(const struct stat& info) {
    char text[8];
    // Permission bits plus setuid, setgid and sticky, in octal; a folder made with mode 2770 shows
    // 2770.
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return text;
}

}  // namespace

std::vector<std::string> VerificarArquivos(const AmbienteVerificacao& ambiente, Relatorio& relatorio) {
    // Config is joined with no separator, so it must end in a slash for this path to be right.
    const std::string path = ambiente.Pastas.Config + Ini;
    std::vector<std::string> lines;
    if (!Existe(path)) {
        relatorio.Erro(
            Ini,
            path + " n\xE3o existe: crie-o com as linhas Database, User_Name e Password da base do ERP.");
    } else if (access(path.c_str(), R_OK) != 0) {
        relatorio.Erro(
            Ini, path + " n\xE3o pode ser lido por este usu\xE1rio (" + Usuario() +
                     "): deixe-o do grupo do servi\xE7o e leg\xEDvel por ele (chown root:quorvel " + path +
                     "; chmod 0640 " + path + ").");
    } else {
        // Read whole in binary, with no newline translation, then split into parameter lines.
        std::ifstream file(path, std::ios::binary);
        lines = data::SplitParameterLines(std::string(std::istreambuf_iterator<char>(file), {}));
        bool keysKnown = true;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::size_t equals = lines[i].find('=');
            if (equals == std::string::npos) continue;
            const std::string key = Trimmed(lines[i].substr(0, equals));
            // Keys compare case-insensitively, so "database" counts as the known Database.
            const bool known = std::any_of(std::begin(ChavesConhecidas), std::end(ChavesConhecidas),
                                           [&](const char* k) { return Upper(key) == Upper(k); });
            if (known) continue;
            keysKnown = false;
            const std::string nearest = ChaveMaisProxima(key);
            // The reported line number is one-based and counted over the split parameter lines.
            relatorio.Aviso(Ini, "a chave \"" + key + "\" (linha " + std::to_string(i + 1) +
                                     ") \xE9 desconhecida e o programa a ignora" +
                                     (nearest.empty() ? "." : "; quis dizer \"" + nearest + "\"?"));
        }
        // portable.ini moves the database into the state folder, as the program does.
        if (Existe(ambiente.Pastas.Config + "portable.ini") && lines.size() > 1)
            lines[1] = "Database=" + ambiente.Pastas.State + "qrvbd.fdb";
        try {
            const data::ConnectionSettings settings = data::ConnectionSettings::Parse(lines);
            // The OK line appears only when every key was known, since unknown keys already gave
            // AVISO lines. Parsing runs either way, so an invalid file still gives ERRO.
            if (keysKnown) relatorio.Ok(Ini, path + " lido; Database=" + settings.Database);
        } catch (const std::exception& error) {
            relatorio.Erro(Ini, path + ": " + error.what());
            // Cleared so VerificarInstalacao does not try to connect with lines that failed to
            // parse.
            lines.clear();
        }
    }

    // Runs whatever happened to database.ini; a missing settings file is reported as OK with
    // default values.
    try {
        common::ReadSettings(ambiente.Pastas.Config);
        const std::string settingsPath = ambiente.Pastas.Config + common::SettingsFileName;
        relatorio.Ok(common::SettingsFileName,
                     Existe(settingsPath) ? settingsPath + " lido" : "sem o arquivo: valores padr\xE3o");
    } catch (const std::exception& error) {
        relatorio.Erro(common::SettingsFileName, std::string(error.what()) + " Corrija a linha ou apague-a.");
    }
    return lines;
}

void VerificarPastaEstado(const AmbienteVerificacao& ambiente, Relatorio& relatorio) {
    const char* const item = "Pasta de estado";
    const std::string folder = ambiente.Pastas.State;
    struct stat info {};
    // A path that exists but is not a folder is reported as missing, and the remaining checks are
    // skipped.
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        relatorio.Erro(item, folder + " n\xE3o existe: crie-a (install -d -o quorvel -g quorvel -m 2770 " +
                                 folder + ").");
        return;
    }
    const std::string found = folder + " (dono " + NomeUsuario(info.st_uid) + ":" + NomeGrupo(info.st_gid) +
                              ", modo " + Modo(info) + ")";
    // The folder's own write access is checked first, and the step ends when it is lacking.
    if (access(folder.c_str(), W_OK) != 0) {
        relatorio.Erro(item, found + " n\xE3o pode ser escrita por este usu\xE1rio (" + Usuario() +
                                 "): chown quorvel:quorvel " + folder + "; chmod 2770 " + folder);
        return;
    }

    common::Settings settings;
    try {
        settings = common::ReadSettings(ambiente.Pastas.Config);
    } catch (const std::exception&) {
        // Already reported with the files; the default log folder is checked.
    }
    const std::string logs = CycleJournal::LogFolder(folder, settings);
    // The log named for the local date at the time of the check.
    const std::string today = logs + "/" + DailyLogFile::FileName(common::DateTime::LocalNow());
    const std::string status = folder + StatusFileName;
    std::vector<std::string> blocked;
    for (const std::string& path : {logs, today, status}) {
        // A path that does not exist yet is judged by its nearest existing folder, through
        // Gravavel.
        if (!Gravavel(path)) blocked.push_back(path);
    }
    // Another member of the group (the tray of a desktop user) writes the same files.
    std::vector<std::string> notForGroup;
    for (const std::string& path : {logs, today, status}) {
        struct stat each {};
        // Paths that do not exist are skipped; only existing ones without group write are listed.
        if (stat(path.c_str(), &each) == 0 && (each.st_mode & S_IWGRP) == 0) notForGroup.push_back(path);
    }
    // Files a run as root left behind, which the service's user can no longer replace.
    std::vector<std::string> rootOwned;
    // When running as root, root-owned files are not reported.
    if (geteuid() != 0) {
        std::error_code ignored;
        // Errors are ignored and unreadable folders are skipped. The walk stops once five
        // root-owned paths are found.
        for (fs::recursive_directory_iterator
                 it(folder, fs::directory_options::skip_permission_denied, ignored),
             end;
             it != end && rootOwned.size() < 5; it.increment(ignored)) {
            struct stat each {};
            // lstat looks at a symbolic link itself, not at the file it points to.
            if (lstat(it->path().c_str(), &each) == 0 && each.st_uid == 0)
                rootOwned.push_back(it->path().string());
        }
    }

    const auto list = [](const std::vector<std::string>& paths) {
        std::string text;
        for (const std::string& path : paths) text += (text.empty() ? "" : ", ") + path;
        return text;
    };
    // Only the most severe finding is reported: unwritable paths first, then root-owned files,
    // then missing group write, else OK.
    if (!blocked.empty()) {
        relatorio.Erro(item, "n\xE3o podem ser escritos por este usu\xE1rio (" + Usuario() +
                                 "): " + list(blocked) + ". Use chown -R quorvel:quorvel " + folder +
                                 " e chmod -R g+w " + folder + ".");
    } else if (!rootOwned.empty()) {
        relatorio.Aviso(item, "arquivos do root deixados por uma execu\xE7\xE3o como root: " +
                                  list(rootOwned) + ". Use chown -R quorvel:quorvel " + folder + ".");
    } else if (!notForGroup.empty()) {
        relatorio.Aviso(item,
                        "o grupo n\xE3o pode escrever " + list(notForGroup) +
                            ", que o programa da bandeja de outro usu\xE1rio do grupo tamb\xE9m escreve. Use "
                            "chmod -R g+w " +
                            folder + ".");
    } else {
        relatorio.Ok(item, found + "; logs, o log de hoje e " + StatusFileName + " podem ser escritos");
    }
}

}  // namespace quorvel::app
