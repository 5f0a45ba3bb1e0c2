#pragma once
// Pressing interface widgets of a running session as a finger would.

#include <gmock/gmock.h>

#include <string>

#include "app/session.hpp"
#include "engine/core/object.hpp"
#include "engine/input/pointer.hpp"
#include "engine/ui/rect_transform.hpp"

namespace testing_support {

// A press and a release on the middle of `widget` (found at `path`, named in
// failures), one frame each. The widget must have been laid out.
inline void TapWidget(railstrike::Session& session, engine::Object* widget,
                      const std::string& path) {
    ASSERT_NE(widget, nullptr) << path;
    auto* rect = widget->GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr) << path << " is not an interface widget";
    ASSERT_GT(rect->CanvasScale(), 0.0f) << path << " was never laid out";
    engine::Vec2 at = rect->ScreenRect().Center();
    auto& pointer = engine::PointerInput::Of(session.World());
    pointer.QueueNow(engine::PointerAction::Down, at);
    session.Frame();
    pointer.QueueNow(engine::PointerAction::Up, at);
    session.Frame();
}

}  // namespace testing_support
