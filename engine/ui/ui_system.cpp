/*
 * Layout flattens the canvas trees into nodes_, one entry per live graphic in draw order, with its
 * rectangle, clip and inherited state. Build reads that list forwards to draw and HitTest reads it
 * backwards to find the topmost target, so both depend on the last Layout. Route turns the
 * pointer's state into a press held in press_, passing through BeginPress, Track and EndPress.
 * Handlers may change the scene, so press targets are kept as Refs and looked up again before each
 * delivery.
 */
#include "engine/ui/ui_system.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/input/pointer.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/grid_layout.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"

namespace engine {
namespace {

// The live handlers of `object`, gathered first: a handler may add components.
std::vector<PointerHandler*> HandlersOf(Object& object) {
    std::vector<PointerHandler*> handlers;
    for (const auto& component : object.Components())
        if (component->IsActiveAndEnabled())
            if (auto* handler = dynamic_cast<PointerHandler*>(component.get()))
                handlers.push_back(handler);
    return handlers;
}

// Calls every live handler on the target. A target that is gone or inactive by now gets nothing,
// and so does an empty Ref.
template <class F>
void Deliver(const Ref<Object>& target, F&& call) {
    Object* object = target.Get();
    if (!object || !object->ActiveInHierarchy()) return;
    for (PointerHandler* handler : HandlersOf(*object))
        call(*handler);
}

// Climbs from `from` itself towards the root, so a press on a label without a handler reaches the
// button it sits on. With `drag` set, objects whose handlers all decline drags are passed over.
Object* NearestWithHandler(Object* from, bool drag) {
    for (Object* at = from; at; at = at->Parent())
        for (PointerHandler* handler : HandlersOf(*at))
            if (!drag || handler->HandlesDrag()) return at;
    return nullptr;
}

// Starts at the parent, so an object's own canvas does not count. A canvas below another live one
// is not a root: the outer canvas's walk already reaches it.
bool HasCanvasAbove(const Object& object) {
    for (const Object* at = object.Parent(); at; at = at->Parent())
        for (const Canvas* canvas : at->GetComponents<Canvas>())
            if (canvas->IsActiveAndEnabled()) return true;
    return false;
}

template <class T>
T* Live(T* component) {
    return component && component->IsActiveAndEnabled() ? component : nullptr;
}

}  // namespace

// The default is fetched on first use and kept; setting a null font brings it back.
Font& UiSystem::GetFont() {
    if (!font_) font_ = Font::Default();
    return *font_;
}

// The active scene is visited before the persistent one, and Layout uses this order to break ties
// between equal SortOrders.
void UiSystem::RefreshCanvases() {
    canvases_.clear();
    auto visit = [&](Object& object) {
        if (!object.ActiveInHierarchy()) return false;
        for (const auto& component : object.Components()) {
            auto* canvas = dynamic_cast<Canvas*>(component.get());
            if (canvas && canvas->IsActiveAndEnabled() && !HasCanvasAbove(object))
                canvases_.push_back({canvas, object.Parent()});
        }
        return true;
    };
    world_.ActiveScene().VisitObjects(visit);
    world_.PersistentScene().VisitObjects(visit);
    canvases_changed_ = false;
}

// A canvas destroyed or switched off said so; one that only moved did not.
bool UiSystem::CanvasesStale() const {
    if (canvases_changed_) return true;
    for (const RootCanvas& root : canvases_) {
        const Canvas* canvas = root.canvas.Get();
        // The stored parent is only compared, not followed, so it may belong to an object that no
        // longer exists.
        if (!canvas || canvas->GetObject().Parent() != root.parent) return true;
    }
    return false;
}

void UiSystem::Layout(int screen_width, int screen_height) {
    nodes_.clear();
    if (CanvasesStale()) RefreshCanvases();
    // By SortOrder (a field that may change any time), then scene order.
    drawing_order_.clear();
    // Get() cannot be null here: a list with a dead canvas counts as stale and has just been
    // rebuilt.
    for (const RootCanvas& root : canvases_)
        drawing_order_.emplace_back(root.canvas.Get(), drawing_order_.size());
    // std::sort is not stable, so the list position decides between equal SortOrders; otherwise
    // such canvases could swap places between frames.
    std::sort(drawing_order_.begin(), drawing_order_.end(), [](const auto& a, const auto& b) {
        return a.first->SortOrder != b.first->SortOrder ? a.first->SortOrder < b.first->SortOrder
                                                        : a.second < b.second;
    });
    UiRect screen{{0.0f, 0.0f},
                  {static_cast<float>(screen_width), static_cast<float>(screen_height)}};
    for (auto [canvas, position] : drawing_order_) {
        WalkState state;
        state.scale = canvas->ScaleFor(screen_width, screen_height);
        Walk(canvas->GetObject(), screen, state, true);
    }
}

// What a component is to the layout, found once per component type: dynamic
// casts on every component of every frame cost more than the geometry.
uint32_t UiSystem::RolesOf(Component& component) {
    auto [at, added] = roles_.try_emplace(&component.Type(), 0u);
    // Walk relies on these bits for its static_casts, so each bit must test the very class that
    // Walk casts to.
    if (added) {
        Component* c = &component;
        at->second = (dynamic_cast<RectTransform*>(c) ? kRect : 0u) |
                     (dynamic_cast<CanvasGroup*>(c) ? kGroup : 0u) |
                     (dynamic_cast<Graphic*>(c) ? kGraphic : 0u) |
                     (dynamic_cast<GridLayout*>(c) ? kGrid : 0u) |
                     (dynamic_cast<ScrollView*>(c) ? kScroll : 0u) |
                     (dynamic_cast<Button*>(c) ? kButton : 0u);
    }
    return at->second;
}

// Appends this object's graphics to nodes_, then visits its children. `state` is passed by value,
// so changes made here reach the descendants but not the siblings. Nodes are filled in after the
// component loop, because a group, button or rectangle may come after the graphic in the component
// list.
void UiSystem::Walk(Object& object, const UiRect& parent_rect, WalkState state, bool is_root) {
    if (!object.ActiveInHierarchy()) return;
    RectTransform* rect_transform = nullptr;
    GridLayout* grid = nullptr;
    ScrollView* scroll = nullptr;
    Button* button = nullptr;
    std::size_t first_node = nodes_.size();
    for (const auto& component : object.Components()) {
        Component* c = component.get();
        uint32_t roles = RolesOf(*c);
        if (roles == 0) continue;
        // Taken before the enabled check, so a disabled RectTransform still places its object.
        if (roles & kRect) rect_transform = static_cast<RectTransform*>(c);
        if (!c->IsActiveAndEnabled()) continue;
        if (roles & kGroup) {
            auto* group = static_cast<CanvasGroup*>(c);
            // Groups combine downwards: alpha 0.5 inside 0.5 gives 0.25, and a flag turned off
            // above cannot be turned on again below.
            state.alpha *= group->Alpha;
            state.receives = state.receives && group->ReceivesPointerEvents;
            state.interactable = state.interactable && group->Interactable;
        }
        if (roles & kGraphic) {
            nodes_.emplace_back();
            nodes_.back().graphic = static_cast<Graphic*>(c);
            nodes_.back().handle = c->GetHandle();
        }
        // The first live grid, scroll view and button on an object count; further ones are
        // ignored.
        if (!grid && (roles & kGrid)) grid = static_cast<GridLayout*>(c);
        if (!scroll && (roles & kScroll)) scroll = static_cast<ScrollView*>(c);
        if (!button && (roles & kButton)) button = static_cast<Button*>(c);
    }
    // The canvas object is the whole screen whatever its own fields say.
    UiRect rect = parent_rect;
    if (rect_transform && !is_root) rect = rect_transform->Place(parent_rect, state.scale);
    if (rect_transform) rect_transform->SetLaidOut(rect, state.scale);
    for (std::size_t i = first_node; i < nodes_.size(); ++i) {
        Node& node = nodes_[i];
        node.button = button;
        node.rect = rect;
        node.clip = state.clip;
        node.alpha = state.alpha;
        node.scale = state.scale;
        node.receives = state.receives;
        node.interactable = state.interactable;
    }
    // Runs before the children are walked, so what it sets on them counts in this same layout. The
    // width is in canvas units: 600 pixels at scale 2 are 300.
    if (grid) grid->Arrange(rect.Width() / state.scale);
    // Narrowed after this object's own nodes were filled, so a scroll view clips its descendants
    // but not its own graphic. Nested views intersect: 0 to 100 with 50 to 200 leaves 50 to 100.
    if (scroll && scroll->ClipContent) state.clip = state.clip ? state.clip->Intersect(rect) : rect;
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        Walk(*object.Child(i), rect, state, false);
}

const UiDrawData& UiSystem::Build(int screen_width, int screen_height) {
    Layout(screen_width, screen_height);
    draw_data_.Clear();
    UiMeshBuilder mesh(draw_data_);
    for (const Node& node : nodes_) {
        Color tint{1.0f, 1.0f, 1.0f, node.alpha};
        if (Live(node.button)) tint = Multiply(tint, node.button->TintFor(node.interactable));
        // Skipped for drawing only: HitTest does not look at alpha, so an invisible graphic can
        // still take the pointer.
        if (tint.a <= 0.0f) continue;
        mesh.SetClip(node.clip);
        node.graphic->Draw({mesh, GetFont(), node.rect, node.scale, tint});
    }
    return draw_data_;
}

Object* UiSystem::HitTest(Vec2 screen_point) const {
    for (auto node = nodes_.rbegin(); node != nodes_.rend(); ++node) {
        // The handle must be resolved before `graphic` is touched, since the pointer may dangle
        // once the widget is destroyed.
        if (!node->receives || !HandleTable::Resolve(node->handle)) continue;
        // Read afresh, so a widget switched off since the layout is passed over, although
        // rectangles and clips are still those of the layout.
        if (!node->graphic->PointerTarget || !node->graphic->IsActiveAndEnabled()) continue;
        if (node->clip && !node->clip->Contains(screen_point)) continue;
        if (node->rect.Contains(screen_point)) return &node->graphic->GetObject();
    }
    return nullptr;
}

// A press or a release hit-tests the widgets as they stand now (a panel shown
// this frame takes the press); other frames route by the last frame's layout,
// and the one layout of the frame is the Render phase's.
void UiSystem::AfterRoutines() {
    PointerInput* input = world_.FindSystem<PointerInput>();
    if (input && (input->Down() || input->Up())) Layout(Screen::Width(), Screen::Height());
    Route();
}

// Lays out on each call, with or without a press, so routing uses current rectangles.
void UiSystem::WhilePaused() {
    Layout(Screen::Width(), Screen::Height());
    Route();
}

void UiSystem::Render() {
    Build(Screen::Width(), Screen::Height());
}

void UiSystem::Route() {
    PointerInput* input = world_.FindSystem<PointerInput>();
    if (!input) return;
    press_.seconds_since_notice += world_.GetTime().RealDeltaTime();
    Vec2 position = input->Position();
    // The steps run in this order so that a press and release within one frame still give a down,
    // any drag and an up. Tracking on the release frame delivers the last movement before the
    // press ends.
    if (input->Down()) BeginPress(position);
    if (press_.active && (input->Held() || input->Up())) Track(position);
    if (press_.active && input->Up()) EndPress(position);
}

// delta_seconds is the time since the last down or drag notice, so callers build the event before
// resetting that counter. A pointer that rests for three frames of 0.016 s and moves in the fourth
// reports 0.064.
PointerEventData UiSystem::EventAt(Vec2 position, Vec2 delta) const {
    PointerEventData event;
    event.position = position;
    event.delta = delta;
    event.press_position = press_.press_position;
    event.delta_seconds = press_.seconds_since_notice;
    event.pressed = press_.handler.Get();
    return event;
}

void UiSystem::BeginPress(Vec2 position) {
    // A press still open when the next begins is ended first, at its last known position, so its
    // handler gets the up event.
    if (press_.active) EndPress(press_.last_position);
    Object* hit = HitTest(position);
    press_ = Press{};
    // Set even when nothing was hit: the press then has no handler, and sliding onto a widget
    // later does not start one there.
    press_.active = true;
    press_.hit = hit;
    press_.handler = NearestWithHandler(hit, false);
    press_.press_position = press_.last_position = position;
    PointerEventData event = EventAt(position, Vec2{0.0f});
    press_.seconds_since_notice = 0.0f;
    Deliver(press_.handler, [&](PointerHandler& h) { h.OnPointerDown(event); });
}

void UiSystem::Track(Vec2 position) {
    if (position == press_.last_position) return;
    if (!press_.dragging) {
        Vec2 moved = position - press_.press_position;
        // Measured from the press position, so slow movement adds up. last_position stays put
        // below the threshold, so the first OnDrag carries the whole distance moved so far.
        if (moved.x * moved.x + moved.y * moved.y < kDragThresholdPixels * kDragThresholdPixels)
            return;
        Object* taker = NearestWithHandler(press_.hit.Get(), true);
        // With no drag handler above the hit widget, the press's own handler gets the drag and the
        // click stays possible.
        press_.drag = taker ? taker : press_.handler.Get();
        press_.dragging = true;
        // A scroll view taking the drag over means the finger was scrolling, not clicking.
        if (taker && taker != press_.handler.Get()) press_.click_allowed = false;
        // Reports the place where the pointer went down; the OnDrag that follows at once brings
        // the target up to the current position.
        PointerEventData begin = EventAt(press_.press_position, Vec2{0.0f});
        Deliver(press_.drag, [&](PointerHandler& h) { h.OnBeginDrag(begin); });
    }
    PointerEventData event = EventAt(position, position - press_.last_position);
    press_.last_position = position;
    press_.seconds_since_notice = 0.0f;
    Deliver(press_.drag, [&](PointerHandler& h) { h.OnDrag(event); });
}

void UiSystem::EndPress(Vec2 position) {
    // The press is cleared before any handler runs, so PressedObject() is already null inside
    // them. EventAt reads press_, which is why the event is filled from the copy here.
    Press ending = press_;
    press_ = Press{};
    PointerEventData event;
    event.position = position;
    event.delta = position - ending.last_position;
    event.press_position = ending.press_position;
    event.delta_seconds = ending.seconds_since_notice;
    event.pressed = ending.handler.Get();
    Deliver(ending.handler, [&](PointerHandler& h) { h.OnPointerUp(event); });
    // Tested after OnPointerUp, so a widget switched off by that handler gets no click. Handler
    // objects are compared, not the graphics hit: pressing a button's label and releasing on its
    // background still clicks.
    Object* released_over = NearestWithHandler(HitTest(position), false);
    if (ending.click_allowed && released_over && released_over == ending.handler.Get())
        Deliver(ending.handler, [&](PointerHandler& h) { h.OnPointerClick(event); });
    if (ending.dragging) Deliver(ending.drag, [&](PointerHandler& h) { h.OnEndDrag(event); });
}

}  // namespace engine
