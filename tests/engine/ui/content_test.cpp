// Widgets as level data writes them: every field by name, and a button whose
// click calls an operation bound in the scene.

#include <filesystem>

#include "engine/data/content.hpp"
#include "engine/data/validate.hpp"
#include "engine/ui/grid_layout.hpp"
#include "engine/ui/register.hpp"
#include "engine/ui/scroll_view.hpp"
#include "scratch_files.hpp"
#include "ui_fixture.hpp"

namespace ui_test {
namespace {

// Writes scene JSON into a scratch folder, loads it through the content library and checks the
// widgets that come out, including what a click on a loaded button does. Load carries text from
// file to build list to live objects, and tests then look these up by name or type. Counter is a
// component known only to these tests: the fixture registers it globally before a scene can name
// it and removes it afterwards. The last test skips Load and has the validator read the folder
// directly.
class Counter : public engine::Component {
  public:
    int32_t count = 0;
    // Adds 1 where the scenes have Add bring 10, so the total shows which operations ran.
    void Bump() { ++count; }
    void Add(int32_t amount) { count += amount; }
};

class WidgetContent : public UiTest {
  protected:
    // The test's own type is registered for this test only.
    WidgetContent() : root_(testing_support::MakeScratchFolder("railstrike-widgets")) {
        RegisterGlobalTypesOnce();
        engine::TypeRegistry::Global()
            .Component<Counter>()
            .Operation("Bump", &Counter::Bump)
            .Operation("Add", &Counter::Add);
        content_ = std::make_unique<engine::ContentLibrary>(World(), root_);
    }
    // Undoes the setup in reverse: the library goes first, while its folder and the Counter
    // registration still exist. The registry is global, so a Counter left in it would outlive this
    // test.
    ~WidgetContent() override {
        content_.reset();
        engine::TypeRegistry::Global().Remove<Counter>();
        std::filesystem::remove_all(root_);
    }
    // The build list holds just this one scene, hence index 0. Returns false when the scene
    // doesn't load; the reasons are then in World().LastLoadErrors().
    bool Load(const std::string& text) {
        testing_support::WriteFile(root_, "scenes/s.json", text);
        World().SetBuildList({content_->Source("scenes/s.json")});
        return World().LoadSceneNow(0);
    }

