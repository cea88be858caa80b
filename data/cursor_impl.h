#pragma once

// Internal to the data library: what a Cursor holds, shared by connection.cpp and cursor.cpp.

#include <functional>
#include <string>
#include <vector>

#include "data/cursor.h"
#include "data/firebird_api.h"

namespace quorvel::data {

struct ColumnLayout {
    std::string Alias;
    unsigned Type = 0;
    int SubType = 0;
    int Scale = 0;
    unsigned Length = 0;
    unsigned Offset = 0;
    unsigned NullOffset = 0;
};

struct Cursor::Impl {
    // Reads the result set's layout: the format its rows are fetched in (`asRead`, when the cursor
    // was opened with one, see FormatAsRead), the names as described. The transaction is committed
    // when the cursor ends. When reading the layout fails the handles go back at once and the
    // transaction is rolled back.
    Impl(Firebird::IAttachment* attachment, fb::Transaction transaction,
         fb::Owned<Firebird::IStatement> statement, fb::Owned<Firebird::IResultSet> resultSet, bool trimChar,
         fb::Owned<Firebird::IMessageMetadata> asRead = {});
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Closes the result set and commits; raises DatabaseError when that fails (the handles are
    // released all the same). Does nothing the second time.
    void Finish();
    // Finish without raising, for destructors and for a connection that is going away.
    void FinishQuietly() noexcept;

    Firebird::IAttachment* attachment;  // the connection's
    // In this order, so that the result set goes before its statement and both before the
    // transaction they live in.
    fb::Transaction transaction;
    fb::Owned<Firebird::IStatement> statement;
    fb::Owned<Firebird::IResultSet> resultSet;
    bool trimChar;
    std::vector<ColumnLayout> columns;
    std::vector<unsigned char> buffer;
    // Called once when the cursor's handles are released, so the connection forgets it.
    std::function<void(Impl*)> onFinished;
};

}  // namespace quorvel::data
