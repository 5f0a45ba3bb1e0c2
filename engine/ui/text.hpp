#pragma once
// A text widget: its content laid out in its rectangle (see text_layout.hpp for
// what is shown). Disabling the component hides the text.

#include <string>

#include "engine/ui/graphic.hpp"
#include "engine/ui/text_layout.hpp"

namespace engine {

class Text : public Graphic {
  public:
    // Labels sit on buttons and panels: they let the pointer through unless asked.
    Text() { PointerTarget = false; }

    // Content limit of Content: a label or a paragraph, never a book, so laying
    // it out and building its quads stays far below a frame.
    static constexpr std::size_t kMaxContentBytes = 4096;

    std::string Content;
    float FontSize = 48.0f;  // canvas units
    engine::Color Color;
    HorizontalAlignment Horizontal = HorizontalAlignment::Center;
    VerticalAlignment Vertical = VerticalAlignment::Middle;

    void Draw(const GraphicFrame& frame) const override;
};

}  // namespace engine
