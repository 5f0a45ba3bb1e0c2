#pragma once
// A run in a window: the same session as a headless run, drawn every frame,
// with live mouse and touch input (unless replaying), paced to the target
// frame rate and vertical sync the game sets. F1 shows the developer overlay.

#include <ostream>

#include "app/frame_capture.hpp"
#include "app/options.hpp"
#include "engine/render/frame_stats.hpp"

namespace railstrike {

// What the window run draws besides the world; set before RunWindowed.
struct WindowHooks {
    UiSource ui;                     // the frame's widgets
    engine::OverlayPainter overlay;  // the developer overlay, while shown
};

// When no window can be opened (no display), says so in one line on `err` and
// runs headless instead. Returns the exit code.
int RunWindowed(const Options& options, std::ostream& out, std::ostream& err,
                const WindowHooks& hooks = {});

}  // namespace railstrike
