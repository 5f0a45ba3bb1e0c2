#pragma once

namespace engine {

class TypeRegistry;

// The kit types for content files: the BezierPath asset (content/paths/), its
// PathSpace enumeration and the PathHolder component; the Ragdoll, the
// CharacterSlicer and the SlicingBlade.
void RegisterKitTypes(TypeRegistry& registry);

}  // namespace engine
