// The simulation backend over Bullet. Nothing outside engine/physics sees Bullet;
// nothing in this file knows about scene objects or components.
//
// Facts this file relies on (measured, see the platform notes):
// - Objects are added with explicit groups and masks and a per-world overlap
//   filter, so that triggers pair with kinematic bodies (the default groups never
//   pair static and kinematic objects) and layers are honoured.
// - No motion states: the library would overwrite kinematic poses from them.
// - Kinematic bodies never sleep (DISABLE_DEACTIVATION) or they stop moving.
// - Trigger pairs, swept bounds and sweeps are bullet_triggers.cpp's: the
//   dispatcher and the world here are its subclasses.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>
#include <new>
#include <unordered_map>

#include "engine/physics/bullet_internals.hpp"
#include "engine/platform/std_compat.hpp"

namespace engine::detail {
namespace {

constexpr float kMinSize = 1e-3f;  // metres; smaller shapes are degenerate for the library
constexpr float kDefaultMargin = 0.04f;
// Cone-twist limits: enforced fully at the limit (softness 1), with a stiffer error
// correction than the library's 0.3 so that a hard swing overshoots by a few degrees.
constexpr float kLimitSoftness = 1.0f;
constexpr float kLimitBias = 0.6f;
constexpr float kLimitRelaxation = 1.0f;

constexpr int Bit(SimGroup group) {
    return 1 << static_cast<int>(group);
}

constexpr int kDynamic = Bit(SimGroup::Dynamic);
constexpr int kKinematic = Bit(SimGroup::Kinematic);
constexpr int kStatic = Bit(SimGroup::Static);
constexpr int kStaticTrigger = Bit(SimGroup::StaticTrigger);
constexpr int kBodyTrigger = Bit(SimGroup::BodyTrigger);
constexpr int kAllGroups = kDynamic | kKinematic | kStatic | kStaticTrigger | kBodyTrigger;

// Entry g: the groups that group g pairs with (symmetric). Contacts need a dynamic
// body; trigger pairs need a body of any kind; static-static pairs never form.
constexpr std::array<int, 5> kPairableGroups = {
    kAllGroups,                                // Dynamic
    kDynamic | kStaticTrigger | kBodyTrigger,  // Kinematic
    kDynamic | kBodyTrigger,                   // Static
    kDynamic | kKinematic | kBodyTrigger,      // StaticTrigger
    kAllGroups,                                // BodyTrigger
};

std::unique_ptr<btConvexShape> MakeShape(const ShapeDesc& desc) {
    switch (desc.kind) {
        case ShapeDesc::Kind::Box: {
            Vec3 half = glm::max(glm::abs(desc.half_extents), Vec3(kMinSize));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // The margin lies inside the box: keep it below a quarter of the thinnest side.
            box->setMargin(std::min(kDefaultMargin, 0.25f * std::min({half.x, half.y, half.z})));
            return box;
        }
        case ShapeDesc::Kind::Sphere:
            return std::make_unique<btSphereShape>(std::max(std::fabs(desc.radius), kMinSize));
        case ShapeDesc::Kind::Capsule: {
            float radius = std::max(std::fabs(desc.radius), kMinSize);
            float height = std::max(desc.cylinder_height, 0.0f);
            if (desc.axis == 0) return std::make_unique<btCapsuleShapeX>(radius, height);
            if (desc.axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, height);
            return std::make_unique<btCapsuleShape>(radius, height);
        }
    }
    return nullptr;
}

float Volume(const ShapeDesc& desc) {
    constexpr float kPi = 3.14159265f;
    switch (desc.kind) {
        case ShapeDesc::Kind::Box:
            return 8.0f * desc.half_extents.x * desc.half_extents.y * desc.half_extents.z;
        case ShapeDesc::Kind::Sphere:
            return 4.0f / 3.0f * kPi * desc.radius * desc.radius * desc.radius;
        case ShapeDesc::Kind::Capsule:
            return kPi * desc.radius * desc.radius *
                   (desc.cylinder_height + 4.0f / 3.0f * desc.radius);
    }
    return 0.0f;
}

bool IsUnoffset(const ShapeDesc& desc) {
    return desc.position == Vec3(0.0f) && desc.rotation == kIdentity;
}

// One library shape per size, shared by every object that has a shape of that
// size (as the library means shapes to be used: they hold no per-object state).
// Hundreds of equal boxes then cost the collision pass one shape's memory
// instead of hundreds. A shape is made once and dropped when no object holds it
// any longer (dropped as the cache grows).
class ShapeCache {
  public:
    std::shared_ptr<btConvexShape> Get(const ShapeDesc& desc) {
        ShapeDesc key = desc;
        key.position = Vec3(0.0f);
        key.rotation = kIdentity;
        auto found = shapes_.find(key);
        if (found != shapes_.end()) return found->second;
        if (shapes_.size() >= drop_at_) DropUnused();
        std::shared_ptr<btConvexShape> made(MakeShape(key));
        shapes_.emplace(key, made);
        return made;
    }

