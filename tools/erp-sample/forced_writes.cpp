/*
 * Applies the forced-writes setting by opening one attachment whose parameter block carries it and
 * closing it again at once. SetForcedWrites owns a status wrapper for the whole call and lends it
 * by reference to SettingAttachment. Any Firebird exception from the attach becomes
 * data::DatabaseError with the formatted status text. The Status object is declared before the
 * attachment, so it is disposed only after the attachment has detached.
 */
#include "tools/erp-sample/forced_writes.h"

#include <firebird/Interface.h>

#include "data/database_error.h"

namespace quorvel::erp_sample {

namespace {

// The attachment's only purpose is to carry the setting in its parameter block; Firebird
// stores it in the header as the attachment is made.
class SettingAttachment {
public:
    SettingAttachment(Firebird::IMaster* master, Firebird::ThrowStatusWrapper& status,
                      const std::string& database, const std::string& user, const std::string& password,
                      bool forcedWrites)
        : status_(status) {
        // The builder must be disposed on every path, so dispose is called both in the catch and
        // after it.
        Firebird::IXpbBuilder* dpb =
            master->getUtilInterface()->getXpbBuilder(&status_, Firebird::IXpbBuilder::DPB, nullptr, 0);
        try {
            dpb->insertString(&status_, isc_dpb_user_name, user.c_str());
            dpb->insertString(&status_, isc_dpb_password, password.c_str());
            dpb->insertInt(&status_, isc_dpb_force_write, forcedWrites ? 1 : 0);
            Firebird::IProvider* provider = master->getDispatcher();
            try {
                // If the attach throws, the constructor never completes, so the destructor does
                // not run on a null attachment_.
                attachment_ = provider->attachDatabase(
                    &status_, database.c_str(), dpb->getBufferLength(&status_), dpb->getBuffer(&status_));
            } catch (...) {
                provider->release();
                throw;
            }
            provider->release();
        } catch (...) {
            dpb->dispose();
            throw;
        }
        dpb->dispose();
    }

    // Runs as soon as the attachment leaves the try block in SetForcedWrites; detach errors are
    // handled here and do not reach that catch.
    ~SettingAttachment() {
        try {
            attachment_->detach(&status_);
        } catch (const Firebird::FbException&) {
            attachment_->release();  // detaching failed: drop the handle, nothing is left to lose
        }
    }

    SettingAttachment(const SettingAttachment&) = delete;
    SettingAttachment& operator=(const SettingAttachment&) = delete;

private:
    Firebird::ThrowStatusWrapper& status_;
    Firebird::IAttachment* attachment_ = nullptr;
};

class Status {
public:
    explicit Status(Firebird::IMaster* master) : wrapper_(master->getStatus()) {}
    ~Status() { wrapper_.dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::ThrowStatusWrapper& Wrapper() { return wrapper_; }

private:
    Firebird::ThrowStatusWrapper wrapper_;
};

}  // namespace

void SetForcedWrites(const std::string& database, const std::string& user, const std::string& password,
                     bool on) {
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Status status(master);
    try {
        // Constructed only for its side effect: the attachment is made and detached within this
        // block.
        SettingAttachment attachment(master, status.Wrapper(), database, user, password, on);
    } catch (const Firebird::FbException& error) {
        char text[1024];
        // Status text longer than the 1024-byte buffer is cut to fit.
        master->getUtilInterface()->formatStatus(text, sizeof text, error.getStatus());
        throw data::DatabaseError(text);
    }
}

}  // namespace quorvel::erp_sample
