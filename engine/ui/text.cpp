#include "engine/ui/text.hpp"

namespace engine {

void Text::Draw(const GraphicFrame& frame) const {
    if (Content.empty()) return;
    TextLayout layout =
        LayoutText(frame.font, Content, FontSize * frame.scale, frame.rect, Horizontal, Vertical);
    EmitText(frame.mesh, frame.font, layout, Multiply(Color, frame.tint));
}

}  // namespace engine
