// The sandbox scenes of the content folder, played headless: each shows what it
// is there to show.

#include <gmock/gmock.h>

#include "app/demo_components.hpp"
#include "app/register_types.hpp"
#include "engine/animation/animator.hpp"
#include "engine/core/object_template.hpp"
#include "engine/data/content.hpp"
#include "engine/data/problem.hpp"
#include "engine/input/pointer.hpp"
#include "engine/kits/ragdoll.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store.hpp"
#include "game/enemies/enemy_limb.hpp"
#include "game/enemies/enemy_script.hpp"
#include "game/flow/game_manager.hpp"
#include "game/route/player_controller.hpp"
#include "game/weapons/arrow_script.hpp"

namespace railstrike {
namespace {

class ContentScenes : public testing::Test {
  protected:
    ContentScenes() {
        RegisterAllTypes();
        engine::Log::SetMinimumLevel(engine::LogLevel::Warning);  // the sandboxes chat
        GameManager::ResetStatics();
        engine::Store::Use(store_.get());
    }
    ~ContentScenes() override {
        world_.reset();
        engine::Store::Use(nullptr);
        GameManager::ResetStatics();
        engine::Log::SetMinimumLevel(engine::LogLevel::Info);
    }

    void Load(const std::string& scene) {
        content_ = std::make_unique<engine::ContentLibrary>(*world_, RAILSTRIKE_CONTENT);
        engine::Problems problems;  // the project's layers and tags, which scenes name
        ASSERT_TRUE(content_->LoadProject(problems))
            << testing::PrintToString(problems.Formatted());
        ASSERT_TRUE(world_->LoadSceneNow(content_->Source(scene)))
            << testing::PrintToString(world_->LastLoadErrors());
    }
    engine::Vec3 PositionOf(const char* name) {
        engine::Object* object = world_->FindObject(name);
        return object ? object->transform.Position() : engine::Vec3(NAN);
    }

    std::unique_ptr<engine::KeyValueStore> store_ = engine::KeyValueStore::OpenInMemory();
    std::unique_ptr<engine::World> world_ = std::make_unique<engine::World>();
    std::unique_ptr<engine::ContentLibrary> content_;
};

TEST_F(ContentScenes, PhysicsSandboxBodiesFallAndSettleOnTheFloor) {
    Load("scenes/physics-sandbox.json");
    float start = PositionOf("Crate 4").y;
    world_->RunFrames(600);  // ten seconds
    EXPECT_LT(PositionOf("Crate 4").y, start - 3.0f);
    for (const char* crate : {"Crate 1", "Crate 2", "Crate 3", "Crate 4"}) {
        SCOPED_TRACE(crate);
        EXPECT_GT(PositionOf(crate).y, 0.3f);  // resting on the floor or on each other
        EXPECT_LT(PositionOf(crate).y, 4.5f);
    }
    EXPECT_NEAR(PositionOf("Ball 1").y, 0.5f, 0.05f);  // rolled down the ramp, kept by the rim
    EXPECT_NEAR(PositionOf("Ball 2").y, 0.35f, 0.05f);
    // The chain hangs from the beam, which stays where it was put.
    EXPECT_NEAR(PositionOf("Beam").y, 6.0f, 1e-4f);
    EXPECT_LT(PositionOf("Weight").y, 5.0f);
    EXPECT_GT(PositionOf("Weight").y, 2.5f);
}

TEST_F(ContentScenes, AnimationSandboxLogsEventsDropsARagdollAndCutsAFigure) {
    Load("scenes/animation-sandbox.json");
    engine::Object* target = world_->FindObject("Target");
    ASSERT_NE(target, nullptr);
    std::size_t target_parts = world_->ActiveScene().ObjectCount();
    float faller_height = PositionOf("Faller/Body").y;
    world_->RunFrames(240);  // four seconds: waves, the fall at one second, the blade's pass

    EXPECT_GE(world_->FindObject("Waver")->GetComponent<EventLogger>()->Count(), 6);
    EXPECT_EQ(world_->FindObject("Faller")->GetComponent<EventLogger>()->Count(), 1);
    EXPECT_LT(PositionOf("Faller/Body").y, faller_height - 0.3f);  // it fell
    EXPECT_EQ(target->GetComponent<engine::Animator>(), nullptr);  // the cut took the animation
    EXPECT_GT(world_->ActiveScene().ObjectCount(), target_parts);  // and made pieces
}

// The character at the first waypoint fires its pistol through a tapped point of
// the wall: a pooled bullet leaves along the aim and strikes the wall there.
TEST_F(ContentScenes, RouteSandboxCharacterShootsTheWallWhereItIsTapped) {
    Load("scenes/route-sandbox.json");
    world_->RunFrames(1);
    GameManager::ChangeGameStatus(GameStatus::playing);
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->CompareTag("MainCamera"));
    engine::Vec3 aim = PositionOf("Wall") + engine::Vec3(0.5f, 0.4f, 0.0f);
    engine::Vec3 screen = camera->WorldToScreenPoint(aim);
    ASSERT_GT(screen.z, 0.0f);  // in front of the camera
    engine::PointerInput::Of(*world_).QueueNow(engine::PointerAction::Down, {screen.x, screen.y});
    world_->RunFrames(1);

