// The hazard sandbox played in-process through the physics: a bullet at the
// nearest barrel sets off the chain and throws the gunners beside it, a bullet
// at the hostage loses the level, a bullet at a raised target takes it off the
// stage, and the bot clears the stop without touching the hostage.

#include <gmock/gmock.h>

#include <memory>

#include "app/autoplay.hpp"
#include "app/register_types.hpp"
#include "engine/core/world.hpp"
#include "engine/data/content.hpp"
#include "engine/data/problem.hpp"
#include "engine/input/pointer.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store.hpp"
#include "game/enemies/enemy_dismemberable.hpp"
#include "game/enemies/enemy_script.hpp"
#include "game/enemies/explosive_barrel.hpp"
#include "game/enemies/hostage_script.hpp"
#include "game/enemies/target_script.hpp"
#include "game/flow/game_manager.hpp"
#include "game/weapons/weapon_controller.hpp"
#include "level_play.hpp"

namespace railstrike {
namespace {

class HazardSandboxTest : public testing::Test {
  protected:
    HazardSandboxTest() {
        testing_support::BeginGameTest(*store_);
        content_ = std::make_unique<engine::ContentLibrary>(*world_, RAILSTRIKE_CONTENT);
        engine::Problems problems;
        EXPECT_TRUE(content_->LoadProject(problems));
        world_->System<engine::PhysicsWorld>().SetLayerNames(content_->Project()->layers);
        EXPECT_TRUE(world_->LoadSceneNow(content_->Source("scenes/hazard-sandbox.json")))
            << testing::PrintToString(world_->LastLoadErrors());
        ExplosiveBarrel::OnExplosion.Add([this] { ++explosions_; });
        TargetScript::OnTargetHit.Add([this] { ++targets_hit_; });
        world_->RunFrames(1);
        GameManager::ChangeGameStatus(GameStatus::playing);
    }
    ~HazardSandboxTest() override {
        world_.reset();
        testing_support::EndGameTest();
    }

    engine::Object& Find(const std::string& path) {
        engine::Object* object = world_->FindObject(path);
        EXPECT_NE(object, nullptr) << path;
        return object ? *object : *world_->FindObject("Player");
    }
    // A tap, as a player who knows the gun's offset aims it, at a world point.
    void TapAt(engine::Vec3 mark) {
        engine::Vec2 touch =
            TouchFor(*engine::Camera::Main(), world_->FindFirst<WeaponController>(), mark);
        engine::PointerInput& pointer = engine::PointerInput::Of(*world_);
        pointer.QueueNow(engine::PointerAction::Down, touch);
        world_->RunFrames(1);
        pointer.QueueNow(engine::PointerAction::Up, touch);
        world_->RunFrames(1);
    }
    ExplosiveBarrel& Barrel(const char* name) {
        return *Find(std::string("Barrels/") + name).GetComponent<ExplosiveBarrel>();
    }
    EnemyScript& Gunner(int n) {
        return *Find("Route/Stop/Stage/Barrel Gunner " + std::to_string(n))
                    .GetComponent<EnemyScript>();
    }

    std::unique_ptr<engine::KeyValueStore> store_ = engine::KeyValueStore::OpenInMemory();
    std::unique_ptr<engine::World> world_ = std::make_unique<engine::World>();
    std::unique_ptr<engine::ContentLibrary> content_;
    int explosions_ = 0;
    int targets_hit_ = 0;
};

TEST_F(HazardSandboxTest, OneBulletAtTheNearestBarrelSetsOffTheChainAndThrowsTheGunners) {
    engine::Vec3 gunner_start = Gunner(2).GetObject().FindChild("Body")->transform.Position();
    TapAt(Barrel("Barrel A").GetTransform().Position());
    // The frame each barrel went up, at 60 frames a second.
    int went_up[3] = {-1, -1, -1};
    const char* names[3] = {"Barrel A", "Barrel B", "Barrel C"};
    for (int frame = 0; frame < 90; ++frame) {
        world_->RunFrames(1);
        for (int i = 0; i < 3; ++i)
            if (went_up[i] < 0 && Barrel(names[i]).exploded) went_up[i] = frame;
    }
    ASSERT_GE(went_up[0], 0);
    ASSERT_LT(went_up[0], 20);
    // B waits its own delay after A; C goes up with B's explosion or sooner (the
    // blast may throw the spent bullet into it), never before A.
    const int delay_frames = static_cast<int>(Barrel("Barrel B").ExplosionDelay * 60.0f + 0.5f);
    EXPECT_NEAR(went_up[1] - went_up[0], delay_frames, 2);
    EXPECT_GT(went_up[2], went_up[0]);
    EXPECT_LE(went_up[2], went_up[1] + delay_frames + 2);
    EXPECT_EQ(explosions_, 3);
    EXPECT_TRUE(Gunner(1).Dead);
    EXPECT_TRUE(Gunner(2).Dead);
    engine::Vec3 thrown = Gunner(2).GetObject().FindChild("Body")->transform.Position();
    EXPECT_GT(glm::distance(thrown, gunner_start), 0.5f);  // flung, not only fallen
    EXPECT_EQ(GameManager::Status, GameStatus::playing);   // the hostage is unharmed
    EXPECT_TRUE(Find("Route/Stop/Hostages/Hostage/Save Me Sign").ActiveSelf());
}

TEST_F(HazardSandboxTest, ABulletAtTheHostageLosesTheLevel) {
    engine::Object& hostage = Find("Route/Stop/Hostages/Hostage");
    TapAt(hostage.FindChild("Body")->transform.Position());
    for (int frame = 0; frame < 30 && GameManager::Status == GameStatus::playing; ++frame)
        world_->RunFrames(1);
    EXPECT_EQ(GameManager::Status, GameStatus::gameover);
    EXPECT_FALSE(hostage.FindChild("Save Me Sign")->ActiveSelf());
}

TEST_F(HazardSandboxTest, ARaisedTargetFallsAtOneBulletAndLeavesTheStage) {
    world_->RunFrames(60);  // the boards swing up
    engine::Object& entry = Find("Route/Stop/Stage/Target");
    auto* target = entry.GetComponentInChildren<TargetScript>();
    ASSERT_NEAR(target->TargetContainer->transform.Up().y, 1.0f, 1e-3f);
    auto* stage = Find("Route/Stop/Stage").GetComponent<EnemyStage>();
    const std::size_t before = stage->Enemies.size();
    TapAt(target->TargetContainer->transform.Position() + engine::Vec3(0, 0.48f, 0));
    world_->RunFrames(40);
    EXPECT_EQ(targets_hit_, 1);
    EXPECT_FALSE(target->working);
    EXPECT_NEAR(target->TargetContainer->transform.Up().y, 0.0f, 1e-3f);  // lying flat
    EXPECT_EQ(stage->Enemies.size(), before - 1);
}

TEST_F(HazardSandboxTest, TheBotClearsTheStopWithoutTouchingTheHostage) {
    Autoplay autoplay;
    autoplay.Begin(*world_, 1);
    for (int frame = 0; frame < 900 && GameManager::Status == GameStatus::playing; ++frame)
        world_->RunFrames(1);
    EXPECT_EQ(GameManager::Status, GameStatus::win);
    for (EnemyDismemberable* enemy : world_->FindAll<EnemyDismemberable>())
        EXPECT_TRUE(enemy->Dead) << enemy->GetObject().Path();
    EXPECT_GE(explosions_, 3);
    EXPECT_EQ(targets_hit_, 2);
}

}  // namespace
}  // namespace railstrike
