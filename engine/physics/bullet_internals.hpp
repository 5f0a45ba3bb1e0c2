#pragma once
// What the two files over Bullet share: bullet_simulation.cpp (objects, bodies,
// joints, queries) and bullet_triggers.cpp (trigger pairs, swept bounds, sweeps).
// Included by those two files only: nothing else in the engine sees Bullet.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/physics/simulation.hpp"

namespace engine::detail {

inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(Pose pose) {
    return btTransform(ToBt(pose.rotation), ToBt(pose.position));
}
inline Pose FromBt(const btTransform& t) {
    return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
}

inline bool IsTriggerGroup(SimGroup group) {
    return group == SimGroup::StaticTrigger || group == SimGroup::BodyTrigger;
}

inline bool IsBodyGroup(SimGroup group) {
    return group == SimGroup::Dynamic || group == SimGroup::Kinematic;
}

struct SimJoint {
    std::unique_ptr<btTypedConstraint> constraint;
    SimObject* a = nullptr;
    SimObject* b = nullptr;
};

struct SimObject {
    SimUser user;
    SimGroup group = SimGroup::Static;
    int layer = 0;
    uint32_t owner = 0;
    uint32_t character = 0;
    std::size_t index = 0;  // in Simulation::Impl::objects
    BodyParams params;
    std::vector<ShapeDesc> descs;
    // Shapes before the object: the object holds raw pointers to them. Shared
    // with every other object that has a shape of the same size (ShapeCache).
    std::vector<std::shared_ptr<btConvexShape>> children;
    std::unique_ptr<btCompoundShape> compound;  // unless exactly one unoffset shape
    std::unique_ptr<btCollisionObject> object;
    btRigidBody* body = nullptr;  // `object` when it is a rigid body
    std::vector<SimJoint*> joints;
    bool parked = false;  // out of the library's world, kept to be made again

    // Sweeps (bullet_triggers.cpp). A sweeping object that moves in a step is
    // tested along its whole motion against the objects it forms trigger pairs
    // with, and its broadphase bounds cover that motion so that the pairs form.
    bool sweeps = false;
    // Kinematic bodies and triggers: the pose at the last step. They are moved
    // by hand between steps and stand still within one.
    btTransform last_step = btTransform::getIdentity();
    btTransform sweep_from = btTransform::getIdentity();  // this step's
    bool moved_in_step = false;
    bool swept_bounds = false;  // its broadphase bounds still cover a motion
    // Counts what can change a trigger pair's answer: moves, new shapes, and
    // every step a dynamic body is awake. A pair of two unchanged objects keeps
    // its last answer without testing again.
    uint32_t motion = 0;
    bool was_awake = false;  // dynamic bodies, at the last step

    bool IsTrigger() const { return IsTriggerGroup(group); }
    btCollisionShape* RootShape() const {
        return compound ? static_cast<btCollisionShape*>(compound.get()) : children.front().get();
    }
    int ChildOf(int index) const {
        return compound && index >= 0 && index < static_cast<int>(children.size()) ? index : 0;
    }
    // The world pose of shape `child` when the object stands at `pose`.
    btTransform ChildPose(const btTransform& pose, int child) const {
        return compound ? pose * compound->getChildTransform(child) : pose;
    }
};

inline SimObject* ObjectOf(const btCollisionObject* object) {
    return static_cast<SimObject*>(object->getUserPointer());
}

inline SimObject* ObjectOf(const btBroadphaseProxy* proxy) {
    return ObjectOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

// Whether the object was active in the last step's collision pass. The library
// tests a pair only when one side is active then: a pair of two objects that
// were not keeps its contact points exactly as they were. Dynamic bodies record
// it as their bounds are updated (SimWorld::updateAabbs); static objects never
// wake, kinematic bodies and triggers never sleep.
inline bool ActiveInStep(const SimObject& o) {
    return o.group == SimGroup::Dynamic ? o.was_awake : o.object->isActive();
}

class TriggerPair;

// The dispatcher: trigger pairs get an overlap test of their own (no contact
// points, no penetration depth) instead of the library's contact algorithms,
// and are kept in a list in the order they formed.
class SimDispatcher final : public btCollisionDispatcher {
  public:
    explicit SimDispatcher(btCollisionConfiguration* configuration)
        : btCollisionDispatcher(configuration) {}

    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a,
                                        const btCollisionObjectWrapper* b,
                                        btPersistentManifold* shared,
                                        ebtDispatcherQueryType query) override;

    // After a step: the pairs that do not overlap now are tested along the
    // motion of their sweeping sides.
    void SweepMovers();
    // The shapes of trigger pairs that overlap (or were crossed in the last step).
    void CollectTouches(std::vector<Touch>& out) const;

    // Manifolds of resting pairs (both sides inactive in the step) are left out
    // of a collect and marked. When a marked one is cleared or released, a pair
    // left out may have ended; when one with points is, a pair read at the last
    // collect may have ended without either side being active, which is not
    // resting either. Either way the next collect reads every manifold.
    static constexpr int kRestingMark = 0x52455354;
    void MarkResting(btPersistentManifold& manifold) { manifold.m_companionIdA = kRestingMark; }
    void Unmark(btPersistentManifold& manifold) { manifold.m_companionIdA = 0; }
    bool RestingLost() const { return resting_lost_; }
    void ResetRestingLost() { resting_lost_ = false; }
    void releaseManifold(btPersistentManifold* manifold) override {
        Notice(*manifold);
        btCollisionDispatcher::releaseManifold(manifold);
    }
    void clearManifold(btPersistentManifold* manifold) override {
        Notice(*manifold);
        btCollisionDispatcher::clearManifold(manifold);
    }

  private:
    void Notice(const btPersistentManifold& manifold) {
        if (manifold.m_companionIdA == kRestingMark || manifold.getNumContacts() > 0)
            resting_lost_ = true;
    }
    bool resting_lost_ = false;
    friend class TriggerPair;
    TriggerPair* first_ = nullptr;
    TriggerPair* last_ = nullptr;
};

// The world: the broadphase bounds of a sweeping object that moved cover its
// whole motion in the step, so that what it crosses pairs with it.
class SimWorld final : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;
    // Before a step: where each sweeping object's sweep starts. After it: which
    // moved, and the sweeps of the trigger pairs that do not overlap now.
    void BeginSweeps(std::span<SimObject* const> sweepers);
    void EndSweeps(std::span<SimObject* const> sweepers);
    // A dynamic body was active in a step after one it was not active in, since
    // the flag was last reset: resting pairs may have lost a sleeping side.
    bool woke = false;
};

}  // namespace engine::detail
