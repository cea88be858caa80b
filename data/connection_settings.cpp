/*
 * Reads the connection's "Key=Value" lines into ConnectionSettings, and splits a parameter file's
 * text into such lines. Keys are trimmed of spaces and tabs and compared in upper case. Each
 * recognised key overwrites what an earlier line set, so the last line wins. Values that must be
 * understood (dialect, booleans, isolation) raise DatabaseError quoting the value as written.
 */
#include "data/connection_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "data/database_error.h"

namespace quorvel::data {

namespace {

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Only spaces and tabs are cut. An all-blank text returns the empty string before substr could be
// reached with npos.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool ParseBoolean(const std::string& key, const std::string& value) {
    const std::string upper = Upper(Trimmed(value));
    if (upper == "TRUE") return true;
    if (upper == "FALSE") return false;
    // The message quotes key and value untrimmed, as they stood in the line.
    throw DatabaseError("Invalid value for connection parameter " + key + ": \"" + value +
                        "\" (expected True or False)");
}

}  // namespace

ConnectionSettings ConnectionSettings::Parse(const std::vector<std::string>& params) {
    ConnectionSettings settings;
    bool haveDatabase = false;
    for (const std::string& line : params) {
        const auto equals = line.find('=');
        // A line without "=", such as a blank one, is skipped. Only the first "=" splits, so a
        // value may itself contain "=".
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        const std::string upperKey = Upper(Trimmed(key));
        if (upperKey == "DATABASE") {
            settings.Database = Trimmed(value);
            // A later Database line replaces an earlier one. One with an empty value leaves the
            // list without a database again, and Parse then raises.
            haveDatabase = !settings.Database.empty();
        } else if (upperKey == "USER_NAME") {
            // User name and password keep their surrounding blanks, while the other text values
            // are trimmed.
            settings.UserName = value;
        } else if (upperKey == "PASSWORD") {
            settings.Password = value;
        } else if (upperKey == "ROLENAME") {
            settings.RoleName = Trimmed(value);
        } else if (upperKey == "SERVERCHARSET") {
            settings.CharSet = Trimmed(value);
        } else if (upperKey == "SQLDIALECT") {
            const std::string text = Trimmed(value);
            int dialect = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), dialect);
            // The whole trimmed text must be the number: "3" passes, but "3a", an empty value or
            // "4" raise.
            if (error != std::errc() || end != text.data() + text.size() || dialect < 1 || dialect > 3)
                throw DatabaseError("Invalid value for connection parameter SQLDialect: \"" + value + "\"");
            settings.Dialect = dialect;
        } else if (upperKey == "WAITONLOCKS") {
            settings.WaitOnLocks = ParseBoolean(key, value);
        } else if (upperKey == "COMMITRETAIN") {
            // Every statement ends its own transaction with a full commit; the key is checked
            // only so that a misspelt value does not pass unnoticed.
            ParseBoolean(key, value);
        } else if (upperKey == "TRIM CHAR") {
            settings.TrimChar = ParseBoolean(key, value);
        } else if (upperKey == "INTERBASE TRANSISOLATION") {
            const std::string upper = Upper(Trimmed(value));
            // "DirtyRead" has no Firebird counterpart; the driver always mapped it to read committed.
            if (upper == "READCOMMITED" || upper == "READCOMMITTED" || upper == "DIRTYREAD")
                settings.TransIsolation = Isolation::ReadCommitted;
            else if (upper == "REPEATABLEREAD" || upper == "SNAPSHOT")
                settings.TransIsolation = Isolation::RepeatableRead;
            else
                throw DatabaseError("Invalid value for connection parameter Interbase TransIsolation: \"" +
                                    value + "\"");
        }
    }
    if (!haveDatabase)
        throw DatabaseError(
            "The connection parameters name no database (no \"Database=\" line with a value)");
    return settings;
}

// Example: "A=1\r\nB=2\n" gives {"A=1", "B=2"}, since a final break adds no empty line. "a\r\r\nb"
// gives {"a", "", "b"}, because the lone CR ends a line of its own. Empty text gives no lines.
std::vector<std::string> SplitParameterLines(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = content.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, end - start));
        // CR LF is consumed as one break, and any other CR or LF as one.
        start = end + (content.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

}  // namespace quorvel::data
