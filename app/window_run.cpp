#include "app/window_run.hpp"

#include <chrono>
#include <thread>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "app/exit_codes.hpp"
#include "app/headless_run.hpp"
#include "app/session.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/services/app_facts.hpp"

namespace railstrike {
namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

double MillisecondsSince(SteadyTime start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Waits out the rest of the frame when nothing else paces it: with vertical
// sync the swap waits; without it, the target frame rate (none: as fast as it goes).
void Pace(const engine::TimeState& time, SteadyTime frame_start) {
#if defined(__EMSCRIPTEN__)
    // The browser calls each frame on its display refresh; a page never sleeps.
    (void)time;
    (void)frame_start;
    return;
#endif
    int rate = time.TargetFrameRate();
    if (time.VSyncCount() > 0 || rate <= 0) return;
    std::this_thread::sleep_until(frame_start +
                                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(1.0 / rate)));
}

class WindowLoop {
  public:
    WindowLoop(const Options& options, const WindowHooks& hooks, engine::GpuWindow& window,
               engine::Renderer& renderer, Session& session)
        : options_(options),
          hooks_(hooks),
          window_(window),
          renderer_(renderer),
          session_(session) {}

    // False when the run must end (window closed, frames done, screenshot taken,
    // a failed scene load); `code` then says how.
    bool Step(std::ostream& out, std::ostream& err, int& code);

  private:
    void Draw();
    void FollowDrawableSize();

    const Options& options_;
    const WindowHooks& hooks_;
    engine::GpuWindow& window_;
    engine::Renderer& renderer_;
    Session& session_;
    engine::UiDrawData ui_;
    engine::FrameStats stats_;
    bool overlay_shown_ = false;
    int swap_interval_ = -1;
};

// A screenshot run keeps the phone's size (or the --screen size) whatever the
// window does, so that it matches one taken offscreen.
void WindowLoop::FollowDrawableSize() {
    if (options_.screenshot) return;
    engine::Screen::SetSize(window_.DrawableWidth(), window_.DrawableHeight());
}

void WindowLoop::Draw() {
    ui_.Clear();
    if (hooks_.ui) hooks_.ui(ui_);
    if (overlay_shown_ && hooks_.overlay) hooks_.overlay(stats_, ui_);
    DrawFrame(renderer_, session_.World(), ui_);
}

bool WindowLoop::Step(std::ostream& out, std::ostream& err, int& code) {
    SteadyTime start = std::chrono::steady_clock::now();
    engine::World& world = session_.World();
    engine::WindowEvents events =
        window_.Poll(session_.Replaying() ? nullptr : &engine::PointerInput::Of(world));
    if (events.quit) return false;
    if (events.toggle_overlay) overlay_shown_ = !overlay_shown_;
    if (events.resized) FollowDrawableSize();
    if (events.pause) session_.RequestPause();
    if (events.paused) engine::ApplicationPause::Changed.Raise(*events.paused);
    auto& physics = world.System<engine::PhysicsWorld>();
    double physics_before = physics.StepRealSeconds();
    if (!session_.Frame()) return false;
    Draw();
    if (options_.screenshot &&
        world.GetTime().FrameCount() >= static_cast<uint64_t>(options_.at_frame)) {
        if (!WriteScreenshot(renderer_, world, ui_, *options_.screenshot, out, err))
            code = kExitFailure;
        return false;
    }
    renderer_.PresentTo(window_.DrawableWidth(), window_.DrawableHeight());
    if (world.GetTime().VSyncCount() != swap_interval_) {
        swap_interval_ = world.GetTime().VSyncCount();
        window_.SetSwapInterval(swap_interval_);
    }
    window_.Swap();
    Pace(world.GetTime(), start);
    stats_ = {MillisecondsSince(start), (physics.StepRealSeconds() - physics_before) * 1000.0,
              renderer_.DrawCalls(), world.ActiveScene().ObjectCount()};
    return !(options_.frames_given &&
             world.GetTime().FrameCount() >= static_cast<uint64_t>(options_.frames));
}

#if defined(__EMSCRIPTEN__)
// The page's frame loop: the browser calls one frame per display refresh
// (emscripten_set_main_loop), and main() returns to it at once, so everything
// the loop uses lives on the heap until the run ends.
struct BrowserRun {
    BrowserRun(const Options& options, std::ostream& out, std::ostream& err,
               const WindowHooks& hooks, std::unique_ptr<engine::GpuWindow> window,
               std::unique_ptr<engine::Renderer> renderer)
        : options(options),
          hooks(hooks),
          out(out),
          err(err),
          window(std::move(window)),
          renderer(std::move(renderer)),
          session(this->options, err,
                  options.screenshot ? RunClock::Deterministic : RunClock::Wall),
          loop(this->options, this->hooks, *this->window, *this->renderer, session) {}

