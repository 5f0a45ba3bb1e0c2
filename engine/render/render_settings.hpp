#pragma once
// How a scene is lit and what lies behind it: the sun (a DirectionalLight on
// the scene's sun object) and the scene-wide RenderSettings (ambient light,
// fog, sky). A scene without them gets a bright default day.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/world.hpp"

namespace engine {

// Light from one direction: its object's forward axis is the way the light travels.
class DirectionalLight : public Component {
  public:
    engine::Color Color{1.0f, 0.96f, 0.88f, 1.0f};
    float Intensity = 0.62f;
};

// One per scene; the first live one counts.
class RenderSettings : public Component {
  public:
    engine::Color AmbientColor{0.52f, 0.57f, 0.66f, 1.0f};
    engine::Color FogColor{0.78f, 0.86f, 0.94f, 1.0f};
    float FogDensity = 0.01f;  // per unit of distance: visibility exp(-density * distance)
    engine::Color SkyTopColor{0.36f, 0.6f, 0.92f, 1.0f};
    engine::Color SkyHorizonColor{0.8f, 0.88f, 0.96f, 1.0f};
};

// What the renderer lights a frame with, gathered from the world. Colours are
// RGB; the sun's is its colour times its intensity.
struct SceneLighting {
    // Unit length, the way the light travels: from above, a little from the
    // right and behind the usual camera, so that fronts are lit.
    Vec3 sun_direction = glm::normalize(Vec3{0.35f, -0.8f, 0.5f});
    Vec3 sun_color{0.0f};
    Vec3 ambient_color{0.0f};
    Vec3 fog_color{0.0f};
    float fog_density = 0.0f;
    Vec3 sky_top_color{0.0f};
    Vec3 sky_horizon_color{0.0f};
};

// The first live DirectionalLight and RenderSettings of the world, each
// standing in with its defaults when there is none. A light whose forward
// axis is degenerate keeps the default direction; negative fog counts as none.
SceneLighting GatherLighting(const World& world);

}  // namespace engine
