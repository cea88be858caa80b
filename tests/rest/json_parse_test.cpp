#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/exception.h"
#include "rest/json/json_array.h"
#include "rest/json/json_exceptions.h"
#include "rest/json/json_object.h"
#include "rest/json/json_scalars.h"
#include "rest/json/json_shared_values.h"
#include "rest/json/json_tokener.h"
#include "tests/support/expect_throw_message.h"

namespace quorvel::rest {
namespace {

using ::testing::_;
using ::testing::AllOf;
using ::testing::Not;
using ::testing::Property;
using ::testing::StartsWith;
using ::testing::Throws;
using ::testing::WhenDynamicCastTo;

struct MemberCase {
    const char* json;
    const char* name;
    std::string text;
};

TEST(JsonParse, MemberTextOfEveryKind) {
    const MemberCase cases[] = {
        {R"({"name":"abc"})", "name", "abc"},
        {R"({"NAME":"abc"})", "name", "abc"},
        {"{\"A\xC7\xC3O\":\"x\"}", "a\xE7\xE3o", "x"},  // accented names fold case too
        {R"({name:abc})", "name", "abc"},
        {R"({ "v" :  hello world  })", "v", "hello world"},
        {R"({'v':'it"s'})", "v", "it\"s"},
        {R"({"id":42})", "id", "42"},
        {R"({"id":"42"})", "id", "42"},
        {R"({"id":-2147483648})", "id", "-2147483648"},
        {R"({"id":+7})", "id", "7"},
        {R"({"id":4294967296})", "id", "\"4294967296.00\""},
        {R"({"id":2147483648})", "id", "\"2147483648.00\""},
        {R"({"v":0.125})", "v", "\"0.13\""},
        {R"({"v":-1.5e2})", "v", "\"-150.00\""},
        {R"({"v":0x1F})", "v", "31"},
        {R"({"v":0Xff})", "v", "255"},
        {R"({"v":0xFFFFFFFF})", "v", "-1"},
        {R"({"v":0x100000000})", "v", "0x100000000"},  // beyond 32 bits: kept as text, not wrapped
        {R"({"v":0xZZ})", "v", "0xZZ"},
        {R"({"v":0x})", "v", "0x"},
        {R"({"v":012})", "v", "12"},
        {R"({"v":0})", "v", "0"},
        {R"({"v":1e999})", "v", "1e999"},
        {R"({"v":-})", "v", "-"},
        {R"({"v":12abc})", "v", "12abc"},
        {R"({"v":true})", "v", "true"},
        {R"({"v":FALSE})", "v", "false"},
        {R"({"v":Null})", "v", "null"},
        {R"({"v":"\"\\\/\b\f\n\r\t\q"})", "v", "\"\\/\b\f\n\r\tq"},
        {R"({"v":"\u00e7\u00C3\u20AC\u4E2D\u0041"})", "v", "\xE7\xC3\x80?A"},
        {R"({"o":{"a":1,"b":[1,"x y",true,null,2.5]}})", "o",
         R"({"a":1,"b":[1,"x\u0020y",true,null,"2.50"]})"},
        {R"({"o":{}})", "o", "{}"},
        {R"({"o":[]})", "o", "[]"},
        {"{/* c */\"a\" // c\n : # c\r 1 }", "a", "1"},
        {R"({"a"=>1})", "a", "1"},
        {R"({"a"=1})", "a", "1"},
        {R"({"a":1,})", "a", "1"},
        {R"({"a":1;"b":2})", "b", "2"},
        {"{\"a\":1}\r\n", "a", "1"},
        {R"({"a":1} and then anything {)", "a", "1"},
        {R"({"a":1,"A":2})", "A", "1"},  // the first of duplicate names wins
        {R"({1:"one"})", "1", "one"},
        {R"({"":"empty name","b":2})", "b", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto object = ParseObject(c.json);
        EXPECT_EQ(object->MemberText(c.name), c.text);
    }
}

TEST(JsonParse, NumbersKeepTheirKind) {
    const auto object = ParseObject(R"({"i":42,"d":4294967296,"h":0x10,"s":"42","w":42x})");
    EXPECT_NE(dynamic_cast<const _Integer*>(object->FindMember("i")), nullptr);
    EXPECT_NE(dynamic_cast<const _Double*>(object->FindMember("d")), nullptr);
    EXPECT_NE(dynamic_cast<const _Integer*>(object->FindMember("h")), nullptr);
    EXPECT_NE(dynamic_cast<const _String*>(object->FindMember("s")), nullptr);
    EXPECT_NE(dynamic_cast<const _String*>(object->FindMember("w")), nullptr);
}

TEST(JsonParse, MembersKeepParseOrderAndDuplicates) {
    const auto object = ParseObject(R"({"b":1,"a":2,"B":3,"":4})");
    EXPECT_EQ(object->MemberNames(), (std::vector<std::string>{"b", "a", "B", ""}));
    // Each duplicate is written with the first value; an empty name is written like any other.
    EXPECT_EQ(object->AsText(), R"({"b":1,"a":2,"B":1,"":4})");
}

TEST(JsonParse, TrueFalseAndNullAreTheSharedValues) {
    {
        const auto object = ParseObject(R"({"t":true,"f":false,"n":null,"a":[true,null]})");
        EXPECT_EQ(object->FindMember("t"), &SharedTrue());
        EXPECT_EQ(object->FindMember("f"), &SharedFalse());
        EXPECT_EQ(object->FindMember("n"), &SharedNull());
        const auto& array = dynamic_cast<const TJSONArray&>(object->RequireMember("a"));
        EXPECT_EQ(array.Element(0), &SharedTrue());
        EXPECT_EQ(array.Element(1), &SharedNull());
    }
    // Destroying the tree left them alone (a wrong delete would also trip the sanitizers).
    EXPECT_EQ(SharedTrue().AsText(), "true");
    EXPECT_EQ(SharedFalse().AsText(), "false");
    EXPECT_EQ(SharedNull().AsText(), "null");
    EXPECT_EQ(ParseObject(R"({"t":TRUE})")->FindMember("t"), &SharedTrue());
}

TEST(JsonParse, ArraySlots) {
    struct Case {
        const char* json;
        std::size_t count;
        const char* joined;
    };
    const Case cases[] = {
        {R"({"a":[1,,2]})", 3, "1|null|2"},
        {R"({"a":[1,]})", 1, "1"},
        {R"({"a":[,]})", 1, "null"},
        {R"({"a":[,,]})", 2, "null|null"},
        {R"({"a":[]})", 0, ""},
        {R"({"a":[ 1 ; "x" , [2,3] , {"k":"v"} ]})", 4, R"(1|"x"|[2,3]|{"k":"v"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto object = ParseObject(c.json);
        const auto& array = dynamic_cast<const TJSONArray&>(object->RequireMember("a"));
        EXPECT_EQ(array.Count(), c.count);
        EXPECT_EQ(array.JoinText("|"), c.joined);
    }
    const auto object = ParseObject(R"({"a":[1,,null]})");
    const auto& array = dynamic_cast<const TJSONArray&>(object->RequireMember("a"));
    EXPECT_EQ(array.Element(1), nullptr);  // an empty slot is absent, unlike an explicit null
    EXPECT_EQ(array.Element(2), &SharedNull());
    EXPECT_EQ(object->MemberText("a"), "[1,null,null]");
}

TEST(JsonParse, LookupFailures) {
    const auto object = ParseObject(R"({"a":1,"n":null})");
    EXPECT_EQ(object->FindMember("missing"), nullptr);
    EXPECT_EQ(object->MemberText("n"), "null");
    EXPECT_THROW_MESSAGE(object->RequireMember("a b"), NoSuchElementException,
                         "TJSONObject[\"a\\u0020b\"] not found.");
    for (const auto& lookup :
         {+[](const TJSONObject& o) { o.FindMember(""); }, +[](const TJSONObject& o) { o.RequireMember(""); },
          +[](const TJSONObject& o) { o.MemberText(""); }}) {
        EXPECT_THROW_MESSAGE(lookup(*object), NullPointerException, "Null key");
    }
}

TEST(JsonParse, MalformedTextFailsWithPositionAndContext) {
    struct Case {
        std::string json;
        std::string message;
    };
    const std::string near = " pr\xF3ximo a : ";
    const std::string at = "\n\r erro no caracter : ";
    const Case cases[] = {
        {"", "A TJSONObject must begin with \"{\" at character 2 of " + near + at + "2"},
        {"[1]", "A TJSONObject must begin with \"{\" at character 2 of [1]" + near + "1]" + at + "2"},
        {"{", "A TJSONObject must end with \"}\" at character 3 of {" + near + at + "3"},
        {R"({"a":1)", "Expected a \",\" or \"}\" at character 8 of {\"a\":1" + near + at + "8"},
        {R"({"a":1 "bcdefghijklmnop":2})",
         "Expected a \",\" or \"}\" at character 9 of {\"a\":1 \"bcdefghijklmnop\":2}" + near + "bcdefghijk" +
             at + "9"},
        {R"({"a" 1})", "Expected a \":\" after a key at character 7 of {\"a\" 1}" + near + "}" + at + "7"},
        {R"({"a":})", "Missing value. at character 6 of {\"a\":}" + near + "}" + at + "6"},
        {R"({"a":"abc)", "Unterminated string at character 11 of {\"a\":\"abc" + near + at + "11"},
        {"{\"a\":\"ab\ncd\"}",
         "Unterminated string at character 10 of {\"a\":\"ab\ncd\"}" + near + "cd\"}" + at + "10"},
        {R"({"a":"\u12)", "Substring bounds error at character 9 of {\"a\":\"\\u12" + near + "12" + at + "9"},
        {R"({"a":[1:2]})",
         "Expected a \",\" or \"]\" at character 9 of {\"a\":[1:2]}" + near + "2]}" + at + "9"},
        {"{/* open", "Unclosed comment. at character 10 of {/* open" + near + at + "10"},
        // Text from the source is copied, never interpreted as a format.
        {R"({"%s%d%n":})", "Missing value. at character 11 of {\"%s%d%n\":}" + near + "}" + at + "11"},
        // A long source is quoted up to its first thousand characters.
        {"<" + std::string(999, 'p'), "A TJSONObject must begin with \"{\" at character 2 of <" +
                                          std::string(999, 'p') + near + std::string(10, 'p') + at + "2"},
        {"<" + std::string(999, 'p') + "q" + std::string(100000, 'r'),
         "A TJSONObject must begin with \"{\" at character 2 of <" + std::string(999, 'p') + "..." + near +
             std::string(10, 'p') + at + "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_THROW_MESSAGE(ParseObject(c.json), ParseException, c.message);
    }
}

TEST(JsonParse, NonHexadecimalEscapeFailsWithTheConversionError) {
    // Not a syntax error: the conversion's own.
    EXPECT_THAT([] { ParseObject(R"({"a":"\uZ1x9"})"); },
                Throws<common::Exception>(
                    AllOf(Not(WhenDynamicCastTo<const ParseException&>(_)),
                          Property(&common::Exception::Message, "'Z1x9' is not a valid hexadecimal value"))));
}

std::string Nested(int arrays) {
    return "{\"a\":" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
}

TEST(JsonParse, NestingIsLimited) {
    // The object itself is one level.
    const auto deepest = ParseObject(Nested(JSONTokener::MaxNesting - 1));
    EXPECT_EQ(deepest->MemberText("a").size(), 2u * (JSONTokener::MaxNesting - 1));

    for (const int arrays : {JSONTokener::MaxNesting, 100000}) {
        SCOPED_TRACE(arrays);
        EXPECT_THROW_MESSAGE(ParseObject(Nested(arrays)), ParseException,
                             StartsWith("Nesting too deep at character "));
    }
}

}  // namespace
}  // namespace quorvel::rest