  private:
    struct Hash {
        std::size_t operator()(const ShapeDesc& d) const {
            auto bits = [](float f) { return engine::BitCast<uint32_t>(f); };
            uint64_t h = static_cast<uint64_t>(d.kind) * 31 + static_cast<uint64_t>(d.axis);
            for (float f : {d.half_extents.x, d.half_extents.y, d.half_extents.z, d.radius,
                            d.cylinder_height})
                h = (h ^ bits(f)) * 0x9E3779B97F4A7C15ull;
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };

    void DropUnused() {
        std::erase_if(shapes_, [](const auto& entry) { return entry.second.use_count() == 1; });
        drop_at_ = std::max<std::size_t>(64, shapes_.size() * 2);
    }

    std::unordered_map<ShapeDesc, std::shared_ptr<btConvexShape>, Hash> shapes_;
    std::size_t drop_at_ = 64;
};

}  // namespace

struct Simulation::Impl {
    struct PairFilter final : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
            return impl->Pairable(*ObjectOf(a), *ObjectOf(b));
        }
    };

    ShapeCache shapes;  // first: objects and their compounds point into it
    btDefaultCollisionConfiguration configuration;
    SimDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SimWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter;
    // The other side of joints that hold a body to the world.
    btRigidBody anchor{0.0f, nullptr, nullptr};
    std::array<uint32_t, 32> layer_masks;
    uint32_t trigger_layers = 0;
    btVector3 gravity{0.0f, -9.81f, 0.0f};
    std::vector<std::unique_ptr<SimObject>> objects;
    std::vector<std::unique_ptr<SimJoint>> joints;
    std::vector<SimObject*> sweepers;  // the objects with `sweeps` set, in the world

    Impl() {
        layer_masks.fill(~0u);
        filter.impl = this;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(gravity);
        // Bounds of sleeping and unmoved objects are kept (SimWorld::updateAabbs).
        world.setForceUpdateAllAabbs(false);
    }

    ~Impl() {
        while (!joints.empty())
            RemoveJoint(joints.back().get());
        for (auto& object : objects)
            if (!object->parked) RemoveFromWorld(*object);
    }

    // Besides the groups and layers: nothing pairs within one body or one
    // character, and two triggers only when one's layer asks for it.
    bool Pairable(const SimObject& a, const SimObject& b) const {
        if (!(kPairableGroups[static_cast<int>(a.group)] & Bit(b.group))) return false;
        if (a.owner != 0 && a.owner == b.owner) return false;
        if (a.character != 0 && a.character == b.character) return false;
        if (a.children.empty() || b.children.empty()) return false;
        if (a.IsTrigger() && b.IsTrigger() &&
            !(((trigger_layers >> (a.layer & 31)) | (trigger_layers >> (b.layer & 31))) & 1u))
            return false;
        return (layer_masks[a.layer & 31] >> (b.layer & 31)) & 1u;
    }

    void AddToWorld(SimObject& o) {
        int group = Bit(o.group);
        int mask = kPairableGroups[static_cast<int>(o.group)];
        if (o.body) {
            world.addRigidBody(o.body, group, mask);
        } else {
            world.addCollisionObject(o.object.get(), group, mask);
        }
    }

