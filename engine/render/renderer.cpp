#include "engine/render/renderer.hpp"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/render/render_list.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/render_shaders.hpp"

namespace engine {
namespace {

constexpr int kSamples = 4;
// The sun's shadows cover a square this many units across around what the
// camera looks at, in a map of this many texels a side.
constexpr float kShadowRadius = 24.0f;
constexpr float kShadowAhead = 16.0f;  // the square's centre, in front of the camera
constexpr float kShadowDepth = 150.0f;
constexpr int kShadowSize = 2048;
// Floats per mesh instance: model matrix, normal matrix (three columns), colour.
constexpr int kInstanceFloats = 16 + 9 + 4;
constexpr int kParticleFloats = 8;  // centre, size, colour
constexpr int kUiFloats = 8;        // position, uv, colour

GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("a shader does not compile: ") + log;
    glDeleteShader(shader);
    return 0;
}

GLuint Link(const char* vertex, const char* fragment, std::string& error) {
    GLuint parts[2] = {
        Compile(GL_VERTEX_SHADER, Renderer::ShaderSource(vertex, ShaderDialect::Core330), error),
        Compile(GL_FRAGMENT_SHADER, Renderer::ShaderSource(fragment, ShaderDialect::Core330),
                error)};
    if (!parts[0] || !parts[1]) {
        glDeleteShader(parts[0]);
        glDeleteShader(parts[1]);
        return 0;
    }
    GLuint program = glCreateProgram();
    for (GLuint part : parts)
        glAttachShader(program, part);
    glLinkProgram(program);
    for (GLuint part : parts)
        glDeleteShader(part);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("a shader program does not link: ") + log;
    glDeleteProgram(program);
    return 0;
}

void SetVec3(GLuint program, const char* name, Vec3 value) {
    glUniform3f(glGetUniformLocation(program, name), value.x, value.y, value.z);
}

void SetMat4(GLuint program, const char* name, const Mat4& value) {
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, &value[0][0]);
}

// Float attribute `location` of `size` floats at `offset` floats into records
// of `stride` floats of the bound buffer.
void FloatAttribute(GLuint location, int size, int stride, std::size_t offset, GLuint divisor) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE,
                          stride * static_cast<GLsizei>(sizeof(float)),
                          reinterpret_cast<const void*>(offset * sizeof(float)));
    glVertexAttribDivisor(location, divisor);
}

// Grows a buffer to hold `bytes` and fills it; orphaning keeps the driver
// from waiting for the previous frame's draws.
void Upload(GLenum target, GLuint buffer, const void* data, std::size_t bytes) {
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
}

struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    GLuint vao = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei index_count = 0;
};

struct GpuTexture {
    std::weak_ptr<const CpuTexture> source;
    GLuint texture = 0;
    uint64_t version = 0;
};

// One mesh renderer's share of a frame.
struct Instance {
    const Mesh* mesh = nullptr;
    float depth = 0.0f;  // distance along the view, for sorting transparent ones
    float data[kInstanceFloats];
};

void FillInstance(const MeshRenderer& renderer, Instance& instance) {
    const Mat4& model = renderer.GetTransform().LocalToWorld();
    glm::mat3 linear(model);
    // Normals take the inverse transpose; a flattened object keeps its own axes.
    glm::mat3 normal = std::fabs(glm::determinant(linear)) > 1e-12f
                           ? glm::transpose(glm::inverse(linear))
                           : linear;
    std::copy_n(&model[0][0], 16, instance.data);
    std::copy_n(&normal[0][0], 9, instance.data + 16);
    const Color& color = renderer.Color;
    float rgba[4] = {color.r, color.g, color.b, color.a};
    std::copy_n(rgba, 4, instance.data + 25);
}

bool BatchFits(const UiDrawData& ui, const UiBatch& batch) {
    std::size_t end = static_cast<std::size_t>(batch.first_index) + batch.index_count;
    if (end > ui.indices.size()) return false;
    return std::all_of(ui.indices.begin() + batch.first_index, ui.indices.begin() + end,
                       [&](uint32_t index) { return index < ui.vertices.size(); });
}

bool TextureFits(const CpuTexture& texture) {
    std::size_t channels = texture.format == CpuTexture::Format::Rgba8 ? 4 : 1;
    return texture.width > 0 && texture.height > 0 &&
           texture.pixels.size() ==
               static_cast<std::size_t>(texture.width) * texture.height * channels;
}

}  // namespace

