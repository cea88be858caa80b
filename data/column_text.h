#pragma once

// Internal to the data library: which result columns are read as the server's text for them.

#include <firebird/Interface.h>

#include "data/firebird_api.h"

namespace quorvel::data {

// The longest text a column read as text may have, in bytes: a 128-bit integer or a 34-digit
// decimal float with its sign, point and exponent, or a timestamp with the longest time zone name,
// fit with room to spare.
inline constexpr unsigned ColumnTextLength = 64;

// Whether a column of this SQL type (the OO API's code) is asked from the server as text: every
// type the cursor does not decode itself, such as the 128-bit integers, decimal floats and times
// with time zone of newer servers. Arrays are not: the server's text for an array is its stored
// bytes, not a text form.
bool ReadAsText(unsigned sqlType);

// The format to fetch a statement's rows in: the described one with every column that ReadAsText
// names turned into VARYING text of at most ColumnTextLength bytes (character set NONE). Empty
// when no column needs it (the rows are then fetched as described).
fb::Owned<Firebird::IMessageMetadata> FormatAsRead(Firebird::IMessageMetadata* described);

}  // namespace quorvel::data
