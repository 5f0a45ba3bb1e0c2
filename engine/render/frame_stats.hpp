#pragma once
// What the developer overlay shows about the last frame.

#include <cstddef>
#include <functional>

#include "engine/render/ui_draw_data.hpp"

namespace engine {

struct FrameStats {
    double frame_milliseconds = 0.0;    // real time of the whole frame: update, render, present
    double physics_milliseconds = 0.0;  // real time spent in the frame's physics steps
    int draw_calls = 0;                 // issued by the renderer for the frame
    std::size_t objects = 0;            // in the active scene
};

// Adds the overlay's drawing for `stats` to the frame's user interface. Empty
// until a text renderer is connected; the window run then draws nothing for it.
using OverlayPainter = std::function<void(const FrameStats& stats, UiDrawData& ui)>;

}  // namespace engine
