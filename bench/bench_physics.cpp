// The cost of our physics layer over plain Bullet, in the same run.
//
// Scene: 500 dynamic boxes dropped in a pile on a floor and 40 ragdoll-like
// chains (11 bodies, 10 ball-and-socket joints each) falling onto them. Once
// through engine::World with components (a contact counter on every box, the
// chains nested in the hierarchy like a skeleton), once written directly against
// Bullet with the same shapes, masses, damping, joint limits, starting poses and
// bounds updates, reading every pose back each step as a game would: the two
// simulate the same scene step for step. They are stepped in alternating chunks
// so that both are measured over the same phases of the simulation (falling,
// piling up, settling). 1,000 steps, three repetitions: about 30 s in all.
//
// Counters: ours_ms_per_step, bullet_ms_per_step, overhead_ratio (target <= 1.10),
// end_poses_apart_m (how far the two piles ended apart: near zero), and,
// separately, the cost of delivering 1,000 contact entries to components.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/contact_dispatch.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/shape.hpp"
#include "engine/platform/log.hpp"

namespace {

using engine::Vec3;

constexpr int kBoxes = 500;
constexpr int kChains = 40;
constexpr int kLinks = 11;
constexpr int kSteps = 1000;
constexpr int kChunk = 50;  // frames (about as many steps) per turn when alternating
constexpr float kStep = 0.02f;
constexpr float kBoxSize = 0.8f;
const Vec3 kLinkSize{0.2f, 0.5f, 0.2f};
constexpr float kLinkSpacing = 0.6f;

// Where things start; shared by both versions so that they simulate the same scene.
Vec3 BoxPosition(int i) {
    int layer = i / 100;
    int row = (i / 10) % 10;
    int column = i % 10;
    return {(column - 4.5f) * 1.6f, 1.0f + layer * 1.5f, (row - 4.5f) * 1.6f};
}
engine::Quat BoxRotation(int i) {
    return engine::AngleAxis(static_cast<float>((i * 37) % 90), engine::kUp);
}
Vec3 LinkPosition(int chain, int link) {
    return {(chain % 8 - 3.5f) * 2.0f, 20.0f - link * kLinkSpacing, (chain / 8 - 2.0f) * 2.0f};
}

uint64_t contacts_counted = 0;

class ContactCounter : public engine::Component {
  protected:
    void OnContact(const engine::Contact&) override { ++contacts_counted; }
};

// Our layer ---------------------------------------------------------------------

class OurScene {
  public:
    OurScene() : world_(std::make_unique<engine::FixedStepClock>(kStep)) {
        engine::Object* floor = world_.CreateObject("Floor");
        floor->transform.SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->Size = {60, 1, 60};
        for (int i = 0; i < kBoxes; ++i) {
            engine::Object* box = world_.CreateObject("Box");
            box->transform.SetPositionAndRotation(BoxPosition(i), BoxRotation(i));
            box->AddComponent<engine::BoxCollider>()->Size = Vec3(kBoxSize);
            box->AddComponent<engine::RigidBody>();
            box->AddComponent<ContactCounter>();
            Keep(box);
        }
        for (int chain = 0; chain < kChains; ++chain)
            AddChain(chain);
        world_.Frame();  // builds everything
    }

    void Step() { world_.Frame(); }
    uint64_t Steps() { return world_.System<engine::PhysicsWorld>().StepCount(); }
    // Where each box and link starts, in the order made: the poses our layer hands
    // the simulation, read from the transforms (a link's from its place in the
    // chain's hierarchy, so with that hierarchy's float rounding).
    const std::vector<engine::detail::Pose>& StartPoses() const { return starts_; }
    // Where each box and link stands now, in the same order.
    std::vector<engine::detail::Pose> Poses() const {
        std::vector<engine::detail::Pose> poses;
        for (const engine::Object* piece : pieces_)
            poses.push_back({piece->transform.Position(), piece->transform.Rotation()});
        return poses;
    }

  private:
    void AddChain(int chain) {
        engine::Object* previous = nullptr;
        for (int link = 0; link < kLinks; ++link) {
            engine::Object* piece = world_.CreateObject("Link", previous);
            piece->transform.SetPosition(LinkPosition(chain, link));
            piece->AddComponent<engine::BoxCollider>()->Size = kLinkSize;
            piece->AddComponent<engine::RigidBody>();
            if (previous) {
                auto* joint = piece->AddComponent<engine::CharacterJoint>();
                joint->ConnectedBody = previous->GetComponent<engine::RigidBody>();
                joint->Anchor = {0, kLinkSpacing * 0.5f, 0};
                joint->Axis = {0, 1, 0};
                joint->SwingAxis = {1, 0, 0};
            }
            Keep(piece);
            previous = piece;
        }
    }

