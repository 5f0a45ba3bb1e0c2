#pragma once
// The bodies of the renderer's shaders, without a #version line: the renderer
// puts "#version 330 core" or "#version 300 es" (with default precisions) in
// front, so they keep to what both languages have.

namespace engine::shaders {

// Lit, fogged meshes, one instance per mesh renderer.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// The depth of opaque meshes seen from the sun, for their shadows.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// The sky gradient behind everything, from one triangle covering the screen.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Particles: soft round camera-facing quads, one instance per particle.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
// User-interface triangles in screen pixels.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace engine::shaders