    std::filesystem::path root_;
    std::unique_ptr<engine::ContentLibrary> content_;
};

TEST_F(WidgetContent, EveryWidgetFieldIsSetByName) {
    ASSERT_TRUE(Load(R"({"format": 1, "objects": [
      {"name": "Score", "components": [{"type": "Counter"}]},
      {"name": "UI", "components": [{"type": "Canvas", "ReferenceResolution": [720, 1280], "SortOrder": 2}],
       "children": [
        {"name": "Menu", "components": [
          {"type": "CanvasGroup", "Alpha": 0.5, "Interactable": false, "ReceivesPointerEvents": false},
          {"type": "RectTransform", "AnchorMin": [0, 0], "AnchorMax": [1, 0.5], "Pivot": [0, 1],
           "AnchoredPosition": [5, 6], "SizeDelta": [-10, 20]},
          {"type": "GridLayout", "CellSize": [90, 80], "Spacing": [4, 5], "Constraint": "FixedRowCount", "ConstraintCount": 1},
          {"type": "ScrollView", "Content": "/UI/Menu", "Horizontal": false, "Vertical": true,
           "Inertia": false, "DecelerationRate": 0.5, "ClipContent": false}]},
        {"name": "Bar", "components": [
          {"type": "Image", "Color": "#ff000080", "Shape": "RoundedRectangle", "CornerRadius": 8,
           "Fill": "Radial", "FillAmount": 1.5, "PointerTarget": false},
          {"type": "Text", "Content": "25%", "FontSize": 30, "Color": [0, 1, 0], "Horizontal": "Right",
           "Vertical": "Bottom", "PointerTarget": true},
          {"type": "Button", "Interactable": false, "NormalColor": "#eeeeee", "PressedColor": "#cccccc",
           "DisabledColor": "#00000000", "OnClick": [{"target": "/Score", "operation": "Bump"},
                                                     {"target": "/Score", "operation": "Add", "argument": 10}]}]}
      ]}]})"))
        << testing::PrintToString(World().LastLoadErrors());
    auto* canvas = World().FindFirst<engine::Canvas>();
    EXPECT_EQ(canvas->ReferenceResolution, Vec2(720, 1280));
    EXPECT_EQ(canvas->SortOrder, 2);
    engine::Object* menu = World().FindObject("Menu");
    auto* group = menu->GetComponent<engine::CanvasGroup>();
    EXPECT_FLOAT_EQ(group->Alpha, 0.5f);
    EXPECT_FALSE(group->Interactable);
    EXPECT_FALSE(group->ReceivesPointerEvents);
    auto* rect = menu->GetComponent<engine::RectTransform>();
    EXPECT_EQ(rect->AnchorMax, Vec2(1, 0.5f));
    EXPECT_EQ(rect->Pivot, Vec2(0, 1));
    EXPECT_EQ(rect->AnchoredPosition, Vec2(5, 6));
    EXPECT_EQ(rect->SizeDelta, Vec2(-10, 20));
    auto* grid = menu->GetComponent<engine::GridLayout>();
    EXPECT_EQ(grid->CellSize, Vec2(90, 80));
    EXPECT_EQ(grid->Spacing, Vec2(4, 5));
    EXPECT_EQ(grid->Constraint, engine::GridConstraint::FixedRowCount);
    EXPECT_EQ(grid->ConstraintCount, 1);
    auto* scroll = menu->GetComponent<engine::ScrollView>();
    // The scene gives Content as an object path, "/UI/Menu", and the field ends up pointing at
    // that object's RectTransform. Menu is also the object that holds the ScrollView, so rect
    // serves for both checks.
    EXPECT_EQ(scroll->Content.Get(), rect);
    // Passes only if all three are false.
    EXPECT_FALSE(scroll->Horizontal || scroll->Inertia || scroll->ClipContent);
    EXPECT_TRUE(scroll->Vertical);
    EXPECT_FLOAT_EQ(scroll->DecelerationRate, 0.5f);
    engine::Object* bar = World().FindObject("Bar");
    auto* image = bar->GetComponent<engine::Image>();
    // "#ff000080" is read as red, green, blue, alpha: ff gives 1, and 80 is 128 of 255, about 0.5.
    EXPECT_EQ(image->Color, (engine::Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(image->Shape, engine::ImageShape::RoundedRectangle);
    EXPECT_FLOAT_EQ(image->CornerRadius, 8.0f);
    EXPECT_EQ(image->Fill, engine::FillMethod::Radial);
    EXPECT_FLOAT_EQ(image->FillAmount, 1.0f);  // clamped when created
    EXPECT_FALSE(image->PointerTarget);
    auto* text = bar->GetComponent<engine::Text>();
    EXPECT_EQ(text->Content, "25%");
    EXPECT_FLOAT_EQ(text->FontSize, 30.0f);
    // The scene lists three numbers, [0, 1, 0]; the omitted alpha becomes 1.
    EXPECT_EQ(text->Color, (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(text->Horizontal, engine::HorizontalAlignment::Right);
    EXPECT_EQ(text->Vertical, engine::VerticalAlignment::Bottom);
    EXPECT_TRUE(text->PointerTarget);
    auto* button = bar->GetComponent<engine::Button>();
    EXPECT_FALSE(button->Interactable);
    // With eight digits the last pair is alpha, so "#00000000" is fully transparent, not opaque
    // black.
    EXPECT_EQ(button->DisabledColor, (engine::Color{0, 0, 0, 0}));
    // Only the number of bindings is checked here; the click test below runs the same two.
    EXPECT_EQ(button->OnClick.size(), 2u);
}

TEST_F(WidgetContent, AClickCallsTheOperationsBoundInTheScene) {
    ASSERT_TRUE(Load(R"({"format": 1, "objects": [
      {"name": "Score", "components": [{"type": "Counter"}]},
      {"name": "UI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Play", "components": [
          {"type": "RectTransform", "AnchorMin": [0, 0], "AnchorMax": [0, 0], "AnchoredPosition": [200, 200]},
          {"type": "Image"},
          {"type": "Button", "OnClick": [{"target": "/Score", "operation": "Bump"},
                                         {"target": "/Score", "operation": "Add", "argument": 10}]}]}]}]})"))
        << testing::PrintToString(World().LastLoadErrors());
    // Fixes the screen size before any frame is stepped, so the pointer position below is met by a
    // known layout.
    engine::Screen::SetSize(1080, 1920);
    auto* counter = World().FindFirst<Counter>();
    // Press and release are set for the next two frames, counted from the current one: at frame
    // count 0 they fall on frames 1 and 2, and Step(3) goes past both. Both use (200, 200), the
    // button's AnchoredPosition from its (0, 0) anchors, so the release lands where the press did
    // and counts as a click.
    Pointer().Queue({World().GetTime().FrameCount() + 1, engine::PointerAction::Down, {200, 200}});
    Pointer().Queue({World().GetTime().FrameCount() + 2, engine::PointerAction::Up, {200, 200}});
    Step(3);
    // Bump adds 1 and Add adds its argument 10. A second click would give 22, and a lost binding
    // 10 or 1.
    EXPECT_EQ(counter->count, 11);
}

TEST_F(WidgetContent, ABadFieldValueIsReportedWhereItStands) {
    EXPECT_FALSE(Load(R"({"format": 1, "objects": [{"name": "UI", "components": [
        {"type": "Image", "Fill": "Diagonal"}]}]})"));
    ASSERT_EQ(World().LastLoadErrors().size(), 1u);
    // The path leads to the bad value by position: first object, first component, field Fill.
    EXPECT_THAT(World().LastLoadErrors()[0], testing::HasSubstr("/objects/0/components/0/Fill"));
    // This word isn't in the scene text, so the message must say more than repeat the rejected
    // "Diagonal".
    EXPECT_THAT(World().LastLoadErrors()[0], testing::HasSubstr("Horizontal"));
}

