#pragma once
// The physics of one world: every rigid body, collider and joint of its scenes,
// stepped in the fixed steps of the frame loop (0.02 s of scaled time each, so
// slow motion slows the simulation). Components reach it through
// `GetObject().GetWorld().System<PhysicsWorld>()`.
//
// One step, in order:
//   1. new, changed and removed components are applied (fields are read here);
//   2. moved transforms are pushed: kinematic bodies, static colliders, triggers,
//      and dynamic bodies whose transform was set (teleported);
//   3. the simulation advances one step;
//   4. dynamic bodies' poses are written to their transforms, parents before
//      children; broken joints are taken out;
//   5. kinematic and continuous bodies (and their triggers) that moved are swept
//      from their last pose against the trigger pairs their motion touches, so
//      that crossing one within a step still counts;
//   6. contact and trigger entries (and trigger exits) are found, then delivered
//      to components: contacts first, then trigger entries, then trigger exits,
//      each ordered by when the pair's colliders joined the simulation. Components
//      may deactivate or destroy objects from these hooks.
//
// Contact entries need one dynamic body; trigger pairs need one body of any kind,
// and two triggers pair only when one of them is on a trigger layer. Nothing
// pairs within one character. A trigger pair needs only overlap: it is tested
// again only when one of its sides moved or changed.
// A collider taken out of the simulation (deactivated, disabled, destroyed) ends
// its pairs without an exit; put back, it reports its entries again.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/layers.hpp"

namespace engine {

class Collider;
class Joint;
class RigidBody;

namespace detail {
struct PhysicsState;
}

// Whether a query reports trigger colliders.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Object* object = nullptr;  // the collider's object
    Collider* collider = nullptr;
    RigidBody* body = nullptr;  // the body the collider is part of; null when static
    Vec3 point{0.0f};
    Vec3 normal{0.0f};      // unit, out of the surface hit
    float distance = 0.0f;  // metres from the origin along the ray
};

class PhysicsWorld final : public EngineSystem {
  public:
    static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    World& GetWorld() const { return *world_; }

    Vec3 Gravity() const;
    void SetGravity(Vec3 metres_per_second_squared);

    // Layers ------------------------------------------------------------------
    void SetLayerNames(std::array<std::string, kLayerCount> names);
    const std::string& LayerName(int layer) const;
    int LayerIndex(std::string_view name) const;  // -1 when unknown
    uint32_t LayerMask(std::string_view name) const { return LayerMask({name}); }
    uint32_t LayerMask(std::initializer_list<std::string_view> names) const;
    void SetLayersCollide(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    // Bit i: triggers on layer i pair with the triggers on layers they collide
    // with. Two triggers on other layers never pair. None by default.
    void SetTriggerLayers(uint32_t layers);
    const LayerTable& Layers() const;

    // Characters --------------------------------------------------------------
    // The colliders at and below `root` (a ragdoll, an enemy: its limbs and its
    // hit volumes) never pair with one another: no contact or trigger entry is
    // reported between two of them, and none is ever tested. Counts from the
    // next step or query; removing `root` (or destroying it) ends it.
    void AddCharacter(const Object& root);
    void RemoveCharacter(const Object& root);

    // Kill height -------------------------------------------------------------
    // A body whose centre falls below the kill height (world y, metres) has fallen
    // out of the level: at the end of that step its object is deactivated, so it is
    // never simulated again (a pooled projectile is switched on again by its pool).
    // By default kKillDepth below the lowest point of any static collider the world
    // has held; with none, there is no kill height.
    static constexpr float kKillDepth = 50.0f;  // metres
    // A height of its own (-infinity: none), instead of the default.
    void SetKillHeight(float y);
    float KillHeight() const;

    // Queries -----------------------------------------------------------------
    // What UseGlobal means; true by default.
    bool QueriesHitTriggers() const { return queries_hit_triggers_; }
    void SetQueriesHitTriggers(bool hit) { queries_hit_triggers_ = hit; }

    // Queries see colliders that joined or left and objects that moved since the last
    // step; changed fields (sizes, trigger flags, a new scale) count from the next step
    // or SyncTransforms().
    //
    // The closest collider along the ray on a layer in `layer_mask`. A zero
    // direction hits nothing; a ray starting inside a collider does not hit it.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float max_distance = kUnlimited,
                                      uint32_t layer_mask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Every collider along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float max_distance = kUnlimited,
                                       uint32_t layer_mask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::UseGlobal);
    // The same into `hits` (cleared first), for casts every frame: a buffer kept
    // by the caller allocates nothing once it has held as many hits. Returns
    // how many there are.
    std::size_t RaycastAll(std::vector<RaycastHit>& hits, Vec3 origin, Vec3 direction,
                           float max_distance = kUnlimited, uint32_t layer_mask = kAllLayers,
                           QueryTriggers triggers = QueryTriggers::UseGlobal);

    // Every collider along the ray, nearest first, for an onlooker that must leave the
    // simulation exactly as it finds it (the autoplay bot, a debug view): it sees the
    // colliders where the last step or the last ordinary query placed them, and
    // nothing that joined or moved since. An ordinary query brings the library up to
    // date first, adding the bodies made so far this frame; a query made only when
    // somebody looks would split a frame's new bodies in two batches, and the order
    // the library holds them in (so its results) would depend on whether anyone
    // looked: a recorded run would not replay.
    std::size_t ObserveRaycastAll(std::vector<RaycastHit>& hits, Vec3 origin, Vec3 direction,
                                  float max_distance = kUnlimited, uint32_t layer_mask = kAllLayers,
                                  QueryTriggers triggers = QueryTriggers::UseGlobal);

    // Applies changed fields and moved transforms now rather than at the next step.
    void SyncTransforms();

    // Counts, for tests and statistics.
    std::size_t BodyCount() const;
    std::size_t ColliderCount() const;
    std::size_t JointCount() const;  // joints acting now
    uint64_t StepCount() const { return step_count_; }
    // Real seconds spent in FixedStep so far (the developer overlay's physics time).
    double StepRealSeconds() const { return step_real_seconds_; }

    void FixedStep(float step_seconds) override;

  private:
    friend class Collider;
    friend class Joint;
    friend class RigidBody;

    detail::PhysicsState& State() const { return *state_; }
    // `update` first applies registrations and moves made since the last step.
    void Cast(Vec3 origin, Vec3 direction, float max_distance, uint32_t layer_mask,
              QueryTriggers triggers, bool all, bool update, std::vector<RaycastHit>& hits);

    World* world_;
    std::unique_ptr<detail::PhysicsState> state_;
    bool queries_hit_triggers_ = true;
    uint64_t step_count_ = 0;
    double step_real_seconds_ = 0.0;
};

}  // namespace engine
