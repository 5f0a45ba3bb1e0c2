// The light and render settings a frame is drawn with: the first live sun and
// settings of the world, their defaults without them, and values that make no
// sense made harmless.

#include "engine/render/render_settings.hpp"

#include <gmock/gmock.h>

#include "render_fixture.hpp"

namespace render_test {
namespace {

// Lighting is checked here without drawing: each test puts lights and settings into the world,
// calls GatherLighting and compares the plain values it returns. The sun's colour comes back
// already multiplied by its intensity. Gathering reads the world afresh at each call, so a test
// can change a component and simply gather again.
class RenderSettingsTest : public RenderTest {};

TEST_F(RenderSettingsTest, WithoutLightOrSettingsTheDefaultsLightTheFrame) {
    engine::SceneLighting lighting = engine::GatherLighting(World());
    engine::DirectionalLight sun;
    engine::RenderSettings settings;
    // Expected values are read from newly made components, so the test still holds when a default
    // changes. What it fixes is that an empty world gives the same light as untouched components.
    ExpectNear(lighting.sun_color, Vec3Of(sun.Color) * sun.Intensity);
    ExpectNear(lighting.ambient_color, Vec3Of(settings.AmbientColor));
    ExpectNear(lighting.sky_top_color, Vec3Of(settings.SkyTopColor));
    EXPECT_FLOAT_EQ(lighting.fog_density, settings.FogDensity);
    EXPECT_NEAR(glm::length(lighting.sun_direction), 1.0f, 1e-5f);
    EXPECT_LT(lighting.sun_direction.y, -0.5f) << "from above";
}

TEST_F(RenderSettingsTest, TheFirstLiveSunAndSettingsCount) {
    engine::Object* off = Make("Dimmed");
    // This light is made first and is the brightest, so it would win if being disabled were
    // overlooked.
    auto* disabled = off->AddComponent<engine::DirectionalLight>();
    disabled->Intensity = 5.0f;
    disabled->SetEnabled(false);
    engine::Object* sun = Make("Sun");
    // The direction is the way the light travels: the object's forward, +z, pitched 90 degrees
    // down to (0, -1, 0).
    sun->transform.SetRotation(engine::FromEuler({90, 0, 0}));  // straight down
    auto* light = sun->AddComponent<engine::DirectionalLight>();
    light->Color = {1.0f, 0.5f, 0.25f, 1.0f};
    light->Intensity = 2.0f;
    auto* settings = Make("Settings")->AddComponent<engine::RenderSettings>();
    settings->FogDensity = -3.0f;
    settings->FogColor = {0.1f, 0.2f, 0.3f, 1.0f};

    engine::SceneLighting lighting = engine::GatherLighting(World());
    ExpectNear(lighting.sun_direction, {0, -1, 0});
    // Colour times intensity: (1, 0.5, 0.25) * 2. Results above 1 are not cut off.
    ExpectNear(lighting.sun_color, {2.0f, 1.0f, 0.5f});
    ExpectNear(lighting.fog_color, {0.1f, 0.2f, 0.3f});
    EXPECT_EQ(lighting.fog_density, 0.0f) << "negative fog is no fog";

    light->Intensity = -1.0f;
    // A negative intensity gives black rather than taking light away.
    ExpectNear(engine::GatherLighting(World()).sun_color, {0, 0, 0});
    // The disabled light does not count; the defaults stand in.
    sun->SetActive(false);
    ExpectNear(engine::GatherLighting(World()).sun_color,
               Vec3Of(engine::DirectionalLight{}.Color) * engine::DirectionalLight{}.Intensity);
}

TEST_F(RenderSettingsTest, ScenesSetTheFieldsByName) {
    Write("scenes/lit.json", R"({"format": 1, "objects": [
        {"name": "Sun", "components": [{"type": "DirectionalLight", "Color": "#ff0000", "Intensity": 0.5}]},
        {"name": "Look", "components": [{"type": "RenderSettings", "FogDensity": 0.25,
          "AmbientColor": "#00ff00", "SkyTopColor": "#0000ff", "SkyHorizonColor": "#ffffff",
          "FogColor": "#000000"}]}]})");
    // If loading failed, the checks below would be comparing the defaults, so the test ends here
    // and prints the load errors.
    ASSERT_TRUE(World().LoadSceneNow(content_->Source("scenes/lit.json"), -1))
        << testing::PrintToString(World().LastLoadErrors());
    engine::SceneLighting lighting = engine::GatherLighting(World());
    // Full red at half intensity. Each colour field in the scene has a different value, so two
    // mixed-up fields would show.
    ExpectNear(lighting.sun_color, {0.5f, 0, 0});
    ExpectNear(lighting.ambient_color, {0, 1, 0});
    ExpectNear(lighting.sky_top_color, {0, 0, 1});
    ExpectNear(lighting.sky_horizon_color, {1, 1, 1});
    EXPECT_FLOAT_EQ(lighting.fog_density, 0.25f);
}

}  // namespace
}  // namespace render_test
