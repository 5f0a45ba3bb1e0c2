#include "engine/ui/text.hpp"

namespace engine {

void Text::Draw(const GraphicFrame& frame) const {
    if (Content.empty()) return;
    static TextLayout layout;  // reused: the interface draws on the main thread only
    LayoutText(frame.font, Content, FontSize * frame.scale, frame.rect, Horizontal, Vertical,
               layout);
    EmitText(frame.mesh, frame.font, layout, Multiply(Color, frame.tint));
}

}  // namespace engine
