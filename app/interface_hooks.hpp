#pragma once
// What the app draws over the world: the scene's widgets and, while shown, the
// developer overlay's lines of figures.

#include <string>

#include "app/window_run.hpp"
#include "engine/render/frame_stats.hpp"

namespace railstrike {

// "12.3 ms frame" and the like, one figure per line.
std::string OverlayText(const engine::FrameStats& stats);

// The widgets of the current world, and the overlay drawn with the interface's font.
WindowHooks InterfaceHooks();

}  // namespace railstrike
