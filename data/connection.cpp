#include "data/connection.h"

#include <algorithm>

#include "data/column_text.h"
#include "data/connection_settings.h"
#include "data/cursor.h"
#include "data/cursor_impl.h"
#include "data/database_error.h"
#include "data/firebird_api.h"

namespace quorvel::data {

namespace {

enum class Access { ReadOnly, ReadWrite };

// Selects read in read-only transactions: a read-only read-committed transaction does not hold
// back the garbage collection of the ERP's old record versions however long a pass walks its
// rows. A statement that waits on a lock waits at most the lock timeout, then fails with
// Firebird's lock time-out message instead of freezing the program while a terminal keeps the
// record locked.
std::vector<unsigned char> TransactionParameters(const ConnectionSettings& settings, Access access,
                                                 int lockTimeoutSeconds) {
    std::vector<unsigned char> tpb{
        isc_tpb_version3,
        static_cast<unsigned char>(access == Access::ReadOnly ? isc_tpb_read : isc_tpb_write)};
    if (settings.TransIsolation == Isolation::ReadCommitted) {
        tpb.push_back(isc_tpb_read_committed);
        tpb.push_back(isc_tpb_rec_version);
    } else {
        tpb.push_back(isc_tpb_concurrency);
    }
    if (settings.WaitOnLocks) {
        tpb.insert(tpb.end(),
                   {isc_tpb_wait, isc_tpb_lock_timeout, 1, static_cast<unsigned char>(lockTimeoutSeconds)});
    } else {
        tpb.push_back(isc_tpb_nowait);
    }
    tpb.push_back(isc_tpb_autocommit);
    return tpb;
}

// The transaction that holds locks for as long as its owner wants: it must not commit on its own
// (autocommit would end the locks with the statement) nor wait on another holder.
const unsigned char HeldTransactionParameters[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                                   isc_tpb_rec_version, isc_tpb_nowait};

// Windows-1252, as the notices show it.
const char* const FileOpenedElsewhere =
    "O arquivo do banco de dados j\xE1 est\xE1 aberto por outro programa neste computador (outra "
    "inst\xE2ncia da integra\xE7\xE3o, o ERP ou o pr\xF3prio servidor Firebird). Para que v\xE1rios "
    "programas o "
    "usem ao mesmo tempo, indique no database.ini o banco pelo servidor Firebird "
    "(localhost:/caminho/ERP.FDB).";

}  // namespace

struct Connection::Impl {
    std::vector<std::string> params;
    ConnectionSettings settings;
    TraceCallback trace;
    int lockTimeoutSeconds = Connection::DefaultLockTimeoutSeconds;
    fb::Owned<Firebird::IProvider> provider;
    fb::Owned<Firebird::IAttachment> attachment;
    std::vector<Cursor::Impl*> cursors;  // open cursors, closed before detaching
    fb::Transaction held;                // HoldLocks' transaction, ended before detaching

    void Trace(const std::string& line) const {
        if (trace) trace(line);
    }

    // Traces Firebird's text for the failure and raises it as DatabaseError.
    [[noreturn]] void Fail(const Firebird::FbException& error) const {
        const std::string text = fb::FormatStatus(error.getStatus());
        Trace("Error: " + text);
        if (fb::HasCode(error.getStatus(), isc_no_priv)) throw PermissionDenied(text);
        throw DatabaseError(text);
    }

    fb::Transaction StartTransaction(Access access) {
        const std::vector<unsigned char> tpb = TransactionParameters(settings, access, lockTimeoutSeconds);
        fb::Status status;
        return fb::Transaction(fb::Guarded([&] {
            return attachment->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data());
        }));
    }

