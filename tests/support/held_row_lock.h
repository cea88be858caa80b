#pragma once

#include <memory>
#include <string>

namespace quorvel::test_support {

// Another connection's uncommitted write: an attachment of its own runs `update` in a transaction
// that stays open, so the rows it touched stay locked against every other transaction until this
// object goes (and rolls the write back). Raises std::runtime_error with Firebird's text when the
// attachment or the statement fails.
class HeldRowLock {
public:
    HeldRowLock(const std::string& connectionString, const std::string& user, const std::string& password,
                const std::string& update);
    ~HeldRowLock();
    HeldRowLock(const HeldRowLock&) = delete;
    HeldRowLock& operator=(const HeldRowLock&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvel::test_support
