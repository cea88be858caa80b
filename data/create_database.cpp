/*
 * Creates a new database file through Firebird's dispatcher with a fixed page size, dialect 3 and
 * character set NONE. It then detaches at once, so the caller later attaches through Connection
 * like any other database. Firebird failures inside the block leave through fb::Guarded.
 */
#include "data/create_database.h"

#include "data/database_error.h"
#include "data/firebird_api.h"

namespace quorvel::data {

void CreateDatabase(const std::string& database, const std::string& user, const std::string& password) {
    fb::Status status;
    fb::Guarded([&] {
        const fb::Owned<Firebird::IProvider> provider(fb::Master()->getDispatcher());
        const fb::Owned<Firebird::IXpbBuilder> dpb(
            fb::Util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
        // An empty user name or password is left out of the parameter block rather than sent as an
        // empty string.
        if (!user.empty()) dpb->insertString(&status, isc_dpb_user_name, user.c_str());
        if (!password.empty()) dpb->insertString(&status, isc_dpb_password, password.c_str());
        dpb->insertInt(&status, isc_dpb_page_size, 8192);
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        dpb->insertString(&status, isc_dpb_set_db_charset, "NONE");
        fb::Owned<Firebird::IAttachment> attachment(provider->createDatabase(
            &status, database.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status)));
        attachment->detach(&status);
        attachment.Ended();
    });
}

}  // namespace quorvel::data
