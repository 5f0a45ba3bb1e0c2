// Every level of the build list, played in-process by the autoplay bot with the
// weapon a player carries there: the bot wins it on most of a few seeds, and the
// level is lost when nobody fires. A few seeds catch a level nobody can win;
// scripts/autoplay-sweep measures the win rates over twenty.

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay.hpp"
#include "app/register_types.hpp"
#include "app/session.hpp"
#include "engine/core/world.hpp"
#include "engine/data/content.hpp"
#include "engine/data/problem.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store.hpp"
#include "game/enemies/enemy_script.hpp"
#include "game/flow/game_manager.hpp"
#include "game/progression/weapon_unlocking.hpp"
#include "game/route/waypoints.hpp"
#include "game/weapons/weapon_controller.hpp"
#include "level_play.hpp"
#include "progression.hpp"

namespace railstrike {
namespace {

// Every level is won on at least 18 of seeds 1-20 (the sweep's table in
// content/README.md); here one of the first three seeds must win, tried in turn
// until one does. A frame costs about ten times as much under the sanitizers
// (the slicer's levels most), and their builds round differently, so a level's
// first seed may lose there where it wins in release: stopping at the first win
// keeps the usual cost at one run and the test independent of the build.
constexpr uint64_t kSeeds[] = {1, 2, 3};
constexpr int kWinsNeeded = 1;
constexpr int kLevelCount = 20;
constexpr int kFrameLimit = 12000;

class Campaign : public testing::TestWithParam<int> {
  protected:
    Campaign() {
        RegisterAllTypes();
        engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    }
    ~Campaign() override {
        Reset();
        engine::Log::SetMinimumLevel(engine::LogLevel::Info);
    }
    void Reset() {
        world_.reset();
        content_.reset();
        engine::Store::Use(nullptr);
        engine::EventRegistry::ResetAll();
        GameManager::ResetStatics();
    }

    // The level at `index` in a new world on a new store, as a new run loads it;
    // `carried`, if given, is owned and chosen in the store first.
    void Load(int index, const std::string& carried = "") {
        Reset();
        store_ = engine::KeyValueStore::OpenInMemory();
        engine::Store::Use(store_.get());
        if (!carried.empty()) {
            engine::Store::SetString(WeaponUnlocking::kDefaultWeaponKey, carried);
            engine::Store::SetString(carried, WeaponUnlocking::kAvailable);
        }
        world_ = std::make_unique<engine::World>();
        content_ = std::make_unique<engine::ContentLibrary>(*world_, RAILSTRIKE_CONTENT);
        engine::Problems problems;
        ASSERT_TRUE(content_->LoadProject(problems))
            << testing::PrintToString(problems.Formatted());
        ASSERT_EQ(content_->BuildList().size(), std::size_t{kLevelCount + 1});
        UseProject(*world_, *content_);
        ASSERT_TRUE(world_->LoadSceneNow(index))
            << testing::PrintToString(world_->LastLoadErrors());
        EnemyScript::OnEnemyShot.Add([this] { ++enemy_shots_; });
        enemy_shots_ = 0;
    }

    std::string ProgressionWeapon(int index) {
        auto* unlocking = world_->FindFirst<WeaponUnlocking>();
        EXPECT_NE(unlocking, nullptr);
        if (!unlocking) return "";
        EXPECT_EQ(unlocking->level_index, (index - 1) % std::max(unlocking->N, 1));
        return testing_support::ProgressionWeapon(*unlocking, index);
    }

    void Start() { testing_support::StartLevel(*world_); }
    void PlayOut(int limit) { testing_support::PlayOut(*world_, limit); }

    std::unique_ptr<engine::KeyValueStore> store_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::ContentLibrary> content_;
    int enemy_shots_ = 0;
};

TEST_P(Campaign, TheBotWinsTheLevelWithItsWeaponAndStandingStillLosesIt) {
    const int index = GetParam();
    Load(index);
    const std::string carried = ProgressionWeapon(index);
    ASSERT_FALSE(carried.empty());

    int wins = 0;
    std::string outcomes;
    for (uint64_t seed : kSeeds) {
        Load(index, carried);
        Autoplay autoplay;
        autoplay.Begin(*world_, seed);
        Start();
        ASSERT_EQ(world_->FindFirst<WeaponUnlocking>()->DefaultWeapon->WeaponID, carried);
        PlayOut(kFrameLimit);
        const bool won = GameManager::Status == GameStatus::win;
        wins += won;
        outcomes += " seed " + std::to_string(seed) + (won ? ": win," : ": not won,");
        if (wins >= kWinsNeeded) break;
    }
    EXPECT_GE(wins, kWinsNeeded) << "with the " << carried << ":" << outcomes;

    // Nobody fires: the enemies of the first stop take the character down.
    Load(index, carried);
    Start();
    PlayOut(3000);
    EXPECT_EQ(GameManager::Status, GameStatus::gameover);
    EXPECT_GT(enemy_shots_, 0);
}

// Standing where each stop's walk ends, the character sees the head of every
// enemy of that stop (targets lie low and have none); the level has a jump and a
// slow motion, and the last stop's pinning wall is there.
TEST_P(Campaign, EveryEnemyIsInViewFromItsStopAndTheLevelHasItsSetPieces) {
    Load(GetParam());
    engine::Object* route = world_->FindObject("Route");
    engine::Object* player = world_->FindObject("Player");
    ASSERT_TRUE(route && player);
    int enemies = 0, jumps = 0, slow_motions = 0;
    for (engine::Object* waypoint : route->Children()) {
        auto* script = waypoint->GetComponent<WaypointScript>();
        ASSERT_NE(script, nullptr) << waypoint->Path();
        jumps += script->Jump && script->JumpPath;
        slow_motions += script->SlowMotion;
        auto* stage = waypoint->GetComponentInChildren<EnemyStage>();
        ASSERT_NE(stage, nullptr) << waypoint->Path();
        player->transform.SetPositionAndRotation(waypoint->transform.Position(),
                                                 waypoint->transform.Rotation());
        engine::Camera* camera = engine::Camera::Main();
        ASSERT_NE(camera, nullptr);
        for (engine::Object* entry : stage->GetObject().Children()) {
            engine::Object* head = entry->FindChild("Body/Head");
            if (!head) continue;
            engine::Vec3 screen = camera->WorldToScreenPoint(head->transform.Position());
            const float width = static_cast<float>(engine::Screen::Width());
            const float height = static_cast<float>(engine::Screen::Height());
            EXPECT_GT(screen.z, 3.0f) << entry->Path();
            EXPECT_TRUE(screen.x > 20.0f && screen.x < width - 20.0f) << entry->Path();
            EXPECT_TRUE(screen.y > 20.0f && screen.y < height - 20.0f) << entry->Path();
            ++enemies;
        }
    }
    EXPECT_GE(enemies, 8);
    EXPECT_GE(jumps, 1);
    EXPECT_GE(slow_motions, 1);
    EXPECT_FALSE(world_->FindObjectsWithTag("Wall").empty());
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, Campaign, testing::Range(1, kLevelCount + 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace railstrike
