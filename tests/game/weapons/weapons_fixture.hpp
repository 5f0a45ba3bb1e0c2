#pragma once
// A headless world with physics for the weapons: effect templates that can be
// counted, projectiles built in code, and contacts handed straight to a hook.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_controller.hpp"
#include "engine/animation/animator.hpp"

#include "../flow/flow_fixture.hpp"
#include "engine/core/object_template.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/contact.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/register.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/register.hpp"
#include "game/weapons/register.hpp"

namespace game_test {

// A controller with the named booleans (all false) and one state that poses nothing.
inline std::shared_ptr<engine::AnimationController> Booleans(
    const std::vector<std::string>& names) {
    auto controller = std::make_shared<engine::AnimationController>();
    for (const std::string& name : names)
        controller->Parameters.push_back({name, false});
    engine::AnimationState only;
    only.Name = "any";
    controller->States.push_back(only);
    return controller;
}

inline engine::Animator* AddAnimator(engine::Object& object,
                                     const std::vector<std::string>& names) {
    auto* animator = object.AddComponent<engine::Animator>();
    animator->Controller = Booleans(names);
    return animator;
}

class WeaponsWorld : public GameWorld {
  protected:
    WeaponsWorld() {
        UseExactFrames();
        engine::RegisterPhysicsTypes(engine::TypeRegistry::Global());
        RegisterWeaponTypes(engine::TypeRegistry::Global());
    }

    engine::PhysicsWorld& Physics() { return World().System<engine::PhysicsWorld>(); }
    float FrameSeconds() const { return 1.0f / 64.0f; }

    // A template whose copies are roots named `name`.
    engine::TemplateRef NamedTemplate(const std::string& name) {
        return World().CreateTemplate(name);
    }

    // Root objects of the active scene called `name`.
    int CountRoots(const std::string& name) const {
        int count = 0;
        for (engine::Object* root : world_->ActiveScene().Roots())
            if (root->Name() == name) ++count;
        return count;
    }

    int CountObjects() const { return static_cast<int>(world_->ActiveScene().ObjectCount()); }

    // A contact as the physics layer reports it to `self`, striking `struck`.
    static void Touch(engine::Component& self, engine::Object* struck,
                      engine::Vec3 point = engine::Vec3(0.0f)) {
        engine::Contact contact;
        contact.struck_object = struck;
        contact.this_collider = self.GetObject().GetComponent<engine::Collider>();
        contact.other_collider = struck ? struck->GetComponent<engine::Collider>() : nullptr;
        contact.points[0].point = point;
        contact.point_count = 1;
        engine::ComponentHooks::Contact(self, contact);
    }

    engine::Object* Tagged(const std::string& name, const std::string& tag) {
        engine::Object* object = Make(name);
        object->SetTag(tag);
        object->AddComponent<engine::BoxCollider>();
        return object;
    }
};

}  // namespace game_test
