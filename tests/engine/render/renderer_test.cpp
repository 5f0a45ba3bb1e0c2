// The GL renderer against what the CPU side says: projected points land on
// the pixels Camera::WorldToScreenPoint gives, opaque meshes are instanced per
// mesh, transparent ones are blended back to front, fog and sky are there, GPU
// copies go with their meshes, and every shader compiles in both dialects.

#include <gmock/gmock.h>

#include <cmath>

#include "engine/render/mesh_shapes.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/render/render_settings.hpp"
#include "gpu_fixture.hpp"

namespace render_test {
namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

// The centre of the pixels that are mostly red, or (-1, -1) when there are none.
Vec2 RedCentroid(const engine::Image& image) {
    Vec2 sum{0.0f};
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            Color c = image.At(x, y);
            if (c.r > 0.5f && c.g < 0.25f && c.b < 0.25f) {
                // Half a pixel is added because a pixel's centre lies between its edges: columns 3
                // and 4 alone average to 4.0, the edge they share. That puts the result on the
                // same scale as the projected points it is compared with.
                sum += Vec2(x + 0.5f, y + 0.5f);
                ++count;
            }
        }
    return count ? sum / static_cast<float>(count) : Vec2(-1.0f);
}

// No sun and no fog: what the tests compare is where things are, not their shade.
void FlatLight(engine::World& world) {
    auto* settings = world.CreateObject("Settings")->AddComponent<engine::RenderSettings>();
    settings->FogDensity = 0.0f;
    settings->AmbientColor = {1.0f, 1.0f, 1.0f, 1.0f};
    // A black sky leaves the test objects as the only source of red for RedCentroid.
    settings->SkyTopColor = settings->SkyHorizonColor = {0.0f, 0.0f, 0.0f, 1.0f};
    // The sun has to exist and be turned down to 0. With no light in the world, the default sun
    // would shine instead.
    world.CreateObject("Sun")->AddComponent<engine::DirectionalLight>()->Intensity = 0.0f;
}

class RendererTest : public GpuTest {};

TEST_F(RendererTest, ShadersCompileAsGlsl330CoreAndAsGlslEs300) {
    for (const engine::ShaderBody& shader : engine::Renderer::ShaderBodies())
        for (auto dialect : {engine::ShaderDialect::Core330, engine::ShaderDialect::Es300}) {
            std::string source = engine::Renderer::ShaderSource(shader.body, dialect);
            SCOPED_TRACE(std::string(shader.name) + ": " + source.substr(0, source.find('\n')));
            std::string error;
            EXPECT_TRUE(engine::Renderer::CompileShader(source, shader.stage, error)) << error;
        }
    std::string error;
    // The counter-check: a CompileShader that accepted everything would pass the loop above.
    // Broken source has to fail and also leave a message.
    EXPECT_FALSE(engine::Renderer::CompileShader(
        engine::Renderer::ShaderSource("void main() { undeclared = 1.0; }",
                                       engine::ShaderDialect::Core330),
        engine::ShaderStage::Fragment, error));
    EXPECT_THAT(error, testing::HasSubstr("does not compile"));
}

struct Pose {
    Vec3 camera_position;
    Vec3 camera_euler;
    float field_of_view;
    Vec3 point;
};

