#include <gtest/gtest.h>

#include <string>

#include "rest/json/json_array.h"
#include "rest/json/json_object.h"
#include "rest/json/json_scalars.h"
#include "rest/json/json_shared_values.h"
#include "rest/json/json_text.h"

namespace quorvel::rest {
namespace {

TEST(JsonText, QuoteText) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"AZaz09!$'()*-.@_", R"("AZaz09!$'()*-.@_")"},
        {"a b", R"("a\u0020b")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {"\"\\", R"("\"\\")"},
        {"a/b", R"("a/b")"},
        {"</b>", R"("\u003C\/b\u003E")"},
        {"#%&+,:;=?[]^`{|}~",
         R"("\u0023\u0025\u0026\u002B\u002C\u003A\u003B\u003D\u003F\u005B\u005D\u005E\u0060\u007B\u007C\u007D\u007E")"},
        {std::string("\x01\x00\x1F\x7F", 4), R"("\u0001\u0000\u001F\u007F")"},
        {"\xE7\xC3\xA0\xFF", R"("\u00E7\u00C3\u00A0\u00FF")"},
        // 0x80..0x9F are not Latin-1: the escape carries the character's own code unit.
        {"\x80\x96\x9F\x81", R"("\u20AC\u2013\u0178\u0081")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quoted);
        EXPECT_EQ(QuoteText(c.text), c.quoted);
    }
}

TEST(JsonText, EveryByteSurvivesQuotingAndParsing) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const auto object = ParseObject("{\"v\":" + QuoteText(all) + "}");
    EXPECT_EQ(object->MemberText("v"), all);
}

TEST(JsonText, ValueText) {
    const _Integer integer(-5);
    const _Double number(2.5);
    const _String text("a\"b");
    const _NULL null;
    const auto object = ParseObject(R"({"o":{"k":[1,,"x"]}})");
    struct Case {
        const TZAbstractObject* value;
        std::string text;
    };
    const Case cases[] = {
        {nullptr, "null"},
        {&null, "null"},
        {&SharedNull(), "null"},
        {&integer, "-5"},
        {&number, R"("2.50")"},
        {&SharedTrue(), "true"},
        {&SharedFalse(), "false"},
        {&text, R"("a\"b")"},
        {object.get(), R"({"o":{"k":[1,null,"x"]}})"},
        {object->FindMember("o"), R"({"k":[1,null,"x"]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ValueText(c.value), c.text);
    }
}

}  // namespace
}  // namespace quorvel::rest
