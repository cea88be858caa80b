#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::data {

class Cursor;

// The one attachment to the ERP database. The parameter list holds "Key=Value" lines (the
// lines of database.ini). Every statement runs in a transaction of its own that is committed
// when the statement ends (a cursor's when it is closed), so nothing is ever left uncommitted.
// Failures raise DatabaseError with Firebird's formatted status text.
class Connection {
public:
    using TraceCallback = std::function<void(const std::string&)>;

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void SetParams(std::vector<std::string> params);
    const std::vector<std::string>& Params() const;

    // Attaches with the parameter list held; nothing happens when already attached.
    void Open();
    // Detaches; open cursors are closed first and fail on further use.
    void Close();
    bool IsConnected() const;
    // Checks with the server that the attachment is still alive and attaches anew when it is
    // not (or when there is none); open cursors of a lost attachment are closed.
    void ReconnectIfLost();

    // How long a statement waits for a record another transaction holds locked (with
    // WaitOnLocks) before it fails; whole seconds, 1 to 255.
    static constexpr int DefaultLockTimeoutSeconds = 30;
    void SetLockTimeout(int seconds);

    // Receives a line for each connect, disconnect, statement text sent and failure.
    void SetTrace(TraceCallback trace);

    // Runs one statement (opening the connection when closed); rows of a select are read and discarded.
    void Execute(const std::string& sql);
    // Opens a select (opening the connection when closed) on a read-only transaction of its own.
    std::unique_ptr<Cursor> OpenCursor(const std::string& sql);

    // Runs a select (opening the connection when closed) in the one transaction this connection
    // keeps open beside its statements, and returns how many rows it read. That transaction is
    // read-write and read committed, starts with the first call and never waits on locks: what a
    // "with lock" select locks stays locked until ReleaseLocks, Close, or the end of the
    // attachment (a killed process or a lost network ends it on the server too). A record that
    // another transaction holds locked raises LockConflict at once; on that or any other failure
    // the transaction is rolled back, with every lock it held.
    int HoldLocks(const std::string& sql);
    // Rolls back the transaction of HoldLocks, letting its locks go; nothing when there is none.
    void ReleaseLocks() noexcept;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvel::data
