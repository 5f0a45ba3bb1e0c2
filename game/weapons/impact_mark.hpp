#pragma once
// A mark left where a projectile struck (a bullet hole, a splash of blood): it
// shows the MeshRenderers of its object and children for `Lifetime` seconds of
// game time, fading them out over
// the last `FadeSeconds`, then hands itself back to its pool (or switches off
// when it came from none). Bullets take marks from capped pools, so a wall shows
// at most that many and the oldest goes first.

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/render/mesh_renderer.hpp"

class ImpactMark : public engine::Component {
  public:
    float Lifetime = 6.0f;
    float FadeSeconds = 1.5f;

    float Age() const { return age_; }

  protected:
    void OnEnabled() override;
    void OnFrame() override;

  private:
    void Fade(float share);

    // Found, with their alphas as made, the first time the mark shows: a pooled
    // mark shown again allocates nothing.
    struct Part {
        engine::Ref<engine::MeshRenderer> renderer;
        float full_alpha = 1.0f;
    };
    std::vector<Part> parts_;
    bool found_ = false;
    float age_ = 0.0f;
};
