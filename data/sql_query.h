#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/field.h"

namespace quorvel::data {

class Connection;

// A forward-only statement slot bound to the connection. Every statement it runs commits
// on its own. Errors raise DatabaseError with Firebird's formatted status text.
class SqlQuery {
public:
    SqlQuery(Connection& connection, std::string name);
    ~SqlQuery();
    SqlQuery(const SqlQuery&) = delete;
    SqlQuery& operator=(const SqlQuery&) = delete;

    const std::string& Name() const;

    void Close();
    void SetCommandText(std::string sql);
    const std::string& CommandText() const;

    // Runs the select and positions on the first row (Eof when there is none).
    void Open();
    // Executes the text directly; rows of a select are discarded.
    void ExecSQL();

    bool IsOpen() const;
    bool Eof() const;
    void Next();

    // Columns of the current row, in select order.
    const std::vector<Field>& Fields() const;
    // Raises common::Exception "Field '<name>' not found" when absent. Name compared exactly,
    // then without regard to case.
    const Field& FieldByName(std::string_view name) const;

    // Rows the open query yields, from a separate counting statement; remembered until Close.
    // Raises an error for a text the count cannot be derived from.
    int RecordCount();

    // Catalogue queries switch ("fb25.txt"): kept as a flag; this driver makes no catalogue lookups.
    bool CatalogueQueries() const;
    void SetCatalogueQueries(bool on);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvel::data
