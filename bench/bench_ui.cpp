// The cost of building a frame's user-interface draw data, against a baseline in
// the same run: a canvas of 200 widgets (a grid of 120 buttons with rounded
// images, 40 radial timers, 40 texts of about 12 characters) laid out and
// turned into triangles by UiSystem::Build, against writing 200 bare quads into
// a UiDrawData (counters us_per_frame, ratio_to_bare_quads). Paired
// measurements are interleaved round by round so that a change of clock speed
// affects both sides alike.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_timing.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/grid_layout.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_mesh.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {
namespace {

using bench::Median;
using bench::SecondsOf;

constexpr int kWidgets = 200;
constexpr int kFramesPerRound = 200;
constexpr int kRounds = 9;

RectTransform* Place(Object* object, Vec2 position, Vec2 size) {
    auto* rect = object->AddComponent<RectTransform>();
    rect->AnchorMin = rect->AnchorMax = {0.0f, 0.0f};
    rect->AnchoredPosition = position;
    rect->SizeDelta = size;
    return rect;
}

void BuildCanvas(World& world) {
    Object* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Object* grid_object = world.CreateObject("Grid", canvas);
    Place(grid_object, {540, 1200}, {1000, 1200});
    auto* grid = grid_object->AddComponent<GridLayout>();
    grid->CellSize = {90, 90};
    grid->Spacing = {10, 10};
    for (int i = 0; i < 120; ++i) {
        Object* tile = world.CreateObject("Tile", grid_object);
        tile->AddComponent<RectTransform>();
        auto* image = tile->AddComponent<Image>();
        image->Shape = ImageShape::RoundedRectangle;
        tile->AddComponent<Button>();
    }
    for (int i = 0; i < 40; ++i) {
        auto* timer =
            Place(world.CreateObject("Timer", canvas), {60.0f + 25.0f * i, 300.0f}, {80, 80})
                ->GetObject()
                .AddComponent<Image>();
        timer->Shape = ImageShape::Circle;
        timer->Fill = FillMethod::Radial;
        timer->FillAmount = static_cast<float>(i) / 40.0f;
    }
    for (int i = 0; i < 40; ++i) {
        auto* text =
            Place(world.CreateObject("Label", canvas), {540, 100.0f + 40.0f * i}, {600, 40})
                ->GetObject()
                .AddComponent<Text>();
        text->Content = "Score " + std::to_string(10000 + 37 * i);
        text->FontSize = 32;
    }
}

void BareQuads(UiDrawData& data) {
    data.Clear();
    UiMeshBuilder mesh(data);
    for (int i = 0; i < kWidgets; ++i) {
        auto x = static_cast<float>(i % 10) * 100.0f;
        auto y = static_cast<float>(i / 10) * 90.0f;
        mesh.AddQuad({{x, y}, {x + 90.0f, y + 80.0f}}, {{0, 0}, {1, 1}}, {1, 1, 1, 1});
    }
}

void BM_CanvasDrawData(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Warning);
    World world(std::make_unique<FixedStepClock>(1.0 / 60.0));
    BuildCanvas(world);
    UiSystem& ui = UiSystem::Of(world);
    ui.Build(1080, 1920);  // bakes the glyphs once, as the first frame would
    UiDrawData bare;
    std::vector<double> frame_us;
    std::vector<double> ratios;
    std::size_t vertices = 0;
    for (auto _ : state) {
        double widgets = SecondsOf([&] {
            for (int i = 0; i < kFramesPerRound; ++i)
                vertices += ui.Build(1080, 1920).vertices.size();
        });
        double quads = SecondsOf([&] {
            for (int i = 0; i < kFramesPerRound; ++i) {
                BareQuads(bare);
                vertices += bare.vertices.size();
            }
        });
        frame_us.push_back(widgets * 1e6 / kFramesPerRound);
        ratios.push_back(widgets / quads);
        state.SetIterationTime(widgets);
    }
    benchmark::DoNotOptimize(vertices);
    state.counters["widgets"] = kWidgets;
    state.counters["vertices"] = static_cast<double>(ui.DrawData().vertices.size());
    state.counters["batches"] = static_cast<double>(ui.DrawData().batches.size());
    state.counters["us_per_frame"] = Median(frame_us);
    state.counters["ratio_to_bare_quads"] = Median(ratios);
}
BENCHMARK(BM_CanvasDrawData)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
