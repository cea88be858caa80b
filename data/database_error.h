#pragma once

#include "common/exception.h"

namespace quorvel::data {

// A failure reported by Firebird; the message is its formatted status text.
class DatabaseError : public common::Exception {
public:
    using common::Exception::Exception;
};

// A record another transaction holds locked, met by a statement that does not wait for it.
class LockConflict : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

}  // namespace quorvel::data
