#pragma once

namespace engine {

class TypeRegistry;

// The animation types for content files: the AnimationClip asset
// (content/animations/clips/), the AnimationController asset
// (content/animations/controllers/), and the Animator and LegacyAnimation components.
void RegisterAnimationTypes(TypeRegistry& registry);

}  // namespace engine
