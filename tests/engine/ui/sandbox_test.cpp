// The shipped widget sandbox (content/scenes/ui-sandbox.json): it draws text and
// its picture, its button plays the click, its strip scrolls, and its faded
// overlay lets taps through.

#include "engine/audio/audio_source.hpp"
#include "engine/data/content.hpp"
#include "engine/ui/scroll_view.hpp"
#include "ui_fixture.hpp"

namespace ui_test {
namespace {

class WidgetSandbox : public UiTest {
  protected:
    WidgetSandbox() {
        RegisterGlobalTypesOnce();
        content_ = std::make_unique<engine::ContentLibrary>(World(), RAILSTRIKE_CONTENT);
        World().SetBuildList({content_->Source("scenes/ui-sandbox.json")});
    }
    std::unique_ptr<engine::ContentLibrary> content_;
};

TEST_F(WidgetSandbox, ItDrawsTapsAndScrolls) {
    ASSERT_TRUE(World().LoadSceneNow(0)) << testing::PrintToString(World().LastLoadErrors());
    Step();
    const engine::UiDrawData& data = Ui().DrawData();
    bool font = false, picture = false;
    for (const engine::UiBatch& batch : data.batches) {
        font =
            font || (batch.texture && batch.texture->format == engine::CpuTexture::Format::Alpha8);
        picture = picture || (batch.texture && batch.texture->width == 32);
    }
    EXPECT_TRUE(font && picture);

    auto* click = World().FindObject("Sounds")->GetComponent<engine::AudioSource>();
    Press(2, {540, 240});  // PLAY
    Release(3, {540, 240});
    Step(2);
    EXPECT_TRUE(click->IsPlaying());

    auto* strip = World().FindObject("Shop")->GetComponent<engine::ScrollView>();
    Press(4, {200, 860});
    for (int i = 1; i <= 10; ++i)
        Move(4 + i, {200.0f - 20.0f * i, 860});
    Release(14, {0, 860});
    Step(11);
    EXPECT_LT(strip->Content->AnchoredPosition.x, -200.0f);

    EXPECT_EQ(Ui().HitTest({540, 50}), nullptr);  // the hint overlay takes nothing
}

}  // namespace
}  // namespace ui_test
