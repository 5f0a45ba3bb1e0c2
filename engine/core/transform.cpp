/*
 * Stores local placement and derives world placement from it on demand. Setters write local values
 * and mark the subtree dirty; world getters go through Refresh, which asks the parent for its
 * world values first, so a dirty chain is cleaned from the top down. World setters convert into
 * the parent's space and then use the local setters, which keeps the dirty marking in one place.
 */
#include "engine/core/transform.hpp"

#include <cmath>

#include "engine/core/object.hpp"

namespace engine {
namespace {

// A zero divisor gives 0 instead of infinity or NaN, so an axis flattened by a zero scale comes
// back as 0 and the other axes stay usable.
Vec3 SafeDivide(Vec3 value, Vec3 by) {
    auto one = [](float v, float d) { return d == 0.0f ? 0.0f : v / d; };
    return {one(value.x, by.x), one(value.y, by.y), one(value.z, by.z)};
}

}  // namespace

const Transform* Transform::ParentTransform() const {
    Object* parent = owner_->Parent();
    return parent ? &parent->transform : nullptr;
}

void Transform::MarkDirty() {
    if (dirty_) return;
    dirty_ = true;
    // Counts steps from clean to dirty, not calls: three moves with no read of a world value in
    // between add 1.
    ++change_count_;
    for (std::size_t i = 0; i < owner_->ChildCount(); ++i)
        owner_->Child(i)->transform.MarkDirty();
}

void Transform::Refresh() const {
    if (!dirty_) return;
    // Applied right to left: scale, rotation, translation. With scale 2, no rotation and position
    // (5, 0, 0), the local point (1, 0, 0) lands at (7, 0, 0) in the parent's space.
    Mat4 local = glm::translate(Mat4(1.0f), local_position_) * glm::mat4_cast(local_rotation_) *
                 glm::scale(Mat4(1.0f), local_scale_);
    if (const Transform* parent = ParentTransform()) {
        local_to_world_ = parent->LocalToWorld() * local;
        // Normalized at each level so that rounding does not build up along a deep chain.
        world_rotation_ = glm::normalize(parent->Rotation() * local_rotation_);
        lossy_scale_ = parent->LossyScale() * local_scale_;
    } else {
        local_to_world_ = local;
        world_rotation_ = local_rotation_;
        lossy_scale_ = local_scale_;
    }
    dirty_ = false;
}

// A value set to what it already is changes nothing: the change count stays, so a
// body held at its own place every frame (by a script or a parent set back to
// where it is) is not taken for teleported and may sleep.
void Transform::SetLocalPosition(Vec3 position) {
    if (position == local_position_) return;
    local_position_ = position;
    MarkDirty();
}

void Transform::SetLocalRotation(Quat rotation) {
    // Normalized before the comparison, because the stored value is normalized too; otherwise an
    // unnormalized copy of the same rotation would count as a change.
    rotation = glm::normalize(rotation);
    if (rotation == local_rotation_) return;
    local_rotation_ = rotation;
    MarkDirty();
}

void Transform::SetLocalScale(Vec3 scale) {
    if (scale == local_scale_) return;
    local_scale_ = scale;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(Vec3 position, Quat rotation) {
    rotation = glm::normalize(rotation);
    if (position == local_position_ && rotation == local_rotation_) return;
    local_position_ = position;
    local_rotation_ = rotation;
    MarkDirty();
}

void Transform::SetLocalPlacement(Vec3 position, Quat rotation, Vec3 scale) {
    rotation = glm::normalize(rotation);
    if (position == local_position_ && rotation == local_rotation_ && scale == local_scale_) return;
    local_position_ = position;
    local_rotation_ = rotation;
    local_scale_ = scale;
    MarkDirty();
}

Vec3 Transform::Position() const {
    Refresh();
    return Vec3(local_to_world_[3]);
}

Quat Transform::Rotation() const {
    Refresh();
    return world_rotation_;
}

Vec3 Transform::LossyScale() const {
    Refresh();
    return lossy_scale_;
}

void Transform::SetPosition(Vec3 position) {
    const Transform* parent = ParentTransform();
    // Under an unrotated parent at (10, 0, 0) with scale 2, the world position (14, 0, 0) becomes
    // the local position (2, 0, 0).
    SetLocalPosition(parent ? parent->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(Quat rotation) {
    const Transform* parent = ParentTransform();
    // World rotation is parent * local, so the local one is the parent's inverse * world, in that
    // order.
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(Vec3 position, Quat rotation) {
    // Needs at most one walk of the descendants: if the position changed, this transform is still
    // dirty when the rotation is set, and MarkDirty returns at once.
    SetPosition(position);
    SetRotation(rotation);
}

void Transform::LookAt(Vec3 world_point, Vec3 world_up) {
    Vec3 direction = world_point - Position();
    // Closer than about a millionth of a unit there is no usable direction, so the rotation stays
    // as it is.
    if (glm::dot(direction, direction) < 1e-12f) return;
    SetRotation(LookRotation(direction, world_up));
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
    Quat turn = AngleAxis(degrees, axis);
    if (space == Space::Self) {
        // A turn multiplied on the right is about the object's own axes; on the left, as in the
        // other branch, about the world's.
        SetLocalRotation(local_rotation_ * turn);
    } else {
        SetRotation(turn * Rotation());
    }
}

void Transform::Rotate(Vec3 euler_degrees, Space space) {
    Quat turn = FromEuler(euler_degrees);
    if (space == Space::Self) {
        SetLocalRotation(local_rotation_ * turn);
    } else {
        SetRotation(turn * Rotation());
    }
}

void Transform::Translate(Vec3 offset, Space space) {
    // The offset is turned but not scaled: an object of scale 3 moved by (0, 0, 1) in its own
    // space travels 1 world unit along its forward axis.
    SetPosition(Position() + (space == Space::Self ? TransformDirection(offset) : offset));
}

Vec3 Transform::TransformPoint(Vec3 local_point) const {
    return Vec3(LocalToWorld() * Vec4(local_point, 1.0f));
}

Vec3 Transform::InverseTransformPoint(Vec3 world_point) const {
    const Mat4& matrix = LocalToWorld();
    // The determinant shrinks with the product of the scales, so a tiny uniform scale also takes
    // the path below: 0.00005 on each axis gives about 1.25e-13.
    if (std::fabs(glm::determinant(matrix)) > 1e-12f)
        return Vec3(glm::inverse(matrix) * Vec4(world_point, 1.0f));
    // A zero scale somewhere: undo what can be undone, axis by axis.
    Vec3 relative = world_point - Position();
    return SafeDivide(glm::inverse(Rotation()) * relative, LossyScale());
}

Vec3 Transform::TransformDirection(Vec3 local_direction) const {
    return Rotation() * local_direction;
}

Vec3 Transform::InverseTransformDirection(Vec3 world_direction) const {
    return glm::inverse(Rotation()) * world_direction;
}

Vec3 Transform::TransformVector(Vec3 local_vector) const {
    // With w = 0 the matrix's translation drops out; TransformPoint passes 1 to include it.
    return Vec3(LocalToWorld() * Vec4(local_vector, 0.0f));
}

Vec3 Transform::InverseTransformVector(Vec3 world_vector) const {
    const Mat4& matrix = LocalToWorld();
    if (std::fabs(glm::determinant(matrix)) > 1e-12f)
        return Vec3(glm::inverse(matrix) * Vec4(world_vector, 0.0f));
    return SafeDivide(glm::inverse(Rotation()) * world_vector, LossyScale());
}

const Mat4& Transform::LocalToWorld() const {
    Refresh();
    return local_to_world_;
}

Mat4 Transform::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

void Transform::Prefetch() const {
    const char* self = reinterpret_cast<const char*>(this);
    for (std::size_t at = 0; at < sizeof(Transform); at += 64)
        __builtin_prefetch(self + at);
    // Fetches the list's own header, not the children it refers to.
    __builtin_prefetch(&owner_->children_);
}

uint64_t Transform::ChangeCount() const {
    // Reading cleans the cache, so the next change of any ancestor counts again.
    Refresh();
    return change_count_;
}

}  // namespace engine
