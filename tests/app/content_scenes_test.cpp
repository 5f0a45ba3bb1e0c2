// The sandbox scenes of the content folder, played headless: each shows what it
// is there to show.

#include <gmock/gmock.h>

#include "app/demo_components.hpp"
#include "app/register_types.hpp"
#include "engine/animation/animator.hpp"
#include "engine/data/content.hpp"
#include "engine/data/problem.hpp"
#include "engine/input/pointer.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store.hpp"
#include "game/flow/game_manager.hpp"
#include "game/route/player_controller.hpp"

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

}  // namespace
}  // namespace railstrike
