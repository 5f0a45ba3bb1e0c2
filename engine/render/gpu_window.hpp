#pragma once
// A window with an OpenGL 3.3 core context, or the same without anything on
// screen (SDL's offscreen driver, chosen when there is no display) for
// screenshots, tests and benchmarks. One at a time per process.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/math.hpp"

namespace engine {

class PointerInput;

struct WindowSettings {
    int width = 720;  // window points: portrait, a phone's shape
    int height = 1280;
    std::string title = "railstrike";
    bool offscreen = false;  // no window on screen; works without a display
};

// What the events of one poll asked for besides pointer input.
struct WindowEvents {
    bool quit = false;
    bool toggle_overlay = false;  // F1
    bool resized = false;
    // Escape or a phone's Back key, the window losing the focus or being
    // minimised, the app going to the background.
    bool pause = false;
    // Set when the application went to the background or was minimised (true),
    // or came back (false), during this poll: the last change wins.
    std::optional<bool> paused;
};

class GpuWindow {
  public:
    // Null with `error` set when no window or no GL context can be made.
    static std::unique_ptr<GpuWindow> Open(const WindowSettings& settings, std::string& error);
    ~GpuWindow();
    GpuWindow(const GpuWindow&) = delete;
    GpuWindow& operator=(const GpuWindow&) = delete;

    // Pixels of the GL drawable (window points times the display's scale).
    int DrawableWidth() const;
    int DrawableHeight() const;
    // Drains the window's events; pointer events go to `pointer` (when given)
    // for the coming frame.
    WindowEvents Poll(PointerInput* pointer);
    // 0: off, 1: every vertical blank, ... Late swaps tear when adaptive sync exists.
    void SetSwapInterval(int interval);
    void Swap();
    const std::string& Driver() const;

  private:
    struct State;
    explicit GpuWindow(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace engine
