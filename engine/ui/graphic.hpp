#pragma once
// The base of widgets that draw: images and texts. A graphic fills its
// object's rectangle; `PointerTarget` makes it catch the pointer there.

#include "engine/core/component.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/ui_mesh.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

// What a graphic draws into, for one frame.
struct GraphicFrame {
    UiMeshBuilder& mesh;
    Font& font;
    UiRect rect;         // the object's rectangle, screen pixels
    float scale = 1.0f;  // pixels per canvas unit
    Color tint;          // canvas-group alpha and button tint, multiplied with the colour
};

class Graphic : public Component {
  public:
    bool PointerTarget = true;

    virtual void Draw(const GraphicFrame& frame) const = 0;
};

inline Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace engine
