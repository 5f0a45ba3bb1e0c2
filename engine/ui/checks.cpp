/*
 * Walks a scene's objects and warns about widgets without a canvas and scroll views without
 * content. AddUiSceneChecks() registers the walk under the name "ui"; the context passed in
 * supplies both the scene and the way to warn.
 */
#include "engine/ui/checks.hpp"

#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"
#include "engine/data/scene_checks.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/grid_layout.hpp"
#include "engine/ui/scroll_view.hpp"

namespace engine {
namespace {

// The first widget type on `object`, for the message; nullptr for none.
const char* WidgetOn(const Object& object) {
    // The order decides the wording: an object with both a Graphic and a Button is reported once,
    // as an image or text.
    if (object.GetComponent<Graphic>()) return "this image or text";
    if (object.GetComponent<Button>()) return "this Button";
    if (object.GetComponent<ScrollView>()) return "this ScrollView";
    if (object.GetComponent<GridLayout>()) return "this GridLayout";
    return nullptr;
}

void CheckWidgets(const SceneCheckContext& context) {
    context.scene.VisitObjects([&](Object& object) {
        const char* widget = WidgetOn(object);
        if (widget && !object.GetComponentInParent<Canvas>())
            context.Warn(object,
                         std::string(widget) +
                             " has no Canvas on it or above it: it is never drawn or tapped");
        // Independent of the canvas check, so one object can get both warnings.
        for (const ScrollView* scroll : object.GetComponents<ScrollView>())
            if (!scroll->Content)
                context.Warn(object, "the ScrollView has no Content: drags move nothing");
        return true;
    });
}

}  // namespace

void AddUiSceneChecks() {
    SceneChecks::Add("ui", CheckWidgets);
}

}  // namespace engine
