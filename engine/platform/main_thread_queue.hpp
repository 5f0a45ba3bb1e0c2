#pragma once
// Work posted by other threads (the remote-configuration fetch, service SDKs)
// and run by the frame loop on the main thread at one fixed point of the frame.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
  public:
    // Safe from any thread.
    void Post(std::function<void()> work);
    // Main thread only. Runs what was posted before the call; work posted while
    // draining waits for the next drain, so a closure that re-posts cannot starve a frame.
    void Drain();
    bool Empty() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace engine
