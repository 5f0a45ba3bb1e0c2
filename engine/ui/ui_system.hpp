#pragma once
// Lays out every canvas of the world, routes the pointer to its widgets and
// builds the triangles the renderer draws on top of the world.
//
// Frame phases: after every OnFrame and the timed routines (AfterRoutines) the
// pointer's press, drags, release and click are delivered (pointer_events.hpp
// says to whom). A frame with a press or a release lays the canvases out for
// the current Screen size first, so the press finds the widgets as they stand;
// drags follow the last layout. Game code that reads engine::PointerInput in
// OnFrame therefore sees the raw pointer of this frame before any click it
// causes takes effect; the widgets never hide it. In the Render phase the
// canvases are laid out (the only layout of a frame without a press or a
// release) and the draw data is rebuilt, so changes made in OnAfterFrame (a
// carousel's glide) show in the same frame.
//
// The canvases are found by a walk over the scenes only after one was switched
// on or off, or moved to another parent; otherwise the last list stands.
//
// Draw order: canvases by SortOrder, then scene order; within a canvas a parent
// before its children, earlier siblings before later ones (later on top). The
// topmost pointer target is the last one drawn under the pointer.

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/world.hpp"
#include "engine/render/ui_draw_data.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/pointer_events.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

class Button;
class Canvas;
class Graphic;

class UiSystem final : public EngineSystem {
  public:
    explicit UiSystem(World& world) : world_(world) {}

    static UiSystem& Of(World& world) { return world.System<UiSystem>(); }

    // Places every rectangle and runs the grid layouts for a screen of that size.
    void Layout(int screen_width, int screen_height);
    // Layout, then the triangles of every live graphic.
    const UiDrawData& Build(int screen_width, int screen_height);
    const UiDrawData& DrawData() const { return draw_data_; }

    // The topmost pointer target at a screen point after the last layout, or nullptr.
    // Widgets destroyed since then are passed over.
    Object* HitTest(Vec2 screen_point) const;
    // The object holding the current press (nullptr when the pointer is up).
    Object* PressedObject() const { return press_.handler.Get(); }

    // Texts use this font; the default font until set.
    void SetFont(std::shared_ptr<Font> font) { font_ = std::move(font); }
    Font& GetFont();

    // A canvas was switched on or off: the canvases are found again.
    void CanvasesChanged() { canvases_changed_ = true; }

    void AfterRoutines() override;
    void WhilePaused() override;
    void Render() override;

  private:
    struct Node {
        Graphic* graphic = nullptr;
        Handle handle;             // the graphic's: HitTest may come after it is destroyed
        Button* button = nullptr;  // on the same object: tints it
        UiRect rect;
        std::optional<UiRect> clip;
        float alpha = 1.0f;
        float scale = 1.0f;
        bool receives = true;
        bool interactable = true;  // as far as the canvas groups above say
    };
    struct WalkState {
        std::optional<UiRect> clip;
        float alpha = 1.0f;
        bool receives = true;
        bool interactable = true;
        float scale = 1.0f;
    };
    enum Role : uint32_t {
        kRect = 1u << 0,
        kGroup = 1u << 1,
        kGraphic = 1u << 2,
        kGrid = 1u << 3,
        kScroll = 1u << 4,
        kButton = 1u << 5,
    };
    struct Press {
        bool active = false;
        Ref<Object> hit;
        Ref<Object> handler;
        Ref<Object> drag;
        bool dragging = false;
        bool click_allowed = true;
        Vec2 press_position{0.0f};
        Vec2 last_position{0.0f};
        float seconds_since_notice = 0.0f;
    };

    struct RootCanvas {
        Ref<Canvas> canvas;
        const Object* parent = nullptr;  // when found: another parent may put it under a canvas
    };

    void RefreshCanvases();
    bool CanvasesStale() const;
    uint32_t RolesOf(Component& component);
    void Walk(Object& object, const UiRect& parent_rect, WalkState state, bool is_root);
    void Route();
    void BeginPress(Vec2 position);
    void Track(Vec2 position);
    void EndPress(Vec2 position);
    PointerEventData EventAt(Vec2 position, Vec2 delta) const;

    World& world_;
    std::vector<RootCanvas> canvases_;  // live canvases with no live canvas above, scene order
    bool canvases_changed_ = true;
    std::vector<std::pair<Canvas*, std::size_t>> drawing_order_;
    std::vector<Node> nodes_;
    std::unordered_map<const ComponentType*, uint32_t> roles_;
    UiDrawData draw_data_;
    std::shared_ptr<Font> font_;
    Press press_;
};

}  // namespace engine
