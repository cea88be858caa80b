#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/connection.h"
#include "tests/support/temp_dir.h"

namespace quorvel::test_support {

// The fourteen lines of a database.ini for `database` (a path, or host:path through a server)
// with SYSDBA's password, in the ERP's order.
std::vector<std::string> DatabaseIniLines(const std::string& database);

// The rows of a select on `connection`, each column's value as text (NULL as empty).
std::vector<std::vector<std::string>> QueryRows(data::Connection& connection, const std::string& sql);

// A new database file holding the full ERP schema (a copy of a template built once and shared),
// removed at the end. Embedded by default;
// with QUORVEL_TEST_FB_SERVER set to a host name it is created and used through that server
// (SYSDBA/masterkey), in a directory the server's firebird user can write.
class FreshDatabase {
public:
    FreshDatabase();
    ~FreshDatabase();
    FreshDatabase(const FreshDatabase&) = delete;
    FreshDatabase& operator=(const FreshDatabase&) = delete;

    // What a "Database=" line holds for this database (a path, or host:path through a server).
    const std::string& ConnectionString() const { return connectionString_; }
    static const char* User() { return "SYSDBA"; }
    static const char* Password() { return "masterkey"; }

    // The fourteen lines of a database.ini for this database, in the ERP's order.
    std::vector<std::string> DatabaseIniLines() const;
    // Writes those lines (CR LF ended) as programFolder + "database.ini".
    void WriteDatabaseIni(const std::string& programFolder) const;

    // Runs one statement on a connection of the fixture's own; it commits on its own.
    void Execute(const std::string& sql);
    // The rows of a select, each column's value as text (NULL as empty).
    std::vector<std::vector<std::string>> Query(const std::string& sql);

private:
    TempDir dir_;
    std::string connectionString_;
    std::unique_ptr<data::Connection> connection_;
};

}  // namespace quorvel::test_support