TEST_F(RendererTest, AWorldPointIsDrawnWhereTheCameraProjectsIt) {
    FlatLight(World());
    const Pose poses[] = {
        {{0, 0, 0}, {0, 0, 0}, 60, {0, 0, 10}},               // dead ahead: the centre
        {{0, 0, 0}, {0, 0, 0}, 60, {2.5f, -3.0f, 10}},        // off centre, both axes
        {{3, 5, -4}, {20, -35, 0}, 45, {-1.0f, 2.0f, 6.0f}},  // turned and tilted
        {{0, 2, 0}, {0, 90, 10}, 75, {12, 1.0f, 1.5f}},       // looking along +x, rolled
    };
    for (const Pose& pose : poses) {
        SCOPED_TRACE(testing::Message()
                     << "point " << pose.point.x << "," << pose.point.y << "," << pose.point.z);
        engine::Camera* camera =
            MakeCamera(pose.camera_position, pose.camera_euler, pose.field_of_view);
        // The box is kept small so that the centre of its red pixels stays close to the projection
        // of its middle; perspective would pull a large one off by more than the 1.5 pixels
        // allowed.
        engine::MeshRenderer* box = MakeBox(pose.point, Vec3(0.12f), {1, 0, 0, 1});
        Vec3 expected = camera->WorldToScreenPoint(pose.point);
        // z tells on which side of the camera the point lies. For a point behind it, x and y would
        // be no place on the screen to compare with.
        ASSERT_GT(expected.z, 0.0f);
        Vec2 drawn = RedCentroid(Draw());
        EXPECT_NEAR(drawn.x, expected.x, 1.5f);
        EXPECT_NEAR(drawn.y, expected.y, 1.5f);
        engine::Destroy(&camera->GetObject());
        engine::Destroy(&box->GetObject());
        // The step lets the destroyed camera and box leave the world before the next pose.
        // RedCentroid averages all red pixels, so a box left over would drag the result away.
        Step();
    }
}

TEST_F(RendererTest, NothingIsDrawnBehindTheCameraOrWithoutOne) {
    FlatLight(World());
    MakeBox({0, 0, -5}, Vec3(1.0f), {1, 0, 0, 1});
    EXPECT_EQ(RedCentroid(Draw()), Vec2(-1.0f)) << "no camera: nothing of the world";
    // Without a camera not even the sky is drawn, whereas with one it accounts for a draw call of
    // its own.
    EXPECT_EQ(renderer_->DrawCalls(), 0);
    MakeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(RedCentroid(Draw()), Vec2(-1.0f)) << "the box is behind the camera";
}

TEST_F(RendererTest, ThreeHundredObjectsOfThreeShapesTakeOneDrawEach) {
    MakeCamera({0, 10, -30}, {20, 0, 0});
    const engine::MeshShape shapes[] = {engine::MeshShape::Box, engine::MeshShape::Sphere,
                                        engine::MeshShape::Cylinder};
    for (int i = 0; i < 300; ++i) {
        engine::MeshRenderer* renderer =
            MakeBox({(i % 20) - 10.0f, 0.0f, (i / 20) * 2.0f}, Vec3(0.8f),
                    {0.2f + (i % 7) * 0.1f, 0.5f, 0.5f, 1.0f});
        renderer->Shape = shapes[i % 3];
    }
    Draw();
    // The sky, then one instanced draw per shape into the shadow map and one in colour.
    EXPECT_EQ(renderer_->DrawCalls(), 1 + 3 + 3) << "sky, shadows, colours";
    EXPECT_EQ(renderer_->CachedMeshes(), 3u);
}

TEST_F(RendererTest, TransparentObjectsBlendBackToFrontWhateverTheirOrder) {
    FlatLight(World());
    MakeCamera({0, 0, 0}, {0, 0, 0});
    // Listed near first: drawn in list order, the far one would cover the near one.
    MakeBox({0, 0, 5}, {4, 4, 0.1f}, {1, 0, 0, 0.6f});
    MakeBox({0, 0, 8}, {8, 8, 0.1f}, {0, 0, 1, 0.6f});
    Color middle = Draw().At(kWidth / 2, kHeight / 2);
    // Faces towards the camera take 0.9 of the flat ambient light. Blue under,
    // red over: red 0.6 * 0.9, blue 0.4 * 0.6 * 0.9 (the other way round, 0.216 and 0.54).
    EXPECT_THAT(middle, ColorNear(Color{0.54f, 0.0f, 0.216f, 1.0f}, 0.03f));
    // The exact count also shows that the two objects are not merged into one instanced draw,
    // which would lose their order, and that they add no shadow draws here.
    EXPECT_EQ(renderer_->DrawCalls(), 1 + 2) << "the sky, then one draw per transparent object";
}

