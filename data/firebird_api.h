#pragma once

// Internal to the data library: the Firebird OO API entry points and error conversion.

#include <firebird/Interface.h>

#include <string>
#include <type_traits>
#include <utility>

namespace quorvel::data::fb {

Firebird::IMaster* Master();
Firebird::IUtil* Util();

// Firebird's own multi-line text for a status.
std::string FormatStatus(Firebird::IStatus* status);

// A throwing status wrapper for the duration of one call sequence; disposed on scope exit.
class Status {
public:
    Status() : wrapper_(Master()->getStatus()) {}
    ~Status() { wrapper_.dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::ThrowStatusWrapper* operator&() { return &wrapper_; }

private:
    Firebird::ThrowStatusWrapper wrapper_;
};

// Owns one reference to an OO API interface and gives it back when it goes: release() for the
// reference-counted ones, dispose() for the disposable ones (the parameter builders).
template <typename Interface>
class Owned {
public:
    Owned() = default;
    explicit Owned(Interface* handle) : handle_(handle) {}
    ~Owned() { Reset(); }
    Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Interface* operator->() const { return handle_; }
    Interface* get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    // For the calls that end the interface when they succeed (commit, rollback, close, free,
    // detach): the reference is gone with it. When such a call fails the interface stays, and the
    // owner releases it.
    void Ended() { handle_ = nullptr; }

    void Reset() noexcept {
        if (handle_ == nullptr) return;
        if constexpr (std::is_base_of_v<Firebird::IDisposable, Interface>)
            std::exchange(handle_, nullptr)->dispose();
        else
            std::exchange(handle_, nullptr)->release();
    }

private:
    Interface* handle_ = nullptr;
};

// A transaction that is rolled back unless Commit succeeds; a failed rollback only releases it.
class Transaction {
public:
    Transaction() = default;
    explicit Transaction(Firebird::ITransaction* handle) : handle_(handle) {}
    ~Transaction() { Rollback(); }
    Transaction(Transaction&&) noexcept = default;
    Transaction& operator=(Transaction&& other) noexcept {
        if (this != &other) {
            Rollback();
            handle_ = std::move(other.handle_);
        }
        return *this;
    }

    Firebird::ITransaction* get() const { return handle_.get(); }
    // Whether it is still open: neither committed nor rolled back.
    bool Active() const { return static_cast<bool>(handle_); }

    // Raises Firebird::FbException when the commit fails; the transaction is then still open.
    void Commit() {
        Status status;
        handle_->commit(&status);
        handle_.Ended();
    }
    // Rolls back and lets go of the transaction; never raises. Does nothing once it has ended.
    void Rollback() noexcept {
        if (!handle_) return;
        try {
            Status status;
            handle_->rollback(&status);
            handle_.Ended();
        } catch (...) {
            // Gone with the attachment, or unreachable: releasing it is all that is left.
        }
        handle_.Reset();
    }

private:
    Owned<Firebird::ITransaction> handle_;
};

[[noreturn]] void RaiseDatabaseError(const Firebird::FbException& error);

// Whether the status carries this Firebird error code.
bool HasCode(Firebird::IStatus* status, intptr_t code);

// Whether the status reports a record locked or changed by another transaction that is still
// active (Firebird's "update conflicts with concurrent update" and its kin).
bool IsLockConflict(Firebird::IStatus* status);

// Runs action, turning a Firebird failure into DatabaseError with Firebird's formatted text.
template <typename Action>
decltype(auto) Guarded(Action&& action) {
    try {
        return action();
    } catch (const Firebird::FbException& error) {
        RaiseDatabaseError(error);
    }
}

}  // namespace quorvel::data::fb
