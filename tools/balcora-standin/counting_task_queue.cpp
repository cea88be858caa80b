/*
 * Adds one to the shared atomic for each task the server enqueues, then hands the task to a
 * fixed-size httplib::ThreadPool.
 */
#include "tools/balcora-standin/counting_task_queue.h"

namespace quorvel::standin {

CountingTaskQueue::CountingTaskQueue(std::size_t threads, std::atomic<std::size_t>& acceptedCount)
    : pool(threads), accepted(acceptedCount) {}

void CountingTaskQueue::enqueue(std::function<void()> task) {
    ++accepted;
    pool.enqueue(std::move(task));
}

void CountingTaskQueue::shutdown() {
    pool.shutdown();
}

}  // namespace quorvel::standin