TEST_F(RendererTest, FogBlendsTowardsItsColourExponentiallyWithDistance) {
    MakeCamera({0, 0, 0}, {0, 0, 0});
    auto* settings = Make("Settings")->AddComponent<engine::RenderSettings>();
    settings->FogColor = {0.9f, 0.2f, 0.9f, 1.0f};
    settings->FogDensity = 0.0f;
    MakeBox({0, 0, 60}, {200, 200, 1}, {0.1f, 0.8f, 0.1f, 1});
    // The wall's colour without fog is measured rather than computed, so the expected mixes below
    // do not depend on how the wall is lit.
    const Color lit = Draw().At(kWidth / 2, kHeight / 2);
    ASSERT_GT(lit.g, lit.r + 0.3f) << "without fog: the wall's own green";
    const float distance = 59.5f;  // to the wall's near face, straight ahead
    for (float density : {0.005f, 0.02f, 0.05f, 0.3f}) {
        SCOPED_TRACE(density);
        settings->FogDensity = density;
        // At density 0.02 this is exp(-1.19), about 0.30: the pixel keeps 30% of the wall's colour
        // and takes 70% of the fog's. At 0.3 practically nothing but fog is left.
        float visibility = std::exp(-density * distance);
        const Color& fog = settings->FogColor;
        Color expected{fog.r + (lit.r - fog.r) * visibility, fog.g + (lit.g - fog.g) * visibility,
                       fog.b + (lit.b - fog.b) * visibility, 1.0f};
        EXPECT_THAT(Draw().At(kWidth / 2, kHeight / 2), ColorNear(expected, 0.015f));
    }
}

