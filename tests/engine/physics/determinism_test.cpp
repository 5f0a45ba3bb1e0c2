// The same scene and inputs give the same poses, bit for bit: twice in one
// process, and in a fresh process running this test binary again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/core/random.hpp"
#include "physics_test_support.hpp"

extern char** environ;

namespace engine {
namespace {

using physics_testing::PhysicsTest;

constexpr const char* kHashFileVariable = "RAILSTRIKE_PHYSICS_HASH_FILE";

// Pushes what it hits upwards: contact delivery feeds back into the simulation.
class Bouncer : public Component {
  protected:
    void OnContact(const Contact& contact) override {
        if (contact.other_body) contact.other_body->AddForce({0, 2, 0}, ForceMode::Impulse);
    }
};

// Boxes dropped in a jittered pile, two hanging chains, a kinematic sweeper with
// a trigger, for 240 frames; the hash covers every body's pose and every event.
class DeterminismTest : public PhysicsTest {
  protected:
    uint64_t RunScenario() {
        UseFrameSeconds(1.0 / 60.0);
        Random::Seed(7);
        physics_testing::Log().clear();
        Object* floor = Box("Floor", {0, -0.5f, 0}, {30, 1, 30});
        floor->AddComponent<Bouncer>();
        for (int i = 0; i < 60; ++i) {
            Vec3 at{Random::Range(-2.0f, 2.0f), 1.0f + i * 0.6f, Random::Range(-2.0f, 2.0f)};
            Object* box = i % 3 == 0 ? Sphere("Ball", at, 0.3f) : Box("Box", at, Vec3(0.5f));
            box->transform.SetRotation(FromEuler({Random::Range(0.0f, 90.0f), 0, 0}));
            Dynamic(box);
            Listen(box);
        }
        for (int chain = 0; chain < 2; ++chain) {
            RigidBody* previous = nullptr;
            for (int link = 0; link < 6; ++link) {
                Object* piece =
                    Box("Link", {5.0f + chain * 3, 8.0f - link * 0.6f, 0}, {0.2f, 0.5f, 0.2f});
                Dynamic(piece)->SetVelocity({link * 0.3f, 0, 0});
                auto* joint = piece->AddComponent<CharacterJoint>();
                joint->ConnectedBody = previous;
                joint->Anchor = {0, 0.3f, 0};
                joint->Axis = {0, 1, 0};
                joint->SwingAxis = {1, 0, 0};
                previous = piece->GetComponent<RigidBody>();
            }
        }
        Object* sweeper = Box("Sweeper", {-6, 0.5f, 0}, {0.5f, 1, 6});
        Kinematic(sweeper);
        auto* sensor = sweeper->AddComponent<SphereCollider>();
        sensor->IsTrigger = true;
        sensor->Radius = 2.0f;
        Listen(sweeper);
        for (int frame = 0; frame < 240; ++frame) {
            sweeper->transform.SetPosition({-6 + frame * 0.05f, 0.5f, 0});
            Step();
        }
        return HashOfPoses();
    }

    uint64_t HashOfPoses() {
        uint64_t hash = 1469598103934665603ull;
        auto mix = [&](const void* data, std::size_t size) {
            for (std::size_t i = 0; i < size; ++i) {
                hash ^= static_cast<const unsigned char*>(data)[i];
                hash *= 1099511628211ull;
            }
        };
        for (RigidBody* body : World().FindAll<RigidBody>()) {
            Vec3 position = body->GetTransform().Position();
            Quat rotation = body->GetTransform().Rotation();
            mix(&position, sizeof(position));
            mix(&rotation, sizeof(rotation));
        }
        for (const std::string& line : physics_testing::Lines())
            mix(line.data(), line.size());
        return hash;
    }
};

TEST_F(DeterminismTest, TwoRunsInOneProcessGiveTheSamePoses) {
    uint64_t first = RunScenario();
    std::size_t events = physics_testing::Log().size();
    uint64_t second = RunScenario();
    EXPECT_EQ(first, second);
    EXPECT_GT(events, 60u);  // the scenario is eventful
}

// The child is this binary again, asked to run this test only; it writes its hash
// to the file named in the environment instead of spawning.
TEST_F(DeterminismTest, AFreshProcessGivesTheSamePoses) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "starts a fresh process, which WebAssembly cannot";
#endif
    uint64_t hash = RunScenario();
    if (const char* out = std::getenv(kHashFileVariable)) {
        std::ofstream(out) << hash;
        return;
    }
    char path[] = "/tmp/railstrike_physics_hash_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string variable = std::string(kHashFileVariable) + "=" + path;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(variable.data());
    env.push_back(nullptr);
    std::string filter = "--gtest_filter=DeterminismTest.AFreshProcessGivesTheSamePoses";
    std::string exe = "/proc/self/exe";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int spawned = posix_spawn(&child, exe.c_str(), &quiet, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&quiet);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    uint64_t child_hash = 0;
    std::ifstream(path) >> child_hash;
    std::remove(path);
    EXPECT_EQ(child_hash, hash);
}

}  // namespace
}  // namespace engine
