/*
 * Reads a Cursor's rows. Impl's constructor records each column's type, scale, length and buffer
 * offsets. Fetch has Firebird fill the buffer with the next row, and Decode turns each column into
 * the caller's Field. Exact numerics other than unscaled INTEGER, and all text-like values, become
 * Text; unscaled INTEGER, floats, dates and timestamps keep native values. Finish, reached through
 * Close or the destructor, closes the result set, commits and reports through onFinished; after
 * it, Fetch raises.
 */
#include "data/cursor.h"

#include <cstdint>
#include <cstring>

#include "data/cursor_impl.h"
#include "data/database_error.h"
#include "data/value_text.h"

namespace quorvel::data {

namespace {

using Firebird::IStatus;

// memcpy reads a T from the raw byte buffer without assuming its alignment or breaking aliasing
// rules.
template <typename T>
T Read(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

common::DateTime DecodeDate(ISC_DATE date) {
    unsigned year = 0, month = 0, day = 0;
    fb::Util()->decodeDate(date, &year, &month, &day);
    common::DateTime value;
    value.Year = static_cast<int>(year);
    value.Month = static_cast<int>(month);
    value.Day = static_cast<int>(day);
    return value;
}

// Reads the blob in 32 KiB pieces. RESULT_SEGMENT means a longer segment was cut short and more
// follows, so both it and RESULT_OK append. Any other result, as at the blob's end, stops the
// loop.
std::string ReadBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction, ISC_QUAD id) {
    fb::Status status;
    fb::Owned<Firebird::IBlob> blob(attachment->openBlob(&status, transaction, &id, 0, nullptr));
    std::string text;
    char segment[32768];
    for (;;) {
        unsigned got = 0;
        const int result = blob->getSegment(&status, sizeof segment, segment, &got);
        if (result != IStatus::RESULT_OK && result != IStatus::RESULT_SEGMENT) break;
        text.append(segment, got);
    }
    blob->close(&status);
    blob.Ended();
    return text;
}

// The same row is reused from fetch to fetch, so every value slot is reset first. A NULL keeps the
// Class chosen by type, with every value empty or zero. The null indicator is a 16-bit word, and
// nonzero means NULL.
void Decode(const ColumnLayout& column, const unsigned char* message, Cursor::Impl& cursor, Field& field) {
    field.IsNull = Read<std::int16_t>(message + column.NullOffset) != 0;
    field.IntegerValue = 0;
    field.FloatValue = 0;
    field.DateTimeValue = common::DateTime::Zero();
    field.Text.clear();
    const unsigned char* at = message + column.Offset;
    switch (column.Type) {
        case SQL_LONG:
            // An INTEGER column with a scale is an exact decimal, not an integer.
            field.Class = column.Scale == 0 ? ValueClass::Integer32 : ValueClass::Other;
            if (field.IsNull) return;
            if (column.Scale == 0)
                field.IntegerValue = Read<std::int32_t>(at);
            else
                field.Text = ScaledIntegerText(Read<std::int32_t>(at), column.Scale);
            return;
        // SMALLINT and BIGINT always come back as text through ScaledIntegerText, scaled or not.
        case SQL_SHORT:
            field.Class = ValueClass::Other;
            if (!field.IsNull) field.Text = ScaledIntegerText(Read<std::int16_t>(at), column.Scale);
            return;
        case SQL_INT64:
            field.Class = ValueClass::Other;
            if (!field.IsNull) field.Text = ScaledIntegerText(Read<std::int64_t>(at), column.Scale);
            return;
        case SQL_FLOAT:
            field.Class = ValueClass::Float;
            if (!field.IsNull) field.FloatValue = Read<float>(at);
            return;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            field.Class = ValueClass::Float;
            if (!field.IsNull) field.FloatValue = Read<double>(at);
            return;
        case SQL_TYPE_DATE:
            field.Class = ValueClass::Date;
            if (!field.IsNull) field.DateTimeValue = DecodeDate(Read<ISC_DATE>(at));
            return;
        case SQL_TIMESTAMP: {
            field.Class = ValueClass::DateTime;
            if (field.IsNull) return;
            const auto stamp = Read<ISC_TIMESTAMP>(at);
            field.DateTimeValue = DecodeDate(stamp.timestamp_date);
            unsigned hours = 0, minutes = 0, seconds = 0, fractions = 0;
            fb::Util()->decodeTime(stamp.timestamp_time, &hours, &minutes, &seconds, &fractions);
            field.DateTimeValue.Hour = static_cast<int>(hours);
            field.DateTimeValue.Minute = static_cast<int>(minutes);
            field.DateTimeValue.Second = static_cast<int>(seconds);
            field.DateTimeValue.Fraction = static_cast<int>(fractions);
            return;
        }
        case SQL_TYPE_TIME: {
            field.Class = ValueClass::Other;
            if (field.IsNull) return;
            unsigned hours = 0, minutes = 0, seconds = 0, fractions = 0;
            fb::Util()->decodeTime(Read<ISC_TIME>(at), &hours, &minutes, &seconds, &fractions);
            field.Text = TimeText(hours, minutes, seconds);
            return;
        }
        case SQL_TEXT:
            field.Class = ValueClass::Other;
            if (field.IsNull) return;
            field.Text.assign(reinterpret_cast<const char*>(at), column.Length);
            // Trailing blanks are cut. An all-blank value becomes empty, because find_last_not_of
            // returns npos and npos + 1 wraps to 0.
            if (cursor.trimChar) field.Text.erase(field.Text.find_last_not_of(' ') + 1);
            return;
        case SQL_VARYING:
            field.Class = ValueClass::Other;
            // VARCHAR bytes begin after a 16-bit length prefix, which gives how many bytes to
            // take.
            if (!field.IsNull)
                field.Text.assign(reinterpret_cast<const char*>(at) + sizeof(std::uint16_t),
                                  Read<std::uint16_t>(at));
            return;
        case SQL_BLOB:
            field.Class = ValueClass::Other;
            if (!field.IsNull)
                field.Text = ReadBlob(cursor.attachment, cursor.transaction.get(), Read<ISC_QUAD>(at));
            return;
        case SQL_BOOLEAN:
            field.Class = ValueClass::Other;
            // Booleans become the words True and False, the spelling ParseBoolean accepts.
            if (!field.IsNull) field.Text = *at != 0 ? "True" : "False";
            return;
        case SQL_NULL:
            field.Class = ValueClass::Other;
            field.IsNull = true;
            return;
        default:
            // Any other type raises, naming the column and Firebird's type number.
            throw DatabaseError("Column " + column.Alias + " has a type this program cannot read (" +
                                std::to_string(column.Type) + ")");
    }
}

}  // namespace

Cursor::Impl::Impl(Firebird::IAttachment* attachmentHandle, fb::Transaction openTransaction,
                   fb::Owned<Firebird::IStatement> preparedStatement, fb::Owned<Firebird::IResultSet> rows,
                   bool trim, fb::Owned<Firebird::IMessageMetadata> asRead)
    : attachment(attachmentHandle),
      transaction(std::move(openTransaction)),
      statement(std::move(preparedStatement)),
      resultSet(std::move(rows)),
      trimChar(trim) {
    fb::Status status;
    fb::Guarded([&] {
        const fb::Owned<Firebird::IMessageMetadata> described(resultSet->getMetadata(&status));
        // Types, lengths and offsets come from the format rows are fetched in (asRead when given).
        // Aliases always come from the described metadata.
        Firebird::IMessageMetadata* metadata = asRead ? asRead.get() : described.get();
        const unsigned count = metadata->getCount(&status);
        columns.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            ColumnLayout column;
            column.Alias = described->getAlias(&status, i);
            column.Type = metadata->getType(&status, i);
            column.SubType = metadata->getSubType(&status, i);
            column.Scale = metadata->getScale(&status, i);
            column.Length = metadata->getLength(&status, i);
            column.Offset = metadata->getOffset(&status, i);
            column.NullOffset = metadata->getNullOffset(&status, i);
            columns.push_back(std::move(column));
        }
        // The buffer holds one whole message: fetchNext writes each row into it, and the offsets
        // above point into it.
        buffer.resize(metadata->getMessageLength(&status));
    });
}

