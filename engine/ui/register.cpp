/*
 * Describes the widget types to a TypeRegistry, pairing each name with a C++ enumerator, member or
 * function. RegisterUiTypes is the full entry point and runs the enumerations, the layout types
 * and the widget types in turn, then adds the scene checks. RegisterSpriteAsset can also be called
 * alone, and the widget step calls it too. Nothing is kept here: apart from the scene checks, all
 * results go into the registry that is passed along.
 */
#include "engine/ui/register.hpp"

#include "engine/data/operations.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/camera_view.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/checks.hpp"
#include "engine/ui/grid_layout.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/text.hpp"

namespace engine {
namespace {

// The lists are written by hand, so a new enumerator has no name in the registry until it gets an
// entry here. The strings do not follow a rename in C++ either; changing one changes the name that
// is registered.
void RegisterEnums(TypeRegistry& registry) {
    registry.Enum<ImageShape>("ImageShape", {{"Rectangle", ImageShape::Rectangle},
                                             {"RoundedRectangle", ImageShape::RoundedRectangle},
                                             {"Circle", ImageShape::Circle}});
    registry.Enum<FillMethod>(
        "FillMethod", {{"Horizontal", FillMethod::Horizontal}, {"Radial", FillMethod::Radial}});
    registry.Enum<HorizontalAlignment>("HorizontalAlignment",
                                       {{"Left", HorizontalAlignment::Left},
                                        {"Center", HorizontalAlignment::Center},
                                        {"Right", HorizontalAlignment::Right}});
    registry.Enum<VerticalAlignment>("VerticalAlignment", {{"Top", VerticalAlignment::Top},
                                                           {"Middle", VerticalAlignment::Middle},
                                                           {"Bottom", VerticalAlignment::Bottom}});
    registry.Enum<GridConstraint>("GridConstraint",
                                  {{"Flexible", GridConstraint::Flexible},
                                   {"FixedColumnCount", GridConstraint::FixedColumnCount},
                                   {"FixedRowCount", GridConstraint::FixedRowCount}});
}

// Only settings are listed. What the layout pass or a drag works out, such as the screen rectangle
// of a RectTransform or the velocity of a ScrollView, has no field here.
void RegisterLayoutTypes(TypeRegistry& registry) {
    registry.Component<Canvas>()
        .Field("ReferenceResolution", &Canvas::ReferenceResolution)
        .Field("SortOrder", &Canvas::SortOrder);
    registry.Component<CanvasGroup>()
        .Field("Alpha", &CanvasGroup::Alpha)
        .Field("Interactable", &CanvasGroup::Interactable)
        .Field("ReceivesPointerEvents", &CanvasGroup::ReceivesPointerEvents);
    registry.Component<RectTransform>()
        .Field("AnchorMin", &RectTransform::AnchorMin)
        .Field("AnchorMax", &RectTransform::AnchorMax)
        .Field("Pivot", &RectTransform::Pivot)
        .Field("AnchoredPosition", &RectTransform::AnchoredPosition)
        .Field("SizeDelta", &RectTransform::SizeDelta);
    registry.Component<GridLayout>()
        .Field("CellSize", &GridLayout::CellSize)
        .Field("Spacing", &GridLayout::Spacing)
        .Field("Constraint", &GridLayout::Constraint)
        .Field("ConstraintCount", &GridLayout::ConstraintCount);
    // StopMovement is registered as an operation, a function to call, where the entries before it
    // point at data members.
    registry.Component<ScrollView>()
        .Field("Content", &ScrollView::Content)
        .Field("Horizontal", &ScrollView::Horizontal)
        .Field("Vertical", &ScrollView::Vertical)
        .Field("Inertia", &ScrollView::Inertia)
        .Field("DecelerationRate", &ScrollView::DecelerationRate)
        .Field("ClipContent", &ScrollView::ClipContent)
        .Operation("StopMovement", &ScrollView::StopMovement);
}

// The Sprite asset comes first, ahead of Image, whose Sprite field points to one.
void RegisterWidgetTypes(TypeRegistry& registry) {
    RegisterSpriteAsset(registry);
    // The member pointer for FillAmount bypasses SetFillAmount, so a value of 1.5 can stand in the
    // field until OnCreated clamps it; drawing uses the clamped value in any case. PointerTarget
    // is inherited, so its member pointer has the type of the base class that declares it.
    registry.Component<Image>()
        .Field("Color", &Image::Color)
        .Field("Sprite", &Image::Sprite)
        .Field("Shape", &Image::Shape)
        .Field("CornerRadius", &Image::CornerRadius)
        .Field("Fill", &Image::Fill)
        .Field("FillAmount", &Image::FillAmount)
        .Field("PointerTarget", &Image::PointerTarget);
    registry.Component<CameraView>()
        .Field("Camera", &CameraView::Camera)
        .Field("PointerTarget", &CameraView::PointerTarget);
    // Content is the one field here registered with a limit, taken from the constant in Text so
    // that the number is kept in one place.
    registry.Component<Text>()
        .Field("Content", &Text::Content, AtMost(Text::kMaxContentBytes))
        .Field("FontSize", &Text::FontSize)
        .Field("Color", &Text::Color)
        .Field("Horizontal", &Text::Horizontal)
        .Field("Vertical", &Text::Vertical)
        .Field("PointerTarget", &Text::PointerTarget);
    registry.Component<Button>()
        .Field("Interactable", &Button::Interactable)
        .Field("NormalColor", &Button::NormalColor)
        .Field("PressedColor", &Button::PressedColor)
        .Field("DisabledColor", &Button::DisabledColor)
        .Field("OnClick", &Button::OnClick)
        .Operation("Click", &Button::Click);
}

}  // namespace

// Ties the .png extension to LoadPng, which reports its problems and returns null when a picture
// is refused.
void RegisterSpriteAsset(TypeRegistry& registry) {
    registry.Asset<Sprite>("Sprite", "images").LoadFile(".png", &LoadPng);
}

void RegisterUiTypes(TypeRegistry& registry) {
    RegisterEnums(registry);
    RegisterLayoutTypes(registry);
    RegisterWidgetTypes(registry);
    // Takes no registry, unlike the three calls before it.
    AddUiSceneChecks();
}

}  // namespace engine
