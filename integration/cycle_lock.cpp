#include "integration/cycle_lock.h"

#include <string>

#include "common/exception.h"
#include "data/database_error.h"

namespace quorvel::integration {

namespace {

const std::string Lock = std::string("select TABELA from INTEGRACAO_TABELA where TABELA = '") +
                         CycleLock::ReservedTable + "' with lock";

// Made once per database, committed at once so that every other instance sees it. Should two
// instances make it at the same moment there are two such rows; each instance's lock select
// then meets the row the other committed before locking, so one of them still yields.
const std::string Reserve =
    std::string(
        "INSERT INTO INTEGRACAO_TABELA (CODINTEGRACAOTABELA, TABELA) "
        "SELECT GEN_ID(GEN_INTEGRACAO_TABELA, 1), '") +
    CycleLock::ReservedTable +
    "' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM INTEGRACAO_TABELA WHERE TABELA = '" +
    CycleLock::ReservedTable + "')";

}  // namespace

bool CycleLock::Take() {
    try {
        if (connection_.HoldLocks(Lock) > 0) return true;
        connection_.Execute(Reserve);
        if (connection_.HoldLocks(Lock) > 0) return true;
    } catch (const data::LockConflict&) {
        return false;
    }
    throw common::Exception(std::string("INTEGRACAO_TABELA: the row ") + ReservedTable +
                            " that keeps two cycles apart cannot be read back");
}

bool CycleLock::IsFree() {
    try {
        connection_.HoldLocks(Lock);
    } catch (const data::LockConflict&) {
        return false;
    }
    connection_.ReleaseLocks();
    return true;
}

}  // namespace quorvel::integration
