#pragma once
// A headless world with physics, builders for the usual bodies and colliders,
// and a recorder component that logs every contact and trigger hook it gets.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/contact.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "headless_world.hpp"

namespace physics_testing {

using engine::Collider;
using engine::Contact;
using engine::Object;
using engine::RigidBody;
using engine::Vec3;

// One hook call as a recorder saw it.
struct Heard {
    std::string self;           // the recorder's object
    std::string kind;           // "contact", "enter" or "exit"
    std::string other;          // the other collider's object
    std::string struck;         // contacts: the struck object
    std::string this_collider;  // contacts: this collider's object
    Contact contact;            // contacts only; pointers valid during the call only
    uint64_t step = 0;
};

inline std::vector<Heard>& Log() {
    static std::vector<Heard> log;
    return log;
}

// Logs every contact and trigger hook of its object into Log().
class Recorder : public engine::Component {
  protected:
    void OnContact(const Contact& contact) override {
        Log().push_back({GetObject().Name(), "contact", contact.other_collider->GetObject().Name(),
                         contact.struck_object->Name(), contact.this_collider->GetObject().Name(),
                         contact});
    }
    void OnTriggerEnter(Collider& other) override {
        Log().push_back({GetObject().Name(), "enter", other.GetObject().Name(), "", "", {}});
    }
    void OnTriggerExit(Collider& other) override {
        Log().push_back({GetObject().Name(), "exit", other.GetObject().Name(), "", "", {}});
    }
};

// The lines of Log() as "self:kind:other", in order.
inline std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const Heard& heard : Log())
        lines.push_back(heard.self + ":" + heard.kind + ":" + heard.other);
    return lines;
}

class PhysicsTest : public testing_support::HeadlessWorld {
  protected:
    PhysicsTest() { Log().clear(); }
    ~PhysicsTest() override { Log().clear(); }

    // Replaces the fixture's world by one whose frames last `frame_seconds`
    // (0.02 gives about one physics step per frame; count steps with Steps()).
    void UseFrameSeconds(double frame_seconds) {
        world_.reset();  // first: a world restores the current world when it goes
        world_ = std::make_unique<engine::World>(
            std::make_unique<engine::FixedStepClock>(frame_seconds));
    }

    engine::PhysicsWorld& Physics() { return World().System<engine::PhysicsWorld>(); }

    // Runs frames until `steps` more physics steps have been taken.
    void Steps(uint64_t steps) {
        uint64_t target = Physics().StepCount() + steps;
        for (int guard = 0; Physics().StepCount() < target && guard < 100000; ++guard)
            Step();
    }

    Object* Box(std::string name, Vec3 position, Vec3 size = Vec3(1.0f)) {
        Object* object = Make(std::move(name));
        object->transform.SetPosition(position);
        object->AddComponent<engine::BoxCollider>()->Size = size;
        return object;
    }

    Object* Sphere(std::string name, Vec3 position, float radius = 0.5f) {
        Object* object = Make(std::move(name));
        object->transform.SetPosition(position);
        object->AddComponent<engine::SphereCollider>()->Radius = radius;
        return object;
    }

    static RigidBody* Dynamic(Object* object, bool gravity = true) {
        auto* body = object->AddComponent<RigidBody>();
        body->UseGravity = gravity;
        return body;
    }

    static RigidBody* Kinematic(Object* object) {
        auto* body = object->AddComponent<RigidBody>();
        body->IsKinematic = true;
        return body;
    }

    static Recorder* Listen(Object* object) { return object->AddComponent<Recorder>(); }
};

}  // namespace physics_testing