    Options options;
    WindowHooks hooks;
    std::ostream& out;
    std::ostream& err;
    std::unique_ptr<engine::GpuWindow> window;
    std::unique_ptr<engine::Renderer> renderer;
    Session session;
    WindowLoop loop;
};

void BrowserFrame(void* argument) {
    auto* run = static_cast<BrowserRun*>(argument);
    int code = kExitOk;
    if (run->loop.Step(run->out, run->err, code)) return;
    emscripten_cancel_main_loop();
    if (code == kExitOk) code = run->session.Finish(run->out);
    run->out.flush();
    delete run;
    emscripten_force_exit(code);
}

int RunInBrowser(const Options& options, std::ostream& out, std::ostream& err,
                 const WindowHooks& hooks, std::unique_ptr<engine::GpuWindow> window,
                 std::unique_ptr<engine::Renderer> renderer) {
    // The page plays its sound through Web Audio; the browser lets it start on
    // the first touch (the page's pre.js resumes it).
    engine::AudioSystem::SetDefaultBackend(engine::AudioBackendKind::Device);
    auto* run = new BrowserRun(options, out, err, hooks, std::move(window), std::move(renderer));
    if (int code = run->session.Start(); code != kExitOk) {
        delete run;
        return code;
    }
    if (options.frames_given && options.frames == 0) {
        int code = run->session.Finish(out);
        delete run;
        return code;
    }
    // Does not return: the browser's frame callbacks take over.
    emscripten_set_main_loop_arg(BrowserFrame, run, 0, true);
    return kExitOk;
}
#endif

}  // namespace

int RunWindowed(const Options& options, std::ostream& out, std::ostream& err,
                const WindowHooks& hooks) {
    std::string error;
    std::unique_ptr<engine::GpuWindow> window = engine::GpuWindow::Open({}, error);
    std::unique_ptr<engine::Renderer> renderer = window ? engine::Renderer::Create(error) : nullptr;
    if (!renderer) {
        err << "railstrike: no window (" << error << "); running headless\n";
        renderer.reset();
        window.reset();
        return RunHeadless(options, out, err);
    }
    if (options.screenshot && options.screen)
        engine::Screen::SetSize(options.screen->first, options.screen->second);
    else if (!options.screenshot)
        engine::Screen::SetSize(window->DrawableWidth(), window->DrawableHeight());
        // Play lives on the wall clock, so a slow machine draws fewer frames of the
        // same game rather than a slower game. A screenshot names a frame: its run
        // keeps the deterministic clock, so frame N shows what it shows headless.
#if defined(__EMSCRIPTEN__)
    return RunInBrowser(options, out, err, hooks, std::move(window), std::move(renderer));
#else
    Session session(options, err, options.screenshot ? RunClock::Deterministic : RunClock::Wall);
    if (int code = session.Start(); code != kExitOk) return code;
    WindowLoop loop(options, hooks, *window, *renderer, session);
    int code = kExitOk;
    if (!(options.frames_given && options.frames == 0))
        while (loop.Step(out, err, code)) {
        }
    if (code != kExitOk) return code;
    return session.Finish(out);
#endif
}

}  // namespace railstrike
