// The side of the peer comparison that runs here: 300 boxes falling on a plane,
// 1,000 steps of 0.02 s, once through our layer (engine::World with a physics
// world) and once written directly against Bullet, sleeping off and then on.
// Prints one line per run: "<who> sleeping=<off|on> ms_per_step=<ms>".
// bench/peer/run drives it next to the same scene in the peer engine.

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/log.hpp"
#include "peer_scene.hpp"

namespace {

using peer::kBoxes;
using peer::kStep;
using peer::kSteps;

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// Our layer: a frame is one step of the frame loop (0.02 s frames).
double OurMsPerStep(bool sleeping) {
    engine::World world(std::make_unique<engine::FixedStepClock>(kStep));
    engine::Object* plane = world.CreateObject("Plane");
    plane->transform.SetPosition({0, -0.5f, 0});
    plane->AddComponent<engine::BoxCollider>()->Size = {peer::kPlaneSize, 1, peer::kPlaneSize};
    std::vector<engine::RigidBody*> bodies;
    for (int i = 0; i < kBoxes; ++i) {
        peer::Start start = peer::BoxStart(i);
        engine::Object* box = world.CreateObject("Box");
        box->transform.SetPosition({start.x, start.y, start.z});
        box->AddComponent<engine::BoxCollider>()->Size = engine::Vec3(peer::kBoxSize);
        bodies.push_back(box->AddComponent<engine::RigidBody>());
    }
    world.Frame();  // builds everything
    auto started = std::chrono::steady_clock::now();
    auto& physics = world.System<engine::PhysicsWorld>();
    uint64_t first = physics.StepCount();
    while (physics.StepCount() - first < kSteps) {
        // Woken every frame: the library's sleep timer never runs out.
        if (!sleeping)
            for (engine::RigidBody* body : bodies)
                body->WakeUp();
        world.Frame();
    }
    return Milliseconds(started) / static_cast<double>(physics.StepCount() - first);
}

double BulletMsPerStep(bool sleeping) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    btBoxShape plane_shape(btVector3(peer::kPlaneSize * 0.5f, 0.5f, peer::kPlaneSize * 0.5f));
    btBoxShape box_shape(btVector3(1, 1, 1) * (peer::kBoxSize * 0.5f));
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    auto add = [&](btCollisionShape* shape, float mass, btVector3 at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        if (mass > 0 && !sleeping) bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(bodies.back().get());
    };
    add(&plane_shape, 0.0f, btVector3(0, -0.5f, 0));
    for (int i = 0; i < kBoxes; ++i) {
        peer::Start start = peer::BoxStart(i);
        add(&box_shape, 1.0f, btVector3(start.x, start.y, start.z));
    }
    // Each step reads every pose back, as a game would.
    std::vector<btTransform> poses(bodies.size());
    auto started = std::chrono::steady_clock::now();
    for (int step = 0; step < kSteps; ++step) {
        world.stepSimulation(kStep, 0, kStep);
        for (std::size_t i = 0; i < bodies.size(); ++i)
            poses[i] = bodies[i]->getWorldTransform();
    }
    double ms = Milliseconds(started) / kSteps;
    for (auto& body : bodies)
        world.removeRigidBody(body.get());
    return ms;
}

}  // namespace

int main() {
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    for (bool sleeping : {false, true}) {
        const char* mode = sleeping ? "on" : "off";
        std::printf("ours sleeping=%s ms_per_step=%.4f\n", mode, OurMsPerStep(sleeping));
        std::printf("bullet sleeping=%s ms_per_step=%.4f\n", mode, BulletMsPerStep(sleeping));
    }
    return 0;
}
