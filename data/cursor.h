#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/field.h"

namespace quorvel::data {

// An open select with its own transaction, read forward row by row. Made by
// Connection::OpenCursor. Closing commits its transaction; so does destruction, quietly.
class Cursor {
public:
    struct Impl;
    explicit Cursor(std::unique_ptr<Impl> impl);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // The columns by their aliases, every value NULL.
    std::vector<Field> EmptyRow() const;
    // Reads the next row into row (which must come from EmptyRow); false after the last row.
    bool Fetch(std::vector<Field>& row);
    void Close();

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvel::data
