#include "engine/kits/slicer_pieces.hpp"

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace engine::slicing {
namespace {

constexpr float kMinPieceSize = 0.01f;  // metres, a box collider's thinnest edge
// A sliver as light as its volume share would be tossed about by the joints to
// its heavy neighbours and never lie still: no piece weighs less than this share.
constexpr float kMinMassShare = 0.1f;
// A capsule piece would roll on the ground for ever where its half, with its flat
// cut face, would have tipped over and lain still.
constexpr float kRoundPieceRollingFriction = 0.1f;

const MeshRenderer* RendererOf(const Object& object) {
    const MeshRenderer* renderer = object.GetComponent<MeshRenderer>();
    return renderer && !renderer->IsDestroyRequested() ? renderer : nullptr;
}

// The half moved so that `centre` is its origin.
Mesh Recentred(Mesh half, Vec3 centre) {
    for (Vec3& p : half.positions)
        p -= centre;
    return half;
}

void CopyBody(const RigidBody& from, RigidBody& to, float mass_share) {
    to.Mass = from.Mass * std::max(mass_share, kMinMassShare);
    to.Drag = from.Drag;
    to.AngularDrag = from.AngularDrag;
    to.RollingFriction = from.RollingFriction;
    to.UseGravity = from.UseGravity;
    to.CollisionDetectionMode = from.CollisionDetectionMode;
    to.IsKinematic = false;
}

// The part's solid collider when it is a capsule (a limb), else null.
const CapsuleCollider* SolidCapsuleOf(const Object& part) {
    for (const Collider* collider : part.GetComponents<Collider>()) {
        if (collider->IsTrigger || collider->IsDestroyRequested() || !collider->Enabled()) continue;
        return dynamic_cast<const CapsuleCollider*>(collider);
    }
    return nullptr;
}

// A box around a round half sticks out of the part at its corners: a tilted limb
// standing on the ground would start with them in it. A capsule piece keeps the
// part's axis and radius and spans the half along the axis, inside the part's own
// capsule (a slice thinner than the capsule's width is moved inwards to fit). In
// the part's local space.
struct CapsuleFit {
    Vec3 middle{0.0f};
    float height = 0.0f;
};

CapsuleFit FitCapsule(const CapsuleCollider& part, const Mesh& half) {
    const int axis = std::clamp(part.Axis, 0, 2);
    const float radius = part.Radius;
    const float length = std::max(part.Height, 2.0f * radius);
    float low = std::numeric_limits<float>::infinity();
    float high = -low;
    for (Vec3 p : half.positions) {
        low = std::min(low, p[axis]);
        high = std::max(high, p[axis]);
    }
    const float part_low = part.Center[axis] - 0.5f * length;
    const float part_high = part.Center[axis] + 0.5f * length;
    CapsuleFit fit;
    fit.height = std::clamp(high - low, 2.0f * radius, length);
    fit.middle = part.Center;
    fit.middle[axis] = std::clamp(0.5f * (low + high), part_low + 0.5f * fit.height,
                                  part_high - 0.5f * fit.height);
    return fit;
}

// A new object beside the part, standing where the half's centre is in the part.
// A capsule piece stands at its capsule's middle: a body whose centre of mass sits
// off its capsule's axis rolls like a cam and gains speed instead of coming to rest.
RigidBody* MakePiece(RigidBody& part, const MeshRenderer& renderer, Mesh half, float mass_share,
                     const char* suffix) {
    Object& source = part.GetObject();
    const CapsuleCollider* capsule = SolidCapsuleOf(source);
    CapsuleFit fit = capsule ? FitCapsule(*capsule, half) : CapsuleFit{};
    Vec3 centre = capsule ? fit.middle : half.GetBounds().Center();
    Object* piece = source.GetWorld().CreateObject(source.Name() + suffix, source.Parent());
    const Transform& at = source.transform;
    piece->transform.SetLocalPlacement(
        at.LocalPosition() + at.LocalRotation() * (at.LocalScale() * centre), at.LocalRotation(),
        at.LocalScale());
    piece->SetLayer(source.Layer());
    piece->SetTag(source.Tag());
    auto mesh = std::make_shared<const Mesh>(Recentred(std::move(half), centre));
    auto* drawn = piece->AddComponent<MeshRenderer>();
    drawn->Color = renderer.Color;
    drawn->SetMesh(mesh);
    if (capsule) {
        auto* collider = piece->AddComponent<CapsuleCollider>();
        collider->Axis = std::clamp(capsule->Axis, 0, 2);
        collider->Radius = capsule->Radius;
        collider->Height = fit.height;
    } else {
        piece->AddComponent<BoxCollider>()->Size =
            glm::max(mesh->GetBounds().Size(), Vec3(kMinPieceSize));
    }
    auto* body = piece->AddComponent<RigidBody>();
    CopyBody(part, *body, mass_share);
    if (capsule) body->RollingFriction = std::max(part.RollingFriction, kRoundPieceRollingFriction);
    return body;
}

struct End {
    RigidBody* body = nullptr;
    bool above = false;
    bool moved = false;  // a piece stands in for a split part
};

End Resolve(RigidBody* body, bool anchor_above, const std::vector<SplitPart>& splits,
            const Plane& plane) {
    for (const SplitPart& split : splits)
        if (split.original == body)
            return {anchor_above ? split.above : split.below, anchor_above, true};
    return {body, PartAbove(*body, plane), false};
}

void Remove(Component& component) {
    if (component.IsDestroyRequested()) return;
    component.SetEnabled(false);
    component.GetObject().GetWorld().Destroy(&component);
}

void CopyJoint(const Joint& from, Joint& to) {
    to.BreakForce = from.BreakForce;
    to.EnableCollision = from.EnableCollision;
    auto* source = dynamic_cast<const CharacterJoint*>(&from);
    auto* target = dynamic_cast<CharacterJoint*>(&to);
    if (!source || !target) return;
    target->Axis = source->Axis;
    target->SwingAxis = source->SwingAxis;
    target->LowTwistLimit = source->LowTwistLimit;
    target->HighTwistLimit = source->HighTwistLimit;
    target->Swing1Limit = source->Swing1Limit;
    target->Swing2Limit = source->Swing2Limit;
}

// The same joint on the piece's object; pieces keep their part's rotation, so the
// axes stay as they were and only the anchor moves into the piece's frame.
void MoveJoint(Joint& joint, Vec3 anchor_world, const End& self, const End& other) {
    Object& object = self.body->GetObject();
    Joint* copy = dynamic_cast<const CharacterJoint*>(&joint)
                      ? static_cast<Joint*>(object.AddComponent<CharacterJoint>())
                      : static_cast<Joint*>(object.AddComponent<FixedJoint>());
    CopyJoint(joint, *copy);
    copy->Anchor = object.transform.InverseTransformPoint(anchor_world);
    copy->ConnectedBody = other.body;
}

}  // namespace

Plane ToLocal(const Plane& plane, const Mat4& local_to_world) {
    glm::mat3 linear(local_to_world);
    Vec3 origin(local_to_world[3]);
    Vec3 normal = glm::transpose(linear) * plane.Normal;
    float length = glm::length(normal);
    if (!(length > 0.0f)) return {kUp, 0.0f};
    return {normal / length, (plane.Distance - glm::dot(plane.Normal, origin)) / length};
}

bool PartAbove(const RigidBody& part, const Plane& plane) {
    const Object& object = part.GetObject();
    const MeshRenderer* renderer = RendererOf(object);
    Vec3 centre = renderer && !renderer->GetMesh()->Empty()
                      ? object.transform.TransformPoint(renderer->LocalBounds().Center())
                      : object.transform.Position();
    return plane.SignedDistance(centre) >= 0.0f;
}

SplitPart Split(RigidBody& part, const Plane& plane) {
    const MeshRenderer* renderer = RendererOf(part.GetObject());
    if (!renderer) return {};
    std::shared_ptr<const Mesh> mesh = renderer->GetMesh();
    Plane local = ToLocal(plane, part.GetTransform().LocalToWorld());
    if (!PlaneCrosses(*mesh, local)) return {};
    MeshHalves halves = SplitMesh(*mesh, local);
    if (halves.above.Empty() || halves.below.Empty()) return {};
    float above = std::fabs(MeshVolume(halves.above));
    float below = std::fabs(MeshVolume(halves.below));
    float share = above + below > 0.0f ? above / (above + below) : 0.5f;
    SplitPart split{&part};
    split.above = MakePiece(part, *renderer, std::move(halves.above), share, " (cut above)");
    split.below = MakePiece(part, *renderer, std::move(halves.below), 1.0f - share, " (cut below)");
    return split;
}

void Retire(RigidBody& part) {
    Object& object = part.GetObject();
    for (Joint* joint : object.GetComponents<Joint>())
        Remove(*joint);
    for (Collider* collider : object.GetComponents<Collider>())
        Remove(*collider);
    if (MeshRenderer* renderer = object.GetComponent<MeshRenderer>()) Remove(*renderer);
    Remove(part);
}

void Rewire(const std::vector<Joint*>& joints, const std::vector<SplitPart>& splits,
            const Plane& plane) {
    for (Joint* joint : joints) {
        auto* owner = joint->GetObject().GetComponent<RigidBody>();
        if (!owner) continue;
        Vec3 anchor = joint->GetTransform().TransformPoint(joint->Anchor);
        bool anchor_above = plane.SignedDistance(anchor) >= 0.0f;
        End self = Resolve(owner, anchor_above, splits, plane);
        RigidBody* connected = joint->ConnectedBody.Get();
        End other = connected ? Resolve(connected, anchor_above, splits, plane)
                              : End{nullptr, self.above, false};
        if (self.above != other.above) {
            Remove(*joint);
        } else if (self.moved || other.moved) {
            MoveJoint(*joint, anchor, self, other);
            Remove(*joint);
        }
    }
}

}  // namespace engine::slicing
