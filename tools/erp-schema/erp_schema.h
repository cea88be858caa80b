#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::erp_schema {

// The ERP schema is kept as *.sql files in this folder, run in file-name order. Within a file:
//  - a statement ends at a line whose last non-blank character is ';' (the ';' is dropped);
//  - a statement with a PSQL body (CREATE / ALTER / RECREATE / CREATE OR ALTER of a TRIGGER,
//    PROCEDURE, FUNCTION or PACKAGE, and EXECUTE BLOCK) ends only at a line holding nothing but
//    '^', so the ';' inside its body stay in it;
//  - the isql form works as well: between "SET TERM ^ ;" and "SET TERM ; ^" every statement
//    ends at a line whose last non-blank characters are the terminator set ("END^");
//  - lines starting with "--" outside a statement, and blank lines, are skipped.
// Raises std::runtime_error for text left after the last statement end.
std::vector<std::string> SplitSqlScript(std::string_view script);

// Every statement of every schema file, in file-name order.
std::vector<std::string> ErpSchemaStatements();

// Creates the database file and runs ErpSchemaStatements on it. database is what a
// "Database=" line holds: a local path (embedded engine) or host[/port]:path (server).
// Raises data::DatabaseError naming the failing statement.
void CreateErpDatabase(const std::string& database, const std::string& user, const std::string& password);

}  // namespace quorvel::erp_schema
