#include "engine/render/gpu_window.hpp"

#include <SDL.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <cstdlib>

#include "engine/input/pointer.hpp"
#include "engine/render/window_events.hpp"

namespace engine {
namespace {

bool HasDisplay() {
#if defined(__EMSCRIPTEN__)
    // A page has its canvas; node has nothing to show.
    // (Written with ==: clang-format would split JavaScript's ===.)
    return EM_ASM_INT(return typeof window == "object" && typeof document == "object") != 0;
#endif
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool DriverChosen() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    return chosen && *chosen;
}

// Without a display SDL would try X11 and Wayland and fail; its offscreen
// driver makes GL contexts over EGL instead. A driver the caller chose is kept.
void ChooseOffscreenDriver() {
    if (DriverChosen() || HasDisplay()) return;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

void AskForCoreContext() {
#if defined(__EMSCRIPTEN__)
    // WebGL 2, which is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // An opaque canvas: the page must not show through where a frame's alpha is below 1.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws into its own target
}

}  // namespace

struct GpuWindow::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string driver;

    ~State() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    WindowGeometry Geometry() const {
        WindowGeometry geometry;
        SDL_GetWindowSize(window, &geometry.window_width, &geometry.window_height);
        SDL_GL_GetDrawableSize(window, &geometry.drawable_width, &geometry.drawable_height);
        return geometry;
    }
};

GpuWindow::GpuWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}
GpuWindow::~GpuWindow() = default;

std::unique_ptr<GpuWindow> GpuWindow::Open(const WindowSettings& settings, std::string& error) {
    if (settings.offscreen) ChooseOffscreenDriver();
    // SDL would fall back on a driver that shows nothing; a window must be seen.
    if (!settings.offscreen && !DriverChosen() && !HasDisplay()) {
        error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return nullptr;
    }
    // One physical action is one event: no mouse events made from touches and
    // no touches made from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    AskForCoreContext();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.offscreen) flags |= SDL_WINDOW_HIDDEN;
    state->window =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         settings.width, settings.height, flags);
    if (!state->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    state->context = SDL_GL_CreateContext(state->window);
    if (!state->context) {
        error = std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<GpuWindow>(new GpuWindow(std::move(state)));
}

int GpuWindow::DrawableWidth() const {
    return state_->Geometry().drawable_width;
}
int GpuWindow::DrawableHeight() const {
    return state_->Geometry().drawable_height;
}

WindowEvents GpuWindow::Poll(PointerInput* pointer) {
    WindowEvents events;
    WindowGeometry geometry = state_->Geometry();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) events.quit = true;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F1 && !event.key.repeat)
            events.toggle_overlay = !events.toggle_overlay;
        if (IsPauseRequest(event)) events.pause = true;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            events.resized = true;
            geometry = state_->Geometry();
        }
        if (std::optional<bool> paused = PauseChange(event)) events.paused = paused;
        if (!pointer) continue;
        if (std::optional<PointerSample> sample = ToPointerSample(event, geometry))
            pointer->QueueNow(sample->action, sample->position, sample->finger);
    }
    return events;
}

void GpuWindow::SetSwapInterval(int interval) {
    // Drivers that cannot wait several blanks still wait one.
    if (interval > 1 && SDL_GL_SetSwapInterval(interval) == 0) return;
    SDL_GL_SetSwapInterval(interval > 0 ? 1 : 0);
}

void GpuWindow::Swap() {
    SDL_GL_SwapWindow(state_->window);
}

const std::string& GpuWindow::Driver() const {
    return state_->driver;
}

}  // namespace engine
