// The autoplay bot's own generator and its choice of the figure to shoot at.

#include <gmock/gmock.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "app/autoplay.hpp"
#include "app/register_types.hpp"
#include "app/session.hpp"
#include "engine/core/world.hpp"
#include "engine/data/content.hpp"
#include "engine/data/problem.hpp"
#include "engine/input/pointer.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/storage/store.hpp"
#include "game/enemies/enemy_limb.hpp"
#include "game/enemies/enemy_script.hpp"
#include "game/flow/game_manager.hpp"
#include "game/weapons/arrow_script.hpp"
#include "game/weapons/weapon_controller.hpp"
#include "level_play.hpp"

namespace railstrike {
namespace {

TEST(BotRandomTest, SeedsRepeatDifferAndStayInRange) {
    BotRandom a(7), b(7), c(8);
    std::set<uint32_t> seen;
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint32_t value = a.Next();
        EXPECT_EQ(value, b.Next());
        differs |= value != c.Next();
        seen.insert(value);
    }
    EXPECT_TRUE(differs);
    EXPECT_GT(seen.size(), 95u);  // no short cycle

    BotRandom draws(3);
    double sum = 0.0, squares = 0.0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        float u = draws.Uniform(0.15f, 0.3f);
        EXPECT_GE(u, 0.15f);
        EXPECT_LT(u, 0.3f);
        float z = draws.Normal();
        ASSERT_TRUE(std::isfinite(z));
        sum += z;
        squares += static_cast<double>(z) * z;
    }
    EXPECT_NEAR(sum / n, 0.0, 0.03);
    EXPECT_NEAR(squares / n, 1.0, 0.05);
}

// Level 1's first stop, played by the bot with the pistol: a standing gunner
// 12 m ahead and a runner 15 m ahead, coming.
class BotTargetsTest : public testing::Test {
  protected:
    BotTargetsTest() {
        testing_support::BeginGameTest(*store_);
        engine::Problems problems;
        EXPECT_TRUE(content_.LoadProject(problems)) << testing::PrintToString(problems.Formatted());
        UseProject(world_, content_);
    }
    ~BotTargetsTest() override {
        // The scene goes while the store is still in use, as a run ends.
        world_holder_.reset();
        content_holder_.reset();
        testing_support::EndGameTest();
    }

    EnemyScript& Enemy(const std::string& name) {
        engine::Object* object = world_.FindObject("Route/Waypoint 0/Stage/" + name);
        EXPECT_NE(object, nullptr) << name;
        return *object->GetComponent<EnemyScript>();
    }
    // Which of the two figures a touch is aimed at: the one whose head or torso,
    // as the gun's offset puts it on the screen, lies nearer.
    EnemyScript* AimedAt(engine::Vec2 touch, EnemyScript& a, EnemyScript& b) {
        auto gap = [&](EnemyScript& enemy) {
            const engine::Camera& camera = *engine::Camera::Main();
            const auto* weapon = world_.FindFirst<WeaponController>();
            float best = 1e9f;
            for (const char* part : {"Body", "Body/Head"}) {
                engine::Vec3 mark = enemy.GetObject().FindChild(part)->transform.Position();
                best = std::min(best, glm::distance(TouchFor(camera, weapon, mark), touch));
            }
            return best;
        };
        return gap(a) < gap(b) ? &a : &b;
    }

    std::unique_ptr<engine::KeyValueStore> store_ = engine::KeyValueStore::OpenInMemory();
    std::unique_ptr<engine::World> world_holder_ = std::make_unique<engine::World>();
    engine::World& world_ = *world_holder_;
    std::unique_ptr<engine::ContentLibrary> content_holder_ =
        std::make_unique<engine::ContentLibrary>(world_, RAILSTRIKE_CONTENT);
    engine::ContentLibrary& content_ = *content_holder_;
};

// The nearer gunner is killed while it stands, before the bot's first tap at
// it, carried off by an arrow that has not moved yet: the body stays rigid,
// upright in its animation's pose. From then on every tap goes at the live
// runner, the first of them within a reaction time.
TEST_F(BotTargetsTest, ADeadFigureHeldUprightIsLeftForTheNextLiveOne) {
    ASSERT_TRUE(world_.LoadSceneNow(1)) << testing::PrintToString(world_.LastLoadErrors());
    Autoplay autoplay;
    autoplay.Begin(world_, 3);
    testing_support::StartLevel(world_);
    EnemyScript& gunner = Enemy("Standing Gunner");
    EnemyScript& runner = Enemy("Runner");
    engine::PointerInput& pointer = engine::PointerInput::Of(world_);
    world_.RunFrames(3);  // seen, not yet tapped: a reaction lasts longer
    ASSERT_TRUE(pointer.Applied().empty());

    engine::Object* arm = gunner.GetObject().FindChild("Body/LeftArm");
    engine::Problems problems;
    engine::TemplateRef bolt = content_.LoadTemplate("templates/weapons/arrow.json", problems);
    ASSERT_NE(bolt, nullptr) << testing::PrintToString(problems.Formatted());
    engine::Object* arrow = world_.Instantiate(*bolt, arm->transform.Position(), engine::kIdentity);
    arm->GetComponent<EnemyLimb>()->GetHitByArrow(*arrow);
    ASSERT_TRUE(gunner.Dead);
    const uint64_t killed = world_.GetTime().FrameCount();
    const auto reaction = static_cast<uint64_t>(std::ceil(AutoplayBot::kReactionMax * 60.0f));

    int taps = 0;
    uint64_t first = 0;
    for (int frame = 0; frame < 60 && !runner.Dead; ++frame) {
        std::size_t before = pointer.Applied().size();
        world_.RunFrames(1);
        for (std::size_t i = before; i < pointer.Applied().size(); ++i) {
            const engine::PointerEvent& event = pointer.Applied()[i];
            if (event.action != engine::PointerAction::Down) continue;
            if (taps++ == 0) first = event.frame;
            EXPECT_EQ(AimedAt(event.position, gunner, runner), &runner)
                << "tap at frame " << event.frame;
        }
    }
    EXPECT_GE(taps, 1);
    EXPECT_LE(first, killed + reaction + 1);
    EXPECT_GT(gunner.GetObject().FindChild("Body/Head")->transform.Position().y, 1.4f);  // upright
}

}  // namespace
}  // namespace railstrike
