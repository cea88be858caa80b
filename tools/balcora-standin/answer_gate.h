#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace quorvel::standin {

// Holds answers back until whoever closed the gate opens it again, so that a test can keep a
// client waiting for exactly as long as it needs, whatever the machine's load.
class AnswerGate {
public:
    // Answers to paths starting with `pathPrefix` wait from now on.
    void Close(std::string pathPrefix);
    // Lets every waiting answer go; nothing waits from now on.
    void Open();
    // Waits while the gate holds `path`.
    void PassThrough(const std::string& path);
    // Waits until at least `count` answers are held, at most `limit`; false when the time ran out.
    bool WaitUntilHolding(int count, std::chrono::milliseconds limit);

private:
    bool Holds(const std::string& path) const;

    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::string> prefix;
    int holding = 0;
};

}  // namespace quorvel::standin