TEST_F(RendererTest, AnObjectInTheSunCastsASoftShadowOnTheGround) {
    engine::Camera* camera = MakeCamera({0, 6, -10}, {30, 0, 0});
    Make("Settings")->AddComponent<engine::RenderSettings>()->FogDensity = 0.0f;
    engine::Object* sun = Make("Sun");
    sun->transform.SetRotation(engine::FromEuler({90, 0, 0}));  // straight down
    sun->AddComponent<engine::DirectionalLight>();
    // One unit thick and centred at -0.5, the slab has its top at y = 0, which is why the points
    // sampled below have y = 0.
    engine::MeshRenderer* ground = MakeBox({0, -0.5f, 0}, {40, 1, 40}, {0.8f, 0.8f, 0.8f, 1});
    (void)ground;
    // With the sun straight overhead the shadow lies directly below the box, covering x from 0.25
    // to 1.75 and z from -0.75 to 0.75. Of the sampled points only (1, 0, 0) is inside; moving the
    // box means moving them too.
    MakeBox({1, 2, 0}, Vec3(1.5f), {0.2f, 0.2f, 0.9f, 1});
    engine::Image image = Draw();
    auto ground_at = [&](Vec3 point) {
        Vec3 pixel = camera->WorldToScreenPoint(point);
        return image.At(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
    };
    Color shaded = ground_at({1, 0, 0});
    Color sunlit = ground_at({-1.5f, 0, 0});
    EXPECT_LT(shaded.r, sunlit.r - 0.15f) << "under the box";
    EXPECT_GT(shaded.r, 0.2f) << "shade is soft, never black";
    EXPECT_THAT(ground_at({1, 0, -2.5f}), ColorNear(sunlit, 0.02f)) << "beside the shadow";
}

TEST_F(RendererTest, TheSkyRunsFromItsHorizonColourUpToItsTopColour) {
    MakeCamera({0, 0, 0}, {-30, 0, 0}, 90);  // looking up: the horizon low on the screen
    auto* settings = Make("Settings")->AddComponent<engine::RenderSettings>();
    settings->SkyTopColor = {0.0f, 0.0f, 1.0f, 1.0f};
    settings->SkyHorizonColor = {1.0f, 1.0f, 0.0f, 1.0f};
    Make("Sun")->AddComponent<engine::DirectionalLight>()->Intensity = 0.0f;
    engine::Image image = Draw();
    // Rows count upwards from the bottom, so the last row is the top of the picture. Tilted 30
    // degrees up, the view still ends short of straight overhead, so the colour there is only
    // mostly the top colour and the bounds are loose.
    Color top = image.At(kWidth / 2, kHeight - 1);
    Color low = image.At(kWidth / 2, 0);
    EXPECT_GT(top.b, 0.6f);
    EXPECT_LT(top.r, 0.4f);
    EXPECT_GT(low.r, 0.8f) << "75 degrees below the middle: at the horizon and under it";
    EXPECT_LT(low.b, 0.2f);
}

TEST_F(RendererTest, ParticlesAreDrawnAsCameraFacingQuadsInOneDraw) {
    FlatLight(World());
    MakeCamera({0, 0, 0}, {0, 0, 0});
    engine::Object* object = Make("Sparks");
    object->transform.SetPosition({0, 0, 10});
    auto* effect = object->AddComponent<engine::ParticleEffect>();
    effect->PlayOnEnable = false;
    effect->RateOverTime = 0;
    // Without speed, and with a life of 100 s, the particles stay where they were emitted, so
    // their red is centred on the object, straight ahead of the camera.
    effect->StartSpeed = 0;
    effect->StartSize = 2.0f;
    effect->StartColor = effect->EndColor = {1, 0, 0, 1};
    effect->StartLifetime = 100;
    effect->Emit(5);
    Draw();
    // The draw count with five particles is the yardstick: fifty more must not raise it, so they
    // all have to go into the same draw.
    int base = renderer_->DrawCalls();
    Vec2 drawn = RedCentroid(Draw());
    EXPECT_NEAR(drawn.x, kWidth / 2.0f, 1.5f);
    EXPECT_NEAR(drawn.y, kHeight / 2.0f, 1.5f);
    effect->Emit(50);
    Draw();
    EXPECT_EQ(renderer_->DrawCalls(), base) << "more particles, no more draws";
}

TEST_F(RendererTest, GpuCopiesOfMeshesGoWithTheirMeshes) {
    MakeCamera({0, 0, -5}, {0, 0, 0});
    engine::MeshRenderer* cut = MakeBox({0, 0, 0}, Vec3(1.0f), {1, 1, 1, 1});
    Draw();
    EXPECT_EQ(renderer_->CachedMeshes(), 1u);
    auto piece = std::make_shared<engine::Mesh>(engine::MakeBox({0.5f, 0.5f, 0.5f}));
    cut->SetMesh(piece);
    Draw();
    EXPECT_EQ(renderer_->CachedMeshes(), 2u) << "the box still lives in the shared primitives";
    cut->SetMesh(nullptr);
    // Both owners have to let go before the mesh dies: the renderer through SetMesh(nullptr) and
    // this test through reset(). The GPU copy is then gone after the next Draw, while the shared
    // box stays cached though nothing shows it.
    piece.reset();
    Draw();
    EXPECT_EQ(renderer_->CachedMeshes(), 1u);

    // A broken mesh (indices past its vertices) is neither uploaded nor drawn.
    auto broken = std::make_shared<engine::Mesh>(engine::MakeBox({1, 1, 1}));
    // Three indices are added so that the list still divides into whole triangles; the one thing
    // wrong is 9999, which points past the box's vertices.
    broken->indices.insert(broken->indices.end(), {9999, 0, 1});
    cut->SetMesh(broken);
    Draw();
    EXPECT_EQ(renderer_->CachedMeshes(), 1u);
    EXPECT_EQ(renderer_->DrawCalls(), 1) << "the sky only";
}

}  // namespace
}  // namespace render_test
