#include "app/autoplay.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/world.hpp"
#include "engine/input/pointer.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/enemies/enemy_dismemberable.hpp"
#include "game/enemies/enemy_limb.hpp"
#include "game/enemies/enemy_script.hpp"
#include "game/enemies/explosive_barrel.hpp"
#include "game/enemies/hostage_script.hpp"
#include "game/enemies/target_script.hpp"
#include "game/flow/game_manager.hpp"
#include "game/route/player_controller.hpp"
#include "game/weapons/weapon_controller.hpp"

namespace railstrike {
namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;  // the headless clock's frame, real time
constexpr float kScreenMargin = 8.0f;          // pixels: a figure at the very edge is missed
constexpr float kMinDepth = 0.5f;              // metres: closer is inside the character
constexpr float kHiddenSlack = 0.3f;           // metres short of the point that still count
constexpr float kBoardCentre = 0.48f;          // metres up the board from its hinge
constexpr float kUprightCos = 0.9f;            // a board this close to vertical is up

uint64_t KeyOf(const engine::Object& object) {
    engine::Handle handle = object.GetHandle();
    return (static_cast<uint64_t>(handle.index) << 32) | handle.generation;
}

bool OnScreen(engine::Vec3 screen) {
    return screen.z > kMinDepth && screen.x >= kScreenMargin && screen.y >= kScreenMargin &&
           screen.x <= static_cast<float>(engine::Screen::Width()) - kScreenMargin &&
           screen.y <= static_cast<float>(engine::Screen::Height()) - kScreenMargin;
}

// Projectiles in flight or stuck do not hide what is behind them.
bool SeeThrough(const engine::Object& object) {
    return object.CompareTag("Bullet") || object.CompareTag("Arrow") ||
           object.GetComponent<ArrowScript>() != nullptr;
}

// A figure is a target while the game has it alive and in play: not dead, not
// cut, not carried off by an arrow, not limp, not switched off. Its pose says
// nothing: a dead body held upright (by an arrow, on a wall) is still dead.
bool InPlay(const engine::Component& enemy, const engine::Ref<engine::Ragdoll>& ragdoll) {
    if (!enemy.Enabled() || !enemy.GetObject().ActiveInHierarchy()) return false;
    const engine::Ragdoll* body = ragdoll.Get();
    return !body || !body->IsRagdoll();
}

bool Driven(const engine::Ref<engine::Animator>& animator) {
    const engine::Animator* live = animator.Get();
    return live && !live->IsDestroyRequested();
}

}  // namespace

bool AutoplayBot::Alive(const EnemyScript& enemy) {
    return !enemy.Dead && !enemy.HasBeenSliced && !enemy.FollowingArrow &&
           Driven(enemy.EnemyAnimator) && InPlay(enemy, enemy.Ragdoll);
}

bool AutoplayBot::Alive(const EnemyDismemberable& enemy) {
    return !enemy.Dead && InPlay(enemy, enemy.Ragdoll);
}

bool NearLineOfFire(engine::Vec3 gun, engine::Vec3 mark, engine::Vec3 point, float clearance) {
    engine::Vec3 along = mark - gun;
    float length = glm::length(along);
    if (length < 1e-4f) return glm::distance(gun, point) < clearance;
    along /= length;
    float t = glm::dot(point - gun, along);
    if (t < 0.0f) return false;  // behind the gun
    return glm::distance(gun + along * t, point) < clearance;
}

engine::Vec2 TouchFor(const engine::Camera& camera, const WeaponController* weapon,
                      engine::Vec3 mark) {
    if (weapon) {
        engine::Vec3 right = camera.GetTransform().Right();
        engine::Vec3 up = camera.GetTransform().Up();
        engine::Vec3 eye_from_gun =
            camera.GetTransform().Position() - weapon->GetTransform().Position();
        mark += right * glm::dot(eye_from_gun, right) + up * glm::dot(eye_from_gun, up);
    }
    engine::Vec3 screen = camera.WorldToScreenPoint(mark);
    return {screen.x, screen.y};
}

