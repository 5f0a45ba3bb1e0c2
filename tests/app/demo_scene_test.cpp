// The demo scene built in code: spawning on scaled time, drone lifetimes,
// references inside copies, movement, and determinism under a seed.

#include "app/demo_scene.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <vector>

#include "app/demo_components.hpp"
#include "engine/core/random.hpp"
#include "headless_world.hpp"

namespace railstrike {
namespace {

using engine::Object;
using engine::Ref;
using engine::Vec3;

// Load() must run first in each test, since it fills the two fields that the helpers and the
// checks lean on. The expected sizes and times are read from the loaded scene's own template, so
// tuning a drone's parts, interval or lifetime does not by itself mean editing numbers here.
class DemoSceneTest : public testing_support::HeadlessWorld {
  protected:
    void Load() {
        World().SetBuildList({DemoSceneSource()});
        ASSERT_TRUE(World().LoadSceneNow(0));
        spawner_ = World().FindFirst<Spawner>();
        ASSERT_NE(spawner_, nullptr);
        ASSERT_NE(spawner_->Template, nullptr);
        // Counted before any frame has run, so no drone is included and later counts can be split
        // into this base plus whole drones.
        fixed_objects_ = World().ActiveScene().ObjectCount();
    }

    // Counts the template's root and everything below it, which is what one spawned copy adds to
    // the scene's object count.
    std::size_t DroneTreeSize() const {
        std::size_t size = 0;
        spawner_->Template->Root().VisitTree([&](Object&) {
            ++size;
            return true;
        });
        return size;
    }

    float LifetimeSeconds() const {
        return spawner_->Template->Root().GetComponent<Lifetime>()->Seconds;
    }
    // Rounds instead of truncating, so a quotient that lands just under a whole number does not
    // lose a frame.
    int Frames(float seconds) const {
        return static_cast<int>(std::lround(seconds / kFrameSeconds));
    }

