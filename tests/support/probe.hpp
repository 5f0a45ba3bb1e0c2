#pragma once
// Components that write every hook call into the journal as "<label>:<hook>".

#include <string>

#include "engine/core/component.hpp"
#include "headless_world.hpp"

namespace testing_support {

template <int kOrder>
class ProbeOf : public engine::Component {
  public:
    ProbeOf() = default;
    explicit ProbeOf(std::string label) : label(std::move(label)) {}

    std::string label;
    int frames = 0;

  protected:
    void OnCreated() override { Note(label + ":created"); }
    void OnEnabled() override { Note(label + ":enabled"); }
    void OnStart() override { Note(label + ":start"); }
    void OnFrame() override {
        ++frames;
        Note(label + ":frame");
    }
    void OnAfterFrame() override { Note(label + ":after"); }
    void OnDisabled() override { Note(label + ":disabled"); }
    void OnDestroyed() override { Note(label + ":destroyed"); }
};

using Probe = ProbeOf<0>;
using EarlyProbe = ProbeOf<-10>;
using LateProbe = ProbeOf<10>;

// Sets the execution orders the probe names promise; call from a test's set-up.
inline void RegisterProbeOrders() {
    engine::ComponentTypes::SetExecutionOrder<EarlyProbe>(-10);
    engine::ComponentTypes::SetExecutionOrder<LateProbe>(10);
}

// Journal lines that start with `prefix`, or all of them.
inline std::vector<std::string> JournalSince(std::size_t start) {
    return {Journal().begin() + static_cast<std::ptrdiff_t>(start), Journal().end()};
}

}  // namespace testing_support
