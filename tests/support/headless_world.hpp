/*
 * Gives each test its own engine world, advanced by explicit calls to Step, and resets the
 * process-wide event, log and journal state around it. Test code builds objects with Make, runs
 * frames, then compares the journal or the captured log lines with what it expects.
 */
#pragma once
// A headless world with a deterministic clock, fresh statics and a journal that
// test components write their hook calls into.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/random.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"

namespace testing_support {

// Hook calls and other happenings, in order, as "who:what" strings.
inline std::vector<std::string>& Journal() {
    // A local static of an inline function is one object for the whole program, so probes and
    // tests in different source files share this list.
    static std::vector<std::string> journal;
    return journal;
}
inline void Note(std::string line) {
    Journal().push_back(std::move(line));
}

class HeadlessWorld : public ::testing::Test {
  protected:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    HeadlessWorld() {
        engine::EventRegistry::ResetAll();
        engine::Random::Seed(1);
        Journal().clear();
        // Set before the world is built, so that lines logged during its construction are captured
        // too.
        engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            log_lines_.push_back(std::string(level == engine::LogLevel::Error ? "error: " : "") +
                                 std::string(line));
        });
        world_ = std::make_unique<engine::World>(
            std::make_unique<engine::FixedStepClock>(kFrameSeconds));
    }

    ~HeadlessWorld() override {
        // The world goes first, while the sink and the journal still take whatever its teardown
        // reports.
        world_.reset();
        engine::EventRegistry::ResetAll();
        // The sink captures this and must not outlive log_lines_.
        engine::Log::SetSink(nullptr);
        Journal().clear();
    }

    engine::World& World() { return *world_; }
    void Step(int frames = 1) { world_->RunFrames(frames); }
    engine::Object* Make(std::string name, engine::Object* parent = nullptr) {
        return world_->CreateObject(std::move(name), parent);
    }
    const std::vector<std::string>& LogLines() const { return log_lines_; }

    std::unique_ptr<engine::World> world_;
    std::vector<std::string> log_lines_;
};

}  // namespace testing_support
