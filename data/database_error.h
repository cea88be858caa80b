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

// A statement the database user has no right to run ("no permission for INSERT access to TABLE
// ..."): every later statement of its kind meets it too, until the right is granted.
class PermissionDenied : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

}  // namespace quorvel::data