Color Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

std::string Renderer::ShaderSource(const std::string& body, ShaderDialect dialect) {
    if (dialect == ShaderDialect::Core330) return "#version 330 core\n" + body;
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n" + body;
}

std::vector<ShaderBody> Renderer::ShaderBodies() {
    using namespace shaders;
    return {{"mesh", ShaderStage::Vertex, kMeshVertex},
            {"mesh", ShaderStage::Fragment, kMeshFragment},
            {"shadow", ShaderStage::Vertex, kShadowVertex},
            {"shadow", ShaderStage::Fragment, kShadowFragment},
            {"sky", ShaderStage::Vertex, kSkyVertex},
            {"sky", ShaderStage::Fragment, kSkyFragment},
            {"particle", ShaderStage::Vertex, kParticleVertex},
            {"particle", ShaderStage::Fragment, kParticleFragment},
            {"ui", ShaderStage::Vertex, kUiVertex},
            {"ui", ShaderStage::Fragment, kUiFragment}};
}

bool Renderer::CompileShader(const std::string& source, ShaderStage stage, std::string& error) {
    GLuint shader = Compile(stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER,
                            source, error);
    glDeleteShader(shader);
    return shader != 0;
}

struct Renderer::State {
    GLuint mesh_program = 0;
    GLuint shadow_program = 0;
    GLuint shadow_fbo = 0;
    GLuint shadow_map = 0;
    Mat4 world_to_shadow{1.0f};
    GLuint sky_program = 0;
    GLuint particle_program = 0;
    GLuint ui_program = 0;
    GLuint empty_vao = 0;  // for the sky, which makes its own corners
    GLuint instance_buffer = 0;
    GLuint particle_vao = 0;
    GLuint particle_corners = 0;
    GLuint particle_buffer = 0;
    GLuint ui_vao = 0;
    GLuint ui_vertices = 0;
    GLuint ui_indices = 0;
    GLuint white_texture = 0;
    // The frame: a multisampled target resolved into a plain one.
    GLuint msaa_fbo = 0;
    GLuint msaa_color = 0;
    GLuint msaa_depth = 0;
    GLuint resolved_fbo = 0;
    GLuint resolved_color = 0;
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
    GLuint TextureFor(const std::shared_ptr<const CpuTexture>& texture);
    void SetLighting(GLuint program, const SceneLighting& lighting, Vec3 eye);
    void BuildShadowMap();
    void DrawShadows(const Camera& camera, const SceneLighting& lighting);
    void DrawSky(const Mat4& view_projection, Vec3 eye, const SceneLighting& lighting);
    void Gather(const World& world, const Mat4& world_to_camera);
    void DrawInstances(const std::vector<Instance>& list, bool group);
    void DrawParticles(const World& world, const Camera& camera, const Mat4& world_to_camera);
};

bool Renderer::State::Build(std::string& error) {
    using namespace shaders;
    mesh_program = Link(kMeshVertex, kMeshFragment, error);
    shadow_program = mesh_program ? Link(kShadowVertex, kShadowFragment, error) : 0;
    sky_program = shadow_program ? Link(kSkyVertex, kSkyFragment, error) : 0;
    particle_program = sky_program ? Link(kParticleVertex, kParticleFragment, error) : 0;
    ui_program = particle_program ? Link(kUiVertex, kUiFragment, error) : 0;
    if (!ui_program) return false;
    glGenVertexArrays(1, &empty_vao);
    glGenBuffers(1, &instance_buffer);

    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &particle_vao);
    glBindVertexArray(particle_vao);
    glGenBuffers(1, &particle_corners);
    glBindBuffer(GL_ARRAY_BUFFER, particle_corners);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    FloatAttribute(0, 2, 2, 0, 0);
    glGenBuffers(1, &particle_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, particle_buffer);
    FloatAttribute(1, 4, kParticleFloats, 0, 1);
    FloatAttribute(2, 4, kParticleFloats, 4, 1);

    glGenVertexArrays(1, &ui_vao);
    glBindVertexArray(ui_vao);
    glGenBuffers(1, &ui_vertices);
    glGenBuffers(1, &ui_indices);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_indices);
    FloatAttribute(0, 2, kUiFloats, 0, 0);
    FloatAttribute(1, 2, kUiFloats, 2, 0);
    FloatAttribute(2, 4, kUiFloats, 4, 0);
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_texture);
    glBindTexture(GL_TEXTURE_2D, white_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &msaa_fbo);
    glGenFramebuffers(1, &resolved_fbo);
    BuildShadowMap();
    return glGetError() == GL_NO_ERROR ||
           (error = "the GL context lacks what the renderer needs", false);
}