float BotRandom::Uniform(float min, float max) {
    float unit = static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f);  // [0, 1)
    return min + (max - min) * unit;
}

float BotRandom::Normal() {
    // Box-Muller; 1 - u keeps the logarithm's argument above 0.
    float u = 1.0f - Uniform(0.0f, 1.0f);
    float v = Uniform(0.0f, 1.0f);
    return std::sqrt(-2.0f * std::log(u)) * std::cos(6.2831853f * v);
}

uint64_t AutoplayBot::Frames(float min_seconds, float max_seconds) {
    return static_cast<uint64_t>(
        std::lround(random_.Uniform(min_seconds, max_seconds) / kFrameSeconds));
}

void AutoplayBot::Release(engine::World& world) {
    if (!pressed_) return;
    engine::PointerInput& pointer = engine::PointerInput::Of(world);
    pointer.QueueNow(engine::PointerAction::Up, pointer.Position());
    pressed_ = false;
}

// Whether nothing solid but the enemy itself lies between the eye and `point`.
bool AutoplayBot::Visible(const engine::Camera& camera, engine::Object& enemy,
                          engine::Vec3 point) const {
    engine::PhysicsWorld& physics = enemy.GetWorld().System<engine::PhysicsWorld>();
    engine::Vec3 eye = camera.GetTransform().Position();
    engine::Vec3 to_point = point - eye;
    float distance = glm::length(to_point);
    int player_layer = physics.LayerIndex("Player");
    uint32_t mask = engine::kAllLayers;
    if (player_layer >= 0) mask &= ~(1u << player_layer);
    // Looking leaves the simulation as it is: a run replays the same without the bot.
    physics.ObserveRaycastAll(sight_, eye, to_point / distance, distance, mask,
                              engine::QueryTriggers::Ignore);
    for (const engine::RaycastHit& hit : sight_) {
        if (!hit.object || SeeThrough(*hit.object)) continue;
        return hit.object->IsChildOf(enemy) || hit.distance > distance - kHiddenSlack;
    }
    return true;
}

std::optional<SeenEnemy> AutoplayBot::Look(const engine::Camera& camera, engine::Object& enemy) {
    engine::Object* body = enemy.FindChild("Body");
    engine::Object* head = body ? body->FindChild("Head") : nullptr;
    if (!body || !head) return std::nullopt;  // cut apart
    SeenEnemy seen;
    seen.head = head->transform.Position();
    seen.torso = body->transform.Position();
    Seen(camera, enemy, seen.head, seen);
    return seen;
}

// Depth and view from `point`; the torso may show where the head is hidden.
bool AutoplayBot::Seen(const engine::Camera& camera, engine::Object& object, engine::Vec3 point,
                       SeenEnemy& seen) const {
    engine::Vec3 screen = camera.WorldToScreenPoint(point);
    seen.depth = screen.z;
    seen.in_view = OnScreen(screen) && screen.z < kMaxRange &&
                   (Visible(camera, object, point) || Visible(camera, object, seen.torso));
    return seen.in_view;
}

void AutoplayBot::AddFigures(engine::World& world, const engine::Camera& camera,
                             std::vector<Mark>& marks) {
    for (EnemyScript* enemy : world.FindAll<EnemyScript>()) {
        if (!Alive(*enemy)) continue;
        std::optional<SeenEnemy> seen = Look(camera, enemy->GetObject());
        if (seen && seen->in_view) marks.push_back({&enemy->GetObject(), *seen, seen->depth});
    }
    for (EnemyDismemberable* enemy : world.FindAll<EnemyDismemberable>()) {
        if (!Alive(*enemy)) continue;  // a crawling one is alive and still shot at
        std::optional<SeenEnemy> seen = Look(camera, enemy->GetObject());
        if (!seen || !seen->in_view) continue;
        if (NearHostage(world, seen->torso, kGlanceHold)) continue;
        if (NearHostage(world, seen->torso, kGlanceReach)) seen->head = seen->torso;
        marks.push_back({&enemy->GetObject(), *seen, seen->depth});
    }
}

