/*
 * Turns the end of a drag into a whole-cell index and glides the content to that cell. Drag events
 * only note a flick; the release picks the index, raises the snap event and starts the glide,
 * which the after-frame step carries on until the content is at rest. The current cell index is
 * the shared state: drag distances and glide targets are worked out from it, so it must be set
 * before a glide starts. The page dots follow the same index through the snap event.
 */
#include "game/ui/shop_scroll_view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/grid_layout.hpp"

namespace UI::Shop {

void ShopScrollView::OnCreated() {
    Instance = this;
    _cellIndex = startIndex;
    engine::Object& self = GetObject();
    _scrollRect = self.GetComponent<engine::ScrollView>();
    _canvasGroup = self.GetComponent<engine::CanvasGroup>();
    if (engine::ScrollView* scroll = _scrollRect.Get()) _content = scroll->Content;
    engine::RectTransform* content = _content.Get();
    if (!content) return;
    // The cell width must be known before anything below: the start position, the content size and
    // the last index are multiples or quotients of it.
    if (auto* grid = content->GetObject().GetComponent<engine::GridLayout>())
        _cellSize = grid->CellSize;
    content->AnchoredPosition.x = -(CellWidth() * static_cast<float>(_cellIndex));
    const int32_t count = LayoutElementCount();
    SetContentSize(count);
    if (startIndex < count) MoveToIndex(startIndex);
}

float ShopScrollView::ContentX() const {
    const engine::RectTransform* content = _content.Get();
    return content ? content->AnchoredPosition.x : 0.0f;
}

int32_t ShopScrollView::LayoutElementCount() const {
    const engine::RectTransform* content = _content.Get();
    if (!content) return 0;
    const engine::Object& parent = content->GetObject();
    int32_t count = 0;
    // The parent test counts direct children only, so a grid nested inside a page, or the
    // content's own grid, adds no cell.
    for (const engine::GridLayout* grid : parent.GetComponentsInChildren<engine::GridLayout>())
        if (grid->GetObject().Parent() == &parent) ++count;
    return count;
}

void ShopScrollView::SetContentSize(int32_t count) {
    if (engine::RectTransform* content = _content.Get())
        content->SizeDelta = {CellWidth() * static_cast<float>(count), content->SizeDelta.y};
}

engine::Vec2 ShopScrollView::CalculateTargetPosition(int32_t index) const {
    const engine::RectTransform* content = _content.Get();
    return {-CellWidth() * static_cast<float>(index), content ? content->AnchoredPosition.y : 0.0f};
}

// The viewport's width before the first layout is its own SizeDelta.
int32_t ShopScrollView::CalculateMaxIndex() const {
    const auto* viewport = GetObject().GetComponent<engine::RectTransform>();
    float width = 0.0f;
    if (viewport)
        width = viewport->CanvasScale() > 0.0f ? viewport->Size().x : viewport->SizeDelta.x;
    // Counts cells that fit whole. A 600-unit viewport over 300-unit cells shows 2, so with 5
    // elements the last index is 3 and the fifth cell ends flush with the viewport's edge.
    const auto visible = static_cast<int32_t>(std::floor(width / CellWidth()));
    return LayoutElementCount() - visible;
}

void ShopScrollView::MoveToIndex(int32_t index) {
    // An index out of range is ignored, and the content is still placed on the cell already
    // chosen.
    if (index >= 0 && index <= CalculateMaxIndex()) _cellIndex = index;
    if (engine::RectTransform* content = _content.Get())
        content->AnchoredPosition = CalculateTargetPosition(_cellIndex);
}

// A zero frame gives an infinite or undefined speed: neither counts as a flick.
void ShopScrollView::OnDrag(const engine::PointerEventData& event) {
    // Pixels per millisecond: 20 pixels in a 0.016 s frame is 1.25, above the default trigger of
    // 1. The flag stays set until the release, so a finger that slows down before lifting still
    // counts as having flicked.
    const float speed = std::fabs(event.delta.x / (engine::Time::DeltaTime() * 1000.0f));
    if (speed > triggerAcceleration && speed != std::numeric_limits<float>::infinity())
        _indexChangeTriggered = true;
}

bool ShopScrollView::IndexShouldChangeFromDrag() {
    // Reading the flick clears it, so it decides one release only; a second call for the same
    // release would judge by distance alone.
    if (_indexChangeTriggered) {
        _indexChangeTriggered = false;
        return true;
    }
    const float w = CellWidth();
    // Distance from the current cell's resting place, in percent of a cell. With width 300, index
    // 1 and x = -320 it is 20 / 300, about 6.7, which passes the default 5.
    const float moved = std::fabs((ContentX() + w * static_cast<float>(_cellIndex)) / w) * 100.0f;
    return moved > triggerPercent;
}

int32_t ShopScrollView::CalculateScrollingAmount() const {
    const float w = CellWidth();
    const float cells = std::fabs((ContentX() + w * static_cast<float>(_cellIndex)) / w);
    const float whole = std::floor(cells);
    // A flick may end before the content has crossed a whole cell, yet it must still move on by
    // one. Beyond that the remainder decides: 2.1 cells leave 10 percent and give 3, while 2.03
    // leave 3 percent and give 2.
    if (whole == 0.0f) return 1;
    const auto amount = static_cast<int32_t>(whole);
    return (cells - whole) * 100.0f > triggerPercent ? amount + 1 : amount;
}

void ShopScrollView::OnEndDrag(const engine::PointerEventData& event) {
    if (!IndexShouldChangeFromDrag()) {
        // Too small a drag glides back to the current cell without raising the snap event.
        StartLerp();
        return;
    }
    // Dragging left brings in the next cell: pressed at 500 and released at 200, the difference is
    // 300 and the direction is 1.
    const int32_t direction = event.press_position.x - event.position.x > 0.0f ? 1 : -1;
    SnapToIndex(_cellIndex + direction * CalculateScrollingAmount());
}

void ShopScrollView::SnapToIndex(int32_t index) {
    index = std::max(index, 0);
    index = std::min(index, CalculateMaxIndex());
    _cellIndex = index;
    // Handlers already see the new index through CellIndex, though the glide for it starts only
    // after they return. A drag held back at an end raises the event too, with an unchanged index.
    OnSnapEvent->Raise(this, index);
    StartLerp();
}

void ShopScrollView::StartLerp() {
    _targetPosition = CalculateTargetPosition(_cellIndex);
    // The glide starts from wherever the content is now, so a snap during a glide turns it from
    // its present place without a jump.
    if (const engine::RectTransform* content = _content.Get())
        _releasedPosition = content->AnchoredPosition;
    _isLerp = true;
    _lerpStartedAt = static_cast<float>(engine::Time::Now());
    // The scroll view's own motion has to end here, or it would move the content against the
    // glide.
    if (engine::ScrollView* scroll = _scrollRect.Get()) scroll->StopMovement();
    if (engine::CanvasGroup* group = _canvasGroup.Get()) group->ReceivesPointerEvents = false;
}

void ShopScrollView::OnAfterFrame() {
    if (!_isLerp) return;
    // Moves first and tests after, so the frame that reaches the cell also lets the pointer back
    // in.
    LerpToElement();
    ShouldStopLerp();
}

void ShopScrollView::LerpToElement() {
    engine::RectTransform* content = _content.Get();
    if (!content) return;
    const float elapsed_ms = (static_cast<float>(engine::Time::Now()) - _lerpStartedAt) * 1000.0f;
    // Progress comes from the time since release, not from adding up steps. At 50 ms of 200, t is
    // 0.25, and a glide from -320 to -600 stands at -390. A zero or negative duration jumps
    // straight to the cell.
    const float t = lerpSmooth > 0.0f ? std::clamp(elapsed_ms / lerpSmooth, 0.0f, 1.0f) : 1.0f;
    // Weighted so that t = 1 lands on the cell exactly, not a rounding error off it.
    content->AnchoredPosition.x = _releasedPosition.x * (1.0f - t) + _targetPosition.x * t;
}

// More than a test: once the content has arrived, this ends the glide and undoes the pointer block
// set by StartLerp.
bool ShopScrollView::ShouldStopLerp() {
    if (std::fabs(ContentX() - _targetPosition.x) >= 0.001f) return false;
    // Within a thousandth of the cell: it rests on the cell itself.
    if (engine::RectTransform* content = _content.Get())
        content->AnchoredPosition.x = _targetPosition.x;
    _isLerp = false;
    if (engine::CanvasGroup* group = _canvasGroup.Get()) group->ReceivesPointerEvents = true;
    return true;
}

void PageDots::OnStart() {
    ShopScrollView* carousel = Carousel.Get();
    if (!carousel) return;
    carousel->OnSnapEvent->Add(this, [this](ShopScrollView*, int32_t index) { Show(index); });
    // The carousel sets its starting cell without raising the event, so the first dot has to be
    // lit by hand.
    Show(carousel->CellIndex());
}

// An index without a matching dot leaves them all idle.
void PageDots::Show(int32_t index) {
    for (std::size_t i = 0; i < Dots.size(); ++i)
        if (engine::Image* dot = Dots[i].Get())
            dot->Color = static_cast<int32_t>(i) == index ? ActiveColor : IdleColor;
}

}  // namespace UI::Shop
