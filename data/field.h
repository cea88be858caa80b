#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/date_time.h"

namespace quorvel::data {

// The value class of a result column, decided by the column's SQL type.
enum class ValueClass {
    Integer32,  // INTEGER
    Float,      // DOUBLE PRECISION, FLOAT
    Date,       // DATE
    DateTime,   // TIMESTAMP
    Other,      // everything else, carried as its text form
};

// One column of the current row.
struct Field {
    std::string Name;  // the column's alias as the database reports it, case kept
    ValueClass Class = ValueClass::Other;
    bool IsNull = true;
    std::int32_t IntegerValue = 0;   // Integer32
    double FloatValue = 0;           // Float
    common::DateTime DateTimeValue;  // Date (time part zero) and DateTime
    // Other: the text form. SMALLINT/BIGINT in decimal; exact decimals with a decimal comma
    // ("12,50"); CHAR with its trailing blanks; text blobs whole; TIME as hh:nn:ss.
    std::string Text;

    // The value as text whatever its class; empty for NULL.
    std::string AsString() const;
    // The value as a 32-bit integer; NULL reads as 0. Raises common::Exception when the
    // value is not a whole number that fits.
    std::int32_t AsInteger() const;
};

// The column of a row with this name: an exact match first, then one ignoring ASCII case.
// Raises common::Exception "Field '<name>' not found".
const Field& FieldNamed(const std::vector<Field>& row, std::string_view name);

}  // namespace quorvel::data
