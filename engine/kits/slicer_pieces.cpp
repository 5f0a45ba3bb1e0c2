#include "engine/kits/slicer_pieces.hpp"

#include <algorithm>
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
constexpr float kMinMassShare = 0.01f;

const MeshRenderer* RendererOf(const Object& object) {
    const MeshRenderer* renderer = object.GetComponent<MeshRenderer>();
    return renderer && !renderer->IsDestroyRequested() ? renderer : nullptr;
}

// The half moved so that its bounds are centred on its own origin.
Mesh Recentred(Mesh half, Vec3 centre) {
    for (Vec3& p : half.positions)
        p -= centre;
    return half;
}

void CopyBody(const RigidBody& from, RigidBody& to, float mass_share) {
    to.Mass = from.Mass * std::max(mass_share, kMinMassShare);
    to.Drag = from.Drag;
    to.AngularDrag = from.AngularDrag;
    to.UseGravity = from.UseGravity;
    to.CollisionDetectionMode = from.CollisionDetectionMode;
    to.IsKinematic = false;
}

// A new object beside the part, standing where the half's centre is in the part.
RigidBody* MakePiece(RigidBody& part, const MeshRenderer& renderer, Mesh half, float mass_share,
                     const char* suffix) {
    Object& source = part.GetObject();
    Vec3 centre = half.GetBounds().Center();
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
    piece->AddComponent<BoxCollider>()->Size =
        glm::max(mesh->GetBounds().Size(), Vec3(kMinPieceSize));
    auto* body = piece->AddComponent<RigidBody>();
    CopyBody(part, *body, mass_share);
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
