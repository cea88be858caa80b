#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

#include <httplib.h>

namespace quorvel::standin {

// The server hands every accepted connection to its task queue as one task, so counting the
// tasks counts the TCP connections; the work itself goes to an ordinary thread pool.
class CountingTaskQueue : public httplib::TaskQueue {
public:
    CountingTaskQueue(std::size_t threads, std::atomic<std::size_t>& accepted);

    void enqueue(std::function<void()> task) override;
    void shutdown() override;

private:
    httplib::ThreadPool pool;
    std::atomic<std::size_t>& accepted;
};

}  // namespace quorvel::standin
