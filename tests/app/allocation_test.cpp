// Steady frames allocate nothing: after a warm-up, sustained automatic fire on
// the weapon range and the frames of a level in which nothing is fired, hit or
// killed make no heap allocation at all. This executable replaces the global
// operator new with a counting one (allocation_counter.cpp), so the counts are
// exact and the same on every run.

#include <gmock/gmock.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "allocation_counter.hpp"
#include "app/options.hpp"
#include "app/session.hpp"
#include "engine/animation/animation_clip.hpp"
#include "engine/animation/animation_controller.hpp"
#include "engine/animation/animator.hpp"
#include "engine/animation/legacy_animation.hpp"
#include "engine/animation/register.hpp"
#include "engine/core/world.hpp"
#include "engine/data/json_document.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/log.hpp"
#include "game/flow/game_manager.hpp"
#include "game/weapons/weapon_controller.hpp"
#include "temp_folder.hpp"

namespace railstrike {
namespace {

class AllocationTest : public testing::Test {
  protected:
    AllocationTest() {
        engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
        options_.headless = true;
        options_.content = RAILSTRIKE_CONTENT;
        options_.data_dir = folder_.Path() / "data";
    }
    ~AllocationTest() override {
        session_.reset();
        engine::EventRegistry::ResetAll();
        engine::Log::SetMinimumLevel(engine::LogLevel::Info);
    }

    void UseScene(const std::string& scene) {
        options_.scene_file = std::filesystem::path(RAILSTRIKE_CONTENT) / scene;
    }

    // Loads the scene and runs `warmup` frames.
    void Start(int warmup) {
        session_ = std::make_unique<Session>(options_, err_);
        ASSERT_EQ(session_->Start(), 0) << err_.str();
        Run(warmup);
    }
    void Run(int frames) {
        for (int frame = 0; frame < frames; ++frame)
            session_->Frame();
    }
    // The allocations of `frames` more frames.
    uint64_t Allocations(int frames) {
        testing_support::AllocationScope counted;
        Run(frames);
        return counted.Count();
    }

    testing_support::TempFolder folder_;
    Options options_;
    std::ostringstream err_;
    std::unique_ptr<Session> session_;
};

// The rifle is held from frame 2: by the warm-up's end every pooled bullet has
// flown, struck the back wall and shown its impact, and the pool of impact
// effects holds as many as ever play at once.
TEST_F(AllocationTest, SustainedRifleFireAllocatesNothingOnceWarm) {
    UseScene("scenes/weapon-range.json");
    options_.weapon = "rifle";
    options_.fire_at = std::make_pair(540.0f, 960.0f);
    int shots = 0;
    WeaponController::WeaponShot.Add([&] { ++shots; });
    Start(360);
    int warm = shots;
    EXPECT_EQ(Allocations(300), 0u);
    // What was counted was fire: the rifle kept shooting, several times a second.
    EXPECT_GT(warm, 10);
    EXPECT_GT(shots - warm, 25);
}

// Level 1 behind its menu (its enemies stand, breathing, at every stop) and the
// route sandbox walked from stop to stop: frames without a shot, a hit or a death.
TEST_F(AllocationTest, LevelFramesWithoutShotsAllocateNothing) {
    UseScene("scenes/level-1.json");
    Start(120);
    EXPECT_EQ(Allocations(240), 0u);

    session_.reset();
    UseScene("scenes/route-sandbox.json");
    options_.autostart = true;
    Start(120);
    EXPECT_EQ(Allocations(240), 0u);
    EXPECT_EQ(GameManager::Status, GameStatus::playing);  // still walking
}

// Rays cast every frame into a buffer the caller keeps (as a bot's line of
// sight is): once the buffer has held as many hits, a cast allocates nothing,
// sorting rays that cross several colliders included.
TEST_F(AllocationTest, RaysIntoAKeptBufferAllocateNothingOnceWarm) {
    UseScene("scenes/level-1.json");
    Start(10);
    engine::PhysicsWorld& physics = session_->World().System<engine::PhysicsWorld>();
    std::vector<engine::RaycastHit> hits;
    std::size_t most = 0;
    std::size_t total = 0;
    auto cast_all = [&] {
        for (int x = -30; x <= 30; x += 2)
            for (int z = -30; z <= 60; z += 2) {
                total +=
                    physics.RaycastAll(hits, {x * 1.0f, 40.0f, z * 1.0f}, {0.1f, -1.0f, 0.05f});
                most = std::max(most, hits.size());
            }
    };
    cast_all();
    testing_support::AllocationScope counted;
    cast_all();
    EXPECT_EQ(counted.Count(), 0u);
    EXPECT_GE(most, 2u);  // some ray was sorted
    EXPECT_GT(total, 0u);
    for (std::size_t i = 1; i < hits.size(); ++i)
        EXPECT_LE(hits[i - 1].distance, hits[i].distance);
}

// An animation event whose argument is a text (longer than a string keeps in
// place): passed again and again by two rigs sharing its clip, it converts its
// argument once per component type, so its passes allocate nothing.
class EventHearer : public engine::Component {
  public:
    void Heard(const std::string& label) {
        ++heard;
        length = label.size();
    }
    int heard = 0;
    std::size_t length = 0;
};

TEST(AnimationEventAllocationTest, AnEventWithAnArgumentAllocatesNothingOncePassed) {
    engine::TypeRegistry& registry = engine::TypeRegistry::Global();
    engine::RegisterAnimationTypes(registry);
    registry.Component<EventHearer>().Operation("Heard", &EventHearer::Heard);
    {
        engine::World world(std::make_unique<engine::FixedStepClock>(1.0f / 60.0f));
        auto clip = std::make_shared<engine::AnimationClip>();
        clip->Name = "steps";
        clip->Length = 0.5f;
        clip->Loop = true;
        const std::string label = "a footstep on the gravel of the second stop";
        clip->Events.push_back({0.1f, "Heard", engine::KeepValue(engine::Json(label))});
        clip->Events.push_back({0.3f, "Heard", engine::KeepValue(engine::Json(label))});
        auto controller = std::make_shared<engine::AnimationController>();
        controller->States.push_back({"only", clip, 1.0f, {}});
        std::vector<EventHearer*> hearers;
        for (const char* name : {"First", "Second"}) {
            engine::Object* rig = world.CreateObject(name);
            hearers.push_back(rig->AddComponent<EventHearer>());
            rig->AddComponent<engine::Animator>()->Controller = controller;
        }
        for (int frame = 0; frame < 60; ++frame)  // a second: each event passed twice
            world.Frame();
        ASSERT_EQ(hearers[0]->heard, 4);
        testing_support::AllocationScope counted;
        for (int frame = 0; frame < 120; ++frame)
            world.Frame();
        EXPECT_EQ(counted.Count(), 0u);
        EXPECT_EQ(hearers[0]->heard, 12);
        EXPECT_EQ(hearers[1]->heard, 12);
        EXPECT_EQ(hearers[1]->length, label.size());
    }
    registry.Remove<EventHearer>();
    registry.Remove<engine::Animator>();
    registry.Remove<engine::AnimationClip>();
    registry.Remove<engine::AnimationController>();
    registry.Remove<engine::LegacyAnimation>();
}

}  // namespace
}  // namespace railstrike
