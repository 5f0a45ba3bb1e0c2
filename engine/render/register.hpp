#pragma once

namespace engine {

class TypeRegistry;

// The render types for content files: MeshRenderer with its MeshShape
// enumeration, ParticleEffect, and the Mesh asset (content/meshes/).
void RegisterRenderTypes(TypeRegistry& registry);

}  // namespace engine
