#pragma once

// Internal to the data library: the Firebird OO API entry points and error conversion.

#include <firebird/Interface.h>

#include <string>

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

[[noreturn]] void RaiseDatabaseError(const Firebird::FbException& error);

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