// The validator gets only the folder, so project.json has to be written too, to name the scene.
TEST_F(WidgetContent, ValidationWarnsAboutWidgetsThatCanNeverWork) {
    testing_support::WriteFile(root_, "project.json",
                               R"({"format": 1, "version": "1", "scenes": ["scenes/s.json"]})");
    testing_support::WriteFile(root_, "scenes/s.json", R"({"format": 1, "objects": [
  {"name": "Stray", "components": [{"type": "Image"}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Fine", "components": [{"type": "Text"}, {"type": "Button"}]},
    {"name": "Strip", "components": [{"type": "ScrollView"}]}]}]})");
    engine::ValidationReport report = engine::ValidateContent(root_);
    // Both findings are warnings: they show up in the list without making the report count as
    // failed.
    EXPECT_FALSE(report.problems.HasErrors());
    std::vector<std::string> warnings;
    for (const engine::Problem& problem : report.problems.List())
        warnings.push_back(problem.message);
    // The match is exact apart from order, so a third message fails the test. That covers "Fine"
    // as well: its Text has a Canvas above it, on "/UI", and must not be mentioned.
    EXPECT_THAT(
        warnings,
        testing::UnorderedElementsAre(
            testing::HasSubstr("\"/Stray\": this image or text has no Canvas on it or above it"),
            testing::HasSubstr("\"/UI/Strip\": the ScrollView has no Content")));
}

}  // namespace
}  // namespace ui_test
