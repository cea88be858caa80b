#pragma once

#include <exception>
#include <string>

namespace quorvel::common {

// Root of every failure the program raises itself. The message is Windows-1252 text,
// like every other text inside the program.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

// The silent abort: unwinds the running handler (its clean-up still runs) and is
// swallowed, without any message, by whoever dispatches the handler.
class SilentAbort : public Exception {
public:
    SilentAbort() : Exception("Operation aborted") {}
};

}  // namespace quorvel::common
