#include "tests/support/fresh_database.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "data/cursor.h"
#include "tools/erp-schema/erp_schema.h"

namespace quorvel::test_support {

namespace {

// The server runs as the firebird user: it must be able to create and write the file.
void HandOverToFirebirdUser(const std::string& path) {
    const passwd* firebird = getpwnam("firebird");
    if (firebird == nullptr) throw std::runtime_error("no firebird user on this machine");
    if (chown(path.c_str(), firebird->pw_uid, firebird->pw_gid) != 0)
        throw std::runtime_error("cannot hand " + path + " to the firebird user");
}

// Building the schema takes a second or two, so every fresh database starts as a copy of a
// detached template file. The template is kept in the temporary folder under a name derived
// from the schema text, so test processes share it and a changed schema gets a new one; it is
// published by an atomic rename, so concurrent processes never see half a file.
std::string TemplateFile() {
    static const std::string file = [] {
        std::string schema;
        for (const std::string& statement : erp_schema::ErpSchemaStatements()) schema += statement + '\x1f';
        char key[32];
        std::snprintf(key, sizeof key, "%016zx", std::hash<std::string>{}(schema));
        const std::filesystem::path published =
            std::filesystem::temp_directory_path() / (std::string("quorvel-erp-template-") + key + ".fdb");
        if (std::filesystem::exists(published)) return published.string();

        const TempDir build;
        const std::string built = build.File("template.fdb");
        erp_schema::CreateErpDatabase(built, FreshDatabase::User(), FreshDatabase::Password());
        const std::filesystem::path staged = published.string() + "." + std::to_string(getpid());
        std::filesystem::copy_file(built, staged, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(staged, published);
        return published.string();
    }();
    return file;
}

}  // namespace

FreshDatabase::FreshDatabase() {
    const char* server = std::getenv("QUORVEL_TEST_FB_SERVER");
    const std::string file = dir_.File("erp.fdb");
    std::filesystem::copy_file(TemplateFile(), file);
    if (server != nullptr && *server != '\0') {
        HandOverToFirebirdUser(dir_.Path());
        HandOverToFirebirdUser(file);
        connectionString_ = std::string(server) + ":" + file;
    } else {
        connectionString_ = file;
    }
    connection_ = std::make_unique<data::Connection>();
    connection_->SetParams(DatabaseIniLines());
}

FreshDatabase::~FreshDatabase() {
    try {
        connection_->Close();
    } catch (...) {
        // The directory goes away regardless.
    }
}

std::vector<std::string> DatabaseIniLines(const std::string& database) {
    return {"DriverName=Interbase",
            "Database=" + database,
            "RoleName=RoleName",
            std::string("User_Name=") + FreshDatabase::User(),
            std::string("Password=") + FreshDatabase::Password(),
            "ServerCharSet=",
            "SQLDialect=3",
            "ErrorResourceFile=",
            "LocaleCode=0000",
            "BlobSize=-1",
            "CommitRetain=False",
            "WaitOnLocks=True",
            "Interbase TransIsolation=ReadCommited",
            "Trim Char=False"};
}

std::vector<std::string> FreshDatabase::DatabaseIniLines() const {
    return test_support::DatabaseIniLines(connectionString_);
}

void FreshDatabase::WriteDatabaseIni(const std::string& programFolder) const {
    std::ofstream file(programFolder + "database.ini", std::ios::binary | std::ios::trunc);
    for (const std::string& line : DatabaseIniLines()) file << line << "\r\n";
    if (!file) throw std::runtime_error("cannot write " + programFolder + "database.ini");
}

void FreshDatabase::Execute(const std::string& sql) {
    connection_->Execute(sql);
}

std::vector<std::vector<std::string>> QueryRows(data::Connection& connection, const std::string& sql) {
    std::unique_ptr<data::Cursor> cursor = connection.OpenCursor(sql);
    std::vector<data::Field> row = cursor->EmptyRow();
    std::vector<std::vector<std::string>> rows;
    while (cursor->Fetch(row)) {
        std::vector<std::string> values;
        for (const data::Field& field : row) values.push_back(field.AsString());
        rows.push_back(std::move(values));
    }
    cursor->Close();
    return rows;
}

std::vector<std::vector<std::string>> FreshDatabase::Query(const std::string& sql) {
    return QueryRows(*connection_, sql);
}

}  // namespace quorvel::test_support
