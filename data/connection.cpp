#include "data/connection.h"

#include <algorithm>

#include "data/connection_settings.h"
#include "data/cursor.h"
#include "data/cursor_impl.h"
#include "data/database_error.h"
#include "data/firebird_api.h"

namespace quorvel::data {

namespace {

std::vector<unsigned char> TransactionParameters(const ConnectionSettings& settings) {
    std::vector<unsigned char> tpb{isc_tpb_version3, isc_tpb_write};
    if (settings.TransIsolation == Isolation::ReadCommitted) {
        tpb.push_back(isc_tpb_read_committed);
        tpb.push_back(isc_tpb_rec_version);
    } else {
        tpb.push_back(isc_tpb_concurrency);
    }
    tpb.push_back(settings.WaitOnLocks ? isc_tpb_wait : isc_tpb_nowait);
    tpb.push_back(isc_tpb_autocommit);
    return tpb;
}

}  // namespace

struct Connection::Impl {
    std::vector<std::string> params;
    ConnectionSettings settings;
    TraceCallback trace;
    Firebird::IProvider* provider = nullptr;
    Firebird::IAttachment* attachment = nullptr;
    std::vector<Cursor::Impl*> cursors;  // open cursors, closed before detaching

    void Trace(const std::string& line) const {
        if (trace) trace(line);
    }

    Firebird::ITransaction* StartTransaction() {
        const std::vector<unsigned char> tpb = TransactionParameters(settings);
        fb::Status status;
        return fb::Guarded([&] {
            return attachment->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data());
        });
    }

    // Prepares sql on a new transaction; on failure the transaction is rolled back.
    std::pair<Firebird::ITransaction*, Firebird::IStatement*> Prepare(const std::string& sql) {
        Firebird::ITransaction* transaction = StartTransaction();
        fb::Status status;
        try {
            Firebird::IStatement* statement = attachment->prepare(
                &status, transaction, 0, sql.c_str(), static_cast<unsigned>(settings.Dialect),
                Firebird::IStatement::PREPARE_PREFETCH_METADATA);
            return {transaction, statement};
        } catch (const Firebird::FbException& error) {
            const std::string text = fb::FormatStatus(error.getStatus());
            RollbackQuietly(transaction);
            Trace("Error: " + text);
            throw DatabaseError(text);
        }
    }

    static void RollbackQuietly(Firebird::ITransaction* transaction) noexcept {
        try {
            fb::Status status;
            transaction->rollback(&status);
        } catch (...) {
            transaction->release();
        }
    }
};

Connection::Connection() : impl_(std::make_unique<Impl>()) {}

Connection::~Connection() {
    try {
        Close();
    } catch (...) {
        // Detaching at the end of the process: there is nobody left to tell.
    }
}

void Connection::SetParams(std::vector<std::string> params) {
    impl_->params = std::move(params);
}

const std::vector<std::string>& Connection::Params() const {
    return impl_->params;
}

