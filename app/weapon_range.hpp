#pragma once
// Development aid: the weapon range. `--weapon <id>` equips the weapon
// definition content/weapons/<id>.json on the scene's weapon controller, sets
// the status to playing once the scene has started and, with `--fire-at X,Y`,
// presses the screen there through scripted pointer events: a press and release
// every `--fire-every` frames for single-shot weapons (bows and crossbows fire
// only on the presses their reload allows), one press held to the end for
// automatic ones. A small driver stands in for the player controller: it turns
// the weapon container towards the pressed point through the main camera and
// fires through the weapon controller. The run then ends with
//   result: status=<status> fired=<projectiles> active=<in flight now> stuck=<arrows stuck>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/options.hpp"
#include "engine/core/event.hpp"

namespace engine {
class ContentLibrary;
class World;
}  // namespace engine

namespace railstrike {

// "540,960": two non-negative numbers of screen pixels, or nullopt.
std::optional<std::pair<float, float>> ParseScreenPoint(const std::string& text);

// The weapon ids of a content folder: its weapons/*.json file names, sorted.
std::vector<std::string> KnownWeapons(const std::filesystem::path& content);

struct RangeFigures {
    std::string status = "none";
    uint64_t fired = 0;   // projectiles the weapon controller fired
    uint64_t active = 0;  // pooled projectiles switched on, and arrows or discs still flying
    uint64_t stuck = 0;   // arrows and discs stuck in a wall
};

// "result: status=playing fired=10 active=3 stuck=0" (no newline).
std::string RangeResultLine(const RangeFigures& figures);

class WeaponRange {
  public:
    explicit WeaponRange(const Options& options) : options_(options) {}
    ~WeaponRange();
    WeaponRange(const WeaponRange&) = delete;
    WeaponRange& operator=(const WeaponRange&) = delete;

    bool Enabled() const { return options_.weapon.has_value(); }
    // Before the scene loads: false, with the known ids on `err`, for an unknown id.
    bool CheckWeapon(std::ostream& err) const;
    // Once the scene has loaded: equips, adds the driver, queues the presses.
    // False (reported) without a weapon controller or a loadable definition.
    bool Begin(engine::World& world, engine::ContentLibrary& content, std::ostream& err);
    // After each frame; frame 0 is the scene's first.
    void AfterFrame(int frame);
    // Before the world goes: the figures of the run.
    void Finish(engine::World& world);
    const RangeFigures& Figures() const { return figures_; }

  private:
    void QueuePresses(engine::World& world, bool automatic);

    const Options& options_;
    RangeFigures figures_;
    engine::HandlerId shot_handler_ = 0;
};

}  // namespace railstrike