    engine::Object* magazine = world_->FindObject("Magazine");
    ASSERT_NE(magazine, nullptr);
    engine::Object* bullet = nullptr;
    for (engine::Object* round : magazine->Children())
        if (round->ActiveSelf()) bullet = round;
    ASSERT_NE(bullet, nullptr);
    auto* body = bullet->GetComponent<engine::RigidBody>();
    ASSERT_NE(body, nullptr);
    // Parallel to the camera's ray through the tap: the muzzle sits below and right
    // of the eye, so the bullet lands that little bit off the aimed point.
    engine::Vec3 ray = camera->ScreenPointToRay({screen.x, screen.y}).direction;
    EXPECT_GT(glm::dot(glm::normalize(body->Velocity()), ray), 0.99999f);

    engine::Object* impact = nullptr;
    for (int frame = 0; frame < 30 && !impact; ++frame) {
        world_->RunFrames(1);
        impact = world_->FindObject("Dust Impact");
    }
    ASSERT_NE(impact, nullptr);
    EXPECT_LT(glm::distance(impact->transform.Position(), aim), 0.5f);
}

// The enemy sandbox: the stage wakes at the play press; runners reach the
// player's place and punch, gunners shoot, and a bullet in the head drops a
// standing gunner as a ragdoll.
TEST_F(ContentScenes, EnemySandboxRunnersPunchGunnersShootAndAHeadShotKills) {
    engine::EventRegistry::ResetAll();
    int shots = 0;
    EnemyScript::OnEnemyShot.Add([&] { ++shots; });
    Load("scenes/enemy-sandbox.json");
    auto enemy = [&](const char* name) {
        engine::Object* object = world_->FindObject(name);
        return object ? object->GetComponent<EnemyScript>() : nullptr;
    };
    EnemyScript* runner = enemy("Runner");
    EnemyScript* standing = enemy("Standing Gunner");
    ASSERT_NE(runner, nullptr);
    ASSERT_NE(standing, nullptr);
    engine::Vec3 standing_place = standing->GetTransform().Position();

    world_->RunFrames(1);
    GameManager::ChangeGameStatus(GameStatus::playing);
    world_->RunFrames(119);  // two seconds: only the standing gunner can have fired
    EXPECT_TRUE(runner->isRunning);
    EXPECT_GE(shots, 1);
    int gun_shots = shots;
    world_->RunFrames(360);  // eight seconds in all
    engine::Vec3 player = PositionOf("Player");
    EXPECT_LT(glm::distance(runner->GetTransform().Position(), player), 1.5f);
    EXPECT_TRUE(runner->EnemyAnimator->IsInState("punch"));
    EXPECT_TRUE(runner->isAttacking);
    EXPECT_EQ(standing->GetTransform().Position(), standing_place);  // it never ran
    EXPECT_TRUE(standing->GunObject->ActiveSelf());
    EXPECT_GE(shots, gun_shots + 4);  // more gunners at work, and the runner's blows

    // A bullet flying level into the standing gunner's head from the player's side.
    engine::Object* head = world_->FindObject("Route/Start/Stage/Standing Gunner/Body/Head");
    ASSERT_NE(head, nullptr);
    engine::Vec3 aim = head->transform.Position();
    engine::Problems problems;
    auto bullet_template = content_->LoadTemplate("templates/weapons/bullet.json", problems);
    ASSERT_NE(bullet_template, nullptr);
    engine::Object* bullet =
        world_->Instantiate(*bullet_template, aim - engine::Vec3(0, 0, 2), engine::kIdentity);
    auto* body = bullet->GetComponent<engine::RigidBody>();
    body->CollisionDetectionMode = engine::CollisionDetection::Continuous;  // as when fired
    body->SetVelocity({0, 0, 40});
    world_->RunFrames(10);
    EXPECT_TRUE(standing->Dead);
    EXPECT_TRUE(standing->GetObject().GetComponent<engine::Ragdoll>()->IsRagdoll());
    world_->RunFrames(120);
    EXPECT_LT(head->transform.Position().y, aim.y - 0.8f);  // fallen
    engine::EventRegistry::ResetAll();
}

// Arrows shot from the player's side: a lethal one carries the running gunner
// to the wall and pins it there; the arrow taker keeps a copy and lives.
TEST_F(ContentScenes, EnemySandboxArrowsCarryAndPinOrStayAsCopies) {
    Load("scenes/enemy-sandbox.json");
    engine::Problems problems;
    auto arrow_template = content_->LoadTemplate("templates/weapons/arrow.json", problems);
    ASSERT_NE(arrow_template, nullptr);
    auto enemy = [&](const char* name) {
        return world_->FindObject(std::string("Route/Start/Stage/") + name)
            ->GetComponent<EnemyScript>();
    };
    EnemyScript* gunner = enemy("Gunner");
    EnemyScript* taker = enemy("Arrow Taker");
    world_->RunFrames(30);
    auto fire = [&](engine::Vec3 from) {
        engine::Object* arrow = world_->Instantiate(*arrow_template, from, engine::kIdentity);
        arrow->GetComponent<ArrowScript>()->Launch(30.0f);
        return arrow;
    };
    engine::Vec3 gunner_at = gunner->GetTransform().Position();
    fire({gunner_at.x, 1.1f, gunner_at.z - 4.0f});
    fire({taker->GetTransform().Position().x, 1.0f, 6.0f});
    world_->RunFrames(120);

    EXPECT_TRUE(gunner->Dead);
    EXPECT_TRUE(gunner->FollowingArrow);
    EXPECT_TRUE(gunner->Ragdoll->IsRagdoll());  // hanging from the pinned limb
    ASSERT_TRUE(gunner->ArrowLimb);
    EnemyLimb* pinned = gunner->ArrowLimb->GetComponent<EnemyLimb>();
    EXPECT_TRUE(pinned->stuck);
    EXPECT_GT(gunner->ArrowLimb->transform.Position().z, 17.0f);  // at the wall

    EXPECT_FALSE(taker->Dead);
    EXPECT_FLOAT_EQ(taker->Health, 150.0f - 60.0f);
    EXPECT_FALSE(taker->FollowingArrow);
    int copies = 0;
    taker->GetObject().VisitTree([&](engine::Object& object) {
        copies += object.Name() == "Stuck Arrow";
        return true;
    });
    EXPECT_EQ(copies, 1);
}

}  // namespace
}  // namespace railstrike