Renderer::State::~State() {
    Forget();
    for (auto& [id, texture] : textures)
        glDeleteTextures(1, &texture.texture);
    for (auto& [mesh, gpu] : meshes) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vertices);
        glDeleteBuffers(1, &gpu.indices);
    }
    GLuint buffers[] = {instance_buffer, particle_corners, particle_buffer, ui_vertices,
                        ui_indices};
    glDeleteBuffers(5, buffers);
    GLuint arrays[] = {empty_vao, particle_vao, ui_vao};
    glDeleteVertexArrays(3, arrays);
    glDeleteTextures(1, &white_texture);
    GLuint renderbuffers[] = {msaa_color, msaa_depth, resolved_color};
    glDeleteRenderbuffers(3, renderbuffers);
    GLuint framebuffers[] = {msaa_fbo, resolved_fbo};
    glDeleteFramebuffers(2, framebuffers);
    glDeleteTextures(1, &shadow_map);
    glDeleteFramebuffers(1, &shadow_fbo);
    for (GLuint program : {mesh_program, shadow_program, sky_program, particle_program, ui_program})
        glDeleteProgram(program);
}

void Renderer::State::BuildShadowMap() {
    glGenTextures(1, &shadow_map);
    glBindTexture(GL_TEXTURE_2D, shadow_map);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Filtered depth comparisons: each lookup is already a 2 x 2 soft test.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadow_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_map, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
}

// The sun's view of a square around what the camera looks at, snapped to
// whole texels so that shadow edges stay put as the camera moves.
static Mat4 SunViewProjection(const Camera& camera, Vec3 sun_direction) {
    const Transform& transform = camera.GetTransform();
    Vec3 center = transform.Position() + transform.Forward() * kShadowAhead;
    Vec3 up = std::fabs(sun_direction.y) > 0.99f ? kForward : kUp;
    Mat4 view = glm::lookAtLH(center - sun_direction * (kShadowDepth * 0.5f), center, up);
    Mat4 projection = glm::orthoLH_NO(-kShadowRadius, kShadowRadius, -kShadowRadius, kShadowRadius,
                                      0.0f, kShadowDepth);
    Vec4 origin = projection * view * Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    Vec2 texels = Vec2(origin) * (kShadowSize * 0.5f);
    Vec2 offset = (glm::round(texels) - texels) * (2.0f / kShadowSize);
    projection[3][0] += offset.x;
    projection[3][1] += offset.y;
    return projection * view;
}

void Renderer::State::DrawShadows(const Camera& camera, const SceneLighting& lighting) {
    Mat4 sun = SunViewProjection(camera, lighting.sun_direction);
    // From clip space (-1..1) into the map's texture coordinates and depth (0..1).
    Mat4 to_texture = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    world_to_shadow = to_texture * sun;
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(shadow_program);
    SetMat4(shadow_program, "u_view_projection", sun);
    DrawInstances(opaque, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo);
    glViewport(0, 0, width, height);
}

void Renderer::State::Resize(int new_width, int new_height) {
    if (new_width == width && new_height == height) return;
    width = new_width;
    height = new_height;
    GLuint renderbuffers[] = {msaa_color, msaa_depth, resolved_color};
    glDeleteRenderbuffers(3, renderbuffers);
    glGenRenderbuffers(1, &msaa_color);
    glGenRenderbuffers(1, &msaa_depth);
    glGenRenderbuffers(1, &resolved_color);
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    GLsizei samples = std::min(kSamples, std::max(max_samples, 0));
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, resolved_color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa_depth);
    glBindFramebuffer(GL_FRAMEBUFFER, resolved_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              resolved_color);
}

