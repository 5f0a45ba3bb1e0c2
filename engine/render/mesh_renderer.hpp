#pragma once
// Draws a mesh at its object's placement in one flat colour (times the mesh's
// vertex colours, if it has any). The component's enabled flag shows and hides
// it: game code hides a model with SetEnabled(false).
//
// The mesh is one of the primitive shapes, built from the dimension fields, or
// a mesh asset (Shape Custom), or one handed over at run time with SetMesh (the
// slicing kit's cut pieces), which then takes precedence.

#include <cstdint>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

enum class MeshShape { Box, Sphere, Capsule, Cylinder, Plane, Quad, Custom };

class MeshRenderer : public Component {
  public:
    MeshShape Shape = MeshShape::Box;
    Vec3 Size{1.0f, 1.0f, 1.0f};  // Box: edge lengths; Plane: x and z; Quad: x and y
    float Radius = 0.5f;          // Sphere, Capsule, Cylinder
    float Height = 2.0f;          // Capsule (caps included), Cylinder
    int32_t Segments = 24;        // round shapes: vertices around their axis (3..256)
    engine::Color Color;
    std::shared_ptr<const Mesh> CustomMesh;  // drawn when Shape is Custom

    // The mesh to draw, in the object's local space: never null (a Custom
    // renderer without a mesh has an empty one). Shapes of equal dimensions
    // share one mesh.
    std::shared_ptr<const Mesh> GetMesh() const;
    // Replaces the mesh until SetMesh(nullptr) returns to the fields.
    void SetMesh(std::shared_ptr<const Mesh> mesh) { replaced_ = std::move(mesh); }
    bool HasReplacedMesh() const { return replaced_ != nullptr; }

    Bounds LocalBounds() const { return GetMesh()->GetBounds(); }
    Bounds WorldBounds() const;
    bool IsVisible() const { return IsActiveAndEnabled(); }

    // What a primitive's mesh depends on; fields a shape does not use are zero.
    struct ShapeKey {
        MeshShape shape = MeshShape::Custom;
        Vec3 size{0.0f};
        float radius = 0.0f;
        float height = 0.0f;
        int32_t segments = 0;
        friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
    };
    ShapeKey CurrentShapeKey() const;

  protected:
    void OnEnabled() override;
    void OnDisabled() override;

  private:
    std::shared_ptr<const Mesh> replaced_;
    // The primitive last built for this renderer and the dimensions it had.
    mutable std::shared_ptr<const Mesh> built_;
    mutable ShapeKey built_key_;
};

}  // namespace engine
