#include "app/weapon_range.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "app/session.hpp"
#include "engine/core/component.hpp"
#include "engine/core/world.hpp"
#include "engine/data/content.hpp"
#include "engine/input/pointer.hpp"
#include "engine/platform/std_compat.hpp"
#include "engine/render/camera.hpp"
#include "game/flow/game_manager.hpp"
#include "game/progression/weapon_unlocking.hpp"
#include "game/route/player_controller.hpp"
#include "game/weapons/arrow_script.hpp"
#include "game/weapons/weapon_controller.hpp"

namespace railstrike {
namespace {

constexpr uint64_t kFirstPressFrame = 2;  // the scene has started and play was pressed
constexpr float kAimDistance = 100.0f;    // metres along the ray when nothing is hit

std::optional<float> ParseCoordinate(std::string_view text) {
    float value = 0.0f;
    auto [stop, error] = engine::FromChars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || stop != text.data() + text.size()) return {};
    if (!std::isfinite(value) || value < 0.0f) return {};
    return value;
}

// Stands in for the player controller on the range: on a press (or, for an
// automatic weapon, while held) it turns the weapon container towards the
// point under the pointer and fires as the player controller does. It runs at
// FrameOrder::Default (game/flow/execution_order.hpp), before the bow and
// crossbow animations.
class RangeDriver : public engine::Component {
  public:
    engine::Ref<WeaponController> Weapon;

  protected:
    void OnFrame() override {
        const engine::PointerInput& pointer = engine::PointerInput::Of(GetObject().GetWorld());
        WeaponController* weapon = Weapon.Get();
        if (!weapon) return;
        if (weapon->Automatic) {
            if (pointer.Held() || pointer.Down()) {
                Aim(*weapon, pointer.Position());
                weapon->ShootAuto();
            }
            if (pointer.Up()) {
                weapon->ReleaseAutomatic();
                if (weapon->Shooting) weapon->StopShooting();
            }
            return;
        }
        if (!pointer.Down()) return;
        Aim(*weapon, pointer.Position());
        weapon->Shoot(weapon->GetTransform().Forward());
        weapon->StopShooting();
    }

  private:
    static void Aim(WeaponController& weapon, engine::Vec2 screen_point) {
        engine::Camera* camera = engine::Camera::Main();
        if (!camera) return;
        engine::Ray ray = camera->ScreenPointToRay(screen_point);
        weapon.GetTransform().LookAt(ray.PointAt(kAimDistance));
        // As the player controller does: the aim mark and the pop-ups follow it.
        PlayerController::OnTapLocation.Raise({screen_point.x, screen_point.y, 0.0f});
    }
};

}  // namespace

std::optional<std::pair<float, float>> ParseScreenPoint(const std::string& text) {
    std::size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    std::optional<float> x = ParseCoordinate(std::string_view(text).substr(0, comma));
    std::optional<float> y = ParseCoordinate(std::string_view(text).substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return std::make_pair(*x, *y);
}

std::vector<std::string> KnownWeapons(const std::filesystem::path& content) {
    std::vector<std::string> ids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(content / "weapons", error))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            ids.push_back(entry.path().stem().string());
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string RangeResultLine(const RangeFigures& figures) {
    return "result: status=" + figures.status + " fired=" + std::to_string(figures.fired) +
           " active=" + std::to_string(figures.active) + " stuck=" + std::to_string(figures.stuck);
}

WeaponRange::~WeaponRange() {
    WeaponController::WeaponShot.Remove(shot_handler_);
}

bool WeaponRange::CheckWeapon(std::ostream& err) const {
    std::vector<std::string> known = KnownWeapons(options_.content);
    if (std::find(known.begin(), known.end(), *options_.weapon) != known.end()) return true;
    err << "railstrike: there is no weapon \"" << *options_.weapon << "\" in "
        << (options_.content / "weapons").string() << "; known weapons:";
    for (const std::string& id : known)
        err << ' ' << id;
    err << '\n';
    return false;
}

bool WeaponRange::Begin(engine::World& world, engine::ContentLibrary& content, std::ostream& err) {
    WeaponController* controller = world.FindFirst<WeaponController>();
    if (!controller) {
        err << "railstrike: --weapon needs a scene with a WeaponController\n";
        return false;
    }
    engine::Problems problems;
    WeaponRef weapon =
        content.LoadAsset<WeaponSO>("weapons/" + *options_.weapon + ".json", problems);
    PrintProblems(problems, err);  // warnings too: the weapon fires, but oddly
    if (!weapon) return false;
    controller->DefaultWeapon = weapon;  // equipped when the scene starts
    // In a level, the range's weapon takes the place of the player's stored
    // choice, and the store is left as it was.
    if (auto* unlocking = world.FindFirst<WeaponUnlocking>()) unlocking->SetEnabled(false);
    world.CreateObject("Range Driver")->AddComponent<RangeDriver>()->Weapon = controller;
    shot_handler_ = WeaponController::WeaponShot.Add([this] { ++figures_.fired; });
    if (options_.fire_at) QueuePresses(world, weapon->Automatic);
    return true;
}

void WeaponRange::QueuePresses(engine::World& world, bool automatic) {
    engine::PointerInput& pointer = engine::PointerInput::Of(world);
    engine::Vec2 at{options_.fire_at->first, options_.fire_at->second};
    const uint64_t end = static_cast<uint64_t>(options_.frames);
    if (automatic) {
        pointer.Queue({kFirstPressFrame, engine::PointerAction::Down, at});
        return;
    }
    const uint64_t every = static_cast<uint64_t>(options_.fire_every);
    for (uint64_t frame = kFirstPressFrame; frame + 1 <= end; frame += every) {
        pointer.Queue({frame, engine::PointerAction::Down, at});
        pointer.Queue({frame + 1, engine::PointerAction::Up, at});
    }
}

void WeaponRange::AfterFrame(int frame) {
    // The scene has started (and its game manager paused it): press play.
    if (frame == 0) GameManager::ChangeGameStatus(GameStatus::playing);
}

void WeaponRange::Finish(engine::World& world) {
    if (GameManager::Instance) figures_.status = GameStatusName(GameManager::Status);
    if (WeaponController* controller = world.FindFirst<WeaponController>()) {
        for (const auto& projectile : controller->Bullets)
            if (projectile && projectile->ActiveSelf()) ++figures_.active;
    }
    for (ArrowScript* arrow : world.FindAll<ArrowScript>()) {
        if (arrow->stuck) ++figures_.stuck;
        // Pooled slicing arrows are counted above, whether they fly or stick.
        else if (arrow->flying)
            ++figures_.active;
    }
}

}  // namespace railstrike
