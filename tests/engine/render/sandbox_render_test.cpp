// The render sandbox drawn offscreen at the phone's size: objects of known
// colour where the camera projects them, sky above, fog that pales the distant
// pillars, the sparks, a handful of draws, and the PNG file it writes.

#include <gmock/gmock.h>
#include <stb_image.h>

#include <set>

#include "engine/render/png_file.hpp"
#include "engine/render/render_list.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/ui/register.hpp"
#include "gpu_fixture.hpp"

namespace render_test {
namespace {

using engine::Color;
using engine::Vec3;

// Adds up the absolute differences of red, green and blue and leaves alpha out. Black against
// white gives 3, equal colours give 0.
float Distance(Color a, Color b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

class SandboxRenderTest : public GpuTest {
  protected:
    // The sandbox carries a canvas too: its widgets must load, though only the
    // world is drawn here.
    SandboxRenderTest() : GpuTest(RAILSTRIKE_CONTENT) { engine::RegisterUiTypes(registry_); }

    void SetUp() override {
        GpuTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this one has to stop
        // by itself before it touches the world.
        if (IsSkipped()) return;
        engine::Screen::SetSize(720, 1280);
        ASSERT_TRUE(World().LoadSceneNow(content_->Source("scenes/render-sandbox.json"), -1))
            << testing::PrintToString(World().LastLoadErrors());
        Step(30);
        camera_ = engine::Camera::Main();
        // A fatal failure in SetUp keeps the test body from running, so PixelOf can use camera_
        // without a check of its own.
        ASSERT_NE(camera_, nullptr);
    }

    // The pixel under an object's origin.
    Color PixelOf(const engine::Image& image, const char* name) {
        engine::Object* object = World().FindObject(name);
        // ASSERT_NE cannot be used in a function that returns a value, so a missing object is
        // recorded as a failure and a default colour is returned.
        EXPECT_NE(object, nullptr) << name;
        if (!object) return {};
        Vec3 at = camera_->WorldToScreenPoint(object->transform.Position());
        // Truncation picks the pixel that contains the point: x = 100.7 reads column 100.
        return image.At(static_cast<int>(at.x), static_cast<int>(at.y));
    }

    engine::Camera* camera_ = nullptr;
};

TEST_F(SandboxRenderTest, ObjectsShowTheirColoursWhereTheCameraPutsThem) {
    engine::Image image = Draw();
    std::set<uint32_t> colours;
    // Keeps the top five bits of each channel and packs them into one 15-bit key, so that tiny
    // shading differences mostly fall together. The bytes 255, 128, 0 become 31, 16, 0 and the key
    // 31 * 1024 + 16 * 32 = 32256.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4)
        colours.insert(image.pixels[i] >> 3 << 10 | image.pixels[i + 1] >> 3 << 5 |
                       image.pixels[i + 2] >> 3);
    EXPECT_GT(colours.size(), 200u) << "a blank or flat frame";

    Color crate = PixelOf(image, "Red Crate");
    // Channels are compared with each other and not with a fixed colour, which leaves room for
    // lighting to brighten or darken the object.
    EXPECT_GT(crate.r, crate.g + 0.3f);
    EXPECT_GT(crate.r, crate.b + 0.3f);
    Color ball = PixelOf(image, "Blue Ball");
    EXPECT_GT(ball.b, ball.r + 0.3f);
    Color drum = PixelOf(image, "Yellow Drum");
    // Yellow needs both red and green well above blue, so the weaker of the two is tested.
    EXPECT_GT(std::min(drum.r, drum.g), drum.b + 0.3f);
    EXPECT_LT(renderer_->DrawCalls(), 20);
}

TEST_F(SandboxRenderTest, TheSkyIsAboveAndFogPalesTheDistance) {
    engine::Image image = Draw();
    // The fog colour is read from the loaded world, so the test follows the scene if its fog is
    // changed.
    engine::SceneLighting lighting = engine::GatherLighting(World());
    Color fog{lighting.fog_color.r, lighting.fog_color.g, lighting.fog_color.b, 1};
    // Rows count from the bottom, so 1279 is the top row of a 1280-pixel frame and 360 its middle
    // column.
    Color top = image.At(360, 1279);
    EXPECT_GT(top.b, top.r + 0.2f) << "blue sky at the top";
    Color near_pillar = PixelOf(image, "Pillar 1");
    Color far_pillar = PixelOf(image, "Pillar 5");
    // If the near pillar is 1.2 away from the fog colour, the far one must be less than 0.6 away.
    EXPECT_LT(Distance(far_pillar, fog), 0.5f * Distance(near_pillar, fog));
    Color near_ground = image.At(60, 40);
    EXPECT_GT(near_ground.g, near_ground.b + 0.2f) << "green grass in front";
}

TEST_F(SandboxRenderTest, TheSparksAreDrawn) {
    engine::Image with = Draw();
    // No Step runs between the two draws, so the world stands still and the sparks are what
    // differs.
    World().FindObject("Sparks")->SetActive(false);
    engine::Image without = Draw();
    int changed = 0;
    // Counts changed bytes, not pixels: one pixel can add up to four.
    for (std::size_t i = 0; i < with.pixels.size(); ++i)
        changed += with.pixels[i] != without.pixels[i];
    EXPECT_GT(changed, 200);
}

TEST_F(SandboxRenderTest, ThePngFileHoldsTheFrameTopRowFirst) {
    engine::Image image = Draw();
    // The process id keeps test processes running side by side from writing to the same file.
    std::filesystem::path file =
        root_.parent_path() / ("sandbox-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(engine::WritePng(file, image, error)) << error;
    int width = 0, height = 0, channels = 0;
    // Asking for 4 channels gives RGBA bytes whatever the file holds, matching the layout of
    // image.pixels.
    uint8_t* read = stbi_load(file.c_str(), &width, &height, &channels, 4);
    // The pixels are in memory by now, and removing the file before the assertions means a failed
    // one leaves nothing behind.
    std::filesystem::remove(file);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(width, 720);
    ASSERT_EQ(height, 1280);
    bool same = true;
    // The image starts with its bottom row and the file with its top row, so row y is compared
    // with file row height - 1 - y: image row 0 with file row 1279. The loop ends at the first row
    // that differs.
    for (int y = 0; y < height && same; ++y)
        same = std::equal(read + (height - 1 - y) * width * 4, read + (height - y) * width * 4,
                          image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width * 4);
    stbi_image_free(read);
    EXPECT_TRUE(same);

    // Both kinds of failure must come back as false: a folder that does not exist, with the path
    // named in the error, and an image without pixels.
    EXPECT_FALSE(engine::WritePng(root_ / "no such folder" / "x.png", image, error));
    EXPECT_THAT(error, testing::HasSubstr("no such folder"));
    EXPECT_FALSE(engine::WritePng(file, engine::Image{}, error));
}

}  // namespace
}  // namespace render_test
