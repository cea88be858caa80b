#include "data/connection_settings.h"

#include <gtest/gtest.h>

#include "data/database_error.h"

namespace quorvel::data {
namespace {

TEST(ConnectionSettings, ReadsTheErpKeysAndIgnoresTheOthers) {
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
    const std::vector<std::vector<std::string>> lists = {
        {},
        {"Database="},
        {"User_Name=sysdba"},
        {"Database=/x.fdb", "SQLDialect=three"},
        {"Database=/x.fdb", "WaitOnLocks=yes"},
        {"Database=/x.fdb", "Interbase TransIsolation=Serial"},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.empty() ? "(empty)" : list.back());
        EXPECT_THROW(ConnectionSettings::Parse(list), DatabaseError);
    }
}

}  // namespace
}  // namespace quorvel::data
