#pragma once
// What the renderer keeps between its source files: the GPU objects it owns,
// the GPU copies of meshes and UI textures, the frame's instances, and a few
// GL helpers. No GL header here: handles are GL's unsigned ints.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/renderer.hpp"

namespace engine {

class Camera;
struct SceneLighting;
struct Mesh;

namespace render_detail {

constexpr int kSamples = 4;
// The sun's shadows cover a square this many units across around what the
// camera looks at, in a map of this many texels a side.
constexpr float kShadowRadius = 24.0f;
constexpr float kShadowAhead = 16.0f;  // the square's centre, in front of the camera
constexpr float kShadowDepth = 150.0f;
constexpr int kShadowSize = 1024;
// Floats per mesh instance: model matrix, normal matrix (three columns), colour.
constexpr int kInstanceFloats = 16 + 9 + 4;
constexpr int kParticleFloats = 8;  // centre, size, colour
constexpr int kUiFloats = 8;        // position, uv, colour

struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    unsigned int vao = 0;
    unsigned int vertices = 0;
    unsigned int indices = 0;
    int index_count = 0;
};

struct GpuTexture {
    std::weak_ptr<const CpuTexture> source;
    unsigned int texture = 0;
    uint64_t version = 0;
};

// One mesh renderer's share of a frame.
struct Instance {
    const Mesh* mesh = nullptr;
    float depth = 0.0f;  // distance along the view, for sorting transparent ones
    float data[kInstanceFloats];
};

void SetVec3(unsigned int program, const char* name, Vec3 value);
void SetMat4(unsigned int program, const char* name, const Mat4& value);
// Float attribute `location` of `size` floats at `offset` floats into records
// of `stride` floats of the bound buffer.
void FloatAttribute(unsigned int location, int size, int stride, std::size_t offset,
                    unsigned int divisor);
// Fills a buffer, growing it as needed; orphaning keeps the driver from
// waiting for the previous frame's draws.
void Upload(unsigned int target, unsigned int buffer, const void* data, std::size_t bytes);

}  // namespace render_detail

struct Renderer::State {
    using GpuMesh = render_detail::GpuMesh;
    using GpuTexture = render_detail::GpuTexture;
    using Instance = render_detail::Instance;

    unsigned int mesh_program = 0;
    unsigned int shadow_program = 0;
    unsigned int shadow_fbo = 0;
    unsigned int shadow_map = 0;
    Mat4 world_to_shadow{1.0f};
    unsigned int sky_program = 0;
    unsigned int particle_program = 0;
    unsigned int ui_program = 0;
    unsigned int empty_vao = 0;  // for the sky, which makes its own corners
    unsigned int instance_buffer = 0;
    unsigned int particle_vao = 0;
    unsigned int particle_corners = 0;
    unsigned int particle_buffer = 0;
    unsigned int ui_vao = 0;
    unsigned int ui_vertices = 0;
    unsigned int ui_indices = 0;
    unsigned int white_texture = 0;
    // The frame: a multisampled target resolved into a plain one.
    unsigned int msaa_fbo = 0;
    unsigned int msaa_color = 0;
    unsigned int msaa_depth = 0;
    unsigned int resolved_fbo = 0;
    unsigned int resolved_color = 0;
    unsigned int resolved_depth = 0;  // for interface views, drawn over the widgets
    int width = 0;
    int height = 0;
    int draw_calls = 0;
    bool resolved = false;  // the frame's world is in the plain target
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;
    std::vector<Instance> opaque;
    std::vector<Instance> transparent;
    std::vector<float> scratch;

    ~State();
    bool Build(std::string& error);
    void Resize(int new_width, int new_height);
    void Forget();
    void Resolve();
    const GpuMesh* MeshFor(const std::shared_ptr<const Mesh>& mesh);
    unsigned int TextureFor(const std::shared_ptr<const CpuTexture>& texture);
    void SetLighting(unsigned int program, const SceneLighting& lighting, Vec3 eye);
    void BuildShadowMap();
    void DrawShadows(const Camera& camera, const SceneLighting& lighting);
    void DrawSky(const Mat4& view_projection, Vec3 eye, const SceneLighting& lighting);
    // The live mesh renderers on a layer of `layers`, into opaque and transparent.
    void Gather(const World& world, const Mat4& world_to_camera, uint32_t layers);
    void DrawView(const Camera& camera, const UiBatch& batch);
    void DrawInstances(const std::vector<Instance>& list, bool group);
    void DrawParticles(const World& world, const Camera& camera, const Mat4& world_to_camera);
};

}  // namespace engine
