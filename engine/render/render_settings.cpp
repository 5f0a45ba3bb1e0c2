/*
 * Turns the world's live sun and scene settings into plain SceneLighting values. GatherLighting
 * looks both up anew on each call and copies what it needs, so the result holds no pointer into
 * the world.
 */
#include "engine/render/render_settings.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

Vec3 Rgb(const Color& color) {
    return {color.r, color.g, color.b};
}

template <class T>
const T* FirstLive(const World& world) {
    for (const T* found : world.FindAll<T>())
        if (found->IsActiveAndEnabled()) return found;
    return nullptr;
}

void TakeSun(const DirectionalLight& sun, SceneLighting& lighting) {
    lighting.sun_color = Rgb(sun.Color) * std::max(sun.Intensity, 0.0f);
}

void TakeSettings(const RenderSettings& settings, SceneLighting& lighting) {
    lighting.ambient_color = Rgb(settings.AmbientColor);
    lighting.fog_color = Rgb(settings.FogColor);
    lighting.fog_density = std::max(settings.FogDensity, 0.0f);
    lighting.sky_top_color = Rgb(settings.SkyTopColor);
    lighting.sky_horizon_color = Rgb(settings.SkyHorizonColor);
}

}  // namespace

SceneLighting GatherLighting(const World& world) {
    SceneLighting lighting;
    const auto* sun = FirstLive<DirectionalLight>(world);
    const auto* settings = FirstLive<RenderSettings>(world);
    if (sun) {
        TakeSun(*sun, lighting);
        Vec3 forward = sun->GetTransform().Forward();
        float length = glm::length(forward);
        // Dividing by a zero or non-finite length would carry NaN into the lighting of every mesh,
        // so sun_direction then keeps the value SceneLighting starts with.
        if (std::isfinite(length) && length > 1e-6f) lighting.sun_direction = forward / length;
    } else {
        TakeSun(DirectionalLight{}, lighting);
    }
    TakeSettings(settings ? *settings : RenderSettings{}, lighting);
    return lighting;
}

}  // namespace engine
