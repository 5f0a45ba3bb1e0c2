#pragma once
// Development aid: `--autoplay` plays the level with a bot in the player's place.
// The bot sees what a player sees: the enemies' heads and torsos where the main
// camera puts them on the screen, whether they are in view and not hidden behind
// something solid. Which figures are still in the fight it takes from the game's
// own state of each (dead, cut, carried off by an arrow, limp, switched off),
// never from its pose: a dead body an arrow holds upright is no target. It acts
// only by queueing pointer events, as a finger would: it picks the nearest live
// enemy, waits a reaction time, taps at its head or torso with a small error and
// taps again after a short interval (an automatic weapon is held instead and the
// finger follows the target). Its randomness has its own generator seeded from
// the run's seed, so the game's own random numbers stay as they would be.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/math.hpp"
#include "engine/core/random.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {
class Camera;
class World;
}  // namespace engine

class EnemyDismemberable;
class EnemyScript;
class WeaponController;

namespace railstrike {

// The bot's draws, from a PCG32 stream of its own: its choices never shift the
// game's one source of randomness, so a run with the bot is the same game.
class BotRandom {
  public:
    explicit BotRandom(uint64_t seed) : generator_(seed) {}
    uint32_t Next() { return generator_.Next(); }
    float Uniform(float min, float max);  // [min, max)
    float Normal();                       // mean 0, deviation 1

  private:
    engine::Pcg32 generator_;
};

// Where to touch so that a shot of `weapon` strikes `mark`: shots leave the gun,
// below and right of the eye, parallel to the ray through the touch, so a player
// learns to hold the aim that far up and left of the mark. Without a weapon,
// the mark's own screen point.
engine::Vec2 TouchFor(const engine::Camera& camera, const WeaponController* weapon,
                      engine::Vec3 mark);

// What the bot sees of one enemy this frame (or of a target or a barrel, whose
// head and torso are the one point to shoot at).
struct SeenEnemy {
    engine::Vec3 head{0.0f};  // world positions
    engine::Vec3 torso{0.0f};
    float depth = 0.0f;    // metres in front of the camera (the head's)
    bool in_view = false;  // on screen, in front, not hidden
};

// The line a shot from `gun` at `mark` flies along, past the mark too: whether
// it comes within `clearance` metres of `point`.
bool NearLineOfFire(engine::Vec3 gun, engine::Vec3 mark, engine::Vec3 point, float clearance);

class AutoplayBot : public engine::Component {
  public:
    // A person's reaction to a new target, and the pause between taps at it.
    static constexpr float kReactionMin = 0.15f;  // seconds of real time
    static constexpr float kReactionMax = 0.30f;
    static constexpr float kRetapMin = 0.22f;
    static constexpr float kRetapMax = 0.38f;
    static constexpr int kTapFrames = 2;         // a tap lasts this many frames
    static constexpr float kHeadChance = 0.75f;  // aims at the head, else the torso
    // Aim error: a deviation of this many metres at the target, in each screen axis.
    static constexpr float kAimErrorMetres = 0.1f;
    static constexpr float kMaxRange = 35.0f;  // metres: farther figures are too small
    // Never a shot whose line passes this close to a hostage's body parts (metres).
    static constexpr float kHostageClearance = 0.7f;
    // A barrel is worth a shot when a live enemy is this close to it (metres);
    // it is then preferred as if it were this much nearer.
    static constexpr float kBarrelReach = 2.2f;
    static constexpr float kBarrelPreference = 6.0f;
    // Bullets skid off a dismemberable figure's round head and fly on; with a
    // hostage this close to it (metres) the bot aims at its flat torso only.
    static constexpr float kGlanceReach = 6.0f;
    // Closer than this (metres) the bot holds its fire until the figure moves on.
    static constexpr float kGlanceHold = 3.0f;
    // Whether the game still has the figure in the fight, whatever its pose.
    static bool Alive(const EnemyScript& enemy);
    static bool Alive(const EnemyDismemberable& enemy);

    void Seed(uint64_t seed) { random_ = BotRandom(seed); }

  protected:
    void OnFrame() override;

  private:
    struct Mark {
        engine::Object* object = nullptr;
        SeenEnemy seen;
        float preference = 0.0f;  // the depth it is ranked by
    };
    void Release(engine::World& world);
    std::optional<SeenEnemy> Look(const engine::Camera& camera, engine::Object& enemy);
    // Every mark in view that a player would shoot at now, best first.
    std::vector<Mark> Marks(engine::World& world, const engine::Camera& camera);
    void AddFigures(engine::World& world, const engine::Camera& camera, std::vector<Mark>& marks);
    void AddTargets(engine::World& world, const engine::Camera& camera, std::vector<Mark>& marks);
    void AddBarrels(engine::World& world, const engine::Camera& camera, std::vector<Mark>& marks);
    bool SafeFromHostages(engine::World& world, const WeaponController* weapon,
                          engine::Vec3 point) const;
    bool NearHostage(engine::World& world, engine::Vec3 point, float reach) const;
    bool Seen(const engine::Camera& camera, engine::Object& object, engine::Vec3 point,
              SeenEnemy& seen) const;
    bool Visible(const engine::Camera& camera, engine::Object& enemy, engine::Vec3 point) const;
    engine::Vec2 AimAt(const engine::Camera& camera, const WeaponController* weapon,
                       const SeenEnemy& seen);
    uint64_t Frames(float min_seconds, float max_seconds);

    BotRandom random_{1};
    // What the line of sight crossed; kept so that looking allocates once.
    mutable std::vector<engine::RaycastHit> sight_;
    uint64_t target_ = 0;       // object id of the enemy aimed at; 0 none
    uint64_t ready_frame_ = 0;  // no tap before this frame
    uint64_t release_frame_ = 0;
    bool pressed_ = false;
};

struct AutoplayFigures {
    uint64_t shots_fired = 0;  // projectiles the weapon fired
    uint64_t hits = 0;         // scoring hits: head shots and killing limb hits
    uint64_t head_shots = 0;
    uint64_t enemy_shots = 0;  // enemy shots (and blows) the character took

    friend bool operator==(const AutoplayFigures&, const AutoplayFigures&) = default;
};

// Adds the bot to a run and keeps its figures from the game's events.
class Autoplay {
  public:
    Autoplay() = default;
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Once the scene has loaded.
    void Begin(engine::World& world, uint64_t seed);
    const AutoplayFigures& Figures() const { return figures_; }

  private:
    AutoplayFigures figures_;
    engine::HandlerId shot_ = 0, head_ = 0, limb_ = 0, taken_ = 0;
    bool begun_ = false;
};

}  // namespace railstrike
