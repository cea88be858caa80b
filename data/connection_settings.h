#pragma once

#include <string>
#include <vector>

namespace quorvel::data {

// Transaction isolation of the statements' transactions.
enum class Isolation {
    ReadCommitted,   // read committed, record versions (the ERP's setting)
    RepeatableRead,  // snapshot
};

// What the connection needs from its "Key=Value" parameter list. Keys are matched without
// regard to case; keys this driver has no use for are ignored.
struct ConnectionSettings {
    std::string Database;  // local path (embedded engine) or host[/port]:path (server)
    std::string UserName;
    std::string Password;
    std::string RoleName;
    std::string CharSet;  // empty: none requested
    int Dialect = 3;
    bool WaitOnLocks = true;
    Isolation TransIsolation = Isolation::ReadCommitted;
    bool TrimChar = false;  // cut trailing blanks of fixed-length text

    // Raises DatabaseError for a list without a Database line or with a value that cannot be
    // understood (dialect, boolean, isolation).
    static ConnectionSettings Parse(const std::vector<std::string>& params);
};

// The lines of a parameter file's text as the program reads them: CR, LF and CR LF each end one.
std::vector<std::string> SplitParameterLines(const std::string& content);

}  // namespace quorvel::data
