/*
 * Decides which result columns are fetched as the server's text and builds the fetch format for
 * them. ReadAsText picks the types; FormatAsRead creates a builder only when the first such column
 * is found, so a statement with no such column returns an empty format and is fetched as
 * described.
 */
#include "data/column_text.h"

namespace quorvel::data {

// Only the listed codes give false; every other code, including any this switch does not know,
// gives true.
bool ReadAsText(unsigned sqlType) {
    switch (sqlType) {
        // Decoded by the cursor.
        case SQL_LONG:
        case SQL_SHORT:
        case SQL_INT64:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
        case SQL_TYPE_DATE:
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIME:
        case SQL_TEXT:
        case SQL_VARYING:
        case SQL_BLOB:
        case SQL_BOOLEAN:
        case SQL_NULL:
        // No text form on the server.
        case SQL_ARRAY:
        case SQL_QUAD: return false;
        default: return true;
    }
}

fb::Owned<Firebird::IMessageMetadata> FormatAsRead(Firebird::IMessageMetadata* described) {
    fb::Status status;
    const unsigned count = described->getCount(&status);
    fb::Owned<Firebird::IMetadataBuilder> builder;
    for (unsigned i = 0; i < count; ++i) {
        if (!ReadAsText(described->getType(&status, i))) continue;
        // The builder starts from the described format, so columns that are not changed keep their
        // description.
        if (!builder) builder = fb::Owned<Firebird::IMetadataBuilder>(described->getBuilder(&status));
        builder->setType(&status, i, SQL_VARYING);
        builder->setSubType(&status, i, 0);
        builder->setScale(&status, i, 0);
        // Character set 0, so the server's text comes back as raw bytes.
        builder->setCharSet(&status, i, 0);
        builder->setLength(&status, i, ColumnTextLength);
    }
    // Empty means that no column was changed.
    if (!builder) return {};
    return fb::Owned<Firebird::IMessageMetadata>(builder->getMetadata(&status));
}

}  // namespace quorvel::data
