#pragma once
// The root of a user interface drawn in screen space, and groups that fade or
// switch off input for a whole subtree.

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

// Widgets under a canvas are laid out in canvas units. The canvas is the whole
// window, scaled so that the reference resolution fits inside it: the scale is
// the smaller of width / reference width and height / reference height. On a
// window of the reference's aspect (720x1280 for 1080x1920) the canvas is the
// reference size exactly; a wider window gives a wider canvas of the reference
// height, a taller one a taller canvas of the reference width. Canvases draw in
// `SortOrder` (higher on top), then scene order; a canvas under another canvas
// is part of it.
inline constexpr Vec2 kReferenceResolution{1080.0f, 1920.0f};

class Canvas : public Component {
  public:
    Vec2 ReferenceResolution = kReferenceResolution;
    int32_t SortOrder = 0;

    // Pixels per canvas unit on a screen of that size: positive (an empty screen
    // gives 1); a side of the reference that is not positive counts as the
    // default's side.
    float ScaleFor(int screen_width, int screen_height) const;

  protected:
    void OnCreated() override;
    // The UI system keeps its list of canvases until one is switched on or off.
    void OnEnabled() override;
    void OnDisabled() override;
};

// Applies to its object and every descendant: colours are multiplied by the
// product of the groups' `Alpha`; a group that is not `Interactable` makes the
// buttons under it ignore clicks (they still take the pointer); a group that
// does not `ReceivesPointerEvents` takes nothing and blocks nothing: the pointer
// goes to whatever lies beneath. A disabled group has no effect.
class CanvasGroup : public Component {
  public:
    float Alpha = 1.0f;
    bool Interactable = true;
    bool ReceivesPointerEvents = true;
};

// False when a live canvas group on `object` or an ancestor is not interactable.
bool GroupsAllowInteraction(const Object& object);

}  // namespace engine