// Drops the GPU copies whose source is gone.
void Renderer::State::Forget() {
    std::erase_if(meshes, [](auto& entry) {
        const GpuMesh& gpu = entry.second;
        if (!gpu.source.expired()) return false;
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vertices);
        glDeleteBuffers(1, &gpu.indices);
        return true;
    });
    std::erase_if(textures, [](auto& entry) {
        if (!entry.second.source.expired()) return false;
        glDeleteTextures(1, &entry.second.texture);
        return true;
    });
}

void Renderer::State::Resolve() {
    if (resolved) return;
    resolved = true;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_fbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

const GpuMesh* Renderer::State::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
    GpuMesh& gpu = meshes[mesh.get()];
    // The same address may belong to a new mesh once the old one is gone.
    if (gpu.vao && gpu.source.lock() == mesh) return &gpu;
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vertices);
        glGenBuffers(1, &gpu.indices);
    }
    gpu.source = mesh;
    std::vector<float>& data = scratch;
    data.clear();
    for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
        Vec3 p = mesh->positions[i];
        Vec3 n = i < mesh->normals.size() ? mesh->normals[i] : kUp;
        Color c = i < mesh->colors.size() ? mesh->colors[i] : Color{};
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    FloatAttribute(0, 3, 10, 0, 0);
    FloatAttribute(1, 3, 10, 3, 0);
    FloatAttribute(2, 4, 10, 6, 0);
    glBindVertexArray(0);
    gpu.index_count = static_cast<GLsizei>(mesh->indices.size());
    return &gpu;
}

GLuint Renderer::State::TextureFor(const std::shared_ptr<const CpuTexture>& texture) {
    GpuTexture& gpu = textures[texture->id];
    if (gpu.texture && gpu.version == texture->version) return gpu.texture;
    if (!gpu.texture) glGenTextures(1, &gpu.texture);
    gpu.source = texture;
    gpu.version = texture->version;
    bool rgba = texture->format == CpuTexture::Format::Rgba8;
    glBindTexture(GL_TEXTURE_2D, gpu.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, texture->width, texture->height, 0,
                 rgba ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE, texture->pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return gpu.texture;
}

void Renderer::State::SetLighting(GLuint program, const SceneLighting& lighting, Vec3 eye) {
    glUseProgram(program);
    SetVec3(program, "u_camera_position", eye);
    SetVec3(program, "u_sun_direction", lighting.sun_direction);
    SetVec3(program, "u_sun_color", lighting.sun_color);
    SetVec3(program, "u_ambient_color", lighting.ambient_color);
    SetVec3(program, "u_fog_color", lighting.fog_color);
    glUniform1f(glGetUniformLocation(program, "u_fog_density"), lighting.fog_density);
}

void Renderer::State::DrawSky(const Mat4& view_projection, Vec3 eye,
                              const SceneLighting& lighting) {
    glUseProgram(sky_program);
    SetMat4(sky_program, "u_clip_to_world", glm::inverse(view_projection));
    SetVec3(sky_program, "u_camera_position", eye);
    SetVec3(sky_program, "u_sun_direction", lighting.sun_direction);
    SetVec3(sky_program, "u_sun_color", lighting.sun_color);
    SetVec3(sky_program, "u_sky_top_color", lighting.sky_top_color);
    SetVec3(sky_program, "u_sky_horizon_color", lighting.sky_horizon_color);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++draw_calls;
}

void Renderer::State::Gather(const World& world, const Mat4& world_to_camera) {
    opaque.clear();
    transparent.clear();
    const RenderList* list = world.FindSystem<RenderList>();
    if (!list) return;
    for (const MeshRenderer* renderer : list->MeshRenderers()) {
        std::shared_ptr<const Mesh> mesh = renderer->GetMesh();
        if (mesh->Empty() || !mesh->Problem().empty()) continue;
        Instance instance;
        MeshFor(mesh);
        instance.mesh = mesh.get();
        FillInstance(*renderer, instance);
        Vec3 center = renderer->GetTransform().Position();
        instance.depth = (world_to_camera * Vec4(center, 1.0f)).z;
        (renderer->Color.a < 1.0f ? transparent : opaque).push_back(instance);
    }
    // Equal meshes side by side: one instanced draw each.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const Instance& a, const Instance& b) { return a.mesh < b.mesh; });
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Instance& a, const Instance& b) { return a.depth > b.depth; });
}

