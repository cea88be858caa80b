/*
 * Exercises SqlQuery and Connection against a fresh database. The cases cover the ValueClass and
 * text each Firebird column type gives, Trim Char, and RecordCount's rules for the FROM clause.
 * Other cases run two query slots on one connection and check per-statement commits, error text
 * and a connection that opens on demand. The fixture hands the connection the database's parameter
 * lines and a query slot named sqlVariant, and Run closes that slot before each statement so it
 * can be reused.
 */
#include "data/sql_query.h"

#include <gtest/gtest.h>

#include <string>

#include "data/connection.h"
#include "data/database_error.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/fresh_database.h"

namespace quorvel::data {
namespace {

class SqlQueryTest : public ::testing::Test {
protected:
    // Only parameters are set; nothing connects here, which the closed-connection test relies on.
    SqlQueryTest() { connection.SetParams(db.DatabaseIniLines()); }

    void Run(const std::string& sql) {
        // Closing first lets a slot left open by an earlier Open take a new statement.
        query.Close();
        query.SetCommandText(sql);
        query.ExecSQL();
    }

    test_support::FreshDatabase db;
    Connection connection;
    // Declared after connection, which it refers to, so it is built after it and destroyed before
    // it.
    SqlQuery query{connection, "sqlVariant"};
};

TEST_F(SqlQueryTest, EveryColumnTypeHasItsValueClassAndText) {
    Run("CREATE TABLE TIPOS (I INTEGER, S SMALLINT, B BIGINT, N NUMERIC(15,2), N4 NUMERIC(9,4), "
        "D DOUBLE PRECISION, F FLOAT, DT DATE, TS TIMESTAMP, T TIME, C CHAR(5), V VARCHAR(10), "
        "TB BLOB SUB_TYPE 1, BL BOOLEAN)");
    // A text blob longer than one segment read.
    const std::string half(40000, 'x');
    // Two 40000-character halves make an 80000-character blob: the insert writes one half and the
    // update appends the other with ||, so reading it joins more than one segment.
    const std::string longText = half + half;
    Run("INSERT INTO TIPOS VALUES (-7, 12, 9000000000, 12.5, -0.0625, 2.5, 0.25, '2026-12-08', "
        "'2026-12-08 09:47:05.1234', '23:04:05', 'ab', 'Integra\xE7\xE3o', '" +
        half + "', TRUE)");
    Run("UPDATE TIPOS SET TB = TB || '" + half + "'");
    // A row with every column null, which ORDER BY I NULLS LAST puts second.
    Run("INSERT INTO TIPOS (I) VALUES (NULL)");

    query.SetCommandText(
        "SELECT I, S, B, N, N4, D, F, DT, TS, T, C, V, TB, BL, I AS \"minusculo\" FROM TIPOS ORDER BY I "
        "NULLS LAST");
    query.Open();
    ASSERT_FALSE(query.Eof());
    // Text uses a decimal comma and day/month/year dates, the timestamp text drops its fraction,
    // and CHAR keeps its padding to five; only INTEGER columns, including the alias, are
    // Integer32, while SMALLINT, BIGINT, NUMERIC, TIME, text and BOOLEAN are Other.
    const struct {
        const char* name;
        ValueClass valueClass;
        std::string text;
    } expected[] = {
        {"I", ValueClass::Integer32, "-7"},
        {"S", ValueClass::Other, "12"},
        {"B", ValueClass::Other, "9000000000"},
        {"N", ValueClass::Other, "12,50"},
        {"N4", ValueClass::Other, "-0,0625"},  // an INTEGER-stored exact decimal
        {"D", ValueClass::Float, "2,5"},
        {"F", ValueClass::Float, "0,25"},
        {"DT", ValueClass::Date, "08/12/2026"},
        {"TS", ValueClass::DateTime, "08/12/2026 09:47:05"},
        {"T", ValueClass::Other, "23:04:05"},
        {"C", ValueClass::Other, "ab   "},
        {"V", ValueClass::Other, "Integra\xE7\xE3o"},
        {"TB", ValueClass::Other, longText},
        {"BL", ValueClass::Other, "True"},
        {"minusculo", ValueClass::Integer32, "-7"},
    };
    ASSERT_EQ(query.Fields().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        const Field& field = query.Fields()[i];
        EXPECT_EQ(field.Name, expected[i].name);
        EXPECT_EQ(field.Class, expected[i].valueClass);
        EXPECT_FALSE(field.IsNull);
        EXPECT_EQ(field.AsString(), expected[i].text);
    }
    // The fraction written as .1234 is kept here as 1234 though the text leaves it out.
    EXPECT_EQ(query.FieldByName("TS").DateTimeValue.Fraction, 1234);
    // The lower-case "i" finds column I, so name lookup ignores case, while the quoted alias keeps
    // its lower case in Name.
    EXPECT_EQ(query.FieldByName("i").IntegerValue, -7);
    // An unknown name throws common::Exception, not DatabaseError.
    EXPECT_THROW(query.FieldByName("NOPE"), common::Exception);

    query.Next();
    ASSERT_FALSE(query.Eof());
    for (const Field& field : query.Fields()) {
        SCOPED_TRACE(field.Name);
        EXPECT_TRUE(field.IsNull);
        // A null field's text is empty whatever its type.
        EXPECT_EQ(field.AsString(), "");
    }
    query.Next();
    EXPECT_TRUE(query.Eof());
}

TEST_F(SqlQueryTest, TrimCharCutsTheBlanksOfFixedLengthText) {
    std::vector<std::string> params = db.DatabaseIniLines();
    // The last parameter line is replaced, and SetParams runs again before the first Open so the
    // new setting takes effect.
    params.back() = "Trim Char=True";
    connection.SetParams(params);
    query.SetCommandText("SELECT CAST('ab' AS CHAR(5)) AS C FROM RDB$DATABASE");
    query.Open();
    EXPECT_EQ(query.FieldByName("C").Text, "ab");
}

TEST_F(SqlQueryTest, RecordCountCountsTheRowsOfTheOpenQuery) {
    const std::string sql = "SELECT * FROM INTEGRACAO_TABELA WHERE TABELA = 'MOEDA' ORDER BY DATA_INTEGRACAO";
    query.SetCommandText(sql);
    query.Open();
    EXPECT_EQ(query.RecordCount(), 0);

    // Of the two rows inserted, only the MOEDA one matches the WHERE, so the count becomes 1.
    Run("INSERT INTO INTEGRACAO_TABELA VALUES (1, 'MOEDA', CURRENT_TIMESTAMP)");
    Run("INSERT INTO INTEGRACAO_TABELA VALUES (2, 'BANCO', CURRENT_TIMESTAMP)");
    query.SetCommandText(sql);
    query.Open();
    EXPECT_EQ(query.RecordCount(), 1);

    // Unnamed and repeated columns do not stop the count.
    query.SetCommandText(
        "SELECT 1, T.TABELA, U.TABELA FROM INTEGRACAO_TABELA T JOIN INTEGRACAO_TABELA U ON 1 = 1");
    query.Open();
    // The two-row table joined with itself on a true condition gives 2 × 2 = 4 rows.
    EXPECT_EQ(query.RecordCount(), 4);
}

TEST_F(SqlQueryTest, RecordCountFailsForDistinctOrNoTable) {
    // Both statements open normally; only RecordCount refuses them, DISTINCT for one and the lack
    // of a FROM table for the other.
    for (const char* sql : {"SELECT DISTINCT TABELA FROM INTEGRACAO_TABELA",
                            "EXECUTE BLOCK RETURNS (X INTEGER) AS BEGIN X = 1; SUSPEND; END"}) {
        SCOPED_TRACE(sql);
        query.SetCommandText(sql);
        query.Open();
        EXPECT_THROW(query.RecordCount(), DatabaseError);
    }
}

TEST_F(SqlQueryTest, RecordCountNeedsFromAsAWordFollowedByBlanksAndATable) {
    // "from" inside a name, or not followed by blanks, names no table.
    for (const char* sql : {"EXECUTE BLOCK RETURNS (XFROM INTEGER) AS BEGIN XFROM = 1; SUSPEND; END",
                            "EXECUTE BLOCK RETURNS (FROM_X INTEGER) AS BEGIN FROM_X = 1; SUSPEND; END"}) {
        SCOPED_TRACE(sql);
        query.SetCommandText(sql);
        query.Open();
        EXPECT_THROW(query.RecordCount(), DatabaseError);
    }
    // Any blanks, then a quoted name.
    query.SetCommandText("SELECT 1 AS X FROM\n\t\"RDB$DATABASE\"");
    query.Open();
    EXPECT_EQ(query.RecordCount(), 1);
}

TEST_F(SqlQueryTest, RowCursorStaysValidWhileTheGeneralSlotRunsStatements) {
    for (int i = 1; i <= 3; ++i)
        Run("INSERT INTO INTEGRACAO VALUES ('MOEDA', " + std::to_string(i) + ", NULL)");
    // A second, separately named slot on the same connection; its open cursor must keep its rows
    // while the main slot runs updates and selects.
    SqlQuery cursor(connection, "sqlVariant_3");
    cursor.SetCommandText("SELECT CODIGO FROM INTEGRACAO WHERE TABELA = 'MOEDA' ORDER BY CODIGO");
    cursor.Open();
    std::vector<int> seen;
    while (!cursor.Eof()) {
        const int codigo = cursor.FieldByName("CODIGO").AsInteger();
        seen.push_back(codigo);
        Run("UPDATE INTEGRACAO SET ID = " + std::to_string(codigo * 10) +
            " WHERE CODIGO = " + std::to_string(codigo));
        query.SetCommandText("SELECT COUNT(*) AS N FROM INTEGRACAO WHERE ID IS NOT NULL");
        query.Open();
        // After row codigo is updated, exactly codigo rows have an ID: 1, then 2, then 3.
        EXPECT_EQ(query.FieldByName("N").AsInteger(), codigo);
        cursor.Next();
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    // IDs 10 + 20 + 30 = 60, read through another attachment, so every update was committed.
    EXPECT_EQ(db.Query("SELECT SUM(ID) FROM INTEGRACAO"), (std::vector<std::vector<std::string>>{{"60"}}));
}

TEST_F(SqlQueryTest, EachStatementCommitsOnItsOwn) {
    Run("INSERT INTO INTEGRACAO VALUES ('MOEDA', 1, 100)");
    // A select run as a statement is read and dropped.
    Run("SELECT * FROM INTEGRACAO");
    EXPECT_FALSE(query.IsOpen());
    // A text value in an integer column and a missing table both throw DatabaseError, and neither
    // undoes the first insert.
    EXPECT_THROW(Run("INSERT INTO INTEGRACAO VALUES ('MOEDA', 'not a number', 1)"), DatabaseError);
    EXPECT_THROW(Run("INSERT INTO NO_SUCH_TABLE VALUES (1)"), DatabaseError);
    // The connection is closed before the check reads through a separate attachment.
    connection.Close();
    // Seen from another attachment: the first insert stayed.
    EXPECT_EQ(db.Query("SELECT TABELA, CODIGO, ID FROM INTEGRACAO"),
              (std::vector<std::vector<std::string>>{{"MOEDA", "1", "100"}}));
}

TEST_F(SqlQueryTest, ErrorsCarryFirebirdsText) {
    query.SetCommandText("SELECT NOPE FROM RDB$DATABASE");
    EXPECT_THROW_MESSAGE(
        query.Open(), DatabaseError,
        "Dynamic SQL Error\n-SQL error code = -206\n-Column unknown\n-NOPE\n-At line 1, column 8");
    // A failed Open leaves the slot closed rather than half-open.
    EXPECT_FALSE(query.IsOpen());
    // The slot is usable again.
    query.SetCommandText("SELECT 1 AS UM FROM RDB$DATABASE");
    query.Open();
    EXPECT_EQ(query.FieldByName("UM").AsInteger(), 1);
}

TEST_F(SqlQueryTest, AQueryOnAClosedConnectionOpensIt) {
    // Building the fixture did not connect; Open connects on demand.
    ASSERT_FALSE(connection.IsConnected());
    query.SetCommandText("SELECT 1 AS UM FROM RDB$DATABASE");
    query.Open();
    EXPECT_TRUE(connection.IsConnected());

    // Closing the connection under an open query leaves the query failing cleanly.
    connection.Close();
    // Next after the connection is closed throws DatabaseError, and Close afterwards must still
    // succeed.
    EXPECT_THROW(query.Next(), DatabaseError);
    query.Close();
}

TEST(Connection, AnEmptyParameterListFailsWithAClearError) {
    Connection connection;
    // With no parameter lines, Open fails before connecting and leaves the connection closed.
    EXPECT_THROW_MESSAGE(connection.Open(), DatabaseError,
                         "The connection parameters name no database (no \"Database=\" line with a value)");
    EXPECT_FALSE(connection.IsConnected());
}

}  // namespace
}  // namespace quorvel::data
