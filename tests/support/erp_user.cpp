/*
 * Opens a second Firebird attachment to a FreshDatabase, acting as another user. It starts at most
 * one explicit transaction at a time, in transaction_, and runs statements through it. Every
 * Firebird failure arrives as Firebird::FbException and is rethrown by Fail as std::runtime_error
 * carrying the formatted status text. The destructor rolls back any open transaction and detaches,
 * ignoring errors.
 */
#include "tests/support/erp_user.h"

#include <firebird/Interface.h>

#include <stdexcept>
#include <vector>

#include "data/firebird_api.h"

namespace quorvel::test_support {

namespace {

using data::fb::Status;

// The message is built from the exception's own status vector, so the caller sees the Firebird
// error text.
[[noreturn]] void Fail(const Firebird::FbException& error) {
    throw std::runtime_error(data::fb::FormatStatus(error.getStatus()));
}

}  // namespace

ErpUser::ErpUser(const FreshDatabase& db) {
    Status status;
    try {
        Firebird::IXpbBuilder* dpb =
            data::fb::Util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        // Credentials come from FreshDatabase's fixed user and password. Dialect 3 matches the
        // dialect passed to prepare in Execute and AttachmentId.
        dpb->insertString(&status, isc_dpb_user_name, FreshDatabase::User());
        dpb->insertString(&status, isc_dpb_password, FreshDatabase::Password());
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        Firebird::IProvider* provider = data::fb::Master()->getDispatcher();
        attachment_ = provider->attachDatabase(&status, db.ConnectionString().c_str(),
                                               dpb->getBufferLength(&status), dpb->getBuffer(&status));
        // The dispatcher is needed only to attach, so it is released as soon as the attachment
        // exists.
        provider->release();
        dpb->dispose();
    } catch (const Firebird::FbException& error) {
        Fail(error);
    }
}

ErpUser::~ErpUser() {
    try {
        Status status;
        // Rollback comes first, because detaching with a transaction still open would fail.
        if (transaction_ != nullptr) transaction_->rollback(&status);
        if (attachment_ != nullptr) attachment_->detach(&status);
    } catch (...) {
        // The attachment may have been killed by the test; the process ends it regardless.
    }
}

void ErpUser::Begin() {
    Start(false);
}

void ErpUser::BeginReadOnly() {
    Start(true);
}

void ErpUser::Start(bool readOnly) {
    // Only one transaction is held, so a second Begin before Commit or Rollback is a logic error
    // rather than a Firebird one.
    if (transaction_ != nullptr) throw std::logic_error("ErpUser: a transaction is already open");
    // The parameter block is read or write, read committed, record version and wait. With wait, a
    // write that meets another attachment's uncommitted row blocks instead of failing at once.
    const std::vector<unsigned char> tpb{isc_tpb_version3,
                                         static_cast<unsigned char>(readOnly ? isc_tpb_read : isc_tpb_write),
                                         isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
    Status status;
    try {
        transaction_ = attachment_->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data());
    } catch (const Firebird::FbException& error) {
        Fail(error);
    }
}

void ErpUser::Execute(const std::string& sql) {
    if (transaction_ == nullptr) throw std::logic_error("ErpUser: no open transaction");
    Status status;
    try {
        // PREPARE_PREFETCH_METADATA lets getFlags and getMetadata answer without further server
        // round trips.
        Firebird::IStatement* statement = attachment_->prepare(
            &status, transaction_, 0, sql.c_str(), 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        try {
            // Selects need a cursor. Other statements go through execute, which would not accept a
            // select's output.
            if ((statement->getFlags(&status) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0) {
                Firebird::IResultSet* rows =
                    statement->openCursor(&status, transaction_, nullptr, nullptr, nullptr, 0);
                Firebird::IMessageMetadata* metadata = rows->getMetadata(&status);
                // The buffer is sized by the output message length, so one fetched row fits. Rows
                // are fetched only to run the select to its end and are then discarded.
                std::vector<unsigned char> buffer(metadata->getMessageLength(&status));
                metadata->release();
                while (rows->fetchNext(&status, buffer.data()) == Firebird::IStatus::RESULT_OK) {
                }
                rows->close(&status);
            } else {
                statement->execute(&status, transaction_, nullptr, nullptr, nullptr, nullptr);
            }
        } catch (...) {
            statement->release();
            throw;
        }
        statement->free(&status);
    } catch (const Firebird::FbException& error) {
        Fail(error);
    }
}

void ErpUser::Commit() {
    Status status;
    try {
        transaction_->commit(&status);
        // transaction_ is cleared only after a successful commit. If the commit fails, the
        // transaction stays held and the destructor rolls it back.
        transaction_ = nullptr;
    } catch (const Firebird::FbException& error) {
        Fail(error);
    }
}

void ErpUser::CommitRetaining() {
    Status status;
    try {
        // commitRetaining keeps the same transaction handle, so transaction_ stays set and Begin
        // still refuses.
        transaction_->commitRetaining(&status);
    } catch (const Firebird::FbException& error) {
        Fail(error);
    }
}

void ErpUser::Rollback() {
    Status status;
    try {
        transaction_->rollback(&status);
        transaction_ = nullptr;
    } catch (const Firebird::FbException& error) {
        Fail(error);
    }
}

long long ErpUser::AttachmentId() {
    Status status;
    try {
        // A short transaction of its own, with default parameters, so this works whether or not
        // transaction_ is open and does not disturb it.
        Firebird::ITransaction* transaction = attachment_->startTransaction(&status, 0, nullptr);
        ISC_INT64 id = 0;
        Firebird::IStatement* statement = attachment_->prepare(
            &status, transaction, 0, "select cast(CURRENT_CONNECTION as bigint) from RDB$DATABASE", 3,
            Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        // One BIGINT column: the message is the value and its null indicator.
        struct {
            // The layout matches the output message of one BIGINT column: an 8-byte value followed
            // by a 2-byte null indicator.
            ISC_INT64 value;
            short null;
        } message{};
        Firebird::IResultSet* rows =
            statement->openCursor(&status, transaction, nullptr, nullptr, nullptr, 0);
        // If no row comes back, id stays 0.
        if (rows->fetchNext(&status, &message) == Firebird::IStatus::RESULT_OK) id = message.value;
        rows->close(&status);
        statement->free(&status);
        transaction->commit(&status);
        return id;
    } catch (const Firebird::FbException& error) {
        Fail(error);
    }
}

}  // namespace quorvel::test_support
