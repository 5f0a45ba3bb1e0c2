// Costs of the engine core, each against a baseline measured in the same run:
// - every-frame dispatch through World::RunFrames against a plain loop of
//   virtual calls on the same components (counter overhead_ratio);
// - resuming timed routines that wait one frame against bare coroutine
//   resumes (counters ns_per_resume, ratio_to_bare);
// - copying a 50-object template against building the same tree by hand
//   (counters us_per_copy, ratio_to_hand_built).
// Paired measurements are interleaved round by round so that a change of clock
// speed during the run affects both sides alike.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "bench_timing.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace engine {
namespace {

using bench::Median;
using bench::Minimum;
using bench::SecondsOf;

std::unique_ptr<World> QuietWorld() {
    Log::SetMinimumLevel(LogLevel::Warning);
    return std::make_unique<World>(std::make_unique<FixedStepClock>(1.0 / 60.0));
}

// Every-frame dispatch --------------------------------------------------------

constexpr int kDispatchObjects = 10'000;
constexpr int kDispatchFrames = 1'000;
constexpr int kDispatchRounds = 7;

// The work both sides do per call: count, and read the cached world position
// (clean after the first frame, so it is a check of the dirty flag and a load).
class Ticker : public Component {
  public:
    int64_t ticks = 0;
    float position_sum = 0.0f;

