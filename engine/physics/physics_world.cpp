/*
 * Runs the fixed physics step, answers ray queries, and passes settings and counts through to one
 * PhysicsState. A step applies component changes, pushes moved transforms, advances the
 * simulation, writes poses back, then finds and delivers events; each stage works on what the one
 * before left behind. The ray queries all end in Cast, which turns the simulation's raw hits into
 * a list sorted by distance. Casts share the raw hit buffer in the state, so one must finish
 * before the next begins.
 */
#include "engine/physics/physics_world.hpp"

#include <chrono>

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.hpp"
#include "engine/physics/physics_state.hpp"
#include "engine/physics/rigid_body.hpp"

namespace engine {
namespace {

// An unlimited ray stops here: single-precision hit fractions along a longer
// segment lose centimetres.
constexpr float kFarthestRay = 2000.0f;  // metres

// Handed through the simulation's ray cast as an untyped pointer. It lives on Cast's stack, so it
// is valid only while that call runs.
struct RayFilterContext {
    const detail::PhysicsState* state;
    uint32_t layer_mask;
    bool hit_triggers;
};

// Decides for one shape whether the ray may report it. The layer test shifts the mask down by the
// layer number and looks at the lowest bit: with mask 0b1010, layer 3 gives 1 and passes, while
// layer 2 gives 0 in that bit and is skipped.
bool AcceptRayShape(const void* context, detail::ShapeRef shape) {
    const auto& filter = *static_cast<const RayFilterContext*>(context);
    uint32_t slot = filter.state->ColliderSlot(shape);
    if (slot == detail::kNoSlot) return false;
    const detail::ColliderRecord& record = filter.state->colliders[slot];
    // Cast dereferences the collider of each hit without a check, so records with a null collider
    // have to be turned away here.
    if (!record.collider || (record.trigger && !filter.hit_triggers)) return false;
    return (filter.layer_mask >> record.collider->GetObject().Layer()) & 1u;
}

}  // namespace

// world_ is declared before state_, so GetWorld() already answers while the state is being built;
// the members after state_ are not set yet at that point.
PhysicsWorld::PhysicsWorld(World& world)
    : world_(&world), state_(std::make_unique<detail::PhysicsState>(*this)) {}

// Defaulted here, where PhysicsState is a complete type: the header only declares it, and
// unique_ptr cannot delete an incomplete type.
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::Gravity() const {
    return state_->gravity;
}

// Gravity() reads the state's copy while the simulation holds its own, so both are written
// together.
void PhysicsWorld::SetGravity(Vec3 metres_per_second_squared) {
    state_->gravity = metres_per_second_squared;
    state_->sim.SetGravity(metres_per_second_squared);
}

void PhysicsWorld::SetLayerNames(std::array<std::string, kLayerCount> names) {
    state_->layers.SetNames(std::move(names));
}

const std::string& PhysicsWorld::LayerName(int layer) const {
    return state_->layers.Name(layer);
}

int PhysicsWorld::LayerIndex(std::string_view name) const {
    return state_->layers.Index(name);
}

uint32_t PhysicsWorld::LayerMask(std::initializer_list<std::string_view> names) const {
    return state_->layers.Mask(names);
}

// The table is edited first, since the simulation is then given the complete set of masks derived
// from it, not just the changed pair.
void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    state_->layers.SetCollide(a, b, collide);
    state_->sim.SetLayerMasks(state_->layers.Masks());
}

void PhysicsWorld::SetTriggerLayers(uint32_t layers) {
    state_->layers.SetTriggerLayers(layers);
    state_->sim.SetTriggerLayers(layers);
}

void PhysicsWorld::AddCharacter(const Object& root) {
    state_->AddCharacter(root);
}

void PhysicsWorld::RemoveCharacter(const Object& root) {
    state_->RemoveCharacter(root);
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    return state_->layers.Collide(a, b);
}

const LayerTable& PhysicsWorld::Layers() const {
    return state_->layers;
}

// Once set, this height replaces the one derived from static colliders. With -infinity no body is
// ever below it.
void PhysicsWorld::SetKillHeight(float y) {
    state_->kill_height = y;
}

float PhysicsWorld::KillHeight() const {
    return state_->KillHeight();
}

std::size_t PhysicsWorld::BodyCount() const {
    return state_->live_bodies;
}

std::size_t PhysicsWorld::ColliderCount() const {
    return state_->live_colliders;
}

std::size_t PhysicsWorld::JointCount() const {
    return state_->active_joints;
}

// Flush comes first because PushTransforms skips bodies without a simulated object and colliders
// that are not bound. Passing false leaves the recorded velocities from before the step alone.
void PhysicsWorld::SyncTransforms() {
    state_->Flush();
    state_->PushTransforms(false);
}

