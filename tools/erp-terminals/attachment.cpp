/*
 * Wraps one Firebird attachment and at most one transaction on it, using the OO API with a
 * ThrowStatusWrapper, so each failing call throws FbException. Each public call catches that
 * exception and passes it to Raise, which formats the status text and sets the lock-conflict flag
 * on the ServerError it throws. Commit and Rollback set transaction_ to null, so the destructor's
 * Rollback only undoes a transaction that is still open before the attachment is detached.
 */
#include "tools/erp-terminals/attachment.h"

#include <ibase.h>

#include <vector>

namespace quorvel::terminals {

Attachment::Attachment(const std::string& database, const std::string& user, const std::string& password)
    : master_(Firebird::fb_get_master_interface()), status_(master_->getStatus()) {
    Firebird::IXpbBuilder* dpb = nullptr;
    try {
        // The parameter builder is disposed after a successful attach and also in the catch block,
        // so it is freed on both paths.
        dpb = master_->getUtilInterface()->getXpbBuilder(&status_, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status_, isc_dpb_user_name, user.c_str());
        dpb->insertString(&status_, isc_dpb_password, password.c_str());
        attachment_ = master_->getDispatcher()->attachDatabase(
            &status_, database.c_str(), dpb->getBufferLength(&status_), dpb->getBuffer(&status_));
        dpb->dispose();
    } catch (const Firebird::FbException& error) {
        if (dpb != nullptr) dpb->dispose();
        const std::string text = [&] {
            char buffer[1024];
            master_->getUtilInterface()->formatStatus(buffer, sizeof buffer, error.getStatus());
            return std::string(buffer);
        }();
        // A constructor that throws gets no destructor call, so the status wrapper is disposed
        // here before the error is thrown.
        status_.dispose();
        throw ServerError(text, false);
    }
}

Attachment::~Attachment() {
    Rollback();
    if (attachment_ != nullptr) {
        try {
            attachment_->detach(&status_);
        } catch (const Firebird::FbException&) {
            // If detach fails, for example on a lost connection, release still frees the
            // interface.
            attachment_->release();
        }
    }
    status_.dispose();
}

void Attachment::Raise(const Firebird::FbException& error) {
    char buffer[1024];
    master_->getUtilInterface()->formatStatus(buffer, sizeof buffer, error.getStatus());
    const ISC_STATUS* vector = error.getStatus()->getErrors();
    bool lockConflict = false;
    // The error vector is read two entries at a time up to isc_arg_end. Only isc_arg_gds codes are
    // compared, and any one of the four listed codes marks a lock conflict.
    for (int i = 0; vector[i] != isc_arg_end; i += 2) {
        if (vector[i] == isc_arg_gds &&
            (vector[i + 1] == isc_lock_conflict || vector[i + 1] == isc_deadlock ||
             vector[i + 1] == isc_update_conflict || vector[i + 1] == isc_lock_timeout))
            lockConflict = true;
    }
    throw ServerError(buffer, lockConflict);
}

void Attachment::Begin(int lockTimeoutSeconds) {
    // The lock timeout is one parameter byte: a length of 1, then the value cast to unsigned char.
    const std::vector<unsigned char> tpb = {isc_tpb_version3,
                                            isc_tpb_write,
                                            isc_tpb_read_committed,
                                            isc_tpb_rec_version,
                                            isc_tpb_wait,
                                            isc_tpb_lock_timeout,
                                            1,
                                            static_cast<unsigned char>(lockTimeoutSeconds)};
    try {
        transaction_ = attachment_->startTransaction(&status_, static_cast<unsigned>(tpb.size()), tpb.data());
    } catch (const Firebird::FbException& error) {
        Raise(error);
    }
}

void Attachment::Execute(const std::string& sql) {
    try {
        // The statement runs with SQL dialect 3, with no input or output messages, in the current
        // transaction.
        attachment_->execute(&status_, transaction_, 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
    } catch (const Firebird::FbException& error) {
        Raise(error);
    }
}

void Attachment::CommitRetaining() {
    try {
        // commitRetaining commits the work done so far but keeps the same transaction open, so
        // transaction_ stays set.
        transaction_->commitRetaining(&status_);
    } catch (const Firebird::FbException& error) {
        Raise(error);
    }
}

void Attachment::Commit() {
    try {
        transaction_->commit(&status_);
        // transaction_ is cleared only after a successful commit. After a failure it stays set, so
        // the caller can still call Rollback.
        transaction_ = nullptr;
    } catch (const Firebird::FbException& error) {
        Raise(error);
    }
}

void Attachment::Rollback() noexcept {
    if (transaction_ == nullptr) return;
    try {
        transaction_->rollback(&status_);
    } catch (const Firebird::FbException&) {
        // When rollback fails, the handle is only released, and transaction_ is cleared either
        // way.
        transaction_->release();
    }
    transaction_ = nullptr;
}

}  // namespace quorvel::terminals
