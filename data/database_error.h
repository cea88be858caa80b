#pragma once

#include "common/exception.h"

namespace quorvel::data {

// The failures of an attachment that have an explanation of their own.
enum class DatabaseFailure {
    Other,
    LoginRefused,       // the user name or the password was not accepted
    ServerUnreachable,  // nothing answered at the server's host and port
    FileInUse,          // the file is open in another engine (a server, or another embedded process)
};

// A failure reported by Firebird; the message is its formatted status text.
class DatabaseError : public common::Exception {
public:
    explicit DatabaseError(std::string message, DatabaseFailure failure = DatabaseFailure::Other)
        : common::Exception(std::move(message)), Failure(failure) {}

    DatabaseFailure Failure;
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
