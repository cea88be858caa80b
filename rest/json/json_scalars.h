#pragma once

#include <cstdint>
#include <string>

#include "rest/json/json_value.h"

namespace quorvel::rest {

// A JSON number: read as a float or as a 32-bit integer.
class _Number : public TZAbstractObject {
public:
    virtual double AsFloat() const = 0;
    virtual std::int32_t AsInteger() const = 0;
};

// A number that fits a 32-bit signed integer.
class _Integer : public _Number {
public:
    explicit _Integer(std::int32_t value) : value_(value) {}
    double AsFloat() const override;
    std::int32_t AsInteger() const override;
    ValuePtr Duplicate() const override;
    // The value in decimal.
    std::string AsText() const override;

private:
    std::int32_t value_;
};

// Any other number (a fraction, an exponent, or beyond 32 bits).
class _Double : public _Number {
public:
    explicit _Double(double value) : value_(value) {}
    double AsFloat() const override;
    // The value truncated toward zero; fails when that does not fit 32 bits.
    std::int32_t AsInteger() const override;
    ValuePtr Duplicate() const override;
    // The value with two decimals and "." as the separator, inside double quotes: "\"12.50\"".
    std::string AsText() const override;

private:
    double value_;
};

class _Boolean : public TZAbstractObject {
public:
    constexpr explicit _Boolean(bool value) : value_(value) {}
    ValuePtr Duplicate() const override;
    // "true" or "false".
    std::string AsText() const override;

private:
    bool value_;
};

class _String : public TZAbstractObject {
public:
    explicit _String(std::string value) : value_(std::move(value)) {}
    // Equal characters, case included, of another _String.
    bool SameValue(const TZAbstractObject* other) const override;
    ValuePtr Duplicate() const override;
    // The characters themselves, unquoted and unescaped.
    std::string AsText() const override;

private:
    std::string value_;
};

// JSON null. Only the shared instance is ever created by parsing.
class _NULL : public TZAbstractObject {
public:
    constexpr _NULL() = default;
    // An absent other counts as null too.
    bool SameValue(const TZAbstractObject* other) const override;
    // "null".
    std::string AsText() const override;
};

}  // namespace quorvel::rest
