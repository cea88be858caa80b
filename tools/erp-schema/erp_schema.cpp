/*
 * Turns the embedded schema files into one ordered list of SQL statements and runs them on a newly
 * created database. SplitSqlScript reads a script line by line and gathers lines in a buffer until
 * the active terminator or a lone '^' closes the statement. ErpSchemaStatements joins the
 * statements of every file in the order EmbeddedSqlFiles gives, and puts the file name on any
 * split error. CreateErpDatabase then runs them one at a time on a single connection.
 */
#include "tools/erp-schema/erp_schema.h"

#include <regex>
#include <stdexcept>

#include "data/connection.h"
#include "data/create_database.h"
#include "data/database_error.h"
#include "tools/erp-schema/embedded_sql_files.h"

namespace quorvel::erp_schema {

namespace {

// An all-blank input gives an empty view. Otherwise the view runs from the first to the last
// character that is not a space, tab, CR or LF, so "  a b\n" gives "a b".
std::string_view TrimmedView(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool HasPsqlBody(const std::string& statement) {
    // The pattern is anchored with ^ and ignores case, so only the leading keywords of the whole
    // gathered statement decide. Leading newlines are covered by \s*.
    static const std::regex psql(
        R"(^\s*((create\s+or\s+alter|create|alter|recreate)\s+(trigger|procedure|function|package)|execute\s+block)\b)",
        std::regex::icase);
    return std::regex_search(statement, psql);
}

}  // namespace

std::vector<std::string> SplitSqlScript(std::string_view script) {
    // The terminator changes only when the second operand equals the current terminator. "SET TERM
    // ^ ;" under ';' makes '^' the terminator, and "SET TERM ; ^" under '^' restores ';'.
    static const std::regex setTerm(R"(^set\s+term\s+(\S+)\s+(\S+)$)", std::regex::icase);
    std::vector<std::string> statements;
    std::string terminator = ";";
    std::string current;
    const auto finish = [&](std::string_view text) {
        if (!TrimmedView(text).empty()) statements.emplace_back(TrimmedView(text));
        current.clear();
    };
    std::size_t start = 0;
    // The test uses <= so that a last line with no trailing newline is still read. A script ending
    // in '\n' gets one more pass with an empty line.
    while (start <= script.size()) {
        const std::size_t end = std::min(script.find('\n', start), script.size());
        const std::string_view line = script.substr(start, end - start);
        start = end + 1;
        const std::string_view trimmed = TrimmedView(line);
        // Comments and SET TERM are recognised only between statements. Inside a statement such
        // lines are kept as text.
        if (current.empty()) {
            if (trimmed.empty() || trimmed.starts_with("--")) continue;
            std::match_results<std::string_view::const_iterator> match;
            if (std::regex_match(trimmed.begin(), trimmed.end(), match, setTerm) &&
                match[2].str() == terminator) {
                terminator = match[1].str();
                continue;
            }
        }
        // A lone '^' closes the buffer only in ';' mode. If the buffer is empty, finish adds
        // nothing.
        if (trimmed == "^" && terminator == ";") {
            finish(current);
            continue;
        }
        current.append(line).append("\n");
        // In ';' mode, a line such as "END;" does not end a statement that starts with CREATE
        // TRIGGER, so the body keeps its inner semicolons. In '^' mode, any line ending in '^'
        // ends the statement.
        if (trimmed.ends_with(terminator) && (terminator != ";" || !HasPsqlBody(current))) {
            const std::string_view text = TrimmedView(current);
            finish(text.substr(0, text.size() - terminator.size()));
        }
    }
    // Text still in the buffer at the end of the script means no terminator closed it.
    if (!TrimmedView(current).empty())
        throw std::runtime_error("SQL script ends inside a statement: " + std::string(TrimmedView(current)));
    return statements;
}

std::vector<std::string> ErpSchemaStatements() {
    std::vector<std::string> statements;
    for (const EmbeddedSqlFile& file : EmbeddedSqlFiles()) {
        std::vector<std::string> part;
        try {
            part = SplitSqlScript(file.Text);
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(std::string(file.Name) + ": " + error.what());
        }
        statements.insert(statements.end(), part.begin(), part.end());
    }
    return statements;
}

void CreateErpDatabase(const std::string& database, const std::string& user, const std::string& password) {
    data::CreateDatabase(database, user, password);
    data::Connection connection;
    connection.SetParams({"Database=" + database, "User_Name=" + user, "Password=" + password});
    for (const std::string& statement : ErpSchemaStatements()) {
        try {
            connection.Execute(statement);
        } catch (const data::DatabaseError& error) {
            // The rethrown error keeps the server's message and appends the whole statement text.
            // Statements run before the failing one stay on the database.
            throw data::DatabaseError(error.Message() + "\nin schema statement:\n" + statement);
        }
    }
}

}  // namespace quorvel::erp_schema