    void Keep(engine::Object* piece) {
        pieces_.push_back(piece);
        starts_.push_back({piece->transform.Position(), piece->transform.Rotation()});
    }

    engine::World world_;
    std::vector<engine::Object*> pieces_;
    std::vector<engine::detail::Pose> starts_;
};

// Plain Bullet ---------------------------------------------------------------------

btVector3 Bt(Vec3 v) {
    return {v.x, v.y, v.z};
}

// Poses go through the same float arithmetic as in our layer (glm), from the
// same starting poses, so that the two simulate the same scene step for step:
// Bullet does the same work in both, and the difference is our layer's own.
btTransform Bt(const engine::detail::Pose& pose) {
    const engine::Quat& q = pose.rotation;
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(pose.position));
}

// The angular damping our AngularDrag default (0.05 per second) becomes.
float DefaultAngularDamping() {
    return 1.0f - std::pow(1.0f + 0.05f * kStep, -1.0f / kStep);
}

class BulletScene {
  public:
    explicit BulletScene(const std::vector<engine::detail::Pose>& starts) : starts_(starts) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        // As our layer sets it: bounds are updated for awake bodies only. Updating
        // the sleeping ones too (the library's default) does more work and also
        // reorders the broadphase tree, and with it the pairs, so the two piles
        // would part after some 70 steps and settle with different work to do.
        world_.setForceUpdateAllAabbs(false);
        floor_shape_.setMargin(0.04f);
        box_shape_.setMargin(0.04f);
        link_shape_.setMargin(0.025f);  // our margin rule: a quarter of the thinnest half side
        AddBody(&floor_shape_, 0.0f,
                btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        for (int i = 0; i < kBoxes; ++i)
            AddBody(&box_shape_, 1.0f, Bt(starts_[static_cast<std::size_t>(i)]));
        for (int chain = 0; chain < kChains; ++chain)
            AddChain(chain);
        poses_.resize(bodies_.size());
    }

    ~BulletScene() {
        for (auto& joint : joints_)
            world_.removeConstraint(joint.get());
        for (auto& body : bodies_)
            world_.removeRigidBody(body.get());
    }

    // Where each box and link stands now (the floor left out), as OurScene::Poses.
    std::vector<engine::detail::Pose> Poses() const {
        std::vector<engine::detail::Pose> poses;
        for (std::size_t i = 1; i < bodies_.size(); ++i) {
            const btTransform& t = bodies_[i]->getWorldTransform();
            const btQuaternion q = t.getRotation();
            poses.push_back({{t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()},
                             engine::Quat(q.w(), q.x(), q.y(), q.z())});
        }
        return poses;
    }

    void Step() {
        world_.stepSimulation(kStep, 0, kStep);
        for (std::size_t i = 0; i < bodies_.size(); ++i)
            poses_[i] = bodies_[i]->getWorldTransform();
    }

  private:
    btRigidBody* AddBody(btCollisionShape* shape, float mass, const btTransform& start) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = start;
        auto body = std::make_unique<btRigidBody>(info);
        if (mass > 0) body->setDamping(0.0f, DefaultAngularDamping());
        world_.addRigidBody(body.get());
        bodies_.push_back(std::move(body));
        return bodies_.back().get();
    }

    void AddChain(int chain) {
        using engine::detail::Compose;
        using engine::detail::Inverse;
        using engine::detail::Pose;
        // Twist axis y, swing axis x: the frame our joint builds from those fields.
        Vec3 x{0, 1, 0};
        Vec3 z{1, 0, 0};
        Pose frame_a{{0, kLinkSpacing * 0.5f, 0},
                     glm::normalize(glm::quat_cast(glm::mat3(x, glm::cross(z, x), z)))};
        float low = glm::radians(-20.0f);
        float high = glm::radians(70.0f);
        btRigidBody* previous = nullptr;
        Pose previous_pose;
        for (int link = 0; link < kLinks; ++link) {
            Pose pose = starts_[static_cast<std::size_t>(kBoxes + chain * kLinks + link)];
            btRigidBody* body = AddBody(&link_shape_, 1.0f, Bt(pose));
            if (previous) {
                Pose frame_b = Compose(Inverse(previous_pose), Compose(pose, frame_a));
                // Twist limits -20..70 degrees, centred as our joint does.
                frame_b.rotation =
                    frame_b.rotation * glm::angleAxis((low + high) * 0.5f, engine::kRight);
                auto joint = std::make_unique<btConeTwistConstraint>(*body, *previous, Bt(frame_a),
                                                                     Bt(frame_b));
                joint->setLimit(glm::radians(40.0f), glm::radians(40.0f), (high - low) * 0.5f, 1.0f,
                                0.6f, 1.0f);
                world_.addConstraint(joint.get(), true);
                joints_.push_back(std::move(joint));
            }
            previous = body;
            previous_pose = pose;
        }
    }

    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_{&configuration_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
    btBoxShape floor_shape_{btVector3(30, 0.5f, 30)};
    btBoxShape box_shape_{btVector3(kBoxSize, kBoxSize, kBoxSize) * 0.5f};
    btBoxShape link_shape_{btVector3(kLinkSize.x, kLinkSize.y, kLinkSize.z) * 0.5f};
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<std::unique_ptr<btTypedConstraint>> joints_;
    std::vector<btTransform> poses_;
    std::vector<engine::detail::Pose> starts_;
};

