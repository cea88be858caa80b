/*
 * Turns the typed value of a result column into the text and integer forms the data module reads,
 * and finds a column of a row by name. AsInteger uses AsString only to word its error, and each
 * function reads only the Field it is given.
 */
#include "data/field.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/exception.h"

namespace quorvel::data {

namespace {

std::string DateText(const common::DateTime& value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", value.Day, value.Month, value.Year);
    return text;
}

}  // namespace

std::string Field::AsString() const {
    if (IsNull) return {};
    switch (Class) {
        case ValueClass::Integer32: return std::to_string(IntegerValue);
        case ValueClass::Float: {
            // Fifteen significant digits with the regional decimal comma.
            char text[32];
            // %.15g keeps at most fifteen significant digits and drops trailing zeros: 12.5 gives
            // "12,5", and a large value may come out in exponent form such as "1e+20".
            std::snprintf(text, sizeof text, "%.15g", FloatValue);
            std::string result = text;
            for (char& c : result)
                if (c == '.') c = ',';
            return result;
        }
        case ValueClass::Date: return DateText(DateTimeValue);
        case ValueClass::DateTime: {
            char time[16];
            std::snprintf(time, sizeof time, " %02d:%02d:%02d", DateTimeValue.Hour, DateTimeValue.Minute,
                          DateTimeValue.Second);
            return DateText(DateTimeValue) + time;
        }
        case ValueClass::Other: break;
    }
    return Text;
}

std::int32_t Field::AsInteger() const {
    if (IsNull) return 0;
    // Built only when a conversion fails, so AsString runs just for the error text.
    const auto notInteger = [this] {
        return common::Exception("'" + AsString() + "' is not a valid integer value for field '" + Name +
                                 "'");
    };
    switch (Class) {
        case ValueClass::Integer32: return IntegerValue;
        case ValueClass::Float:
            // Only whole values within the int32 range pass: 3.0 gives 3, while 3.5, 3e10 or NaN
            // raise.
            if (std::trunc(FloatValue) != FloatValue ||
                FloatValue < std::numeric_limits<std::int32_t>::min() ||
                FloatValue > std::numeric_limits<std::int32_t>::max())
                throw notInteger();
            return static_cast<std::int32_t>(FloatValue);
        case ValueClass::Other: {
            std::int32_t value = 0;
            const char* end = Text.data() + Text.size();
            // from_chars takes no leading blank or plus sign and must consume the whole text, so
            // "42" gives 42 but " 42", "+42", "42,0" and the empty string raise; a BIGINT beyond
            // int32 raises as out of range.
            const auto [stop, error] = std::from_chars(Text.data(), end, value);
            if (error != std::errc() || stop != end) throw notInteger();
            return value;
        }
        case ValueClass::Date:
        case ValueClass::DateTime: break;
    }
    throw notInteger();
}

const Field& FieldNamed(const std::vector<Field>& row, std::string_view name) {
    // The exact pass runs first so an exact name wins over one differing only in case; in each
    // pass the first column in row order is taken.
    auto found = std::find_if(row.begin(), row.end(), [&](const Field& f) { return f.Name == name; });
    if (found == row.end()) {
        found = std::find_if(row.begin(), row.end(), [&](const Field& f) {
            return f.Name.size() == name.size() && std::equal(f.Name.begin(), f.Name.end(), name.begin(),
                                                              [](unsigned char x, unsigned char y) {
                                                                  return std::tolower(x) == std::tolower(y);
                                                              });
        });
    }
    if (found == row.end()) throw common::Exception("Field '" + std::string(name) + "' not found");
    return *found;
}

}  // namespace quorvel::data