    // Prepares sql in the transaction.
    fb::Owned<Firebird::IStatement> Prepare(const fb::Transaction& transaction, const std::string& sql) {
        fb::Status status;
        try {
            return fb::Owned<Firebird::IStatement>(attachment->prepare(
                &status, transaction.get(), 0, sql.c_str(), static_cast<unsigned>(settings.Dialect),
                Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        } catch (const Firebird::FbException& error) {
            Fail(error);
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
    if (impl_->attachment) return;
    impl_->settings = ConnectionSettings::Parse(impl_->params);
    const ConnectionSettings& settings = impl_->settings;
    impl_->Trace("Connect: " + settings.Database);
    fb::Status status;
    try {
        fb::Owned<Firebird::IXpbBuilder> dpb(
            fb::Util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
        if (!settings.UserName.empty())
            dpb->insertString(&status, isc_dpb_user_name, settings.UserName.c_str());
        if (!settings.Password.empty())
            dpb->insertString(&status, isc_dpb_password, settings.Password.c_str());
        if (!settings.RoleName.empty())
            dpb->insertString(&status, isc_dpb_sql_role_name, settings.RoleName.c_str());
        if (!settings.CharSet.empty()) dpb->insertString(&status, isc_dpb_lc_ctype, settings.CharSet.c_str());
        dpb->insertInt(&status, isc_dpb_sql_dialect, settings.Dialect);
        if (!impl_->provider) impl_->provider = fb::Owned<Firebird::IProvider>(fb::Master()->getDispatcher());
        impl_->attachment = fb::Owned<Firebird::IAttachment>(impl_->provider->attachDatabase(
            &status, settings.Database.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status)));
    } catch (const Firebird::FbException& error) {
        if (fb::HasCode(error.getStatus(), isc_already_opened)) {
            // The embedded engine opens a file for one process only; Firebird's text alone
            // reads like a broken file or a wrong path.
            const std::string text =
                std::string(FileOpenedElsewhere) + "\n" + fb::FormatStatus(error.getStatus());
            impl_->Trace("Error: " + text);
            throw DatabaseError(text);
        }
        impl_->Fail(error);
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
    ReleaseLocks();
    if (impl_->attachment) {
        impl_->Trace("Disconnect");
        // Forgotten before detaching: a failed detach leaves nothing to detach again.
        fb::Owned<Firebird::IAttachment> attachment = std::move(impl_->attachment);
        try {
            fb::Status status;
            attachment->detach(&status);
            attachment.Ended();
        } catch (const Firebird::FbException& error) {
            fb::RaiseDatabaseError(error);
        }
    }
    impl_->provider.Reset();
}

void Connection::ReconnectIfLost() {
    if (!impl_->attachment) return Open();
    try {
        fb::Status status;
        impl_->attachment->ping(&status);
        return;
    } catch (const Firebird::FbException& error) {
        impl_->Trace("Lost: " + fb::FormatStatus(error.getStatus()));
    }
    // The server restarted, the network dropped or the attachment was killed: what is left of
    // it is released without detaching, and a new attachment takes its place.
    std::vector<Cursor::Impl*> open;
    open.swap(impl_->cursors);
    for (Cursor::Impl* cursor : open) {
        cursor->onFinished = nullptr;
        cursor->FinishQuietly();
    }
    impl_->held.Rollback();
    impl_->attachment.Reset();
    Open();
}

bool Connection::IsConnected() const {
    return static_cast<bool>(impl_->attachment);
}

void Connection::SetLockTimeout(int seconds) {
    impl_->lockTimeoutSeconds = std::clamp(seconds, 1, 255);
}

void Connection::SetTrace(TraceCallback trace) {
    impl_->trace = std::move(trace);
}

void Connection::Execute(const std::string& sql) {
    Open();
    impl_->Trace("Execute: " + sql);
    fb::Transaction transaction = impl_->StartTransaction(Access::ReadWrite);
    fb::Owned<Firebird::IStatement> statement = impl_->Prepare(transaction, sql);
    fb::Status status;
    try {
        if ((statement->getFlags(&status) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0) {
            // A select run as a statement: its rows are read and dropped.
            fb::Owned<Firebird::IResultSet> rows(
                statement->openCursor(&status, transaction.get(), nullptr, nullptr, nullptr, 0));
            const fb::Owned<Firebird::IMessageMetadata> metadata(rows->getMetadata(&status));
            std::vector<unsigned char> buffer(metadata->getMessageLength(&status));
            while (rows->fetchNext(&status, buffer.data()) == Firebird::IStatus::RESULT_OK) {
            }
            rows->close(&status);
            rows.Ended();
        } else {
            statement->execute(&status, transaction.get(), nullptr, nullptr, nullptr, nullptr);
        }
        statement->free(&status);
        statement.Ended();
        transaction.Commit();
    } catch (const Firebird::FbException& error) {
        impl_->Fail(error);
    }
}

int Connection::HoldLocks(const std::string& sql) {
    Open();
    impl_->Trace("Hold: " + sql);
    if (!impl_->held.Active()) {
        fb::Status status;
        impl_->held = fb::Transaction(fb::Guarded([&] {
            return impl_->attachment->startTransaction(&status, sizeof HeldTransactionParameters,
                                                       HeldTransactionParameters);
        }));
    }
    fb::Owned<Firebird::IStatement> statement;
    try {
        statement = impl_->Prepare(impl_->held, sql);
    } catch (const DatabaseError&) {
        impl_->held.Rollback();
        throw;
    }
    int rows = 0;
    fb::Status status;
    fb::Owned<Firebird::IResultSet> cursor;
    try {
        cursor = fb::Owned<Firebird::IResultSet>(
            statement->openCursor(&status, impl_->held.get(), nullptr, nullptr, nullptr, 0));
        const fb::Owned<Firebird::IMessageMetadata> metadata(cursor->getMetadata(&status));
        std::vector<unsigned char> buffer(metadata->getMessageLength(&status));
        // A row is locked as it is fetched.
        while (cursor->fetchNext(&status, buffer.data()) == Firebird::IStatus::RESULT_OK) ++rows;
        cursor->close(&status);
        cursor.Ended();
        statement->free(&status);
        statement.Ended();
    } catch (const Firebird::FbException& error) {
        // Half a set of locks is no use to anybody: the transaction ends with the failure.
        cursor.Reset();
        statement.Reset();
        impl_->held.Rollback();
        if (!fb::IsLockConflict(error.getStatus())) impl_->Fail(error);
        const std::string text = fb::FormatStatus(error.getStatus());
        impl_->Trace("Error: " + text);
        throw LockConflict(text);
    }
    return rows;
}

void Connection::ReleaseLocks() noexcept {
    impl_->held.Rollback();
}

std::unique_ptr<Cursor> Connection::OpenCursor(const std::string& sql) {
    Open();
    impl_->Trace("Open: " + sql);
    fb::Transaction transaction = impl_->StartTransaction(Access::ReadOnly);
    fb::Owned<Firebird::IStatement> statement = impl_->Prepare(transaction, sql);
    fb::Owned<Firebird::IResultSet> rows;
    fb::Owned<Firebird::IMessageMetadata> asRead;
    fb::Status status;
    try {
        if ((statement->getFlags(&status) & Firebird::IStatement::FLAG_HAS_CURSOR) == 0) {
            impl_->Trace("Error: statement returns no rows");
            throw DatabaseError("The statement returns no rows: " + sql);
        }
        // Columns of a type the cursor does not decode come as the server's text for them.
        const fb::Owned<Firebird::IMessageMetadata> described(statement->getOutputMetadata(&status));
        asRead = FormatAsRead(described.get());
        rows = fb::Owned<Firebird::IResultSet>(
            statement->openCursor(&status, transaction.get(), nullptr, nullptr, asRead.get(), 0));
    } catch (const Firebird::FbException& error) {
        impl_->Fail(error);
    }
    auto cursorImpl =
        std::make_unique<Cursor::Impl>(impl_->attachment.get(), std::move(transaction), std::move(statement),
                                       std::move(rows), impl_->settings.TrimChar, std::move(asRead));
    Impl* owner = impl_.get();
    owner->cursors.push_back(cursorImpl.get());
    cursorImpl->onFinished = [owner](Cursor::Impl* finished) {
        owner->cursors.erase(std::remove(owner->cursors.begin(), owner->cursors.end(), finished),
                             owner->cursors.end());
    };
    return std::make_unique<Cursor>(std::move(cursorImpl));
}

}  // namespace quorvel::data
