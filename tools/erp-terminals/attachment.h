#pragma once

#include <firebird/Interface.h>

#include <stdexcept>
#include <string>

namespace quorvel::terminals {

// A failure of the server, with Firebird's own text; LockConflict when the statement met a
// record another transaction holds (after waiting, or at once without waiting).
class ServerError : public std::runtime_error {
public:
    ServerError(const std::string& text, bool lockConflict)
        : std::runtime_error(text), LockConflict(lockConflict) {}
    bool LockConflict;
};

// One attachment of a terminal, with at most one transaction open on it at a time. Statements are
// literal texts in Windows-1252. Every failure raises ServerError; a failed statement leaves the
// transaction open for the caller to roll back.
class Attachment {
public:
    Attachment(const std::string& database, const std::string& user, const std::string& password);
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    // Read committed, waiting up to lockTimeoutSeconds for a record another transaction holds.
    void Begin(int lockTimeoutSeconds);
    void Execute(const std::string& sql);
    void CommitRetaining();
    void Commit();
    // Never raises: a transaction of a lost attachment is only let go.
    void Rollback() noexcept;
    bool InTransaction() const { return transaction_ != nullptr; }

private:
    [[noreturn]] void Raise(const Firebird::FbException& error);

    Firebird::IMaster* master_;
    Firebird::ThrowStatusWrapper status_;
    Firebird::IAttachment* attachment_ = nullptr;
    Firebird::ITransaction* transaction_ = nullptr;
};

}  // namespace quorvel::terminals
