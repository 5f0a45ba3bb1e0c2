#pragma once
// Placement of a scene object relative to its parent.
//
// Left-handed: x right, y up, z forward. World values are derived from the
// parent chain and cached; changing a local value marks this transform and its
// descendants dirty. Invariant behind the early return in MarkDirty: a clean
// transform always has a clean parent, so a dirty one has only dirty descendants.

#include <cstdint>

#include "engine/core/math.hpp"

namespace engine {

class Object;

enum class Space { Self, World };

class Transform {
  public:
    explicit Transform(Object& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Object& GetObject() const { return *owner_; }

    Vec3 LocalPosition() const { return local_position_; }
    Quat LocalRotation() const { return local_rotation_; }
    Vec3 LocalScale() const { return local_scale_; }
    Vec3 LocalEulerAngles() const { return ToEuler(local_rotation_); }
    void SetLocalPosition(Vec3 position);
    void SetLocalRotation(Quat rotation);
    void SetLocalScale(Vec3 scale);
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(FromEuler(degrees)); }
    void SetLocalPlacement(Vec3 position, Quat rotation, Vec3 scale);
    // SetLocalPosition and SetLocalRotation at once (one walk of the descendants).
    void SetLocalPositionAndRotation(Vec3 position, Quat rotation);

    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 EulerAngles() const { return ToEuler(Rotation()); }
    // Product of the local scales up the chain (exact without rotated non-uniform scale).
    Vec3 LossyScale() const;
    void SetPosition(Vec3 position);
    void SetRotation(Quat rotation);
    void SetEulerAngles(Vec3 degrees) { SetRotation(FromEuler(degrees)); }
    void SetPositionAndRotation(Vec3 position, Quat rotation);

    Vec3 Forward() const { return Rotation() * kForward; }
    Vec3 Up() const { return Rotation() * kUp; }
    Vec3 Right() const { return Rotation() * kRight; }
    // Turns the object so its forward axis points along `direction`.
    void SetForward(Vec3 direction) { SetRotation(LookRotation(direction, kUp)); }

    void LookAt(Vec3 world_point, Vec3 world_up = kUp);
    void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void Rotate(Vec3 euler_degrees, Space space = Space::Self);
    void Translate(Vec3 offset, Space space = Space::Self);

    // Between this object's local space and world space.
    Vec3 TransformPoint(Vec3 local_point) const;
    Vec3 InverseTransformPoint(Vec3 world_point) const;
    Vec3 TransformDirection(Vec3 local_direction) const;  // rotation only
    Vec3 InverseTransformDirection(Vec3 world_direction) const;
    Vec3 TransformVector(Vec3 local_vector) const;  // rotation and scale
    Vec3 InverseTransformVector(Vec3 world_vector) const;

    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const;
    // Increases whenever this transform's world placement may have changed.
    uint64_t ChangeCount() const;

    // Starts fetching what setting and reading this transform touch: its values
    // and its object's list of children. A hint for loops over many transforms
    // scattered in memory; no effect otherwise.
    void Prefetch() const;

  private:
    friend class Object;
    friend class World;
    void MarkDirty();
    void Refresh() const;
    const Transform* ParentTransform() const;

    Object* owner_;
    Vec3 local_position_{0.0f};
    Quat local_rotation_{kIdentity};
    Vec3 local_scale_{1.0f};
    mutable Mat4 local_to_world_{1.0f};
    mutable Quat world_rotation_{kIdentity};
    mutable Vec3 lossy_scale_{1.0f};
    mutable bool dirty_ = true;
    mutable uint64_t change_count_ = 0;
};

}  // namespace engine
