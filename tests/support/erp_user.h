#pragma once

#include <string>

#include "tests/support/fresh_database.h"

namespace Firebird {
class IAttachment;
class ITransaction;
}  // namespace Firebird

namespace quorvel::test_support {

// A second attachment playing an ERP terminal: it opens a transaction, writes through it and
// keeps it open for as long as the test wants, as a form being edited does.
class ErpUser {
public:
    explicit ErpUser(const FreshDatabase& db);
    ~ErpUser();
    ErpUser(const ErpUser&) = delete;
    ErpUser& operator=(const ErpUser&) = delete;

    // A read-write read-committed transaction that waits on locks, as the ERP's forms use.
    void Begin();
    // A read-only read-committed transaction, as a report uses.
    void BeginReadOnly();
    // Runs a statement in the open transaction (rows of a select are read and dropped).
    void Execute(const std::string& sql);
    void Commit();
    // Commits and goes on in the same transaction, as forms that save without closing do.
    void CommitRetaining();
    void Rollback();

    // MON$ATTACHMENT_ID of this attachment.
    long long AttachmentId();

private:
    void Start(bool readOnly);

    Firebird::IAttachment* attachment_ = nullptr;
    Firebird::ITransaction* transaction_ = nullptr;
};

}  // namespace quorvel::test_support
