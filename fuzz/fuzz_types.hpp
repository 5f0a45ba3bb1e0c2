#pragma once
// Component, asset and enum types the scene-loader fuzzer registers: together
// their fields use every kind of value the field codecs read, and their
// operations take no argument or one of several argument kinds.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/object_template.hpp"
#include "engine/data/operations.hpp"
#include "engine/data/type_registry.hpp"

namespace engine::fuzz {

enum class Stance { idle = 0, alert = 1, fleeing = 4 };

// A data asset, one per file under content/loadouts/.
struct Loadout {
    std::string Id;
    int32_t Rounds = 30;
    float Spread = 0.25f;
    Color Tracer;
    std::vector<Vec3> Muzzles;
    TemplateRef Projectile;
    std::shared_ptr<const Loadout> Fallback;
    Ref<Object> Anchor;  // an asset has no object to resolve against: always a problem
};

// An asset read as a whole by its own reader (content/playlists/*.json), or from
// a plain text file, one track a line (*.txt).
struct Playlist {
    std::vector<std::string> tracks;
    float tempo = 1.0f;
};

class Beacon : public Component {
  public:
    int32_t Channel = 0;
    int pings = 0;
    void Ping() { ++pings; }
};

class Drone : public Component {
  public:
    bool Armed = false;
    int32_t Count = 3;
    float Speed = 1.5f;
    std::string Label = "drone";
    Vec2 Offset{0.0f, 0.0f};
    Vec3 Heading{0.0f, 0.0f, 1.0f};
    Quat Facing{kIdentity};
    Color Tint;
    Stance Mood = Stance::idle;
    std::vector<float> Steps;
    std::vector<int32_t> Counts;
    std::vector<Stance> Moods;
    std::vector<std::string> Tags;
    std::vector<Vec3> Path;
    std::vector<Color> Palette;
    Ref<Object> Target;
    Ref<Beacon> Signal;
    Ref<Drone> Leader;
    std::vector<Ref<Object>> Waypoints;
    TemplateRef Spawn;
    std::vector<TemplateRef> Spawns;
    std::shared_ptr<const Loadout> Gear;
    std::shared_ptr<const Playlist> Music;
    OperationBinding OnArrive;

    int pings = 0;
    void Ping() { ++pings; }
    void Boost(float factor) { Speed *= factor; }
    void Rename(const std::string& label) { Label = label; }
    void Brace(Stance mood) { Mood = mood; }
    void Steer(Vec3 heading) { Heading = heading; }
    void Retarget(Ref<Object> target) { Target = target; }
    void Arm(TemplateRef spawn) { Spawn = std::move(spawn); }
    void Arrive();

  protected:
    void OnFrame() override;
};

class Trigger : public Component {
  public:
    OperationBinding OnPress;
    std::vector<OperationBinding> OnRelease;

    // Bindings may target their own trigger ("Press" calling "Press"): calls
    // nest at most a few levels, as a game's own guard would make them.
    void Press();
    void Release();

  protected:
    void OnStart() override { Press(); }
};

void RegisterFuzzTypes(TypeRegistry& registry);

}  // namespace engine::fuzz