    // Borrowed from the loaded world: it dangles once that world is replaced, until Load() finds
    // the new one.
    Spawner* spawner_ = nullptr;
    std::size_t fixed_objects_ = 0;
};

TEST_F(DemoSceneTest, LoadsWithItsFixedObjectsAndNoDronesBeforeTheFirstFrame) {
    Load();
    EXPECT_GT(fixed_objects_, 1u);
    EXPECT_EQ(World().FindAll<Drone>().size(), 0u);
    // The spawner's routine does not run yet after loading; it starts with the first frame.
    EXPECT_EQ(World().Routines().Count(), 0u);
    EXPECT_NE(World().FindObject("Turntable"), nullptr);
    EXPECT_EQ(World().FindAll<Bobber>().size(), 3u);
}

// Follows every drone from the frame it appears to the frame it is gone.
struct Sighting {
    // Turns false once the drone is destroyed, which is how its end is noticed without touching a
    // dead object.
    Ref<Object> drone;
    int first_frame;
    // 0 means still alive; the loop counts frames from 1, so no real frame is mistaken for it.
    int gone_frame = 0;
};

TEST_F(DemoSceneTest, DronesAppearEveryIntervalAndEachLivesForItsLifetime) {
    Load();
    const int frames = 600;
    std::vector<Sighting> sightings;
    for (int frame = 1; frame <= frames; ++frame) {
        Step();
        // Sightings are checked straight after the step and closed only once, so gone_frame keeps
        // the first frame without the drone.
        for (Sighting& s : sightings)
            if (!s.gone_frame && !s.drone) s.gone_frame = frame;
        std::vector<Drone*> drones = World().FindAll<Drone>();
        std::size_t routines = spawner_->RunningRoutineCount();
        for (Drone* drone : drones) {
            Object* object = &drone->GetObject();
            std::size_t lifetime_routines = object->GetComponent<Lifetime>()->RunningRoutineCount();
            routines += lifetime_routines;
            bool known = false;
            for (const Sighting& s : sightings)
                known = known || s.drone == object;
            // A copy made during the routine pass starts (and begins to count down) next frame.
            if (known) {
                ASSERT_EQ(lifetime_routines, 1u) << "frame " << frame;
            } else {
                sightings.push_back({object, frame});
            }
        }
        ASSERT_EQ(spawner_->RunningRoutineCount(), 1u);
        // The spawner's routine and those of the living drones must add up to the world's total,
        // so a routine that outlived its drone would show here.
        ASSERT_EQ(World().Routines().Count(), routines) << "frame " << frame;
        // A child left behind by a destroyed drone, or a copy lacking a part, would break this
        // sum.
        ASSERT_EQ(World().ActiveScene().ObjectCount(),
                  fixed_objects_ + drones.size() * DroneTreeSize())
            << "frame " << frame;
    }
    double last_now = World().GetTime().Now();
    // One drone comes at once and one more after each full interval: with 9.5 s gone and an
    // interval of 2 s, floor(4.75) + 1 = 5, at 0, 2, 4, 6 and 8 s.
    auto expected_spawns =
        static_cast<std::size_t>(std::floor(last_now / spawner_->IntervalSeconds)) + 1;
    ASSERT_EQ(sightings.size(), expected_spawns);
    EXPECT_EQ(spawner_->Spawned(), static_cast<int>(expected_spawns));
    EXPECT_EQ(sightings.front().first_frame, 1) << "the first drone comes at once";
    for (std::size_t i = 1; i < sightings.size(); ++i)
        EXPECT_NEAR(sightings[i].first_frame - sightings[i - 1].first_frame,
                    Frames(spawner_->IntervalSeconds), 1);
    int expired = 0;
    for (const Sighting& s : sightings) {
        if (!s.gone_frame) continue;
        ++expired;
        // The slack covers the countdown starting a frame after the copy appears, and rounding to
        // whole frames.
        EXPECT_NEAR(s.gone_frame - s.first_frame, Frames(LifetimeSeconds()), 2);
    }
    // At most three drones may still be alive when the loop ends.
    EXPECT_GE(expired, static_cast<int>(sightings.size()) - 3);
}

TEST_F(DemoSceneTest, EachDroneCopyFliesAndTurnsItsOwnRotor) {
    Load();
    // Both drones must also outlive the ten frames stepped below, because their raw pointers are
    // used again after them.
    Step(62);  // two drones
    std::vector<Drone*> drones = World().FindAll<Drone>();
    ASSERT_EQ(drones.size(), 2u);
    Object* template_rotor = spawner_->Template->Root().FindChild("Rotor");
    std::vector<Vec3> positions;
    std::vector<engine::Quat> rotor_turns;
    for (Drone* drone : drones) {
        Object* rotor = drone->Rotor.Get();
        ASSERT_NE(rotor, nullptr);
        // The reference inside the copy must lead to the copy's own rotor; one still leading to
        // the template would turn that instead.
        EXPECT_NE(rotor, template_rotor);
        EXPECT_EQ(rotor->Parent(), &drone->GetObject());
        positions.push_back(drone->GetTransform().Position());
        rotor_turns.push_back(rotor->transform.LocalRotation());
    }
    Step(10);
    for (std::size_t i = 0; i < drones.size(); ++i) {
        Vec3 moved = drones[i]->GetTransform().Position() - positions[i];
        float expected = drones[i]->Speed * 10.0f * static_cast<float>(kFrameSeconds);
        EXPECT_NEAR(glm::length(moved), expected, 1e-3f);
        EXPECT_NEAR(glm::dot(glm::normalize(moved), drones[i]->GetTransform().Forward()), 1.0f,
                    1e-4f);
        EXPECT_GT(engine::AngleBetween(rotor_turns[i], drones[i]->Rotor->transform.LocalRotation()),
                  1.0f);
    }
    // Turning the copies has left the template's rotor untouched, so later copies start from the
    // same pose.
    EXPECT_EQ(template_rotor->transform.LocalRotation(), engine::kIdentity);
}

TEST_F(DemoSceneTest, TurntableAndBeaconsMoveEveryFrame) {
    Load();
    Object* arm = World().FindObject("Arm");
    ASSERT_NE(arm, nullptr);
    std::vector<Bobber*> beacons = World().FindAll<Bobber>();
    Step();
    Vec3 arm_before = arm->transform.Position();
    // Taken after one frame, near the middle of the swing; measured from an end of it, an offset
    // could reach twice the Amplitude and break the bound below.
    std::vector<Vec3> origins;
    for (Bobber* beacon : beacons)
        origins.push_back(beacon->GetTransform().Position());
    bool beacons_moved = false;
    for (int frame = 0; frame < 60; ++frame) {
        Step();
        for (std::size_t i = 0; i < beacons.size(); ++i) {
            Vec3 offset = beacons[i]->GetTransform().Position() - origins[i];
            EXPECT_LE(std::abs(offset.y), beacons[i]->Amplitude + 1e-4f);
            EXPECT_NEAR(glm::length(Vec3(offset.x, 0.0f, offset.z)), 0.0f, 1e-5f);
            // Remembered across frames, since a beacon may be back near its origin on the last
            // one.
            beacons_moved = beacons_moved || std::abs(offset.y) > 0.1f;
        }
    }
    EXPECT_TRUE(beacons_moved);
    Vec3 arm_after = arm->transform.Position();
    EXPECT_GT(glm::distance(arm_before, arm_after), 0.1f) << "the arm turns with the turntable";
    // Turning about the turntable's centre changes the arm's direction but not its distance.
    EXPECT_NEAR(glm::length(arm_after - World().FindObject("Turntable")->transform.Position()),
                glm::length(arm->transform.LocalPosition()), 1e-4f);
}

// Positions come in FindAll's order, so comparing two runs also compares that order.
std::vector<Vec3> DronePositionsAfter(engine::World& world, int frames) {
    world.RunFrames(frames);
    std::vector<Vec3> positions;
    for (Drone* drone : world.FindAll<Drone>())
        positions.push_back(drone->GetTransform().Position());
    return positions;
}

TEST_F(DemoSceneTest, TheSeedDecidesWhereDronesAppear) {
    auto run = [&](uint64_t seed) {
        // Reset first: a world going while another is current clears World::Current().
        world_.reset();
        world_ = std::make_unique<engine::World>(
            std::make_unique<engine::FixedStepClock>(kFrameSeconds));
        // The generator is shared by all worlds and would otherwise carry on from the previous
        // run; seeding before Load() puts every draw of the new run after the seed.
        engine::Random::Seed(seed);
        Load();
        return DronePositionsAfter(World(), 130);
    };
    std::vector<Vec3> first = run(7);
    // Checked first because two empty lists would be equal and prove nothing.
    ASSERT_EQ(first.size(), 3u);
    // Compared exactly, with no tolerance: the same seed must repeat the run to the last bit.
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

}  // namespace
}  // namespace railstrike
