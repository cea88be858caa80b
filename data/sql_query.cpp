#include "data/sql_query.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "common/exception.h"
#include "data/connection.h"
#include "data/cursor.h"
#include "data/database_error.h"

namespace quorvel::data {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsWordChar(unsigned char c) {
    return std::isalnum(c) != 0 || c == '_';
}

// Whether a lower-case text holds the word "from", blanks, then what starts a table name, a
// quoted name or a derived table.
bool NamesATable(const std::string& lower) {
    for (std::size_t at = lower.find("from"); at != std::string::npos; at = lower.find("from", at + 1)) {
        if (at > 0 && IsWordChar(static_cast<unsigned char>(lower[at - 1]))) continue;
        std::size_t next = at + 4;
        while (next < lower.size() && std::isspace(static_cast<unsigned char>(lower[next])) != 0) ++next;
        if (next == at + 4 || next == lower.size()) continue;
        const char c = lower[next];
        if ((c >= 'a' && c <= 'z') || c == '_' || c == '"' || c == '$' || c == '(') return true;
    }
    return false;
}

// The counting statement for a select: the select becomes a derived table whose columns are
// renamed C1..Cn, so unnamed or repeated result columns do not stop the count. A text with
// " distinct " or without a table to read from is refused with an error, which the callers
// that log counts expect and replace with a placeholder.
std::string CountingStatement(const std::string& sql, std::size_t columnCount) {
    const std::string lower = Lower(sql);
    if (lower.find(" distinct ") != std::string::npos)
        throw DatabaseError("Cannot count the rows of a query with \" distinct \": " + sql);
    if (!NamesATable(lower))
        throw DatabaseError("Cannot count the rows of a query that names no table: " + sql);
    std::string columns;
    for (std::size_t i = 1; i <= columnCount; ++i) columns += (i > 1 ? ", C" : "C") + std::to_string(i);
    // The line breaks keep a trailing "--" comment of the query from swallowing the rest.
    return "select count(*) from (\n" + sql + "\n) COUNTED (" + columns + ")";
}

}  // namespace

struct SqlQuery::Impl {
    Connection& connection;
    std::string name;
    std::string sql;
    std::unique_ptr<Cursor> cursor;
    std::vector<Field> fields;
    // The next row is read into this one and swapped in: the fields' texts keep their storage
    // from row to row.
    std::vector<Field> spare;
    bool eof = true;
    std::optional<int> recordCount;
    bool catalogueQueries = true;
};

SqlQuery::SqlQuery(Connection& connection, std::string name)
    : impl_(std::make_unique<Impl>(
          Impl{connection, std::move(name), {}, nullptr, {}, {}, true, std::nullopt, true})) {}

SqlQuery::~SqlQuery() = default;

const std::string& SqlQuery::Name() const {
    return impl_->name;
}

void SqlQuery::Close() {
    impl_->fields.clear();
    impl_->spare.clear();
    impl_->eof = true;
    impl_->recordCount.reset();
    if (impl_->cursor) {
        std::unique_ptr<Cursor> cursor = std::move(impl_->cursor);
        cursor->Close();
    }
}

void SqlQuery::SetCommandText(std::string sql) {
    impl_->sql = std::move(sql);
}

const std::string& SqlQuery::CommandText() const {
    return impl_->sql;
}

void SqlQuery::Open() {
    Close();
    std::unique_ptr<Cursor> cursor = impl_->connection.OpenCursor(impl_->sql);
    std::vector<Field> row = cursor->EmptyRow();
    impl_->spare = row;
    impl_->eof = !cursor->Fetch(row);
    impl_->fields = std::move(row);
    impl_->cursor = std::move(cursor);
}

void SqlQuery::ExecSQL() {
    Close();
    impl_->connection.Execute(impl_->sql);
}

bool SqlQuery::IsOpen() const {
    return impl_->cursor != nullptr;
}

bool SqlQuery::Eof() const {
    return impl_->eof;
}

void SqlQuery::Next() {
    if (!impl_->cursor)
        throw common::Exception(impl_->name + ": Cannot perform this operation on a closed dataset");
    if (impl_->eof) return;
    // Past the last row (or when reading one fails) the fields keep the last row's values.
    if (impl_->cursor->Fetch(impl_->spare))
        impl_->fields.swap(impl_->spare);
    else
        impl_->eof = true;
}

const std::vector<Field>& SqlQuery::Fields() const {
    return impl_->fields;
}

const Field& SqlQuery::FieldByName(std::string_view name) const {
    return FieldNamed(impl_->fields, name);
}

int SqlQuery::RecordCount() {
    if (!impl_->cursor)
        throw common::Exception(impl_->name + ": Cannot perform this operation on a closed dataset");
    if (!impl_->recordCount) {
        std::unique_ptr<Cursor> counter =
            impl_->connection.OpenCursor(CountingStatement(impl_->sql, impl_->fields.size()));
        std::vector<Field> row = counter->EmptyRow();
        if (!counter->Fetch(row) || row.empty())
            throw DatabaseError("The counting statement returned no row: " + impl_->sql);
        const int count = row.front().AsInteger();
        counter->Close();
        impl_->recordCount = count;
    }
    return *impl_->recordCount;
}

bool SqlQuery::CatalogueQueries() const {
    return impl_->catalogueQueries;
}

void SqlQuery::SetCatalogueQueries(bool on) {
    impl_->catalogueQueries = on;
}

}  // namespace quorvel::data