template <class Scene>
double TimeSteps(Scene& scene, int steps) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i)
        scene.Step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double TimeFrames(OurScene& scene, int frames, int& steps_taken) {
    uint64_t before = scene.Steps();
    double ms = TimeSteps(scene, frames);
    steps_taken = static_cast<int>(scene.Steps() - before);
    return ms;
}

void BM_OverheadAgainstBullet(benchmark::State& state) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    for (auto _ : state) {
        OurScene ours;
        BulletScene bullet(ours.StartPoses());
        for (uint64_t i = 0; i < ours.Steps(); ++i)
            bullet.Step();
        double ours_ms = 0.0;
        double bullet_ms = 0.0;
        int steps = 0;
        contacts_counted = 0;
        // A frame takes one step, give or take one where the frame loop's accumulator
        // rounds: Bullet takes as many steps as our world took.
        while (steps < kSteps) {
            int taken = 0;
            ours_ms += TimeFrames(ours, kChunk, taken);
            bullet_ms += TimeSteps(bullet, taken);
            steps += taken;
        }
        state.counters["ours_ms_per_step"] = ours_ms / steps;
        state.counters["bullet_ms_per_step"] = bullet_ms / steps;
        state.counters["overhead_ratio"] = ours_ms / bullet_ms;
        state.counters["contacts_per_step"] = static_cast<double>(contacts_counted) / steps;
        // How far apart the two piles ended (metres, the farthest box or link):
        // near zero when both simulated the same scene.
        std::vector<engine::detail::Pose> a = ours.Poses();
        std::vector<engine::detail::Pose> b = bullet.Poses();
        double apart = 0.0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            apart =
                std::max(apart, static_cast<double>(glm::length(a[i].position - b[i].position)));
        state.counters["end_poses_apart_m"] = apart;
    }
}
BENCHMARK(BM_OverheadAgainstBullet)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// Delivering 1,000 contact entries (both sides, to a box of collider, body and a
// counting component each) from already collected events.
void BM_DeliverThousandContacts(benchmark::State& state) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    engine::World world(std::make_unique<engine::FixedStepClock>(kStep));
    std::vector<engine::detail::PhysicsEvent> events;
    for (int i = 0; i < 1000; ++i) {
        engine::detail::PhysicsEvent event;
        engine::Collider* sides[2];
        engine::RigidBody* bodies[2];
        for (int side = 0; side < 2; ++side) {
            engine::Object* box = world.CreateObject("Box");
            box->transform.SetPosition({i * 2.0f, side * 1.0f, 0});
            sides[side] = box->AddComponent<engine::BoxCollider>();
            bodies[side] = box->AddComponent<engine::RigidBody>();
            box->AddComponent<ContactCounter>();
        }
        event.a = sides[0];
        event.b = sides[1];
        event.body_a = bodies[0];
        event.body_b = bodies[1];
        event.point_count = 2;
        events.push_back(event);
    }
    contacts_counted = 0;
    for (auto _ : state)
        engine::detail::DeliverEvents(events);
    if (contacts_counted != 2000 * static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("contacts went missing");
    // The time per iteration is the time per 1,000 entries.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DeliverThousandContacts)->Unit(benchmark::kMicrosecond);

}  // namespace
