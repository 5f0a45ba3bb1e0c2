#pragma once
// A headless world with the animation types registered, a temporary content
// folder, a character rig of separate parts and a component whose operations
// animation events call (each call is written to the journal).

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content_fixture.hpp"
#include "engine/animation/animator.hpp"
#include "engine/animation/legacy_animation.hpp"
#include "engine/animation/register.hpp"
#include "probe.hpp"

namespace animation_test {

// The game side of animation events: an enemy's attack cycle, the player's feet.
class Gunner : public engine::Component {
  public:
    void ShowGun() { testing_support::Note("ShowGun"); }
    void Shoot() { testing_support::Note("Shoot"); }
    void ShootParticle() { testing_support::Note("ShootParticle"); }
    void HasShot() { testing_support::Note("HasShot"); }
    void Attack() { testing_support::Note("Attack"); }
    void PlayerReloadSound() { testing_support::Note("PlayerReloadSound"); }
    void FootStep() { testing_support::Note("FootStep"); }
    void Land() { testing_support::Note("Land"); }
    void PlayerLanded() { testing_support::Note("PlayerLanded"); }
    void Mark(const std::string& label) { testing_support::Note(label); }
    // An event that turns its own player off: later events of the frame must not run.
    void DisablePlayers() {
        testing_support::Note("DisablePlayers");
        for (auto* player : GetObject().GetComponents<engine::AnimatedComponent>())
            player->SetEnabled(false);
    }
};

inline void RegisterGunner(engine::TypeRegistry& registry) {
    registry.Component<Gunner>()
        .Operation("ShowGun", &Gunner::ShowGun)
        .Operation("Shoot", &Gunner::Shoot)
        .Operation("ShootParticle", &Gunner::ShootParticle)
        .Operation("HasShot", &Gunner::HasShot)
        .Operation("Attack", &Gunner::Attack)
        .Operation("PlayerReloadSound", &Gunner::PlayerReloadSound)
        .Operation("FootStep", &Gunner::FootStep)
        .Operation("Land", &Gunner::Land)
        .Operation("PlayerLanded", &Gunner::PlayerLanded)
        .Operation("Mark", &Gunner::Mark)
        .Operation("DisablePlayers", &Gunner::DisablePlayers);
}

// Root with Body (Head, LeftArm, RightArm), LeftLeg and RightLeg.
struct Rig {
    engine::Object* root = nullptr;
    engine::Object* body = nullptr;
    engine::Object* head = nullptr;
    engine::Object* left_arm = nullptr;
    engine::Object* right_arm = nullptr;
    engine::Object* left_leg = nullptr;
    engine::Object* right_leg = nullptr;
};

// Events at the given clip times, each calling Mark with its label as argument.
inline std::shared_ptr<engine::AnimationClip> MarkClip(
    std::string name, float length, bool loop,
    const std::vector<std::pair<float, std::string>>& events = {}) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->Name = std::move(name);
    clip->Length = length;
    clip->Loop = loop;
    for (const auto& [time, label] : events)
        clip->Events.push_back({time, "Mark", engine::Json(label)});
    clip->SortEvents();
    return clip;
}

// One state playing `clip`, no booleans.
inline std::shared_ptr<engine::AnimationController> SingleState(
    std::shared_ptr<const engine::AnimationClip> clip) {
    auto controller = std::make_shared<engine::AnimationController>();
    controller->States.push_back({"only", std::move(clip), 1.0f, {}});
    return controller;
}

class AnimationTest : public testing_support::ContentTest {
  protected:
    AnimationTest() : ContentTest("railstrike-animation-") {
        engine::RegisterAnimationTypes(engine::TypeRegistry::Global());
        RegisterGunner(engine::TypeRegistry::Global());
    }
    ~AnimationTest() override {
        content_.reset();
        auto& registry = engine::TypeRegistry::Global();
        registry.Remove<engine::AnimationClip>();
        registry.Remove<engine::AnimationController>();
        registry.Remove<engine::Animator>();
        registry.Remove<engine::LegacyAnimation>();
        registry.Remove<Gunner>();
    }

    Rig MakeRig(const std::string& name = "Enemy") {
        Rig rig;
        rig.root = Make(name);
        rig.body = Make("Body", rig.root);
        rig.head = Make("Head", rig.body);
        rig.left_arm = Make("LeftArm", rig.body);
        rig.right_arm = Make("RightArm", rig.body);
        rig.left_leg = Make("LeftLeg", rig.root);
        rig.right_leg = Make("RightLeg", rig.root);
        rig.root->AddComponent<Gunner>();
        return rig;
    }

    engine::Animator* AddAnimator(engine::Object* object,
                                  std::shared_ptr<const engine::AnimationController> controller) {
        auto* animator = object->AddComponent<engine::Animator>();
        animator->Controller = std::move(controller);
        return animator;
    }

    // One animation pass of `seconds` of game time, outside the frame loop so
    // that steps are exact; the journal lines it wrote.
    std::vector<std::string> Animate(float seconds) {
        std::size_t start = testing_support::Journal().size();
        World().System<engine::AnimationSystem>().Animate(seconds);
        return testing_support::JournalSince(start);
    }

    // Journal lines written by `frames` whole frames.
    std::vector<std::string> Frames(int frames) {
        std::size_t start = testing_support::Journal().size();
        Step(frames);
        return testing_support::JournalSince(start);
    }

    std::vector<std::string> WarningsContaining(const std::string& text) const {
        std::vector<std::string> found;
        for (const std::string& line : LogLines())
            if (line.find(text) != std::string::npos) found.push_back(line);
        return found;
    }

    // "pointer: message" of each problem, checking that each was located in its file.
    static std::vector<std::string> Described(const engine::Problems& problems) {
        std::vector<std::string> lines;
        for (const engine::Problem& problem : problems.List()) {
            EXPECT_GT(problem.line, 0) << problem.Format();
            lines.push_back(problem.pointer + ": " + problem.message);
        }
        return lines;
    }
};

}  // namespace animation_test