// A board that stands upright shows its face; the point is its middle.
void AutoplayBot::AddTargets(engine::World& world, const engine::Camera& camera,
                             std::vector<Mark>& marks) {
    for (TargetScript* target : world.FindAll<TargetScript>()) {
        engine::Object* board = target->TargetContainer.Get();
        if (!board || board->transform.Up().y < kUprightCos) continue;
        SeenEnemy seen;
        seen.head = seen.torso = board->transform.Position() + board->transform.Up() * kBoardCentre;
        if (Seen(camera, target->GetObject(), seen.head, seen))
            marks.push_back({&target->GetObject(), seen, seen.depth});
    }
}

// A barrel still drawn, with a live enemy close to it, is a good shot.
void AutoplayBot::AddBarrels(engine::World& world, const engine::Camera& camera,
                             std::vector<Mark>& marks) {
    std::vector<engine::Vec3> live;
    for (const Mark& mark : marks)
        if (!mark.object->GetComponent<TargetScript>()) live.push_back(mark.seen.torso);
    for (ExplosiveBarrel* barrel : world.FindAll<ExplosiveBarrel>()) {
        engine::Object& object = barrel->GetObject();
        auto* renderer = object.GetComponent<engine::MeshRenderer>();
        if (!renderer || !renderer->Enabled()) continue;
        engine::Vec3 at = object.transform.Position();
        bool crowded = std::any_of(live.begin(), live.end(), [&](engine::Vec3 torso) {
            return glm::distance(engine::Vec2(torso.x, torso.z), engine::Vec2(at.x, at.z)) <
                   kBarrelReach;
        });
        SeenEnemy seen;
        seen.head = seen.torso = at;
        if (crowded && Seen(camera, object, at, seen))
            marks.push_back({&object, seen, seen.depth - kBarrelPreference});
    }
}

std::vector<AutoplayBot::Mark> AutoplayBot::Marks(engine::World& world,
                                                  const engine::Camera& camera) {
    std::vector<Mark> marks;
    AddFigures(world, camera, marks);
    AddTargets(world, camera, marks);
    AddBarrels(world, camera, marks);
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Mark& a, const Mark& b) { return a.preference < b.preference; });
    return marks;
}

bool AutoplayBot::NearHostage(engine::World& world, engine::Vec3 point, float reach) const {
    for (HostageScript* hostage : world.FindAll<HostageScript>())
        if (glm::distance(hostage->GetTransform().Position(), point) < reach) return true;
    return false;
}

// What a player sees of a hostage is its whole figure: no shot passes near it.
bool AutoplayBot::SafeFromHostages(engine::World& world, const WeaponController* weapon,
                                   engine::Vec3 point) const {
    engine::Camera* camera = engine::Camera::Main();
    engine::Vec3 gun = weapon ? weapon->GetTransform().Position()
                              : (camera ? camera->GetTransform().Position() : engine::Vec3(0.0f));
    for (HostageScript* hostage : world.FindAll<HostageScript>())
        for (auto* part : hostage->GetObject().GetComponentsInChildren<HostageMemberScript>())
            if (NearLineOfFire(gun, point, part->GetTransform().Position(), kHostageClearance))
                return false;
    return true;
}

