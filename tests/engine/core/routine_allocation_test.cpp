// Starting routines allocates nothing once a world has run as many at once: slots
// and frames are reused, for components that never ran a routine before too (the
// copies of a warmed pool).

#include <gtest/gtest.h>

#include "allocation_counter.hpp"
#include "headless_world.hpp"

namespace engine {
namespace {

class Host : public Component {
  public:
    RoutineId Run(Routine routine) { return StartRoutine(std::move(routine)); }
};

Routine WaitFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        co_await NextFrame{};
}

Routine Nested(int frames) {
    co_await WaitFrames(frames);
    co_await WaitFrames(1);
}

class RoutineAllocationTest : public testing_support::HeadlessWorld {
  protected:
    static constexpr int kAtOnce = 12;

    std::vector<Host*> Hosts(int count) {
        std::vector<Host*> hosts;
        for (int i = 0; i < count; ++i)
            hosts.push_back(Make("Host")->AddComponent<Host>());
        return hosts;
    }

    // Allocations of `hosts` each starting `routine` and running it out.
    uint64_t RunAll(const std::vector<Host*>& hosts, Routine (*routine)(int)) {
        testing_support::AllocationScope scope;
        for (Host* host : hosts)
            host->Run(routine(2));
        for (int i = 0; i < 5; ++i)
            Step();
        return scope.Count();
    }
};

TEST_F(RoutineAllocationTest, FirstRoutinesOfNewComponentsInAWarmWorldAllocateNothing) {
    std::vector<Host*> warm = Hosts(kAtOnce);
    std::vector<Host*> fresh = Hosts(kAtOnce);
    EXPECT_GT(RunAll(warm, Nested), 0u);  // the first ones do: the counter counts
    EXPECT_EQ(RunAll(fresh, Nested), 0u);
    EXPECT_EQ(RunAll(warm, WaitFrames), 0u);
    EXPECT_EQ(World().Routines().Count(), 0u);
}

}  // namespace
}  // namespace engine