    void RemoveFromWorld(SimObject& o) {
        if (o.body) {
            world.removeRigidBody(o.body);
        } else {
            world.removeCollisionObject(o.object.get());
        }
    }

    // New proxy with the object's group and shape: drops its pairs, which the
    // broadphase then finds again through the filter.
    void Refilter(SimObject& o) {
        btBroadphaseProxy* proxy = o.object->getBroadphaseHandle();
        if (!proxy) return;
        proxy->m_collisionFilterGroup = Bit(o.group);
        proxy->m_collisionFilterMask = kPairableGroups[static_cast<int>(o.group)];
        world.refreshBroadphaseProxy(o.object.get());
    }

    void BuildShapes(SimObject& o, std::span<const ShapeDesc> descs) {
        o.descs.assign(descs.begin(), descs.end());
        o.children.clear();
        for (const ShapeDesc& desc : descs)
            o.children.push_back(shapes.Get(desc));
        if (descs.size() == 1 && IsUnoffset(descs[0])) {
            o.compound.reset();
            return;
        }
        o.compound =
            std::make_unique<btCompoundShape>(descs.size() > 4, static_cast<int>(descs.size()));
        for (std::size_t i = 0; i < descs.size(); ++i)
            o.compound->addChildShape(ToBt(Pose{descs[i].position, descs[i].rotation}),
                                      o.children[i].get());
    }

