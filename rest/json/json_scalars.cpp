/*
 * Implements the scalar values: 32-bit integers, doubles, booleans, strings and null. Each holds
 * its value in a member and supplies its own text, copy and, for strings and null, comparison.
 */
#include "rest/json/json_scalars.h"

#include <cmath>
#include <limits>

#include "common/exception.h"
#include "rest/json/json_numbers.h"

namespace quorvel::rest {

double _Integer::AsFloat() const {
    return value_;
}

std::int32_t _Integer::AsInteger() const {
    return value_;
}

ValuePtr _Integer::Duplicate() const {
    return ValuePtr(new _Integer(value_));
}

std::string _Integer::AsText() const {
    return std::to_string(value_);
}

double _Double::AsFloat() const {
    return value_;
}

std::int32_t _Double::AsInteger() const {
    // The negated test also refuses NaN, since every comparison with NaN is false. Example:
    // 2147483647.9 truncates to 2147483647 and fits, while 2147483648.0 and infinity throw.
    const double truncated = std::trunc(value_);
    if (!(truncated >= std::numeric_limits<std::int32_t>::min() &&
          truncated <= std::numeric_limits<std::int32_t>::max())) {
        // FormatTwoDecimals gives "NAN" or "INF" here, so the message is readable for any value.
        throw common::Exception(FormatTwoDecimals(value_) + " does not fit a 32-bit integer");
    }
    return static_cast<std::int32_t>(truncated);
}

ValuePtr _Double::Duplicate() const {
    return ValuePtr(new _Double(value_));
}

std::string _Double::AsText() const {
    // The quotes make ValueText put a double into JSON as a string such as "12.50", not as a
    // number.
    return '"' + FormatTwoDecimals(value_) + '"';
}

ValuePtr _Boolean::Duplicate() const {
    return ValuePtr(new _Boolean(value_));
}

std::string _Boolean::AsText() const {
    return value_ ? "true" : "false";
}

bool _String::SameValue(const TZAbstractObject* other) const {
    const auto* text = dynamic_cast<const _String*>(other);
    // dynamic_cast yields nullptr for a null other or any value that is not a _String, and both
    // compare unequal.
    return text != nullptr && text->value_ == value_;
}

ValuePtr _String::Duplicate() const {
    return ValuePtr(new _String(value_));
}

std::string _String::AsText() const {
    return value_;
}

bool _NULL::SameValue(const TZAbstractObject* other) const {
    // Any _NULL instance matches, not just the shared one.
    return other == nullptr || dynamic_cast<const _NULL*>(other) != nullptr;
}

std::string _NULL::AsText() const {
    return "null";
}

}  // namespace quorvel::rest
