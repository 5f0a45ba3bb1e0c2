#pragma once
// What there is to draw: the world's live mesh renderers and particle effects,
// in the order they became live. A component is listed while it is enabled on
// an object active in the hierarchy, so its enabled flag is its visibility
// switch. The drawing code walks these lists instead of searching the scenes.

#include <cstdint>
#include <vector>

#include "engine/core/world.hpp"

namespace engine {

class Camera;
class MeshRenderer;
class ParticleEffect;

class RenderList final : public EngineSystem {
  public:
    explicit RenderList(World&) {}

    const std::vector<MeshRenderer*>& MeshRenderers() const { return mesh_renderers_; }
    const std::vector<ParticleEffect*>& ParticleEffects() const { return particle_effects_; }
    // Live cameras that draw into the interface (Camera::InterfaceView).
    const std::vector<Camera*>& InterfaceCameras() const { return interface_cameras_; }
    // Layers that some live interface camera draws: the main picture leaves them out.
    uint32_t InterfaceLayers() const;

    // Called by the components as they become live and stop being live.
    void Add(MeshRenderer& renderer) { mesh_renderers_.push_back(&renderer); }
    void Remove(const MeshRenderer& renderer) { std::erase(mesh_renderers_, &renderer); }
    void Add(ParticleEffect& effect) { particle_effects_.push_back(&effect); }
    void Remove(const ParticleEffect& effect) { std::erase(particle_effects_, &effect); }
    void Add(Camera& camera) { interface_cameras_.push_back(&camera); }
    void Remove(const Camera& camera) { std::erase(interface_cameras_, &camera); }

  private:
    std::vector<MeshRenderer*> mesh_renderers_;
    std::vector<ParticleEffect*> particle_effects_;
    std::vector<Camera*> interface_cameras_;
};

}  // namespace engine
