// libFuzzer target for replay files. Each input is a file's text. What reads
// is in order (frames never go back, one step per frame before its events),
// and written again it reads back the same.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/input/replay_file.hpp"
#include "guarantee.hpp"

namespace engine::fuzz {
namespace {

void CheckOrder(const Replay& replay) {
    uint64_t previous = 1;
    for (const PointerEvent& event : replay.events) {
        Require(event.frame >= previous, "an event's frame goes back");
        Require(std::isfinite(event.position.x) && std::isfinite(event.position.y),
                "an event's position is not finite");
        Require(event.finger >= 0, "an event's finger is negative");
        previous = event.frame;
    }
    for (std::size_t i = 0; i < replay.steps.size(); ++i) {
        Require(replay.steps[i].nanoseconds >= 0, "a step is negative");
        Require(i == 0 || replay.steps[i].frame > replay.steps[i - 1].frame,
                "steps are not one per frame in order");
    }
}

}  // namespace
}  // namespace engine::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine;
    using namespace engine::fuzz;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Replay replay;
    std::string error;
    if (!ParseReplay(text, "fuzz.replay", replay, error)) {
        Require(error.starts_with("fuzz.replay:"), "an error that does not name the file");
        Require(replay.events.empty() && replay.steps.empty(), "a failed read kept events");
        return 0;
    }
    Require(error.empty(), "a read that succeeded reported an error");
    CheckOrder(replay);
    Replay again;
    Require(ParseReplay(FormatReplay(replay), "again", again, error),
            "a written replay does not read back: " + error);
    Require(again == replay, "a written replay reads back different");
    return 0;
}
