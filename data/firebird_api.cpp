#include "data/firebird_api.h"

#include "data/database_error.h"

namespace quorvel::data::fb {

Firebird::IMaster* Master() {
    static Firebird::IMaster* const master = Firebird::fb_get_master_interface();
    return master;
}

Firebird::IUtil* Util() {
    return Master()->getUtilInterface();
}

std::string FormatStatus(Firebird::IStatus* status) {
    char text[4096];
    const unsigned length = Util()->formatStatus(text, sizeof text, status);
    return std::string(text, length < sizeof text ? length : sizeof text - 1);
}

void RaiseDatabaseError(const Firebird::FbException& error) {
    throw DatabaseError(FormatStatus(error.getStatus()));
}

}  // namespace quorvel::data::fb