// The screen point of the head or the torso, off by a seeded error of about
// kAimErrorMetres at the target's distance; the offset the player controller adds
// to an automatic weapon's touches is taken back, as a player learns the sight.
engine::Vec2 AutoplayBot::AimAt(const engine::Camera& camera, const WeaponController* weapon,
                                const SeenEnemy& seen) {
    bool head = random_.Uniform(0.0f, 1.0f) < kHeadChance;
    engine::Vec3 point = head ? seen.head : seen.torso;
    engine::Vec3 right = camera.GetTransform().Right();
    engine::Vec3 up = camera.GetTransform().Up();
    // Two statements, not one expression: the order of the two draws must not be
    // left to the compiler, or builds with different compilers aim differently.
    float across = random_.Normal();
    float along_up = random_.Normal();
    point += (right * across + up * along_up) * kAimErrorMetres;
    engine::Vec2 aim = TouchFor(camera, weapon, point);
    if (auto* controller = GetObject().GetWorld().FindFirst<PlayerController>())
        aim.y -= static_cast<float>(controller->WeaponDirectionOffsetY);
    return aim;
}

void AutoplayBot::OnFrame() {
    engine::World& world = GetObject().GetWorld();
    engine::PointerInput& pointer = engine::PointerInput::Of(world);
    const uint64_t frame = world.GetTime().FrameCount();
    auto* weapon = world.FindFirst<WeaponController>();
    const bool automatic = weapon && weapon->Automatic;
    if (pressed_ && !automatic && frame >= release_frame_) Release(world);
    engine::Camera* camera = engine::Camera::Main();
    if (GameManager::Status != GameStatus::playing || !camera) {
        Release(world);
        target_ = 0;
        return;
    }

    // The best mark whose line of fire keeps clear of every hostage; none: wait.
    engine::Object* nearest = nullptr;
    SeenEnemy nearest_seen;
    for (const Mark& mark : Marks(world, *camera)) {
        if (!SafeFromHostages(world, weapon, mark.seen.head) ||
            !SafeFromHostages(world, weapon, mark.seen.torso))
            continue;
        nearest = mark.object;
        nearest_seen = mark.seen;
        break;
    }
    if (!nearest) {
        if (automatic) Release(world);
        target_ = 0;
        return;
    }
    if (KeyOf(*nearest) != target_) {
        target_ = KeyOf(*nearest);
        ready_frame_ = std::max(ready_frame_, frame + Frames(kReactionMin, kReactionMax));
    }
    if (frame < ready_frame_) {
        // Still finding the new mark: a player lifts the finger rather than keep an
        // automatic weapon spraying at the old aim point, a falling body or nothing.
        if (automatic) Release(world);
        return;
    }
    if (automatic) {
        // The finger stays down and follows the target.
        pointer.QueueNow(pressed_ ? engine::PointerAction::Move : engine::PointerAction::Down,
                         AimAt(*camera, weapon, nearest_seen));
        pressed_ = true;
        return;
    }
    if (pressed_) return;
    pointer.QueueNow(engine::PointerAction::Down, AimAt(*camera, weapon, nearest_seen));
    pressed_ = true;
    release_frame_ = frame + kTapFrames;
    ready_frame_ = frame + Frames(kRetapMin, kRetapMax);
}

Autoplay::~Autoplay() {
    if (!begun_) return;
    WeaponController::WeaponShot.Remove(shot_);
    EnemyLimb::OnHeadshot.Remove(head_);
    EnemyLimb::OnLimbHit.Remove(limb_);
    EnemyScript::OnEnemyShot.Remove(taken_);
}

void Autoplay::Begin(engine::World& world, uint64_t seed) {
    world.CreateObject("Autoplay")->AddComponent<AutoplayBot>()->Seed(seed);
    if (begun_) return;
    begun_ = true;
    shot_ = WeaponController::WeaponShot.Add([this] { ++figures_.shots_fired; });
    head_ = EnemyLimb::OnHeadshot.Add([this] {
        ++figures_.head_shots;
        ++figures_.hits;
    });
    limb_ = EnemyLimb::OnLimbHit.Add([this] { ++figures_.hits; });
    taken_ = EnemyScript::OnEnemyShot.Add([this] { ++figures_.enemy_shots; });
}

}  // namespace railstrike
