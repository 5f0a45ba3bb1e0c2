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
    // Shapes before the object: the object holds raw pointers to them.
    std::vector<std::unique_ptr<btConvexShape>> children;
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

  private:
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
};

}  // namespace engine::detail
