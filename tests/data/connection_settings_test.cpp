/*
 * Tests ConnectionSettings::Parse and ServerOf. Parse reads the key=value lines of the ERP's
 * connection list into typed fields and throws DatabaseError when the database is missing or a
 * value cannot be read. ServerOf extracts the host and port a Database value points at, or nothing
 * for a local path.
 */
#include "data/connection_settings.h"

#include <gtest/gtest.h>

#include <optional>

#include "data/connection_explanation.h"
#include "data/database_error.h"

namespace quorvel::data {
namespace {

TEST(ConnectionSettings, ReadsTheErpKeysAndIgnoresTheOthers) {
    // Unrelated keys, an empty line and a line without "=" are all skipped. Values split at the
    // first "=", so "Password=a=b" gives "a=b", and an empty ServerCharSet gives an empty CharSet.
    const ConnectionSettings s = ConnectionSettings::Parse(
        {"DriverName=Interbase", "Database=srv/3051:/dados/erp.fdb", "RoleName=RoleName", "User_Name=sysdba",
         "Password=a=b", "ServerCharSet=", "SQLDialect=3", "ErrorResourceFile=", "LocaleCode=0000",
         "BlobSize=-1", "CommitRetain=False", "WaitOnLocks=False", "Interbase TransIsolation=RepeatableRead",
         "Trim Char=True", "", "no equals sign"});
    EXPECT_EQ(s.Database, "srv/3051:/dados/erp.fdb");
    EXPECT_EQ(s.UserName, "sysdba");
    EXPECT_EQ(s.Password, "a=b");
    EXPECT_EQ(s.RoleName, "RoleName");
    EXPECT_EQ(s.CharSet, "");
    EXPECT_EQ(s.Dialect, 3);
    EXPECT_FALSE(s.WaitOnLocks);
    EXPECT_EQ(s.TransIsolation, Isolation::RepeatableRead);
    EXPECT_TRUE(s.TrimChar);
}

TEST(ConnectionSettings, RefusesAListWithoutDatabaseOrWithUnreadableValues) {
    // The lists cover no lines, an empty Database, no Database line, a dialect that is not a
    // number, a boolean other than True or False, and an unknown isolation name.
    const std::vector<std::vector<std::string>> lists = {
        {},
        {"Database="},
        {"User_Name=sysdba"},
        {"Database=/x.fdb", "SQLDialect=three"},
        {"Database=/x.fdb", "WaitOnLocks=yes"},
        {"Database=/x.fdb", "Interbase TransIsolation=Serial"},
    };
    for (const auto& list : lists) {
        // Traces the last line, which is the one at fault, or "(empty)" for the list with no
        // lines.
        SCOPED_TRACE(list.empty() ? "(empty)" : list.back());
        EXPECT_THROW(ConnectionSettings::Parse(list), DatabaseError);
    }
}

}  // namespace
}  // namespace quorvel::data

namespace quorvel::data {
namespace {

// The server a failed attachment's explanation names, read from the Database line.
TEST(ServerOf, NamesTheHostAndPortOfAServerAndNothingForAPath) {
    // A bare path yields nothing, including a Windows drive path whose drive letter sits before a
    // colon. "host:path" uses port 3050, and "host/port:path" uses the port given.
    const struct {
        const char* database;
        std::optional<DatabaseServer> server;
    } cases[] = {
        {"/srv/erp/ERP.FDB", std::nullopt},
        {"ERP.FDB", std::nullopt},
        {"C:\\ERP\\ERP.FDB", std::nullopt},
        {"localhost:/srv/erp/ERP.FDB", DatabaseServer{"localhost", 3050}},
        {"10.0.0.5/3051:/srv/erp/ERP.FDB", DatabaseServer{"10.0.0.5", 3051}},
        {"servidor:C:\\ERP\\ERP.FDB", DatabaseServer{"servidor", 3050}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database);
        const std::optional<DatabaseServer> server = ServerOf(c.database);
        ASSERT_EQ(server.has_value(), c.server.has_value());
        // When no server is expected there are no fields to compare.
        if (!server) continue;
        EXPECT_EQ(server->Host, c.server->Host);
        EXPECT_EQ(server->Port, c.server->Port);
    }
}

}  // namespace
}  // namespace quorvel::data