    // Diagonal inertia about the object's origin: each shape takes a share of the
    // mass by volume, moved to the origin with the parallel-axis rule. Exact for one
    // unoffset shape; off-diagonal terms are dropped otherwise.
    btVector3 LocalInertia(const SimObject& o, float mass) const {
        if (o.children.empty()) return btVector3(0.1f, 0.1f, 0.1f) * mass;
        btVector3 inertia(0, 0, 0);
        if (!o.compound) {
            o.children[0]->calculateLocalInertia(mass, inertia);
            return inertia;
        }
        float total_volume = 0.0f;
        for (const ShapeDesc& desc : o.descs)
            total_volume += Volume(desc);
        btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (std::size_t i = 0; i < o.descs.size(); ++i) {
            const ShapeDesc& desc = o.descs[i];
            float share = total_volume > 0.0f ? mass * Volume(desc) / total_volume
                                              : mass / static_cast<float>(o.descs.size());
            btVector3 local(0, 0, 0);
            o.children[i]->calculateLocalInertia(share, local);
            btMatrix3x3 rotation(ToBt(desc.rotation));
            btMatrix3x3 diagonal(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
            btMatrix3x3 turned = rotation * diagonal * rotation.transpose();
            btVector3 d = ToBt(desc.position);
            float d2 = d.length2();
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    sum[r][c] += turned[r][c] + share * ((r == c ? d2 : 0.0f) - d[r] * d[c]);
        }
        return {sum[0][0], sum[1][1], sum[2][2]};
    }

    void ConfigureBody(SimObject& o) {
        btRigidBody& body = *o.body;
        const BodyParams& p = o.params;
        bool kinematic = o.group == SimGroup::Kinematic;
        if (kinematic) {
            body.setMassProps(0.0f, btVector3(0, 0, 0));
        } else {
            float mass = std::max(p.mass, 1e-6f);
            body.setMassProps(mass, LocalInertia(o, mass));
        }
        // setMassProps marks a massless body static; a kinematic body must not be.
        int flags = body.getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        body.setLinearFactor(ToBt(p.linear_factor));
        body.setAngularFactor(ToBt(p.angular_factor));
        body.updateInertiaTensor();
        body.setDamping(p.linear_damping, p.angular_damping);
        body.setRollingFriction(p.rolling_friction);
        body.setSpinningFriction(p.rolling_friction);
        int body_flags = body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
        if (!p.use_gravity || kinematic) body_flags |= BT_DISABLE_WORLD_GRAVITY;
        body.setFlags(body_flags);
        body.setGravity(body_flags & BT_DISABLE_WORLD_GRAVITY ? btVector3(0, 0, 0) : gravity);
        body.setCcdMotionThreshold(p.ccd_motion_threshold);
        body.setCcdSweptSphereRadius(p.ccd_swept_radius);
        if (kinematic) {
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else if (body.getActivationState() == DISABLE_DEACTIVATION) {
            body.forceActivationState(ACTIVE_TAG);
        }
        body.activate(true);
    }

    void ConfigureObject(SimObject& o) {
        int flags = o.object->getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
        flags |= o.group == SimGroup::BodyTrigger ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                  : btCollisionObject::CF_STATIC_OBJECT;
        if (o.IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o.object->setCollisionFlags(flags);
        // Static colliders count as asleep, as the library's static bodies do, so that
        // bodies sleeping on them cost nothing; triggers stay awake so that they keep
        // pairing with sleeping bodies.
        o.object->forceActivationState(o.IsTrigger() ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    }

    void RemoveJoint(SimJoint* joint) {
        world.removeConstraint(joint->constraint.get());
        for (SimObject* side : {joint->a, joint->b})
            if (side) std::erase(side->joints, joint);
        auto found = std::find_if(joints.begin(), joints.end(),
                                  [&](const auto& owned) { return owned.get() == joint; });
        if (found != joints.end()) joints.erase(found);
    }

    SimJoint* AddJoint(std::unique_ptr<btTypedConstraint> constraint, SimObject* a, SimObject* b,
                       float break_impulse, bool collide) {
        if (std::isfinite(break_impulse))
            constraint->setBreakingImpulseThreshold(std::max(break_impulse, 0.0f));
        world.addConstraint(constraint.get(), !collide);
        auto joint = std::make_unique<SimJoint>();
        joint->constraint = std::move(constraint);
        joint->a = a;
        joint->b = b;
        a->joints.push_back(joint.get());
        if (b) b->joints.push_back(joint.get());
        a->body->activate(true);
        if (b) b->body->activate(true);
        joints.push_back(std::move(joint));
        return joints.back().get();
    }

    btRigidBody& BodyOrAnchor(SimObject* o) { return o ? *o->body : anchor; }
};

namespace {

// Groups the points of one manifold by the pair of shapes they belong to.
struct ShapePairPoints {
    int child_a;
    int child_b;
    bool deep;
};

// Where CollectTouches reads: a manifold's first point and its tail (the two
// objects and the point count); an object's user pointer.
void PrefetchManifold(const btPersistentManifold& manifold) {
    const char* first = reinterpret_cast<const char*>(&manifold.getContactPoint(0));
    __builtin_prefetch(first + 64);
    __builtin_prefetch(first + MANIFOLD_CACHE_SIZE * sizeof(btManifoldPoint));
}

void PrefetchUser(const btCollisionObject* object) {
    // The user pointer sits some 290 bytes in (after the transforms, the shape
    // and the activation state); a hint, so near enough does.
    __builtin_prefetch(reinterpret_cast<const char*>(object) + 288);
}

bool IsDeep(const btManifoldPoint& point) {
    return point.getDistance() <= 0.0f || point.getAppliedImpulse() > 0.0f;
}

class RayCollector final : public btCollisionWorld::RayResultCallback {
  public:
    // GJK rather than the library's default sub-simplex cast: the default misses
    // curved surfaces (capsules) by millimetres.
    RayCollector(ShapeFilter filter, const void* context, bool all, std::vector<RayHitRaw>& out)
        : filter_(filter), context_(context), all_(all), out_(out) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return !ObjectOf(proxy)->children.empty();
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool in_world) override {
        const SimObject* object = ObjectOf(result.m_collisionObject);
        int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : 0;
        ShapeRef shape{object->user, object->ChildOf(child)};
        if (!filter_(context_, shape)) return m_closestHitFraction;
        btVector3 normal = in_world ? result.m_hitNormalLocal
                                    : result.m_collisionObject->getWorldTransform().getBasis() *
                                          result.m_hitNormalLocal;
        if (normal.length2() > 0.0f) normal.normalize();
        RayHitRaw hit{shape, result.m_hitFraction, FromBt(normal)};
        m_collisionObject = result.m_collisionObject;
        if (all_) {
            out_.push_back(hit);
        } else {
            m_closestHitFraction = result.m_hitFraction;
            closest_ = hit;
        }
        return m_closestHitFraction;
    }

    // Closest mode: the hit to report, if any.
    void Finish() {
        if (!all_ && hasHit()) out_.push_back(closest_);
    }

  private:
    ShapeFilter filter_;
    const void* context_;
    bool all_;
    std::vector<RayHitRaw>& out_;
    RayHitRaw closest_;
};

}  // namespace

Simulation::Simulation() : impl_(std::make_unique<Impl>()) {}
Simulation::~Simulation() = default;

void Simulation::SetGravity(Vec3 gravity) {
    impl_->gravity = ToBt(gravity);
    impl_->world.setGravity(impl_->gravity);
    for (auto& object : impl_->objects) {
        if (!object->body || (object->body->getFlags() & BT_DISABLE_WORLD_GRAVITY)) continue;
        object->body->setGravity(impl_->gravity);
        object->body->activate(true);
    }
}

void Simulation::SetLayerMasks(const std::array<uint32_t, 32>& masks) {
    if (masks == impl_->layer_masks) return;
    impl_->layer_masks = masks;
    for (auto& object : impl_->objects)
        impl_->Refilter(*object);
}

void Simulation::SetTriggerLayers(uint32_t layers) {
    if (layers == impl_->trigger_layers) return;
    impl_->trigger_layers = layers;
    for (auto& object : impl_->objects)
        if (object->IsTrigger()) impl_->Refilter(*object);
}

SimObject* Simulation::Create(SimUser user, SimGroup group, int layer, uint32_t owner,
                              uint32_t character, Pose pose, std::span<const ShapeDesc> shapes,
                              const BodyParams* body, SimObject* parked) {
    assert((body != nullptr) == IsBodyGroup(group) && "bodies need parameters, others none");
    assert((!parked || (parked->parked && (parked->body != nullptr) == IsBodyGroup(group))) &&
           "only a parked object of the same kind is made again");
    std::unique_ptr<SimObject> made;
    if (!parked) made = std::make_unique<SimObject>();
    SimObject& o = parked ? *parked : *made;
    o.user = user;
    o.group = group;
    o.layer = layer;
    o.owner = owner;
    o.character = character;
    o.last_step = ToBt(pose);
    o.sweeps = false;
    o.moved_in_step = false;
    o.swept_bounds = false;
    o.was_awake = false;
    ++o.motion;
    // Same shapes as when parked (the usual case): kept, with their storage.
    if (o.children.empty() ||
        !std::equal(shapes.begin(), shapes.end(), o.descs.begin(), o.descs.end()))
        impl_->BuildShapes(o, shapes);
    if (IsBodyGroup(group)) {
        o.params = *body;
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, o.RootShape());
        info.m_startWorldTransform = ToBt(pose);
        if (o.body) {
            // Made again in its own storage: a body fresh from construction.
            o.body->~btRigidBody();
            new (o.body) btRigidBody(info);
        } else {
            auto rigid = std::make_unique<btRigidBody>(info);
            o.body = rigid.get();
            o.object = std::move(rigid);
        }
        impl_->ConfigureBody(o);
    } else {
        if (o.object) {
            o.object->~btCollisionObject();
            new (o.object.get()) btCollisionObject();
        } else {
            o.object = std::make_unique<btCollisionObject>();
        }
        o.object->setWorldTransform(ToBt(pose));
        o.object->setInterpolationWorldTransform(ToBt(pose));
        o.object->setCollisionShape(o.RootShape());
        impl_->ConfigureObject(o);
    }
    o.object->setUserPointer(&o);
    o.parked = false;
    impl_->AddToWorld(o);
    if (made) {
        o.index = impl_->objects.size();
        impl_->objects.push_back(std::move(made));
    }
    return &o;
}

void Simulation::Park(SimObject* object) {
    assert(object->joints.empty() && "destroy the joints of an object before parking it");
    if (object->parked) return;
    SetSwept(object, false);
    impl_->RemoveFromWorld(*object);
    object->parked = true;
}

void Simulation::Destroy(SimObject* object) {
    assert(object->joints.empty() && "destroy the joints of an object before the object");
    while (!object->joints.empty())
        impl_->RemoveJoint(object->joints.back());
    SetSwept(object, false);
    if (!object->parked) impl_->RemoveFromWorld(*object);
    auto& objects = impl_->objects;
    std::size_t index = object->index;
    if (index + 1 != objects.size()) {
        std::swap(objects[index], objects.back());
        objects[index]->index = index;
    }
    objects.pop_back();
}

void Simulation::SetShapes(SimObject* object, std::span<const ShapeDesc> shapes) {
    // The old shapes must outlive the proxy refresh that drops the pairs using them.
    std::vector<std::shared_ptr<btConvexShape>> old_children = std::move(object->children);
    std::unique_ptr<btCompoundShape> old_compound = std::move(object->compound);
    impl_->BuildShapes(*object, shapes);
    object->object->setCollisionShape(object->RootShape());
    if (object->body) impl_->ConfigureBody(*object);
    ++object->motion;
    impl_->Refilter(*object);
}

void Simulation::SetChildPose(SimObject* object, int child, Pose pose) {
    if (child < 0 || child >= static_cast<int>(object->descs.size())) return;
    ShapeDesc& desc = object->descs[child];
    if (desc.position == pose.position && desc.rotation == pose.rotation) return;
    if (!object->compound) {
        std::vector<ShapeDesc> moved = object->descs;
        moved[child].position = pose.position;
        moved[child].rotation = pose.rotation;
        SetShapes(object, moved);
        return;
    }
    desc.position = pose.position;
    desc.rotation = pose.rotation;
    object->compound->updateChildTransform(child, ToBt(pose), true);
    ++object->motion;
    impl_->world.updateSingleAabb(object->object.get());
}

void Simulation::SetGroup(SimObject* object, SimGroup group, int layer) {
    assert(IsBodyGroup(group) == IsBodyGroup(object->group) && "bodies stay bodies");
    // A body that turns kinematic sweeps from where it stands now.
    if (group != object->group) object->last_step = object->object->getWorldTransform();
    object->group = group;
    object->layer = layer;
    ++object->motion;
    if (object->body) {
        impl_->ConfigureBody(*object);
    } else {
        impl_->ConfigureObject(*object);
    }
    impl_->Refilter(*object);
}

void Simulation::SetCharacter(SimObject* object, uint32_t character) {
    if (object->character == character) return;
    object->character = character;
    impl_->Refilter(*object);
}

void Simulation::SetSwept(SimObject* object, bool swept) {
    if (object->sweeps == swept || object->parked) return;
    object->sweeps = swept;
    if (swept) {
        impl_->sweepers.push_back(object);
    } else {
        std::erase(impl_->sweepers, object);
    }
    object->last_step = object->object->getWorldTransform();
    object->moved_in_step = false;
}

void Simulation::SetBodyParams(SimObject* object, const BodyParams& params) {
    if (!object->body || object->params == params) return;
    object->params = params;
    impl_->ConfigureBody(*object);
}

void Simulation::MoveTo(SimObject* object, Pose pose) {
    // Kinematic bodies keep their interpolation pose (the pose at the last step):
    // the library derives their velocity from it.
    object->object->setWorldTransform(ToBt(pose));
    if (!object->body) object->object->setInterpolationWorldTransform(ToBt(pose));
    ++object->motion;
    impl_->world.updateSingleAabb(object->object.get());
}

void Simulation::Teleport(SimObject* object, Pose pose) {
    if (!object->body || object->group == SimGroup::Kinematic) {
        MoveTo(object, pose);
        return;
    }
    object->body->setCenterOfMassTransform(ToBt(pose));
    object->body->activate(true);
    ++object->motion;
    impl_->world.updateSingleAabb(object->object.get());
}

Pose Simulation::GetPose(const SimObject* object) const {
    return FromBt(object->object->getWorldTransform());
}

void Simulation::Prefetch(const SimObject* object) const {
    // The world transform at the start, the activation state some 250 bytes in.
    const char* at = reinterpret_cast<const char*>(object->object.get());
    __builtin_prefetch(at);
    __builtin_prefetch(at + 64);
    __builtin_prefetch(at + 248);
}

bool Simulation::IsAwake(const SimObject* object) const {
    return object->object->isActive();
}

void Simulation::WakeUp(SimObject* object) {
    object->object->activate(true);
}

void Simulation::Sleep(SimObject* object) {
    if (!object->body || object->group == SimGroup::Kinematic) return;
    object->body->setLinearVelocity(btVector3(0, 0, 0));
    object->body->setAngularVelocity(btVector3(0, 0, 0));
    object->body->setActivationState(ISLAND_SLEEPING);
}

Vec3 Simulation::LinearVelocity(const SimObject* object) const {
    return object->body ? FromBt(object->body->getLinearVelocity()) : Vec3(0.0f);
}

Vec3 Simulation::AngularVelocity(const SimObject* object) const {
    return object->body ? FromBt(object->body->getAngularVelocity()) : Vec3(0.0f);
}

void Simulation::SetLinearVelocity(SimObject* object, Vec3 velocity) {
    if (!object->body || object->group == SimGroup::Kinematic) return;
    object->body->setLinearVelocity(ToBt(velocity) * object->body->getLinearFactor());
    object->body->activate(true);
}

void Simulation::SetAngularVelocity(SimObject* object, Vec3 velocity) {
    if (!object->body || object->group == SimGroup::Kinematic) return;
    object->body->setAngularVelocity(ToBt(velocity) * object->body->getAngularFactor());
    object->body->activate(true);
}

void Simulation::AddForce(SimObject* object, Vec3 force, Delivery delivery) {
    if (!object->body || object->group == SimGroup::Kinematic) return;
    if (delivery == Delivery::OverStep) {
        object->body->applyCentralForce(ToBt(force));
    } else {
        object->body->applyCentralImpulse(ToBt(force));
    }
    object->body->activate(true);
}

void Simulation::AddTorque(SimObject* object, Vec3 torque, Delivery delivery) {
    if (!object->body || object->group == SimGroup::Kinematic) return;
    if (delivery == Delivery::OverStep) {
        object->body->applyTorque(ToBt(torque));
    } else {
        object->body->applyTorqueImpulse(ToBt(torque));
    }
    object->body->activate(true);
}

Vec3 Simulation::InertiaTimes(const SimObject* object, Vec3 v) const {
    if (!object->body || object->group == SimGroup::Kinematic) return Vec3(0.0f);
    const btMatrix3x3& inverse = object->body->getInvInertiaTensorWorld();
    if (std::fabs(inverse.determinant()) < 1e-20f) return Vec3(0.0f);
    return FromBt(inverse.inverse() * ToBt(v));
}

void Simulation::Step(float seconds) {
    impl_->world.BeginSweeps(impl_->sweepers);
    // Zero sub-steps: exactly one step of `seconds`, no interpolation.
    impl_->world.stepSimulation(seconds, 0, seconds);
    impl_->world.EndSweeps(impl_->sweepers);
}

bool Simulation::CollectTouches(std::vector<Touch>& out, bool leave_out_resting) {
    SimDispatcher& dispatcher = impl_->dispatcher;
    // Pairs left out before must all be read again when one of them may have
    // ended: its contacts were cleared, or one of its sides woke up.
    leave_out_resting = leave_out_resting && !dispatcher.RestingLost() && !impl_->world.woke;
    dispatcher.ResetRestingLost();
    impl_->world.woke = false;
    int count = dispatcher.getNumManifolds();
    // Manifolds lie apart in memory, and so do the objects they name: each is
    // fetched a few manifolds ahead (the objects once the manifold is at hand).
    constexpr int kNear = 2;
    constexpr int kFar = 6;
    for (int m = 0; m < count; ++m) {
        if (m + kFar < count) PrefetchManifold(*dispatcher.getManifoldByIndexInternal(m + kFar));
        if (m + kNear < count) {
            const btPersistentManifold* near = dispatcher.getManifoldByIndexInternal(m + kNear);
            PrefetchUser(near->getBody0());
            PrefetchUser(near->getBody1());
        }
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        int points = manifold->getNumContacts();
        if (points == 0) continue;
        const SimObject* a = ObjectOf(manifold->getBody0());
        const SimObject* b = ObjectOf(manifold->getBody1());
        if (leave_out_resting && !ActiveInStep(*a) && !ActiveInStep(*b)) {
            dispatcher.MarkResting(*manifold);
            continue;
        }
        dispatcher.Unmark(*manifold);
        if (!a->compound && !b->compound) {
            bool deep = false;
            for (int p = 0; p < points && !deep; ++p)
                deep = IsDeep(manifold->getContactPoint(p));
            out.push_back({a->user, b->user, 0, 0, m, deep});
            continue;
        }
        // A compound's manifold may hold points of several of its shapes.
        std::array<ShapePairPoints, 4> pairs{};
        int pair_count = 0;
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            int child_a = a->ChildOf(point.m_index0);
            int child_b = b->ChildOf(point.m_index1);
            auto end = pairs.begin() + pair_count;
            auto found = std::find_if(pairs.begin(), end, [&](const ShapePairPoints& s) {
                return s.child_a == child_a && s.child_b == child_b;
            });
            if (found == end) {
                if (pair_count == static_cast<int>(pairs.size())) continue;
                *found = {child_a, child_b, false};
                ++pair_count;
            }
            found->deep = found->deep || IsDeep(point);
        }
        for (int i = 0; i < pair_count; ++i)
            out.push_back({a->user, b->user, pairs[i].child_a, pairs[i].child_b, m, pairs[i].deep});
    }
    impl_->dispatcher.CollectTouches(out);
    return leave_out_resting;
}

bool Simulation::ActiveInLastStep(const SimObject* object) const {
    return ActiveInStep(*object);
}

int Simulation::ReadPoints(const Touch& touch, std::span<TouchPoint> out) const {
    if (touch.manifold < 0) return 0;
    const btPersistentManifold* manifold =
        impl_->dispatcher.getManifoldByIndexInternal(touch.manifold);
    const SimObject* a = ObjectOf(manifold->getBody0());
    const SimObject* b = ObjectOf(manifold->getBody1());
    int written = 0;
    for (int p = 0; p < manifold->getNumContacts() && written < static_cast<int>(out.size()); ++p) {
        const btManifoldPoint& point = manifold->getContactPoint(p);
        if (a->ChildOf(point.m_index0) != touch.child_a) continue;
        if (b->ChildOf(point.m_index1) != touch.child_b) continue;
        out[written++] = {
            FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f),
            FromBt(point.m_normalWorldOnB), point.getDistance(), point.getAppliedImpulse()};
    }
    return written;
}

