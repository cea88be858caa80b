#include <gtest/gtest.h>

#include <string>

#include "rest/json/json_exceptions.h"
#include "rest/json/json_tokener.h"
#include "tests/support/expect_throw_message.h"

namespace quorvel::rest {
namespace {

TEST(JsonTokener, NextCharYieldsOneEndMarkerThenStays) {
    JSONTokener empty("");
    EXPECT_EQ(empty.NextChar(), '\0');
    EXPECT_EQ(empty.Index(), 2u);
    EXPECT_EQ(empty.NextChar(), '\0');
    EXPECT_EQ(empty.Index(), 2u);

    JSONTokener two("ab");
    EXPECT_EQ(two.NextChar(), 'a');
    EXPECT_EQ(two.NextChar(), 'b');
    EXPECT_EQ(two.NextChar(), '\0');
    EXPECT_EQ(two.Index(), 4u);
    two.StepBack();
    two.StepBack();
    EXPECT_EQ(two.NextChar(), 'b');
    two.StepBack();
    two.StepBack();
    two.StepBack();  // never before the first character
    EXPECT_EQ(two.Index(), 1u);
    EXPECT_EQ(two.NextChar(), 'a');
}

TEST(JsonTokener, NextCharsChecksBounds) {
    JSONTokener tokener("abcd");
    tokener.NextChar();
    EXPECT_EQ(tokener.NextChars(3), "bcd");
    EXPECT_EQ(tokener.Index(), 5u);
    EXPECT_EQ(tokener.NextChars(0), "");

    JSONTokener shortText("abc");
    EXPECT_THROW_MESSAGE(
        shortText.NextChars(4), ParseException,
        "Substring bounds error at character 1 of abc pr\xF3ximo a : abc\n\r erro no caracter : 1");
    EXPECT_EQ(shortText.Index(), 1u);
}

TEST(JsonTokener, NextSignificantSkipsBlanksAndComments) {
    struct Case {
        const char* source;
        char first;
        char second;  // NextChar right after
    };
    const Case cases[] = {
        {" \t\r\n\x01\x1Fx", 'x', '\0'},
        {"# comment\nxy", 'x', 'y'},
        {"# comment\rxy", 'x', 'y'},
        {"# to the end", '\0', '\0'},
        {"// comment\nxy", 'x', 'y'},
        {"/* a * b / c **/xy", 'x', 'y'},
        {"/**/ /*\n*/ # c\n // c\n x", 'x', '\0'},
        {"/x", '/', 'x'},
        {"/", '/', '\0'},
        {"\xA0x", '\xA0', 'x'},  // only codes 1 to 32 are blanks
        {"", '\0', '\0'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        JSONTokener tokener(c.source);
        EXPECT_EQ(tokener.NextSignificant(), c.first);
        EXPECT_EQ(tokener.NextChar(), c.second);
    }

    JSONTokener unclosed("x /* never */ closed /* here");
    EXPECT_EQ(unclosed.NextSignificant(), 'x');
    EXPECT_EQ(unclosed.NextSignificant(), 'c');
    unclosed.NextChars(5);
    EXPECT_THROW(unclosed.NextSignificant(), ParseException);
}

TEST(JsonTokener, AsTextGivesPositionAndSource) {
    JSONTokener tokener("{\"a\":1}");
    tokener.NextChar();
    EXPECT_EQ(tokener.AsText(), " at character 2 of {\"a\":1}");
}

}  // namespace
}  // namespace quorvel::rest
