/*
 * Tests the SQL script splitter and the built-in schema statement list. SplitSqlScript cuts a
 * script into statements with their terminators, comments and trailing blanks dropped. It keeps
 * semicolons inside quoted text and inside PSQL bodies, which a caret line ends, and it follows
 * SET TERM. An unterminated statement makes it throw runtime_error, and ErpSchemaStatements must
 * begin with the INTEGRACAO table.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/erp-schema/erp_schema.h"

namespace quorvel::erp_schema {
namespace {

TEST(SplitSqlScript, EndsStatementsAtSemicolonsAndPsqlBodiesAtCaret) {
    // The trigger body holds a semicolon, so only the caret on its own line ends it; the quoted
    // 'a;b' shows a semicolon inside a string does not split, and the lone caret after the insert
    // yields no empty statement.
    const char* script =
        "-- leading comment\n"
        "CREATE TABLE T (\n  A INTEGER\n);\n"
        "\n"
        "CREATE TRIGGER T_BI FOR T\nBEFORE INSERT\nAS\nBEGIN\n  NEW.A = 1;\nEND\n^\n"
        "INSERT INTO T VALUES ('a;b');\n"
        "^\n";
    EXPECT_EQ(
        SplitSqlScript(script),
        (std::vector<std::string>{"CREATE TABLE T (\n  A INTEGER\n)",
                                  "CREATE TRIGGER T_BI FOR T\nBEFORE INSERT\nAS\nBEGIN\n  NEW.A = 1;\nEND",
                                  "INSERT INTO T VALUES ('a;b')"}));
}

TEST(SplitSqlScript, HonoursSetTerm) {
    const char* script =
        "SET TERM ^ ;\n"
        "CREATE TRIGGER A FOR T BEFORE INSERT AS\nBEGIN\n  NEW.A = 1;\nEND^\n"
        "SET TERM ; ^\n"
        "DROP TABLE T;\n";
    EXPECT_EQ(SplitSqlScript(script),
              (std::vector<std::string>{"CREATE TRIGGER A FOR T BEFORE INSERT AS\nBEGIN\n  NEW.A = 1;\nEND",
                                        "DROP TABLE T"}));
}

TEST(SplitSqlScript, RefusesAnUnterminatedStatement) {
    EXPECT_THROW(SplitSqlScript("CREATE TABLE T (A INTEGER);\nCREATE TABLE U (B INTEGER)\n"),
                 std::runtime_error);
    // EXECUTE BLOCK is a PSQL body, so its semicolon does not end it and, with no caret after it,
    // the statement is left open.
    EXPECT_THROW(SplitSqlScript("EXECUTE BLOCK AS BEGIN END;\n"), std::runtime_error);
}

TEST(ErpSchemaStatements, StartWithTheBookkeepingTables) {
    const std::vector<std::string> statements = ErpSchemaStatements();
    ASSERT_FALSE(statements.empty());
    // rfind with position 0 returns 0 only when the first statement starts with this text.
    EXPECT_EQ(statements.front().rfind("CREATE TABLE INTEGRACAO (", 0), 0u);
}

}  // namespace
}  // namespace quorvel::erp_schema