// One draw per run of equal meshes when `group`, else one per instance (the
// back-to-front order of transparent objects must hold across meshes).
void Renderer::State::DrawInstances(const std::vector<Instance>& list, bool group) {
    if (list.empty()) return;
    scratch.clear();
    for (const Instance& instance : list)
        scratch.insert(scratch.end(), instance.data, instance.data + kInstanceFloats);
    Upload(GL_ARRAY_BUFFER, instance_buffer, scratch.data(), scratch.size() * sizeof(float));
    for (std::size_t first = 0; first < list.size();) {
        std::size_t end = first + 1;
        while (group && end < list.size() && list[end].mesh == list[first].mesh)
            ++end;
        const GpuMesh& gpu = meshes.at(list[first].mesh);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
        std::size_t base = first * kInstanceFloats;
        for (GLuint column = 0; column < 4; ++column)
            FloatAttribute(3 + column, 4, kInstanceFloats, base + column * 4, 1);
        for (GLuint column = 0; column < 3; ++column)
            FloatAttribute(7 + column, 3, kInstanceFloats, base + 16 + column * 3, 1);
        FloatAttribute(10, 4, kInstanceFloats, base + 25, 1);
        glDrawElementsInstanced(GL_TRIANGLES, gpu.index_count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(end - first));
        ++draw_calls;
        first = end;
    }
}

void Renderer::State::DrawParticles(const World& world, const Camera& camera,
                                    const Mat4& world_to_camera) {
    const RenderList* list = world.FindSystem<RenderList>();
    if (!list) return;
    struct Sorted {
        const Particle* particle;
        float depth;
    };
    std::vector<Sorted> sorted;
    for (const ParticleEffect* effect : list->ParticleEffects())
        for (const Particle& particle : effect->Particles())
            sorted.push_back({&particle, (world_to_camera * Vec4(particle.position, 1.0f)).z});
    if (sorted.empty()) return;
    std::sort(sorted.begin(), sorted.end(),
              [](const Sorted& a, const Sorted& b) { return a.depth > b.depth; });
    scratch.clear();
    for (const Sorted& entry : sorted) {
        const Particle& p = *entry.particle;
        scratch.insert(scratch.end(), {p.position.x, p.position.y, p.position.z, p.size, p.color.r,
                                       p.color.g, p.color.b, p.color.a});
    }
    Upload(GL_ARRAY_BUFFER, particle_buffer, scratch.data(), scratch.size() * sizeof(float));
    glUseProgram(particle_program);
    const Quat rotation = camera.GetTransform().Rotation();
    SetVec3(particle_program, "u_camera_right", rotation * kRight);
    SetVec3(particle_program, "u_camera_up", rotation * kUp);
    glBindVertexArray(particle_vao);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(sorted.size()));
    ++draw_calls;
}

