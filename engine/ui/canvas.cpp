/*
 * Computes the canvas scale, ties canvases to the world's UI system and checks canvas groups.
 * Switching a canvas on or off tells that system to refresh its list.
 */
#include "engine/ui/canvas.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

float Canvas::ScaleFor(int screen_width, int screen_height) const {
    float reference_width =
        ReferenceResolution.x > 0.0f ? ReferenceResolution.x : kReferenceResolution.x;
    float reference_height =
        ReferenceResolution.y > 0.0f ? ReferenceResolution.y : kReferenceResolution.y;
    // A 1440x1280 window with the 1080x1920 reference gives min(1.33, 0.67) = 0.67: height
    // decides, and the canvas is 2160 units wide.
    float scale = std::min(static_cast<float>(screen_width) / reference_width,
                           static_cast<float>(screen_height) / reference_height);
    return scale > 0.0f ? scale : 1.0f;
}

void Canvas::OnCreated() {
    // The world's UI system lays out and draws every canvas from now on.
    GetObject().GetWorld().System<UiSystem>();
}

void Canvas::OnEnabled() {
    UiSystem::Of(GetObject().GetWorld()).CanvasesChanged();
}

void Canvas::OnDisabled() {
    UiSystem::Of(GetObject().GetWorld()).CanvasesChanged();
}

bool GroupsAllowInteraction(const Object& object) {
    // One blocking group on the way to the root is enough; an interactable group nearer the object
    // cannot override it.
    for (const Object* at = &object; at; at = at->Parent())
        for (const CanvasGroup* group : at->GetComponents<CanvasGroup>())
            if (group->IsActiveAndEnabled() && !group->Interactable) return false;
    return true;
}

}  // namespace engine