void Simulation::RayCast(Vec3 from, Vec3 to, ShapeFilter filter, const void* context, bool all,
                         std::vector<RayHitRaw>& out) const {
    RayCollector collector(filter, context, all, out);
    impl_->world.rayTest(ToBt(from), ToBt(to), collector);
    collector.Finish();
}

SimJoint* Simulation::CreateConeTwist(SimObject* a, SimObject* b, Pose frame_a, Pose frame_b,
                                      float swing_span_1, float swing_span_2, float twist_span,
                                      float break_impulse, bool collide) {
    auto constraint = std::make_unique<btConeTwistConstraint>(*a->body, impl_->BodyOrAnchor(b),
                                                              ToBt(frame_a), ToBt(frame_b));
    constraint->setLimit(swing_span_1, swing_span_2, twist_span, kLimitSoftness, kLimitBias,
                         kLimitRelaxation);
    return impl_->AddJoint(std::move(constraint), a, b, break_impulse, collide);
}

SimJoint* Simulation::CreateFixed(SimObject* a, SimObject* b, Pose frame_a, Pose frame_b,
                                  float break_impulse, bool collide) {
    auto constraint = std::make_unique<btFixedConstraint>(*a->body, impl_->BodyOrAnchor(b),
                                                          ToBt(frame_a), ToBt(frame_b));
    return impl_->AddJoint(std::move(constraint), a, b, break_impulse, collide);
}

void Simulation::DestroyJoint(SimJoint* joint) {
    impl_->RemoveJoint(joint);
}

bool Simulation::IsBroken(const SimJoint* joint) const {
    return !joint->constraint->isEnabled();
}

}  // namespace engine::detail
