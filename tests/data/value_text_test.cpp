/*
 * Checks ScaledIntegerText, which writes a scaled integer as decimal text, and Field::AsInteger,
 * which accepts only whole numbers.
 */
#include "data/value_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "common/exception.h"
#include "data/field.h"

namespace quorvel::data {
namespace {

TEST(ScaledIntegerText, WritesExactlyTheScaleDigitsAfterADecimalComma) {
    // A negative scale gives that many digits after a comma, zero-padded (-5 at -2 is -0,05);
    // scale 0 gives the integer; a positive scale appends zeros (12 at 2 is 1200); the int64
    // minimum must come out exact though its negation does not fit.
    const struct {
        std::int64_t value;
        int scale;
        const char* text;
    } cases[] = {
        {1250, -2, "12,50"},
        {-5, -2, "-0,05"},
        {0, -2, "0,00"},
        {7, -4, "0,0007"},
        {123456789, 0, "123456789"},
        {12, 2, "1200"},
        {std::numeric_limits<std::int64_t>::min(), -4, "-922337203685477,5808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ScaledIntegerText(c.value, c.scale), c.text);
    }
}

TEST(FieldAsInteger, AcceptsWholeNumbersOnlyAndReadsNullAsZero) {
    Field null;
    // A default Field is null and reads as 0.
    EXPECT_EQ(null.AsInteger(), 0);

    Field bigint;
    bigint.IsNull = false;
    bigint.Text = "-42";
    EXPECT_EQ(bigint.AsInteger(), -42);

    // A decimal, empty text and a number beyond 32 bits all throw, with the field named F.
    for (const char* text : {"12,50", "", "99999999999"}) {
        SCOPED_TRACE(text);
        Field field;
        field.Name = "F";
        field.IsNull = false;
        field.Text = text;
        EXPECT_THROW(field.AsInteger(), common::Exception);
    }
}

}  // namespace
}  // namespace quorvel::data
