// Costs of the CPU side of rendering, each against a baseline in the same run:
// - simulating a particle effect of about 2000 live particles through the frame
//   loop, against the same arithmetic on a bare array of particles (counters
//   ns_per_particle, ratio_to_bare);
// - asking a renderer for its primitive mesh, against building that mesh each
//   time (counters ns_per_get, ratio_to_building).
// - drawing a frame of the render sandbox (and of 300 objects of three shapes)
//   with the GL renderer offscreen at 720 x 1280, read back, against clearing
//   and reading back the same target alone (counters draw_calls, submit_ms,
//   frame_ms, baseline_ms, ratio_to_clear_readback). On Mesa's software
//   renderer the GPU work is CPU time too.
// Paired measurements are interleaved round by round so that a change of clock
// speed during the run affects both sides alike.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench_timing.hpp"
#include "engine/core/world.hpp"
#include "engine/data/content.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gpu_window.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/mesh_shapes.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/render/register.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/register.hpp"

namespace engine {
namespace {

using bench::Median;
using bench::SecondsOf;

std::unique_ptr<World> QuietWorld() {
    Log::SetMinimumLevel(LogLevel::Warning);
    return std::make_unique<World>(std::make_unique<FixedStepClock>(1.0 / 60.0));
}

// Particles -----------------------------------------------------------------------

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr float kLifetime = 1.0f;
constexpr float kRate = 2000.0f;  // per second: about 2000 alive once settled
constexpr int kParticleFrames = 300;
constexpr int kParticleRounds = 9;

ParticleEffect* MakeFountain(World& world) {
    Object* object = world.CreateObject("Fountain");
    object->SetActive(false);
    auto* effect = object->AddComponent<ParticleEffect>();
    effect->Looping = true;
    effect->RateOverTime = kRate;
    effect->StartLifetime = kLifetime;
    effect->MaxParticles = 10'000;
    effect->Spread = 45;
    effect->GravityModifier = 1;
    effect->StartSize = 0.1f;
    effect->EndSize = 0.3f;
    effect->RandomSeed = 1;
    object->SetActive(true);
    return effect;
}

// The baseline: the same work per particle and frame (age, fall, size and
// colour over life, removal of the dead, emission at the same rate into a cone)
// on a bare array, with no component, no frame loop and no sub-frame ageing.
struct BareParticle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float age = 0.0f;
    float size = 0.0f;
    Color color;
};

class BareFountain {
  public:
    void Frame() {
        const Vec3 gravity{0.0f, -ParticleEffect::kGravity, 0.0f};
        for (BareParticle& p : particles_) {
            p.age += kFrameSeconds;
            p.position +=
                p.velocity * kFrameSeconds + 0.5f * gravity * kFrameSeconds * kFrameSeconds;
            p.velocity += gravity * kFrameSeconds;
            float life = std::min(p.age / kLifetime, 1.0f);
            p.size = 0.1f + 0.2f * life;
            p.color = {1.0f, 1.0f, 1.0f, 1.0f - life};
        }
        std::erase_if(particles_, [](const BareParticle& p) { return p.age >= kLifetime; });
        owed_ += kRate * kFrameSeconds;
        for (; owed_ >= 1.0f; owed_ -= 1.0f)
            Spawn();
    }
    std::size_t Count() const { return particles_.size(); }

  private:
    float Unit() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(state_ >> 40) * (1.0f / 16777216.0f);
    }
    void Spawn() {
        float cos_polar = 1.0f - Unit() * (1.0f - std::cos(glm::radians(45.0f)));
        float sin_polar = std::sqrt(1.0f - cos_polar * cos_polar);
        float around = 6.2831853f * Unit();
        BareParticle p;
        p.velocity =
            5.0f * Vec3(sin_polar * std::cos(around), sin_polar * std::sin(around), cos_polar);
        particles_.push_back(p);
    }

    std::vector<BareParticle> particles_;
    float owed_ = 0.0f;
    uint64_t state_ = 1;
};

