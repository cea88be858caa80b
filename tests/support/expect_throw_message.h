#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Expects statement to raise an exception of Type whose what() (for the program's own exceptions,
// Message()) matches text: a string compared exactly, or a string matcher such as HasSubstr.
#define EXPECT_THROW_MESSAGE(statement, Type, text) \
    EXPECT_THAT([&] { statement; }, ::testing::ThrowsMessage<Type>(text))
