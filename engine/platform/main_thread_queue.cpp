/*
 * Collects closures under a mutex until Drain takes the whole batch and runs it in posting order.
 */
#include "engine/platform/main_thread_queue.hpp"

namespace engine {

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
}

void MainThreadQueue::Drain() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex_);
        // Swapping frees the lock before any work runs, so a closure may call Post.
        ready.swap(pending_);
    }
    for (auto& work : ready)
        work();
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

}  // namespace engine