void PhysicsWorld::FixedStep(float step_seconds) {
    auto started = std::chrono::steady_clock::now();
    detail::PhysicsState& state = *state_;
    state.step_seconds = step_seconds;
    state.Flush();
    // Passing true also records each body's velocity, after any teleport and before the simulation
    // changes it.
    state.PushTransforms(true);
    state.sim.Step(step_seconds);
    ++step_count_;
    state.WriteBack();
    state.BreakJoints();
    state.FindEvents();
    state.Deliver();
    // Also empties out kinematic bodies that a push found too low, including a push made by a
    // query since the last step.
    state.SwitchOffFallen();
    // The time spent in component hooks during Deliver is part of this total.
    step_real_seconds_ +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float max_distance,
                                                uint32_t layer_mask, QueryTriggers triggers) {
    std::vector<RaycastHit>& hits = state_->ray_hits;
    hits.clear();
    Cast(origin, direction, max_distance, layer_mask, triggers, false, true, hits);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float max_distance,
                                                 uint32_t layer_mask, QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    RaycastAll(hits, origin, direction, max_distance, layer_mask, triggers);
    return hits;
}

std::size_t PhysicsWorld::RaycastAll(std::vector<RaycastHit>& hits, Vec3 origin, Vec3 direction,
                                     float max_distance, uint32_t layer_mask,
                                     QueryTriggers triggers) {
    hits.clear();
    Cast(origin, direction, max_distance, layer_mask, triggers, true, true, hits);
    return hits.size();
}

std::size_t PhysicsWorld::ObserveRaycastAll(std::vector<RaycastHit>& hits, Vec3 origin,
                                            Vec3 direction, float max_distance, uint32_t layer_mask,
                                            QueryTriggers triggers) {
    hits.clear();
    Cast(origin, direction, max_distance, layer_mask, triggers, true, false, hits);
    return hits.size();
}

// Appends to `hits`; the closest-only cast of Raycast allocates nothing once warm.
void PhysicsWorld::Cast(Vec3 origin, Vec3 direction, float max_distance, uint32_t layer_mask,
                        QueryTriggers triggers, bool all, bool update,
                        std::vector<RaycastHit>& hits) {
    float length = glm::length(direction);
    // Written as negated comparisons so that NaN is refused too. An infinite distance passes and
    // is clipped below.
    if (!(length > 1e-8f) || !(max_distance > 0.0f)) return;
    // Registrations and moves count at once; changed fields wait for the step.
    // Removals always count at once: a collider that left is out of the library.
    if (update) {
        if (state_->registrations_changed) state_->Flush();
        state_->PushTransforms(false);
    }
    Vec3 unit = direction / length;
    float reach = std::min(max_distance, kFarthestRay);
    // Ignore and Collide override the world's setting; only UseGlobal consults it.
    bool hit_triggers = triggers == QueryTriggers::Collide ||
                        (triggers == QueryTriggers::UseGlobal && queries_hit_triggers_);
    RayFilterContext context{state_.get(), layer_mask, hit_triggers};
    std::vector<detail::RayHitRaw>& raw = state_->ray_raw;
    raw.clear();
    state_->sim.RayCast(origin, origin + unit * reach, AcceptRayShape, &context, all, raw);
    for (const detail::RayHitRaw& found : raw) {
        const detail::ColliderRecord& record = state_->colliders[state_->ColliderSlot(found.shape)];
        RaycastHit hit;
        hit.collider = record.collider;
        hit.object = &record.collider->GetObject();
        hit.body = state_->BodyOfCollider(*record.collider);
        // The fraction runs along the clipped segment, so it is scaled by reach and not by
        // max_distance: an unlimited ray hit at fraction 0.25 is 500 m away.
        hit.distance = found.fraction * reach;
        hit.point = origin + unit * hit.distance;
        hit.normal = found.normal;
        hits.push_back(hit);
    }
    // Nearest first; ties keep the simulation's order, which is fixed for a given
    // scene. An insertion sort: stable, in place (a stable sort's scratch buffer
    // would allocate on every cast), and a ray crosses few colliders.
    for (std::size_t i = 1; i < hits.size(); ++i) {
        // The strict comparison keeps ties in order. Distances 5, 2, 2 become 2, 5, 2 and then 2,
        // 2, 5, with the second 2 stopping behind the first.
        RaycastHit moving = hits[i];
        std::size_t at = i;
        for (; at > 0 && moving.distance < hits[at - 1].distance; --at)
            hits[at] = hits[at - 1];
        hits[at] = moving;
    }
}

}  // namespace engine
