#pragma once
// SDL mouse and touch events as primary-pointer events: positions in drawable
// pixels, origin at the bottom left, y up. The left mouse button is finger 0;
// touches are fingers from 1 up, so that a second finger stays distinct and
// PointerInput can ignore it.

#include <optional>

#include "engine/input/pointer.hpp"

union SDL_Event;

namespace engine {

// The window in points (what mouse events use) and its drawable in pixels
// (what the renderer and the pointer use); they differ on high-DPI displays.
struct WindowGeometry {
    int window_width = 720;
    int window_height = 1280;
    int drawable_width = 720;
    int drawable_height = 1280;
};

struct PointerSample {
    PointerAction action = PointerAction::Down;
    Vec2 position{0.0f};
    int finger = 0;
    friend bool operator==(const PointerSample&, const PointerSample&) = default;
};

// Nothing for events that are not pointer input: other buttons, motion with
// the left button up, mouse events SDL made up from touches.
std::optional<PointerSample> ToPointerSample(const SDL_Event& event,
                                             const WindowGeometry& geometry);

// Whether the event asks the game to pause: Escape or a phone's Back key, the
// window losing the focus, being minimised or hidden (a browser tab put in the
// background), the app going to the background.
bool IsPauseRequest(const SDL_Event& event);

// Whether the event sends the application away (true: to the background,
// minimised, hidden) or brings it back (false); nothing for other events.
std::optional<bool> PauseChange(const SDL_Event& event);

}  // namespace engine
