/*
 * Holds a row lock from a separate Firebird attachment. The constructor attaches with the given
 * credentials, starts a default transaction and runs the given statement in it. The transaction is
 * left uncommitted, so whatever the statement changed stays locked until the destructor's End
 * rolls it back and detaches. On any failure during setup, End undoes what was opened and the
 * error text is rethrown as std::runtime_error.
 */
#include "tests/support/held_row_lock.h"

#include <firebird/Interface.h>

#include <stdexcept>

namespace quorvel::test_support {
namespace {

std::string Text(Firebird::IMaster* master, Firebird::IStatus* status) {
    char text[2048];
    // The text is truncated to 2047 characters plus the terminator.
    master->getUtilInterface()->formatStatus(text, sizeof text, status);
    return text;
}

}  // namespace

struct HeldRowLock::Impl {
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::IProvider* provider = nullptr;
    Firebird::IAttachment* attachment = nullptr;
    Firebird::ITransaction* transaction = nullptr;

    // Uses a CheckStatusWrapper, so failures are recorded instead of thrown, which keeps End
    // noexcept. A successful rollback frees the transaction interface. After a failed one, the
    // interface is released by hand.
    void End() noexcept {
        Firebird::IStatus* status = master->getStatus();
        Firebird::CheckStatusWrapper wrapper(status);
        if (transaction != nullptr) transaction->rollback(&wrapper);
        if (transaction != nullptr && wrapper.isEmpty()) transaction = nullptr;
        if (transaction != nullptr) transaction->release();
        // The rollback's error is cleared so that the detach result is judged on its own.
        wrapper.clearException();
        if (attachment != nullptr) attachment->detach(&wrapper);
        // A successful detach frees the attachment interface. After a failure, the interface is
        // released by hand instead.
        if (attachment != nullptr && !wrapper.isEmpty()) attachment->release();
        if (provider != nullptr) provider->release();
        status->dispose();
    }
};

HeldRowLock::HeldRowLock(const std::string& connectionString, const std::string& user,
                         const std::string& password, const std::string& update)
    : impl_(std::make_unique<Impl>()) {
    Firebird::IStatus* status = impl_->master->getStatus();
    Firebird::ThrowStatusWrapper wrapper(status);
    Firebird::IXpbBuilder* dpb = nullptr;
    try {
        impl_->provider = impl_->master->getDispatcher();
        dpb = impl_->master->getUtilInterface()->getXpbBuilder(&wrapper, Firebird::IXpbBuilder::DPB, nullptr,
                                                               0);
        dpb->insertString(&wrapper, isc_dpb_user_name, user.c_str());
        dpb->insertString(&wrapper, isc_dpb_password, password.c_str());
        impl_->attachment = impl_->provider->attachDatabase(
            &wrapper, connectionString.c_str(), dpb->getBufferLength(&wrapper), dpb->getBuffer(&wrapper));
        impl_->transaction = impl_->attachment->startTransaction(&wrapper, 0, nullptr);
        impl_->attachment->execute(&wrapper, impl_->transaction, 0, update.c_str(), 3, nullptr, nullptr,
                                   nullptr, nullptr);
    } catch (const Firebird::FbException& error) {
        // The message is formatted before any cleanup touches the status objects.
        const std::string text = Text(impl_->master, error.getStatus());
        if (dpb != nullptr) dpb->dispose();
        status->dispose();
        // End runs here because a throwing constructor never reaches the destructor. It starts
        // from whatever was opened before the failure.
        impl_->End();
        throw std::runtime_error(text);
    }
    dpb->dispose();
    status->dispose();
}

HeldRowLock::~HeldRowLock() {
    impl_->End();
}

}  // namespace quorvel::test_support