  protected:
    void OnFrame() override {
        ++ticks;
        position_sum += GetTransform().Position().x;
    }
};

std::vector<Component*> MakeTickers(World& world) {
    std::vector<Component*> tickers;
    tickers.reserve(kDispatchObjects);
    for (int i = 0; i < kDispatchObjects; ++i) {
        Object* object = world.CreateObject("Ticker");
        object->transform.SetLocalPosition({static_cast<float>(i), 0.0f, 0.0f});
        tickers.push_back(object->AddComponent<Ticker>());
    }
    return tickers;
}

// The baseline: the same virtual hook on the same objects, in the same order
// (creation order is also the engine's order for equal execution orders).
void CallFramesDirectly(const std::vector<Component*>& tickers, int frames) {
    for (int frame = 0; frame < frames; ++frame)
        for (Component* ticker : tickers)
            ComponentHooks::Frame(*ticker);
}

bool EveryTickerTicked(const std::vector<Component*>& tickers, int64_t expected) {
    return std::all_of(tickers.begin(), tickers.end(),
                       [&](Component* c) { return static_cast<Ticker*>(c)->ticks == expected; });
}

void BM_FrameDispatchOverhead(benchmark::State& state) {
    auto world = QuietWorld();
    std::vector<Component*> tickers = MakeTickers(*world);
    world->RunFrames(1);  // OnStart for all; from here on only OnFrame runs
    if (world->FrameHookCount() != tickers.size()) {
        state.SkipWithError("not every ticker takes part in OnFrame");
        return;
    }
    std::vector<double> engine_seconds;
    std::vector<double> baseline_seconds;
    std::vector<double> ratios;
    for (auto _ : state) {
        double engine = SecondsOf([&] { world->RunFrames(kDispatchFrames); });
        double baseline = SecondsOf([&] { CallFramesDirectly(tickers, kDispatchFrames); });
        engine_seconds.push_back(engine);
        baseline_seconds.push_back(baseline);
        ratios.push_back(engine / baseline);
        state.SetIterationTime(engine);
    }
    auto rounds = static_cast<int64_t>(engine_seconds.size());
    if (!EveryTickerTicked(tickers, 1 + 2 * rounds * kDispatchFrames)) {
        state.SkipWithError("a ticker missed frames");
        return;
    }
    state.counters["engine_ms"] = Minimum(engine_seconds) * 1e3;
    state.counters["baseline_ms"] = Minimum(baseline_seconds) * 1e3;
    state.counters["overhead_ratio"] = Median(ratios);
}
BENCHMARK(BM_FrameDispatchOverhead)
    ->Iterations(kDispatchRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Timed routines ----------------------------------------------------------------

constexpr int kRoutineCount = 10'000;
constexpr int kRoutineFrames = 200;
constexpr int kRoutineRounds = 7;

class Waiter : public Component {
  public:
    Routine WaitForever() {
        while (true)
            co_await NextFrame{};
    }
};

// The baseline: a coroutine that does nothing but suspend, resumed by hand.
struct BareTask {
    struct promise_type {
        BareTask get_return_object() {
            return BareTask{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

BareTask SuspendForever() {
    while (true)
        co_await std::suspend_always{};
}

class BareTasks {
  public:
    explicit BareTasks(int count) {
        for (int i = 0; i < count; ++i)
            handles_.push_back(SuspendForever().handle);
        Resume(1);  // to the first suspension, like a routine's first step
    }
    ~BareTasks() {
        for (auto handle : handles_)
            handle.destroy();
    }
    BareTasks(const BareTasks&) = delete;
    BareTasks& operator=(const BareTasks&) = delete;

    void Resume(int rounds) {
        for (int round = 0; round < rounds; ++round)
            for (auto handle : handles_)
                handle.resume();
    }

  private:
    std::vector<std::coroutine_handle<>> handles_;
};

void BM_RoutineResume(benchmark::State& state) {
    auto world = QuietWorld();
    for (int i = 0; i < kRoutineCount; ++i) {
        auto* waiter = world->CreateObject("Waiter")->AddComponent<Waiter>();
        waiter->StartRoutine(waiter->WaitForever());
    }
    world->RunFrames(1);
    BareTasks bare(kRoutineCount);
    if (world->Routines().Count() != kRoutineCount || world->FrameHookCount() != 0) {
        state.SkipWithError("expected only the routines to be stepped");
        return;
    }
    constexpr double kResumes = static_cast<double>(kRoutineCount) * kRoutineFrames;
    std::vector<double> engine_ns;
    std::vector<double> bare_ns;
    std::vector<double> ratios;
    for (auto _ : state) {
        double engine = SecondsOf([&] { world->RunFrames(kRoutineFrames); });
        double baseline = SecondsOf([&] { bare.Resume(kRoutineFrames); });
        engine_ns.push_back(engine * 1e9 / kResumes);
        bare_ns.push_back(baseline * 1e9 / kResumes);
        ratios.push_back(engine / baseline);
        state.SetIterationTime(engine);
    }
    if (world->Routines().Count() != kRoutineCount) {
        state.SkipWithError("routines ended while waiting one frame at a time");
        return;
    }
    state.counters["ns_per_resume"] = Median(engine_ns);
    state.counters["bare_ns_per_resume"] = Median(bare_ns);
    state.counters["ratio_to_bare"] = Median(ratios);
}
BENCHMARK(BM_RoutineResume)
    ->Iterations(kRoutineRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Template copies -------------------------------------------------------------

constexpr int kBranches = 7;
constexpr int kLeavesPerBranch = 6;  // 1 root + 7 branches + 42 leaves = 50 objects

// Points at another object of the same tree, so every copy has references to remap.
class Part : public Component {
  public:
    Ref<Object> anchor;
    float weight = 1.0f;
};

class Spin : public Component {
  public:
    float degrees_per_second = 90.0f;

  protected:
    void OnFrame() override { GetTransform().Rotate(kUp, degrees_per_second * Time::DeltaTime()); }
};

// Calls make(name, parent) for each object, parents first; returns the root.
template <class Make>
Object* BuildTree(Make&& make) {
    Object* root = make("Root", nullptr);
    Object* last_leaf = nullptr;
    for (int b = 0; b < kBranches; ++b) {
        Object* branch = make("Branch", root);
        branch->GetComponent<Part>()->anchor = root;
        for (int l = 0; l < kLeavesPerBranch; ++l) {
            last_leaf = make("Leaf", branch);
            last_leaf->GetComponent<Part>()->anchor = branch;
        }
    }
    root->GetComponent<Part>()->anchor = last_leaf;
    return root;
}

Object* Decorate(Object* object) {
    object->AddComponent<Part>();
    object->AddComponent<Spin>();
    return object;
}

std::shared_ptr<ObjectTemplate> MakeTemplate(World& world) {
    auto tmpl = world.CreateTemplate("Formation");
    Decorate(&tmpl->Root());
    BuildTree([&](const char* name, Object* parent) {
        return parent ? Decorate(tmpl->CreateObject(name, parent)) : &tmpl->Root();
    });
    return tmpl;
}

Object* BuildByHand(World& world) {
    return BuildTree([&](const char* name, Object* parent) {
        return Decorate(world.CreateObject(name, parent));
    });
}

bool AnchorsStayInside(Object& root) {
    bool inside = true;
    root.VisitTree([&](Object& object) {
        Object* anchor = object.GetComponent<Part>()->anchor.Get();
        inside = inside && anchor && anchor->Root() == &root;
        return inside;
    });
    return inside;
}

void BM_TemplateCopy(benchmark::State& state) {
    auto world = QuietWorld();
    auto tmpl = MakeTemplate(*world);
    double copy_seconds = 0.0;
    double hand_seconds = 0.0;
    std::size_t live_after_first = 0;
    bool remapped = true;
    for (auto _ : state) {
        Object* copy = nullptr;
        Object* by_hand = nullptr;
        double copy_time = SecondsOf([&] { copy = world->Instantiate(*tmpl, Vec3{0}, kIdentity); });
        double hand_time = SecondsOf([&] { by_hand = BuildByHand(*world); });
        remapped = remapped && AnchorsStayInside(*copy);
        world->Destroy(copy);
        world->Destroy(by_hand);
        world->Frame();  // destruction happens at the end of a frame
        copy_seconds += copy_time;
        hand_seconds += hand_time;
        state.SetIterationTime(copy_time);
        if (live_after_first == 0) live_after_first = HandleTable::LiveCount();
    }
    if (!remapped) {
        state.SkipWithError("a copy kept a reference into the template");
        return;
    }
    if (HandleTable::LiveCount() != live_after_first) {
        state.SkipWithError("destroyed copies left live handles behind");
        return;
    }
    auto iterations = static_cast<double>(state.iterations());
    state.counters["us_per_copy"] = copy_seconds * 1e6 / iterations;
    state.counters["us_per_hand_build"] = hand_seconds * 1e6 / iterations;
    state.counters["ratio_to_hand_built"] = copy_seconds / hand_seconds;
    tmpl.reset();  // its objects go before the world they were made in
}
BENCHMARK(BM_TemplateCopy)->UseManualTime()->MinTime(0.3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