void Connection::Open() {
    if (impl_->attachment != nullptr) return;
    impl_->settings = ConnectionSettings::Parse(impl_->params);
    const ConnectionSettings& settings = impl_->settings;
    impl_->Trace("Connect: " + settings.Database);
    fb::Status status;
    Firebird::IXpbBuilder* dpb = nullptr;
    try {
        dpb = fb::Util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        if (!settings.UserName.empty())
            dpb->insertString(&status, isc_dpb_user_name, settings.UserName.c_str());
        if (!settings.Password.empty())
            dpb->insertString(&status, isc_dpb_password, settings.Password.c_str());
        if (!settings.RoleName.empty())
            dpb->insertString(&status, isc_dpb_sql_role_name, settings.RoleName.c_str());
        if (!settings.CharSet.empty()) dpb->insertString(&status, isc_dpb_lc_ctype, settings.CharSet.c_str());
        dpb->insertInt(&status, isc_dpb_sql_dialect, settings.Dialect);
        if (impl_->provider == nullptr) impl_->provider = fb::Master()->getDispatcher();
        impl_->attachment = impl_->provider->attachDatabase(
            &status, settings.Database.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        dpb->dispose();
    } catch (const Firebird::FbException& error) {
        if (dpb != nullptr) dpb->dispose();
        const std::string text = fb::FormatStatus(error.getStatus());
        impl_->Trace("Error: " + text);
        throw DatabaseError(text);
    }
}

void Connection::Close() {
    // Open cursors end before the attachment they live on; their owners see the closure on next use.
    std::vector<Cursor::Impl*> open;
    open.swap(impl_->cursors);
    for (Cursor::Impl* cursor : open) {
        cursor->onFinished = nullptr;
        cursor->FinishQuietly();
    }
    if (impl_->attachment != nullptr) {
        impl_->Trace("Disconnect");
        Firebird::IAttachment* attachment = impl_->attachment;
        impl_->attachment = nullptr;
        try {
            fb::Status status;
            attachment->detach(&status);
        } catch (const Firebird::FbException& error) {
            attachment->release();
            fb::RaiseDatabaseError(error);
        }
    }
    if (impl_->provider != nullptr) {
        impl_->provider->release();
        impl_->provider = nullptr;
    }
}

bool Connection::IsConnected() const {
    return impl_->attachment != nullptr;
}

void Connection::SetTrace(TraceCallback trace) {
    impl_->trace = std::move(trace);
}

void Connection::Execute(const std::string& sql) {
    Open();
    impl_->Trace("Execute: " + sql);
    auto [transaction, statement] = impl_->Prepare(sql);
    fb::Status status;
    try {
        if ((statement->getFlags(&status) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0) {
            // A select run as a statement: its rows are read and dropped.
            Firebird::IResultSet* rows =
                statement->openCursor(&status, transaction, nullptr, nullptr, nullptr, 0);
            Firebird::IMessageMetadata* metadata = rows->getMetadata(&status);
            std::vector<unsigned char> buffer(metadata->getMessageLength(&status));
            metadata->release();
            while (rows->fetchNext(&status, buffer.data()) == Firebird::IStatus::RESULT_OK) {
            }
            rows->close(&status);
        } else {
            statement->execute(&status, transaction, nullptr, nullptr, nullptr, nullptr);
        }
        statement->free(&status);
        statement = nullptr;
        transaction->commit(&status);
    } catch (const Firebird::FbException& error) {
        const std::string text = fb::FormatStatus(error.getStatus());
        if (statement != nullptr) statement->release();
        Impl::RollbackQuietly(transaction);
        impl_->Trace("Error: " + text);
        throw DatabaseError(text);
    }
}

std::unique_ptr<Cursor> Connection::OpenCursor(const std::string& sql) {
    Open();
    impl_->Trace("Open: " + sql);
    auto [transaction, statement] = impl_->Prepare(sql);
    Firebird::IResultSet* rows = nullptr;
    fb::Status status;
    try {
        if ((statement->getFlags(&status) & Firebird::IStatement::FLAG_HAS_CURSOR) == 0) {
            statement->release();
            Impl::RollbackQuietly(transaction);
            impl_->Trace("Error: statement returns no rows");
            throw DatabaseError("The statement returns no rows: " + sql);
        }
        rows = statement->openCursor(&status, transaction, nullptr, nullptr, nullptr, 0);
    } catch (const Firebird::FbException& error) {
        const std::string text = fb::FormatStatus(error.getStatus());
        statement->release();
        Impl::RollbackQuietly(transaction);
        impl_->Trace("Error: " + text);
        throw DatabaseError(text);
    }
    // From here the cursor owns the handles, even when building it fails.
    auto cursorImpl = std::make_unique<Cursor::Impl>(impl_->attachment, transaction, statement, rows,
                                                     impl_->settings.TrimChar);
    Impl* owner = impl_.get();
    owner->cursors.push_back(cursorImpl.get());
    cursorImpl->onFinished = [owner](Cursor::Impl* finished) {
        owner->cursors.erase(std::remove(owner->cursors.begin(), owner->cursors.end(), finished),
                             owner->cursors.end());
    };
    return std::make_unique<Cursor>(std::move(cursorImpl));
}

}  // namespace quorvel::data