void BM_ParticleSimulation(benchmark::State& state) {
    auto world = QuietWorld();
    ParticleEffect* effect = MakeFountain(*world);
    BareFountain bare;
    world->RunFrames(120);  // settle: emission and deaths balance
    for (int i = 0; i < 120; ++i)
        bare.Frame();
    if (effect->Particles().size() < 1900 || bare.Count() < 1900) {
        state.SkipWithError("the fountains did not settle near 2000 particles");
        return;
    }
    std::vector<double> engine_ns;
    std::vector<double> ratios;
    for (auto _ : state) {
        double engine = SecondsOf([&] { world->RunFrames(kParticleFrames); });
        double baseline = SecondsOf([&] {
            for (int i = 0; i < kParticleFrames; ++i)
                bare.Frame();
        });
        double particle_frames = static_cast<double>(effect->Particles().size()) * kParticleFrames;
        engine_ns.push_back(engine * 1e9 / particle_frames);
        ratios.push_back(engine / baseline);
        state.SetIterationTime(engine);
    }
    benchmark::DoNotOptimize(bare.Count());
    state.counters["particles"] = static_cast<double>(effect->Particles().size());
    state.counters["ns_per_particle"] = Median(engine_ns);
    state.counters["ratio_to_bare"] = Median(ratios);
}
BENCHMARK(BM_ParticleSimulation)
    ->Iterations(kParticleRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Primitive meshes ----------------------------------------------------------------

constexpr int kMeshGets = 100'000;
constexpr int kMeshBuilds = 200;
constexpr int kMeshRounds = 9;

void BM_PrimitiveMesh(benchmark::State& state) {
    auto world = QuietWorld();
    auto* renderer = world->CreateObject("Ball")->AddComponent<MeshRenderer>();
    renderer->Shape = MeshShape::Sphere;
    std::vector<double> get_ns;
    std::vector<double> ratios;
    for (auto _ : state) {
        std::size_t vertices = 0;
        double got = SecondsOf([&] {
            for (int i = 0; i < kMeshGets; ++i)
                vertices += renderer->GetMesh()->VertexCount();
        });
        double built = SecondsOf([&] {
            for (int i = 0; i < kMeshBuilds; ++i)
                vertices += MakeSphere(renderer->Radius, renderer->Segments).VertexCount();
        });
        benchmark::DoNotOptimize(vertices);
        double per_get = got / kMeshGets, per_build = built / kMeshBuilds;
        get_ns.push_back(per_get * 1e9);
        ratios.push_back(per_get / per_build);
        state.SetIterationTime(got);
    }
    state.counters["ns_per_get"] = Median(get_ns);
    state.counters["ratio_to_building"] = Median(ratios);
}
BENCHMARK(BM_PrimitiveMesh)
    ->Iterations(kMeshRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Frames with the renderer -------------------------------------------------------

constexpr int kRenderFrames = 20;
constexpr int kRenderRounds = 7;

struct Gpu {
    std::unique_ptr<GpuWindow> window;
    std::unique_ptr<Renderer> renderer;
    std::string error;
};

Gpu OpenGpu() {
    Gpu gpu;
    WindowSettings settings;
    settings.offscreen = true;
    gpu.window = GpuWindow::Open(settings, gpu.error);
    if (gpu.window) gpu.renderer = Renderer::Create(gpu.error);
    return gpu;
}

// Times `frames` renderer frames of `world` and as many clears with read-back.
void MeasureFrames(benchmark::State& state, World& world) {
    Gpu gpu = OpenGpu();
    if (!gpu.renderer) {
        state.SkipWithError(("no GL context: " + gpu.error).c_str());
        return;
    }
    Renderer& renderer = *gpu.renderer;
    Screen::SetSize(720, 1280);
    std::vector<double> submit_ms, frame_ms, baseline_ms, ratios;
    std::size_t checksum = 0;
    for (auto _ : state) {
        double submit = 0.0;
        double frame = SecondsOf([&] {
            for (int i = 0; i < kRenderFrames; ++i) {
                submit += SecondsOf([&] {
                    renderer.BeginFrame(720, 1280);
                    renderer.DrawWorld(world);
                    renderer.EndFrame();
                });
                checksum += renderer.ReadPixels().pixels[i];
            }
        });
        double baseline = SecondsOf([&] {
            for (int i = 0; i < kRenderFrames; ++i) {
                renderer.BeginFrame(720, 1280);
                renderer.EndFrame();
                checksum += renderer.ReadPixels().pixels[i];
            }
        });
        submit_ms.push_back(submit * 1e3 / kRenderFrames);
        frame_ms.push_back(frame * 1e3 / kRenderFrames);
        baseline_ms.push_back(baseline * 1e3 / kRenderFrames);
        ratios.push_back(frame / baseline);
        state.SetIterationTime(frame / kRenderFrames);
    }
    renderer.BeginFrame(720, 1280);
    renderer.DrawWorld(world);
    benchmark::DoNotOptimize(checksum);
    state.counters["draw_calls"] = renderer.DrawCalls();
    state.counters["submit_ms"] = Median(submit_ms);
    state.counters["frame_ms"] = Median(frame_ms);
    state.counters["baseline_ms"] = Median(baseline_ms);
    state.counters["ratio_to_clear_readback"] = Median(ratios);
}

void BM_RenderSandboxFrame(benchmark::State& state) {
    auto world = QuietWorld();
    // The sandbox holds a canvas with its widgets besides the render types.
    TypeRegistry registry;
    RegisterRenderTypes(registry);
    RegisterUiTypes(registry);
    ContentLibrary content(*world, RAILSTRIKE_CONTENT, registry);
    if (!world->LoadSceneNow(content.Source("scenes/render-sandbox.json"), -1)) {
        state.SkipWithError("the render sandbox does not load");
        return;
    }
    world->RunFrames(30);
    MeasureFrames(state, *world);
}
BENCHMARK(BM_RenderSandboxFrame)
    ->Iterations(kRenderRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_RenderThreeHundredObjects(benchmark::State& state) {
    auto world = QuietWorld();
    Object* eye = world->CreateObject("Camera");
    eye->transform.SetPosition({0, 12, -20});
    eye->transform.SetRotation(FromEuler({30, 0, 0}));
    eye->AddComponent<Camera>();
    const MeshShape shapes[] = {MeshShape::Box, MeshShape::Sphere, MeshShape::Cylinder};
    for (int i = 0; i < 300; ++i) {
        Object* object = world->CreateObject("Thing");
        object->transform.SetPosition({(i % 20) * 1.5f - 15.0f, 0.5f, (i / 20) * 1.5f});
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->Shape = shapes[i % 3];
        renderer->Color = {0.3f + (i % 5) * 0.1f, 0.6f, 0.8f, 1.0f};
    }
    MeasureFrames(state, *world);
}
BENCHMARK(BM_RenderThreeHundredObjects)
    ->Iterations(kRenderRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
