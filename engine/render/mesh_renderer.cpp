/*
 * Decides which mesh a renderer shows and keeps the renderer in its world's RenderList while it is
 * enabled. A mesh handed over at run time wins over the custom asset, and that over a primitive
 * built from the dimension fields. Primitives are looked up by a key of those dimensions, first in
 * the renderer's own last result and then in a cache shared by all renderers.
 */
#include "engine/render/mesh_renderer.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/mesh_shapes.hpp"
#include "engine/render/render_list.hpp"

namespace engine {
namespace {

// One shared instance, so repeated calls return the same pointer and the mesh does not look
// changed.
const std::shared_ptr<const Mesh>& EmptyMesh() {
    static const auto empty = std::make_shared<const Mesh>();
    return empty;
}

Mesh Build(const MeshRenderer::ShapeKey& key) {
    switch (key.shape) {
        case MeshShape::Box:
            return MakeBox(key.size);
        case MeshShape::Sphere:
            return MakeSphere(key.radius, key.segments);
        case MeshShape::Capsule:
            return MakeCapsule(key.radius, key.height, key.segments);
        case MeshShape::Cylinder:
            return MakeCylinder(key.radius, key.height, key.segments);
        case MeshShape::Plane:
            return MakePlane({key.size.x, key.size.z});
        case MeshShape::Quad:
            return MakeQuad({key.size.x, key.size.y});
        case MeshShape::Custom:
            break;
    }
    return {};
}

// Primitives in use, shared between renderers; a mesh no renderer holds any
// more is dropped. Main thread only, like every component.
std::shared_ptr<const Mesh> SharedPrimitive(const MeshRenderer::ShapeKey& key) {
    // Weak pointers let a mesh die with its last holder. Expired entries are erased before the
    // search, so the lock() below finds a live mesh.
    static std::vector<std::pair<MeshRenderer::ShapeKey, std::weak_ptr<const Mesh>>> cache;
    std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
    for (const auto& [known, mesh] : cache)
        if (known == key) return mesh.lock();
    auto made = std::make_shared<const Mesh>(Build(key));
    cache.emplace_back(key, made);
    return made;
}

}  // namespace

// Dimensions that do not affect the shape stay zero, so changing them causes no rebuild: planes
// with Size.y 1 and 5 have equal keys. Segments are clamped first, so 2 and 3 share one mesh as
// well.
MeshRenderer::ShapeKey MeshRenderer::CurrentShapeKey() const {
    ShapeKey key;
    key.shape = Shape;
    const int32_t segments = std::clamp<int32_t>(Segments, kMinSegments, kMaxSegments);
    switch (Shape) {
        case MeshShape::Box:
            key.size = Size;
            break;
        case MeshShape::Plane:
            key.size = {Size.x, 0.0f, Size.z};
            break;
        case MeshShape::Quad:
            key.size = {Size.x, Size.y, 0.0f};
            break;
        case MeshShape::Sphere:
            key.radius = Radius, key.segments = segments;
            break;
        case MeshShape::Capsule:
        case MeshShape::Cylinder:
            key.radius = Radius, key.height = Height, key.segments = segments;
            break;
        case MeshShape::Custom:
            break;
    }
    return key;
}

std::shared_ptr<const Mesh> MeshRenderer::GetMesh() const {
    if (replaced_) return replaced_;
    if (Shape == MeshShape::Custom) return CustomMesh ? CustomMesh : EmptyMesh();
    ShapeKey key = CurrentShapeKey();
    // While the key is unchanged the same pointer is returned; an edited field takes effect at the
    // next call.
    if (!built_ || !(key == built_key_)) {
        built_ = SharedPrimitive(key);
        built_key_ = key;
    }
    return built_;
}

// Boxes the moved corners of the local box, not the moved vertices, so a rotation can make it
// looser than the mesh: a sphere of radius 0.5 turned 45 degrees about y reaches about 0.71 along
// x. LocalBounds walks every vertex on each call.
Bounds MeshRenderer::WorldBounds() const {
    return LocalBounds().Transformed(GetTransform().LocalToWorld());
}

void MeshRenderer::OnEnabled() {
    GetObject().GetWorld().System<RenderList>().Add(*this);
}

void MeshRenderer::OnDisabled() {
    GetObject().GetWorld().System<RenderList>().Remove(*this);
}

}  // namespace engine
