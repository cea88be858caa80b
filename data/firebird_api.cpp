/*
 * Reaches the Firebird client through its master interface and turns failure statuses into the
 * program's exception types. HasCode scans a status's error vector, and the classifiers and
 * RaiseDatabaseError build on it to choose the exception type and the failure kind.
 */
#include "data/firebird_api.h"

#include <cstddef>
#include <cstdint>

#include "data/database_error.h"

namespace quorvel::data::fb {

Firebird::IMaster* Master() {
    // A function-local static, so the master interface is fetched once, on first use.
    static Firebird::IMaster* const master = Firebird::fb_get_master_interface();
    return master;
}

Firebird::IUtil* Util() {
    return Master()->getUtilInterface();
}

std::string FormatStatus(Firebird::IStatus* status) {
    char text[4096];
    const unsigned length = Util()->formatStatus(text, sizeof text, status);
    // formatStatus may report more than fits; the copy is capped at the buffer size less one.
    return std::string(text, length < sizeof text ? length : sizeof text - 1);
}

bool HasCode(Firebird::IStatus* status, intptr_t code) {
    const intptr_t* vector = status->getErrors();
    // Clusters of an argument type and its value; a counted string takes one value more.
    for (std::size_t i = 0; vector[i] != isc_arg_end; i += vector[i] == isc_arg_cstring ? 3 : 2) {
        if (vector[i] == isc_arg_gds && vector[i + 1] == code) return true;
    }
    return false;
}

bool IsLockConflict(Firebird::IStatus* status) {
    return HasCode(status, isc_lock_conflict) || HasCode(status, isc_update_conflict) ||
           HasCode(status, isc_deadlock);
}

namespace {

DatabaseFailure FailureOf(Firebird::IStatus* status) {
    if (HasCode(status, isc_login)) return DatabaseFailure::LoginRefused;
    if (HasCode(status, isc_network_error)) return DatabaseFailure::ServerUnreachable;
    if (HasCode(status, isc_already_opened)) return DatabaseFailure::FileInUse;
    return DatabaseFailure::Other;
}

}  // namespace

void RaiseDatabaseError(const Firebird::FbException& error) {
    // Checked before FailureOf, so a missing right raises PermissionDenied with its failure left
    // at Other.
    if (HasCode(error.getStatus(), isc_no_priv)) throw PermissionDenied(FormatStatus(error.getStatus()));
    throw DatabaseError(FormatStatus(error.getStatus()), FailureOf(error.getStatus()));
}

}  // namespace quorvel::data::fb
