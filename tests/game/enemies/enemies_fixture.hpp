#pragma once
// A headless world with physics for the enemies: the standard enemy template from
// the content folder, stages with or without a route, and projectiles built in
// code whose contacts and trigger entries are handed straight to a limb.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "../flow/flow_fixture.hpp"
#include "engine/animation/register.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/null_backend.hpp"
#include "engine/audio/register.hpp"
#include "engine/data/content.hpp"
#include "engine/data/problem.hpp"
#include "engine/kits/register.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/contact.hpp"
#include "engine/physics/register.hpp"
#include "engine/render/register.hpp"
#include "engine/ui/register.hpp"
#include "game/enemies/enemy_limb.hpp"
#include "game/enemies/enemy_script.hpp"
#include "game/enemies/register.hpp"
#include "game/route/register.hpp"
#include "game/weapons/register.hpp"

namespace game_test {

// The problems of the content folder's files whose path below the folder holds
// one of `names`.
inline std::vector<std::string> ProblemsOf(const engine::Problems& problems,
                                           std::initializer_list<const char*> names) {
    std::vector<std::string> ours;
    const std::string folder = RAILSTRIKE_CONTENT;
    for (const std::string& problem : problems.Formatted()) {
        std::string file = problem.substr(0, problem.find(':'));
        if (file.starts_with(folder)) file = file.substr(folder.size());
        for (const char* name : names)
            if (file.find(name) != std::string::npos) {
                ours.push_back(problem);
                break;
            }
    }
    return ours;
}

class EnemiesWorld : public GameWorld {
  protected:
    static constexpr float kFrame = 1.0f / 64.0f;  // exact in binary

    EnemiesWorld() {
        UseExactFrames(kFrame);
        engine::TypeRegistry& registry = engine::TypeRegistry::Global();
        engine::RegisterPhysicsTypes(registry);
        engine::RegisterRenderTypes(registry);
        engine::RegisterAnimationTypes(registry);
        engine::RegisterAudioTypes(registry);
        engine::RegisterKitTypes(registry);
        engine::RegisterUiTypes(registry);  // the player template's aim mark
        RegisterRouteTypes(registry);
        RegisterWeaponTypes(registry);
        RegisterEnemyTypes(registry);
        content_ = std::make_unique<engine::ContentLibrary>(World(), RAILSTRIKE_CONTENT);
        EXPECT_TRUE(content_->LoadProject(problems_)) << problems_.Formatted().front();
        MakeGameManager();
        EnemyScript::OnEnemyShot.Add([this] { ++shots_; });
        EnemyLimb::OnHeadshot.Add([this] { ++headshots_; });
        EnemyLimb::OnLimbHit.Add([this] { ++limb_hits_; });
        WaypointsManager::OnStageComlpeted.Add([this] { ++completions_; });
    }

    // A stage nobody wakes: its enemies wait until the test calls Run().
    engine::Object* MakeStage() {
        engine::Object* stage = Make("Stage");
        stage->AddComponent<EnemyStage>();
        return stage;
    }

    // A route of one waypoint whose stage is woken by the play press that follows
    // the route's start (at the first Step()); the stage reports completions to it.
    engine::Object* MakeRoute() {
        route_ = Make("Route");
        route_->SetActive(false);
        engine::Object* waypoint = Make("Start", route_);
        waypoint->AddComponent<WaypointScript>();
        engine::Object* stage = Make("Stage", waypoint);
        return stage;
    }
    // Adds the route's components once its enemies are in place.
    void StartRoute() {
        route_->AddComponent<WaypointsManager>();
        route_->FindChild("Start/Stage")->AddComponent<EnemyStage>();
        route_->SetActive(true);
        route_->GetComponent<WaypointsManager>()->FirstWaypoint();
        Step();
        GameManager::ChangeGameStatus(GameStatus::playing);
    }

    // A copy of `file` under `stage`; its OnStart runs at the next Step().
    EnemyScript* AddEnemy(engine::Object* stage, engine::Vec3 position = engine::Vec3(0.0f),
                          const std::string& file = "templates/enemies/enemy.json") {
        engine::TemplateRef figure = content_->LoadTemplate(file, problems_);
        EXPECT_NE(figure, nullptr) << testing::PrintToString(problems_.Formatted());
        engine::Object* root = World().Instantiate(*figure, stage);
        root->transform.SetLocalPosition(position);
        return root->GetComponent<EnemyScript>();
    }

    static EnemyLimb* Limb(EnemyScript* enemy, const char* path) {
        engine::Object* part = enemy->GetObject().FindChild(path);
        return part ? part->GetComponent<EnemyLimb>() : nullptr;
    }

    engine::Object* MakeBullet(float damage) {
        engine::Object* bullet = Make("Bullet");
        bullet->SetTag("Bullet");
        bullet->AddComponent<engine::SphereCollider>()->Radius = 0.04f;
        bullet->AddComponent<BulletScript>()->Damage = damage;
        return bullet;
    }

    engine::Object* MakeArrow(float damage, engine::Vec3 position = engine::Vec3(0.0f),
                              float force = 40.0f) {
        engine::Object* arrow = Make("Arrow");
        arrow->SetTag("Arrow");
        arrow->transform.SetPosition(position);
        arrow->AddComponent<engine::RigidBody>()->IsKinematic = true;
        arrow->AddComponent<engine::BoxCollider>()->IsTrigger = true;
        auto* script = arrow->AddComponent<ArrowScript>();
        script->Damage = damage;
        script->Force = force;
        return arrow;
    }

    // What the physics reports to a limb that a bullet touched.
    static void Strike(EnemyLimb& limb, engine::Object& bullet) {
        engine::Contact contact;
        contact.struck_object = &bullet;
        contact.this_collider = limb.GetObject().GetComponent<engine::Collider>();
        contact.other_collider = bullet.GetComponent<engine::Collider>();
        contact.point_count = 1;
        engine::ComponentHooks::Contact(limb, contact);
    }

    // What the physics reports to a trigger that `object` entered.
    static void Enter(engine::Component& trigger, engine::Object& object) {
        engine::ComponentHooks::TriggerEnter(trigger, *object.GetComponent<engine::Collider>());
    }

    // Main-clip plays on the enemy's source: one per hit sound.
    int HitSounds(const EnemyScript* enemy) {
        auto& backend =
            static_cast<engine::NullAudioBackend&>(World().System<engine::AudioSystem>().Backend());
        int count = 0;
        for (const engine::PlayRecord& play : backend.Plays())
            if (!play.one_shot && play.source == enemy->GetObject().Path()) ++count;
        return count;
    }

    std::unique_ptr<engine::ContentLibrary> content_;
    engine::Problems problems_;
    engine::Object* route_ = nullptr;
    int shots_ = 0;
    int headshots_ = 0;
    int limb_hits_ = 0;
    int completions_ = 0;
};

}  // namespace game_test
