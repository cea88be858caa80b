#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "common/exception.h"
#include "rest/json/json_array.h"
#include "rest/json/json_exceptions.h"
#include "rest/json/json_object.h"
#include "rest/json/json_scalars.h"
#include "rest/json/json_shared_values.h"
#include "tests/support/expect_throw_message.h"

namespace quorvel::rest {
namespace {

TEST(JsonValue, SameValue) {
    const _String abc("abc");
    const _String abcAgain("abc");
    const _String upper("ABC");
    const _Integer one(1);
    const _Integer oneAgain(1);
    const _NULL otherNull;
    EXPECT_TRUE(abc.SameValue(&abcAgain));
    EXPECT_FALSE(abc.SameValue(&upper));
    EXPECT_FALSE(abc.SameValue(nullptr));
    EXPECT_TRUE(one.SameValue(&one));
    EXPECT_FALSE(one.SameValue(&oneAgain));  // numbers compare by identity
    EXPECT_FALSE(one.SameValue(nullptr));
    EXPECT_TRUE(SharedNull().SameValue(nullptr));
    EXPECT_TRUE(SharedNull().SameValue(&otherNull));
    EXPECT_FALSE(SharedNull().SameValue(&abc));
}

TEST(JsonValue, DuplicateCopiesOrRefuses) {
    const _Integer integer(7);
    const _Double number(0.5);
    const _String text("x y");
    const auto object = ParseObject(R"({"a":[1,,{"b":"\u00e7"}],"c":true})");
    const TZAbstractObject* copyable[] = {&integer, &number, &text, &SharedTrue(), object.get()};
    for (const auto* value : copyable) {
        SCOPED_TRACE(value->AsText());
        const ValuePtr copy = value->Duplicate();
        EXPECT_NE(copy.get(), value);
        EXPECT_EQ(copy->AsText(), value->AsText());
        EXPECT_EQ(typeid(*copy), typeid(*value));
    }

    const TZAbstractObject base;
    const TZAbstractObject* refusing[] = {&base, &SharedNull(), object->FindMember("a")};
    for (const auto* value : refusing) {
        EXPECT_THROW_MESSAGE(value->Duplicate(), NotImplmentedFeature, "Rotina N\xE3o Implementada");
    }
}

TEST(JsonValue, BaseTextNamesClassAndAddress) {
    const TZAbstractObject base;
    EXPECT_TRUE(std::regex_match(base.AsText(), std::regex("TZAbstractObject <0x[0-9a-f]+>")))
        << base.AsText();
}

TEST(JsonValue, NumbersAsFloatAndInteger) {
    EXPECT_EQ(_Integer(-7).AsFloat(), -7.0);
    EXPECT_EQ(_Integer(-7).AsInteger(), -7);
    EXPECT_EQ(_Double(2.9).AsInteger(), 2);
    EXPECT_EQ(_Double(-2.9).AsInteger(), -2);
    EXPECT_EQ(_Double(-2147483648.5).AsInteger(), -2147483647 - 1);
    EXPECT_EQ(_Double(2.5).AsFloat(), 2.5);
    EXPECT_THROW(_Double(4294967296.0).AsInteger(), common::Exception);
    EXPECT_THROW(_Double(std::nan("")).AsInteger(), common::Exception);
}

}  // namespace
}  // namespace quorvel::rest
