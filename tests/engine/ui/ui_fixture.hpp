#pragma once
// A headless world with a canvas on a screen of the reference size (one canvas
// unit is one pixel unless a test changes the screen), helpers that build widgets,
// and scripted pointer input.

#include <gmock/gmock.h>

#include <cmath>
#include <string>

#include "engine/audio/register.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/input/pointer.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/register.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"
#include "headless_world.hpp"

namespace ui_test {

using engine::Vec2;

// Notes each pointer notice as "<object>:<what>".
class Recorder : public engine::Component, public engine::PointerHandler {
  public:
    bool TakesDrags = false;
    Vec2 dragged{0.0f};  // sum of drag deltas
    Vec2 last_press_position{0.0f};

    void OnPointerDown(const engine::PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(const engine::PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(const engine::PointerEventData& e) override { Note("click", e); }
    void OnBeginDrag(const engine::PointerEventData& e) override { Note("begin", e); }
    void OnDrag(const engine::PointerEventData& e) override {
        dragged += e.delta;
        Note("drag", e);
    }
    void OnEndDrag(const engine::PointerEventData& e) override { Note("end", e); }
    bool HandlesDrag() const override { return TakesDrags; }

  private:
    void Note(const char* what, const engine::PointerEventData& e) {
        last_press_position = e.press_position;
        testing_support::Note(GetObject().Name() + ":" + what);
    }
};

class UiTest : public testing_support::HeadlessWorld {
  protected:
    UiTest() {
        engine::Screen::SetSize(1080, 1920);
        canvas_ = Make("Canvas");
        canvas_->AddComponent<engine::Canvas>();
        canvas_->AddComponent<engine::RectTransform>();
    }
    ~UiTest() override { engine::Screen::SetSize(720, 1280); }

    engine::UiSystem& Ui() { return engine::UiSystem::Of(World()); }
    engine::PointerInput& Pointer() { return engine::PointerInput::Of(World()); }

    // A rectangle anchored at one point of its parent, pivot at its centre.
    engine::RectTransform* Rect(engine::Object* object, Vec2 anchor, Vec2 position, Vec2 size) {
        auto* rect = object->AddComponent<engine::RectTransform>();
        rect->AnchorMin = rect->AnchorMax = anchor;
        rect->AnchoredPosition = position;
        rect->SizeDelta = size;
        return rect;
    }
    // An image whose centre is `centre` in a parent laid out from the canvas's bottom left.
    engine::Image* Panel(const std::string& name, Vec2 centre, Vec2 size,
                         engine::Object* parent = nullptr) {
        engine::Object* object = Make(name, parent ? parent : canvas_);
        Rect(object, {0, 0}, centre, size);
        return object->AddComponent<engine::Image>();
    }
    engine::Button* ButtonAt(const std::string& name, Vec2 centre, Vec2 size,
                             engine::Object* parent = nullptr) {
        engine::Image* image = Panel(name, centre, size, parent);
        auto* button = image->GetObject().AddComponent<engine::Button>();
        button->Clicked().Add([name] { testing_support::Note(name + ":clicked"); });
        return button;
    }

    void Press(uint64_t frame, Vec2 at) {
        Pointer().Queue({frame, engine::PointerAction::Down, at});
    }
    void Move(uint64_t frame, Vec2 at) {
        Pointer().Queue({frame, engine::PointerAction::Move, at});
    }
    void Release(uint64_t frame, Vec2 at) {
        Pointer().Queue({frame, engine::PointerAction::Up, at});
    }

    const engine::UiDrawData& Draw() { return Ui().Build(1080, 1920); }

    engine::Object* canvas_;
};

// Bound operations are called through the global registry, so scenes that bind
// them are read with it: the widget and audio types go there once per test
// program, as the app registers them.
inline void RegisterGlobalTypesOnce() {
    static const bool registered = [] {
        engine::RegisterAudioTypes(engine::TypeRegistry::Global());
        engine::RegisterUiTypes(engine::TypeRegistry::Global());
        return true;
    }();
    (void)registered;
}

// Total area of the triangles of a draw data, in square pixels.
inline float TriangleArea(const engine::UiDrawData& data) {
    float area = 0.0f;
    for (std::size_t i = 0; i + 2 < data.indices.size(); i += 3) {
        Vec2 a = data.vertices[data.indices[i]].position;
        Vec2 b = data.vertices[data.indices[i + 1]].position;
        Vec2 c = data.vertices[data.indices[i + 2]].position;
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

inline engine::UiRect VertexBounds(const engine::UiDrawData& data) {
    engine::UiRect bounds{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (const engine::UiVertex& v : data.vertices) {
        bounds.min = glm::min(bounds.min, v.position);
        bounds.max = glm::max(bounds.max, v.position);
    }
    return bounds;
}

}  // namespace ui_test
