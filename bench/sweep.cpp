/*
 * Runs a Firebird sweep of a database by attaching with a parameter block that asks for one and
 * detaching at once. The interfaces it obtains are released on the success path and on the error
 * path. Any Firebird error is thrown again as data::DatabaseError carrying the formatted status
 * text.
 */
#include "bench/sweep.h"

#include <firebird/Interface.h>

#include "data/database_error.h"

namespace quorvel::bench {

void SweepDatabase(const std::string& database, const std::string& user, const std::string& password) {
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    // ThrowStatusWrapper makes every call given &status throw FbException on error, so the catch
    // below sees the failure of any step.
    Firebird::ThrowStatusWrapper status(master->getStatus());
    Firebird::IXpbBuilder* dpb = nullptr;
    Firebird::IProvider* provider = nullptr;
    try {
        dpb = master->getUtilInterface()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, user.c_str());
        dpb->insertString(&status, isc_dpb_password, password.c_str());
        // The attachment that asks for a sweep runs it before it is made.
        dpb->insertInt(&status, isc_dpb_sweep, isc_dpb_records);
        provider = master->getDispatcher();
        Firebird::IAttachment* attachment = provider->attachDatabase(
            &status, database.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        try {
            // release is called only when detach fails, before the exception is thrown on to the
            // outer handler.
            attachment->detach(&status);
        } catch (const Firebird::FbException&) {
            attachment->release();
            throw;
        }
    } catch (const Firebird::FbException& error) {
        char text[1024];
        // formatStatus writes at most the 1024 bytes of the buffer.
        master->getUtilInterface()->formatStatus(text, sizeof text, error.getStatus());
        if (provider != nullptr) provider->release();
        if (dpb != nullptr) dpb->dispose();
        status.dispose();
        throw data::DatabaseError(text);
    }
    provider->release();
    dpb->dispose();
    status.dispose();
}

}  // namespace quorvel::bench
