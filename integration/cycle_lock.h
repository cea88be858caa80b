#pragma once

#include "data/connection.h"

namespace quorvel::integration {

// Only one cycle runs on a database at a time, whichever process or machine runs it: a cycle
// holds a lock on a row of INTEGRACAO_TABELA that names no table, through the connection's held
// transaction (Connection::HoldLocks), from before its first statement to after its last. The
// cycle never writes that row. A killed program, a lost network or a server restart ends the
// transaction and the lock with it, so nothing is ever left to clear by hand.
class CycleLock {
public:
    // The TABELA of the reserved row.
    static constexpr const char* ReservedTable = "QUORVEL_CICLO";

    explicit CycleLock(data::Connection& connection) : connection_(connection) {}
    // Lets the lock go.
    ~CycleLock() { connection_.ReleaseLocks(); }
    CycleLock(const CycleLock&) = delete;
    CycleLock& operator=(const CycleLock&) = delete;

    // Takes the lock, making the reserved row the first time; false when another attachment
    // holds it. Raises the database's errors.
    bool Take();

    // Whether no cycle holds the lock now. The lock is taken only for the moment of the check, and
    // nothing is made: a database without the reserved row has never had a cycle to hold it.
    bool IsFree();

private:
    data::Connection& connection_;
};

}  // namespace quorvel::integration
