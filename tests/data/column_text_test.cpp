// Columns of the types newer Firebird servers add are asked as text. No Firebird 3 server can
// describe such a column, so a described format of our own stands in for the server's; the format
// asked for is then built by the client library's own metadata builder.

#include "data/column_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel::data {
namespace {

// Type codes of Firebird 4 and 5, as their client headers number them.
constexpr unsigned Int128 = 32752;
constexpr unsigned Dec16 = 32760;
constexpr unsigned Dec34 = 32762;
constexpr unsigned TimeTz = 32756;
constexpr unsigned TimestampTz = 32754;
constexpr unsigned TimeTzEx = 32750;
constexpr unsigned TimestampTzEx = 32748;
bool Newer(unsigned type) {
    for (unsigned newer : {Int128, Dec16, Dec34, TimeTz, TimestampTz, TimeTzEx, TimestampTzEx})
        if (type == newer) return true;
    return false;
}

struct Column {
    unsigned type;
    unsigned length;
    int scale = 0;
    unsigned charSet = 0;
};

// A statement's described output format.
class Described final : public Firebird::IMessageMetadataImpl<Described, Firebird::ThrowStatusWrapper> {
public:
    explicit Described(std::vector<Column> columns) : columns_(std::move(columns)) {}

    void addRef() override {}
    int release() override { return 1; }
    unsigned getCount(Firebird::ThrowStatusWrapper*) override {
        return static_cast<unsigned>(columns_.size());
    }
    const char* getField(Firebird::ThrowStatusWrapper*, unsigned) override { return ""; }
    const char* getRelation(Firebird::ThrowStatusWrapper*, unsigned) override { return ""; }
    const char* getOwner(Firebird::ThrowStatusWrapper*, unsigned) override { return ""; }
    const char* getAlias(Firebird::ThrowStatusWrapper*, unsigned) override { return ""; }
    unsigned getType(Firebird::ThrowStatusWrapper*, unsigned i) override { return columns_[i].type; }
    FB_BOOLEAN isNullable(Firebird::ThrowStatusWrapper*, unsigned) override { return true; }
    int getSubType(Firebird::ThrowStatusWrapper*, unsigned) override { return 0; }
    unsigned getLength(Firebird::ThrowStatusWrapper*, unsigned i) override { return columns_[i].length; }
    int getScale(Firebird::ThrowStatusWrapper*, unsigned i) override { return columns_[i].scale; }
    unsigned getCharSet(Firebird::ThrowStatusWrapper*, unsigned i) override { return columns_[i].charSet; }
    unsigned getOffset(Firebird::ThrowStatusWrapper*, unsigned) override { return 0; }
    unsigned getNullOffset(Firebird::ThrowStatusWrapper*, unsigned) override { return 0; }
    unsigned getMessageLength(Firebird::ThrowStatusWrapper*) override { return 0; }
    // As the client library's metadata does: a builder holding these columns. The Firebird 3
    // library knows no newer type: text with the column's other attributes stands in its place, so
    // that only a column turned whole into the text asked for passes the checks.
    Firebird::IMetadataBuilder* getBuilder(Firebird::ThrowStatusWrapper* status) override {
        Firebird::IMetadataBuilder* builder = fb::Master()->getMetadataBuilder(status, getCount(status));
        for (unsigned i = 0; i < columns_.size(); ++i) {
            builder->setType(status, i, Newer(columns_[i].type) ? SQL_TEXT : columns_[i].type);
            builder->setLength(status, i, columns_[i].length);
            builder->setScale(status, i, columns_[i].scale);
            builder->setCharSet(status, i, columns_[i].charSet);
        }
        return builder;
    }

private:
    std::vector<Column> columns_;
};

TEST(ColumnText, EveryNewerTypeIsAskedAsTextAndTheOtherColumnsStayAsDescribed) {
    Described described({{SQL_LONG, 4},
                         {Int128, 16, -2, 4},
                         {SQL_TEXT, 10, 0, 53},
                         {Dec16, 8},
                         {Dec34, 16},
                         {TimeTz, 8},
                         {TimestampTz, 12},
                         {TimeTzEx, 12},
                         {TimestampTzEx, 16},
                         {SQL_INT64, 8, -4}});
    const fb::Owned<Firebird::IMessageMetadata> asRead = FormatAsRead(&described);
    ASSERT_TRUE(asRead);
    fb::Status status;
    ASSERT_EQ(asRead->getCount(&status), 10u);
    for (unsigned i : {1u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(asRead->getType(&status, i), static_cast<unsigned>(SQL_VARYING));
        EXPECT_EQ(asRead->getLength(&status, i), ColumnTextLength);
        EXPECT_EQ(asRead->getScale(&status, i), 0);
        EXPECT_EQ(asRead->getCharSet(&status, i), 0u);
    }
    EXPECT_EQ(asRead->getType(&status, 0), static_cast<unsigned>(SQL_LONG));
    EXPECT_EQ(asRead->getType(&status, 2), static_cast<unsigned>(SQL_TEXT));
    EXPECT_EQ(asRead->getLength(&status, 2), 10u);
    EXPECT_EQ(asRead->getCharSet(&status, 2), 53u);
    EXPECT_EQ(asRead->getType(&status, 9), static_cast<unsigned>(SQL_INT64));
    EXPECT_EQ(asRead->getScale(&status, 9), -4);
    // Room for every column's value and null indicator.
    EXPECT_GE(asRead->getMessageLength(&status), 4 + 10 + 8 + 7 * (2 + ColumnTextLength) + 10 * 2u);
}

TEST(ColumnText, AFormatWithOnlyDecodedTypesOrArraysIsFetchedAsDescribed) {
    Described described(
        {{SQL_LONG, 4}, {SQL_VARYING, 40}, {SQL_TIMESTAMP, 8}, {SQL_BOOLEAN, 1}, {SQL_ARRAY, 8}});
    EXPECT_FALSE(FormatAsRead(&described));
}

}  // namespace
}  // namespace quorvel::data
