// Every Firebird handle goes back on the error paths: no transaction stays open in the ERP and no
// statement stays prepared after a failure, and no handle is released twice (the sanitizer build
// sees that).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/connection.h"
#include "data/cursor.h"
#include "data/cursor_impl.h"
#include "data/database_error.h"
#include "data/firebird_api.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/fresh_database.h"

namespace quorvel::data {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The full text the connection reports for a division by zero: the main line followed by the
// detail lines, joined by "\n-".
const char* const kDivideByZero =
    "arithmetic exception, numeric overflow, or string truncation\n-Integer divide by zero.  The code "
    "attempted to divide an integer value by an integer divisor of zero.";

// What other attachments than the fixture's own hold open in the database.
Rows OpenElsewhere(test_support::FreshDatabase& db) {
    // Counts the transactions and statements of every attachment except the one running this
    // query, so the fixture's own query never counts itself.
    return db.Query(
        "SELECT (SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION), "
        "(SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION) "
        "FROM RDB$DATABASE");
}

// One row holding two zero counts, as text.
const Rows kNothingOpen{{"0", "0"}};

TEST(ConnectionHandles, AFailedFetchLeavesNoTransactionOrStatementOpen) {
    test_support::FreshDatabase db;
    Connection connection;
    connection.SetParams(db.DatabaseIniLines());

    // A select run as a statement, failing in its fetch.
    EXPECT_THROW_MESSAGE(connection.Execute("SELECT 1/0 AS X FROM RDB$DATABASE"), DatabaseError,
                         kDivideByZero);
    // The failed select's transaction and statement are both gone.
    EXPECT_EQ(OpenElsewhere(db), kNothingOpen);

    // A cursor failing in its fetch, then dropped.
    {
        // The block ends right after the failed fetch, so the cursor's destructor has run before
        // the next count.
        auto cursor = connection.OpenCursor("SELECT 1/0 AS X FROM RDB$DATABASE");
        auto row = cursor->EmptyRow();
        EXPECT_THROW(cursor->Fetch(row), DatabaseError);
    }
    EXPECT_EQ(OpenElsewhere(db), kNothingOpen);

    // The connection works on.
    connection.Execute("INSERT INTO INTEGRACAO VALUES ('MOEDA', 1, 100)");
    // The fixture's own attachment sees the row, so the insert was committed.
    EXPECT_EQ(db.Query("SELECT ID FROM INTEGRACAO"), (Rows{{"100"}}));
}

// A result set whose layout cannot be read; it deletes itself on its last release, so that a
// second release is a use after free.
class UnreadableResultSet
    : public Firebird::IResultSetImpl<UnreadableResultSet, Firebird::ThrowStatusWrapper> {
public:
    explicit UnreadableResultSet(bool& released) : released_(released) {}

    void addRef() override { ++references_; }
    // The reference count starts at 1 for the owner created with new. The flag is set before
    // deleting because it lives outside the object.
    int release() override {
        if (--references_ != 0) return 1;
        released_ = true;
        delete this;
        return 0;
    }
    // Reports failure through the status and gives no metadata, so any reader of the layout fails.
    Firebird::IMessageMetadata* getMetadata(Firebird::ThrowStatusWrapper* status) override {
        const ISC_STATUS failure[] = {isc_arg_gds, isc_random, isc_arg_string,
                                      reinterpret_cast<ISC_STATUS>("no layout"), isc_arg_end};
        status->setErrors(failure);
        return nullptr;
    }
    int fetchNext(Firebird::ThrowStatusWrapper*, void*) override { return Firebird::IStatus::RESULT_NO_DATA; }
    int fetchPrior(Firebird::ThrowStatusWrapper*, void*) override {
        return Firebird::IStatus::RESULT_NO_DATA;
    }
    int fetchFirst(Firebird::ThrowStatusWrapper*, void*) override {
        return Firebird::IStatus::RESULT_NO_DATA;
    }
    int fetchLast(Firebird::ThrowStatusWrapper*, void*) override { return Firebird::IStatus::RESULT_NO_DATA; }
    int fetchAbsolute(Firebird::ThrowStatusWrapper*, int, void*) override {
        return Firebird::IStatus::RESULT_NO_DATA;
    }
    int fetchRelative(Firebird::ThrowStatusWrapper*, int, void*) override {
        return Firebird::IStatus::RESULT_NO_DATA;
    }
    FB_BOOLEAN isEof(Firebird::ThrowStatusWrapper*) override { return FB_TRUE; }
    FB_BOOLEAN isBof(Firebird::ThrowStatusWrapper*) override { return FB_FALSE; }
    // Closing gives up the owner's reference, so an owner that closes and then also releases would
    // free the object twice.
    void close(Firebird::ThrowStatusWrapper*) override { release(); }
    void setDelayedOutputFormat(Firebird::ThrowStatusWrapper*, Firebird::IMessageMetadata*) override {}

private:
    bool& released_;
    int references_ = 1;
};

TEST(ConnectionHandles, ACursorWhoseLayoutCannotBeReadRollsBackAndReleasesEverything) {
    test_support::FreshDatabase db;
    fb::Status status;
    const fb::Owned<Firebird::IProvider> provider(fb::Master()->getDispatcher());
    const fb::Owned<Firebird::IXpbBuilder> dpb(
        fb::Util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
    dpb->insertString(&status, isc_dpb_user_name, db.User());
    dpb->insertString(&status, isc_dpb_password, db.Password());
    fb::Owned<Firebird::IAttachment> attachment(provider->attachDatabase(
        &status, db.ConnectionString().c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status)));
    fb::Transaction transaction(attachment->startTransaction(&status, 0, nullptr));
    fb::Owned<Firebird::IStatement> statement(
        attachment->prepare(&status, transaction.get(), 0, "SELECT 1 AS UM FROM RDB$DATABASE", 3, 0));
    bool released = false;
    fb::Owned<Firebird::IResultSet> rows(new UnreadableResultSet(released));
    // Proves the monitoring query sees these handles, so the equality checked after the failure
    // means something.
    ASSERT_NE(OpenElsewhere(db), kNothingOpen);

    // The constructor takes ownership of the transaction, statement and rows; it must throw with
    // the error text from getMetadata.
    EXPECT_THROW_MESSAGE(
        Cursor::Impl(attachment.get(), std::move(transaction), std::move(statement), std::move(rows), false),
        DatabaseError, "no layout");
    // The rows object reached a count of zero; a second release would be a use after free, which
    // the sanitizer build reports.
    EXPECT_TRUE(released);
    // The transaction was rolled back and the statement freed even though construction failed.
    EXPECT_EQ(OpenElsewhere(db), kNothingOpen);

    attachment->detach(&status);
    attachment.Ended();
}

}  // namespace
}  // namespace quorvel::data
