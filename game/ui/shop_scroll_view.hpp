#pragma once
// The shop's snapping carousel, on a horizontal scroll view's own object (with
// a canvas group beside it). The scroll view moves the content while the finger
// drags; this decides where it comes to rest: a drag past `triggerPercent` of a
// cell, or a flick faster than `triggerAcceleration`, moves on by one or more
// whole cells, then the content glides to the chosen cell in `lerpSmooth`
// milliseconds of game time, never resting between cells or past either end.
// While it glides the canvas group takes no pointer, so no tap reaches a tile.
//
// The content carries a grid layout whose cell width is one element's width;
// the elements are the content's active direct children with a grid layout of
// their own (pages of tiles). Cell i rests at x = -(cell width x i), in canvas
// units of the content's anchored position.

#include <cstdint>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/pointer_events.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"

namespace UI::Shop {

class ShopScrollView;

// The carousel's snap event; a copy of the carousel (from a template) starts
// with no handlers of its own.
class SnapEvent {
  public:
    SnapEvent() = default;
    SnapEvent(const SnapEvent&) {}
    SnapEvent& operator=(const SnapEvent&) { return *this; }
    engine::Event<ShopScrollView*, int32_t>* operator->() { return &event_; }

  private:
    engine::Event<ShopScrollView*, int32_t> event_;
};

class ShopScrollView : public engine::Component, public engine::PointerHandler {
  public:
    // Raised with the carousel and the index every time a cell is chosen.
    SnapEvent OnSnapEvent;
    int32_t startIndex = 0;
    float lerpSmooth = 200.0f;                           // milliseconds of game time per glide
    float triggerPercent = 5.0f;                         // of a cell width
    float triggerAcceleration = 1.0f;                    // pixels per millisecond
    static inline engine::Ref<ShopScrollView> Instance;  // the carousel created last

    void SnapToIndex(int32_t index);

    int32_t CellIndex() const { return _cellIndex; }
    bool IsGliding() const { return _isLerp; }

    void OnDrag(const engine::PointerEventData& event) override;
    void OnEndDrag(const engine::PointerEventData& event) override;

    static void ResetStatics() { Instance = nullptr; }

  protected:
    void OnCreated() override;
    void OnAfterFrame() override;

  private:
    int32_t LayoutElementCount() const;
    void SetContentSize(int32_t count);
    engine::Vec2 CalculateTargetPosition(int32_t index) const;
    int32_t CalculateMaxIndex() const;
    void MoveToIndex(int32_t index);
    bool IndexShouldChangeFromDrag();
    int32_t CalculateScrollingAmount() const;
    void StartLerp();
    void LerpToElement();
    bool ShouldStopLerp();
    float CellWidth() const { return _cellSize.x; }
    float ContentX() const;

    int32_t _cellIndex = 0;
    engine::Ref<engine::ScrollView> _scrollRect;
    engine::Ref<engine::CanvasGroup> _canvasGroup;
    engine::Vec2 _cellSize{0.0f};
    engine::Ref<engine::RectTransform> _content;
    bool _isLerp = false;
    float _lerpStartedAt = 0.0f;  // game time, seconds
    bool _indexChangeTriggered = false;
    engine::Vec2 _targetPosition{0.0f};
    engine::Vec2 _releasedPosition{0.0f};
};

// The carousel's page dots: the dot of the page chosen last takes ActiveColor,
// the others IdleColor. Listens to the carousel's snaps from the scene's start.
class PageDots : public engine::Component {
  public:
    engine::Ref<ShopScrollView> Carousel;
    std::vector<engine::Ref<engine::Image>> Dots;  // one per page, in page order
    engine::Color ActiveColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color IdleColor{1.0f, 1.0f, 1.0f, 0.35f};

    void Show(int32_t index);

  protected:
    void OnStart() override;
};

}  // namespace UI::Shop