Renderer::Renderer(std::unique_ptr<State> state) : state_(std::move(state)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(std::string& error) {
    auto state = std::make_unique<State>();
    if (!state->Build(error)) return nullptr;
    return std::unique_ptr<Renderer>(new Renderer(std::move(state)));
}

void Renderer::BeginFrame(int width, int height) {
    State& s = *state_;
    s.Forget();
    s.Resize(std::max(width, 1), std::max(height, 1));
    s.draw_calls = 0;
    s.resolved = false;
    glBindFramebuffer(GL_FRAMEBUFFER, s.msaa_fbo);
    glViewport(0, 0, s.width, s.height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::DrawWorld(const World& world) {
    State& s = *state_;
    const Camera* camera = Camera::Main();
    if (!camera || s.resolved) return;
    float aspect = static_cast<float>(s.width) / static_cast<float>(s.height);
    float near_plane = std::max(camera->NearClipPlane, 1e-4f);
    float far_plane = std::max(camera->FarClipPlane, near_plane * 2.0f);
    // Camera space is left-handed with +z ahead, as is GL's clip space.
    Mat4 projection =
        glm::perspectiveLH_NO(glm::radians(camera->FieldOfView), aspect, near_plane, far_plane);
    Mat4 world_to_camera = camera->WorldToCamera();
    Mat4 view_projection = projection * world_to_camera;
    Vec3 eye = camera->GetTransform().Position();
    SceneLighting lighting = GatherLighting(world);

    s.Gather(world, world_to_camera);
    s.DrawShadows(*camera, lighting);
    s.DrawSky(view_projection, eye, lighting);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Opaque meshes are drawn from both sides: cut pieces and planes may be open.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CW);  // our front faces wind clockwise on screen
    s.SetLighting(s.mesh_program, lighting, eye);
    SetMat4(s.mesh_program, "u_view_projection", view_projection);
    SetMat4(s.mesh_program, "u_world_to_shadow", s.world_to_shadow);
    glUniform1f(glGetUniformLocation(s.mesh_program, "u_shadow_texel"), 1.0f / kShadowSize);
    glUniform1i(glGetUniformLocation(s.mesh_program, "u_shadow_map"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.shadow_map);
    glActiveTexture(GL_TEXTURE0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    s.DrawInstances(s.opaque, true);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // A see-through object shows only its front: its back faces would blend twice.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    s.DrawInstances(s.transparent, false);
    glDisable(GL_CULL_FACE);
    s.SetLighting(s.particle_program, lighting, eye);
    SetMat4(s.particle_program, "u_view_projection", view_projection);
    s.DrawParticles(world, *camera, world_to_camera);
    glDepthMask(GL_TRUE);
}

void Renderer::DrawUi(const UiDrawData& ui) {
    State& s = *state_;
    if (ui.Empty() || ui.vertices.empty()) return;
    // The interface is flat and pixel-aligned: it goes over the resolved world,
    // where clip rectangles fall exactly on pixel edges.
    s.Resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, s.resolved_fbo);
    glViewport(0, 0, s.width, s.height);
    s.scratch.clear();
    for (const UiVertex& v : ui.vertices)
        s.scratch.insert(s.scratch.end(), {v.position.x, v.position.y, v.uv.x, v.uv.y, v.color.r,
                                           v.color.g, v.color.b, v.color.a});
    glBindVertexArray(s.ui_vao);
    Upload(GL_ARRAY_BUFFER, s.ui_vertices, s.scratch.data(), s.scratch.size() * sizeof(float));
    Upload(GL_ELEMENT_ARRAY_BUFFER, s.ui_indices, ui.indices.data(),
           ui.indices.size() * sizeof(uint32_t));
    glUseProgram(s.ui_program);
    glUniform2f(glGetUniformLocation(s.ui_program, "u_screen_size"), static_cast<float>(s.width),
                static_cast<float>(s.height));
    glUniform1i(glGetUniformLocation(s.ui_program, "u_texture"), 0);
    GLint coverage_only = glGetUniformLocation(s.ui_program, "u_coverage_only");
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    for (const UiBatch& batch : ui.batches) {
        // A batch that points past the arrays is the widgets' fault; skip it
        // rather than let the GPU read outside the buffers.
        if (batch.index_count == 0 || !BatchFits(ui, batch)) continue;
        bool textured = batch.texture && TextureFits(*batch.texture);
        if (batch.texture && !textured) continue;
        glBindTexture(GL_TEXTURE_2D, textured ? s.TextureFor(batch.texture) : s.white_texture);
        glUniform1i(coverage_only, textured && batch.texture->format == CpuTexture::Format::Alpha8);
        if (batch.clipped) {
            int x0 = static_cast<int>(std::floor(batch.clip_min.x));
            int y0 = static_cast<int>(std::floor(batch.clip_min.y));
            int x1 = static_cast<int>(std::ceil(batch.clip_max.x));
            int y1 = static_cast<int>(std::ceil(batch.clip_max.y));
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.index_count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(batch.first_index * sizeof(uint32_t)));
        ++s.draw_calls;
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

void Renderer::EndFrame() {
    state_->Resolve();
}

Image Renderer::ReadPixels() {
    State& s = *state_;
    Image image;
    image.width = s.width;
    image.height = s.height;
    image.pixels.resize(static_cast<std::size_t>(s.width) * s.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolved_fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    return image;
}

void Renderer::PresentTo(int window_width, int window_height) {
    State& s = *state_;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolved_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, window_width, window_height);
    glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, window_width, window_height,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

int Renderer::DrawCalls() const {
    return state_->draw_calls;
}
std::size_t Renderer::CachedMeshes() const {
    return state_->meshes.size();
}
std::size_t Renderer::CachedTextures() const {
    return state_->textures.size();
}

}  // namespace engine
