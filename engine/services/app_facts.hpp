#pragma once
// Application facts: the version string of the build, the platform identifier
// and the network reachability. Reachability is probed on a worker thread and
// read from a cached value, so asking for it never blocks a frame.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/event.hpp"

namespace engine {

enum class Reachability { None, Carrier, LocalNetwork };

class AppFacts {
  public:
    virtual ~AppFacts() = default;
    virtual std::string Version() const = 0;
    virtual std::string Platform() const = 0;
    virtual Reachability Network() const = 0;
};

// The machine's facts. The network counts as reachable by local network while
// any interface other than loopback is up with an address; it is probed once
// when made and then every `probe_seconds` on a worker thread.
class SystemAppFacts final : public AppFacts {
  public:
    explicit SystemAppFacts(double probe_seconds = 2.0);
    ~SystemAppFacts() override;
    SystemAppFacts(const SystemAppFacts&) = delete;
    SystemAppFacts& operator=(const SystemAppFacts&) = delete;

    std::string Version() const override;
    std::string Platform() const override;
    Reachability Network() const override { return network_.load(); }

  private:
    void ProbeLoop(double probe_seconds);

    std::atomic<Reachability> network_{Reachability::None};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread prober_;
};

// Facts set by hand, for tests and for runs that must not depend on the machine.
class FixedAppFacts final : public AppFacts {
  public:
    std::string version = "0.0.0";
    std::string platform = "test";
    std::atomic<Reachability> network{Reachability::LocalNetwork};

    std::string Version() const override { return version; }
    std::string Platform() const override { return platform; }
    Reachability Network() const override { return network.load(); }
};

// The application's pause state as the window tells it: raised with true when
// the application goes to the background or is minimised, false when it is back.
class ApplicationPause {
  public:
    static inline Event<bool> Changed;
};

// The probe itself: a non-loopback interface that is up, running and has an address.
Reachability ProbeNetwork();

}  // namespace engine
