/*
 * Translates SDL events into pointer samples and pause decisions. ToPointerSample handles touches
 * itself and hands everything else to FromMouse; both convert to drawable pixels with y up, using
 * the geometry passed in with the call. IsPauseRequest and PauseChange look at the same events
 * separately, so one event may answer both. Nothing is stored between calls.
 */
#include "engine/render/window_events.hpp"

#include <SDL.h>

namespace engine {
namespace {

// Mouse positions are whole window points from the top left; the pointer
// takes the centre of the point, in drawable pixels from the bottom left.
Vec2 FromWindowPoint(int x, int y, const WindowGeometry& geometry) {
    // The max keeps a window reported with zero size from dividing by zero.
    float scale_x = static_cast<float>(geometry.drawable_width) /
                    static_cast<float>(std::max(geometry.window_width, 1));
    float scale_y = static_cast<float>(geometry.drawable_height) /
                    static_cast<float>(std::max(geometry.window_height, 1));
    // With a 720x1280 window on a 1440x2560 drawable both scales are 2: point (0, 0) at the top
    // left becomes (1, 2559), and the bottom row, y = 1279, becomes 1.
    return {(static_cast<float>(x) + 0.5f) * scale_x,
            (static_cast<float>(geometry.window_height - y) - 0.5f) * scale_y};
}

// Touch positions are 0..1 across the window from the top left.
Vec2 FromTouch(float x, float y, const WindowGeometry& geometry) {
    // Touches arrive as fractions, so only the drawable size matters; y = 0 (top) gives the full
    // drawable height and y = 1 gives 0.
    return {x * static_cast<float>(geometry.drawable_width),
            (1.0f - y) * static_cast<float>(geometry.drawable_height)};
}

// Finger ids are arbitrary 64-bit numbers; the pointer wants small ones, not 0.
int FingerNumber(SDL_FingerID id) {
    // The remainder is at most 0x7ffffffd, so the result runs from 1 to 0x7ffffffe: it fits an int
    // and cannot collide with the mouse's 0.
    return static_cast<int>(static_cast<uint64_t>(id) % 0x7ffffffe) + 1;
}

std::optional<PointerSample> FromMouse(const SDL_Event& event, const WindowGeometry& geometry) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& button = event.button;
            // A touch already comes through as a finger event; taking SDL's mouse copy as well
            // would report it twice, once as finger 0.
            if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT) break;
            PointerAction action =
                event.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up;
            return PointerSample{action, FromWindowPoint(button.x, button.y, geometry), 0};
        }
        case SDL_MOUSEMOTION: {
            const SDL_MouseMotionEvent& motion = event.motion;
            // Hovering is not pointer input on a touch screen.
            if (motion.which == SDL_TOUCH_MOUSEID || !(motion.state & SDL_BUTTON_LMASK)) break;
            return PointerSample{PointerAction::Move, FromWindowPoint(motion.x, motion.y, geometry),
                                 0};
        }
        default:
            break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PointerSample> ToPointerSample(const SDL_Event& event,
                                             const WindowGeometry& geometry) {
    PointerAction action;
    switch (event.type) {
        case SDL_FINGERDOWN:
            action = PointerAction::Down;
            break;
        case SDL_FINGERMOTION:
            action = PointerAction::Move;
            break;
        case SDL_FINGERUP:
            action = PointerAction::Up;
            break;
        default:
            return FromMouse(event, geometry);
    }
    const SDL_TouchFingerEvent& touch = event.tfinger;
    return PointerSample{action, FromTouch(touch.x, touch.y, geometry),
                         FingerNumber(touch.fingerId)};
}

bool IsPauseRequest(const SDL_Event& event) {
    // Repeats of a held key skip this test, match none below and end in false, so holding Escape
    // asks only once.
    if (event.type == SDL_KEYDOWN && !event.key.repeat)
        return event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK;
    if (event.type == SDL_WINDOWEVENT)
        return event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
               event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
               event.window.event == SDL_WINDOWEVENT_HIDDEN;
    return event.type == SDL_APP_WILLENTERBACKGROUND;
}

std::optional<bool> PauseChange(const SDL_Event& event) {
    if (event.type == SDL_APP_WILLENTERBACKGROUND) return true;
    if (event.type == SDL_APP_DIDENTERFOREGROUND) return false;
    if (event.type != SDL_WINDOWEVENT) return std::nullopt;
    // Losing the focus is not listed here, although IsPauseRequest accepts it: the window may
    // still be visible, so the application has not gone away.
    switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            return false;
        default:
            return std::nullopt;
    }
}

}  // namespace engine