Cursor::Impl::~Impl() {
    FinishQuietly();
}

void Cursor::Impl::Finish() {
    // An inactive transaction means the handles were already let go, which makes a second call do
    // nothing.
    if (!transaction.Active()) return;
    std::string failure;
    try {
        if (resultSet) {
            fb::Status status;
            resultSet->close(&status);
            resultSet.Ended();
        }
    } catch (const Firebird::FbException& error) {
        failure = fb::FormatStatus(error.getStatus());
    }
    // The result set and statement are reset even when closing failed, and before the commit, so
    // neither outlives its transaction.
    resultSet.Reset();
    statement.Reset();
    try {
        transaction.Commit();
    } catch (const Firebird::FbException& error) {
        // The first failure wins, so a failed close is reported over a failed commit. A failed
        // commit still rolls back, so the transaction ends either way.
        if (failure.empty()) failure = fb::FormatStatus(error.getStatus());
        transaction.Rollback();
    }
    // The connection is told before any error is raised, so it forgets the cursor even when Finish
    // throws.
    if (onFinished) onFinished(this);
    onFinished = nullptr;
    if (!failure.empty()) throw DatabaseError(failure);
}

void Cursor::Impl::FinishQuietly() noexcept {
    try {
        Finish();
    } catch (...) {
        // The handles are gone either way; nothing is left to report to.
    }
}

Cursor::Cursor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Cursor::~Cursor() = default;

std::vector<Field> Cursor::EmptyRow() const {
    std::vector<Field> row(impl_->columns.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        row[i].Name = impl_->columns[i].Alias;
        row[i].IsNull = true;
    }
    return row;
}

bool Cursor::Fetch(std::vector<Field>& row) {
    // After Finish, whether from Close or from the connection, the handles are gone, so this
    // raises instead.
    if (!impl_->transaction.Active()) throw DatabaseError("The query's connection was closed");
    fb::Status status;
    const int result =
        fb::Guarded([&] { return impl_->resultSet->fetchNext(&status, impl_->buffer.data()); });
    // Any result other than RESULT_OK, as after the last row, ends the reading.
    if (result != IStatus::RESULT_OK) return false;
    fb::Guarded([&] {
        // Each column writes row[i] with no size check, so row needs a Field for every column, as
        // EmptyRow makes.
        for (std::size_t i = 0; i < impl_->columns.size(); ++i)
            Decode(impl_->columns[i], impl_->buffer.data(), *impl_, row[i]);
    });
    return true;
}

void Cursor::Close() {
    impl_->Finish();
}

}  // namespace quorvel::data
