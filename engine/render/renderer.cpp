/*
 * Sets up the OpenGL objects for drawing and carries a frame from its first clear to the window.
 * Create builds programs, vertex arrays and buffers once; each frame then runs from BeginFrame
 * through the drawing to EndFrame, after which PresentTo or ReadPixels can take the picture.
 * Drawing starts in a multisampled framebuffer, and Resolve copies that into the single-sample one
 * the last two read. GPU copies of meshes and textures are dropped at the start of a frame once
 * their source is gone. The GL context must be current throughout, destruction included.
 */
#include "engine/render/renderer.hpp"

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>  // WebGL 2: every call here is in OpenGL ES 3.0
#else
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>
#endif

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
#include "engine/render/renderer_state.hpp"

namespace engine {

using namespace render_detail;

static_assert(sizeof(GLuint) == sizeof(unsigned int) && sizeof(GLenum) == sizeof(unsigned int));

namespace {

// WebGL 2 takes the OpenGL ES 3.0 dialect only.
#if defined(__EMSCRIPTEN__)
constexpr ShaderDialect kDialect = ShaderDialect::Es300;
#else
constexpr ShaderDialect kDialect = ShaderDialect::Core330;
#endif

// Returns 0 on failure, with the shader already deleted and its log in `error`. GL never uses 0 as
// a shader name, so callers can test for it.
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

// Both stages are compiled before either is checked, so when both fail `error` holds the fragment
// shader's log.
GLuint Link(const char* vertex, const char* fragment, std::string& error) {
    GLuint parts[2] = {
        Compile(GL_VERTEX_SHADER, Renderer::ShaderSource(vertex, kDialect), error),
        Compile(GL_FRAGMENT_SHADER, Renderer::ShaderSource(fragment, kDialect), error)};
    if (!parts[0] || !parts[1]) {
        // glDeleteShader ignores 0, so the stage that failed needs no separate case.
        glDeleteShader(parts[0]);
        glDeleteShader(parts[1]);
        return 0;
    }
    GLuint program = glCreateProgram();
    for (GLuint part : parts)
        glAttachShader(program, part);
    glLinkProgram(program);
    // Shaders still attached are only marked here; GL frees them together with the program.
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

}  // namespace

namespace render_detail {

// The name is looked up in `program`, but glUniform writes to the program in use, so that must be
// the same one. A uniform the shader does not have gives location -1, which GL ignores.
void SetVec3(GLuint program, const char* name, Vec3 value) {
    glUniform3f(glGetUniformLocation(program, name), value.x, value.y, value.z);
}

void SetMat4(GLuint program, const char* name, const Mat4& value) {
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, &value[0][0]);
}

// Stride and offset count floats, not bytes: an offset of 4 becomes 16 bytes. The attribute is
// recorded in the bound vertex array and reads from whatever buffer is bound to GL_ARRAY_BUFFER at
// this moment. A divisor of 0 steps per vertex, 1 per instance.
void FloatAttribute(GLuint location, int size, int stride, std::size_t offset, GLuint divisor) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE,
                          stride * static_cast<GLsizei>(sizeof(float)),
                          reinterpret_cast<const void*>(offset * sizeof(float)));
    glVertexAttribDivisor(location, divisor);
}

// Replaces the buffer's whole storage, so it fits any size and the driver need not wait for draws
// still reading the old data. The buffer stays bound; with GL_ELEMENT_ARRAY_BUFFER that also
// changes the bound vertex array.
void Upload(GLenum target, GLuint buffer, const void* data, std::size_t bytes) {
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
}

}  // namespace render_detail

// Outside the image the answer is transparent black. Row 0 is the bottom one; in an image 4 wide,
// (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
Color Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// The #version line has to come before everything else, so it is put in front here. ES fragment
// shaders have no default float precision either.
std::string Renderer::ShaderSource(const std::string& body, ShaderDialect dialect) {
    if (dialect == ShaderDialect::Core330) return "#version 330 core\n" + body;
    // ES 3.0 gives shadow samplers no default precision.
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n"
           "precision highp sampler2DShadow;\n" +
           body;
}

// Build names the shader bodies itself and does not read this list, so a new program has to be
// added in both places.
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

// Expects complete source, with the prefix from ShaderSource already on it. The shader is deleted
// either way; only its number is compared afterwards.
bool Renderer::CompileShader(const std::string& source, ShaderStage stage, std::string& error) {
    GLuint shader = Compile(stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER,
                            source, error);
    glDeleteShader(shader);
    return shader != 0;
}

bool Renderer::State::Build(std::string& error) {
    using namespace shaders;
    // Each program is linked only if the one before it succeeded, so `error` keeps the first
    // failure and a non-zero ui_program means that all five are there. After a failure the
    // programs already linked stay in the State, whose destructor deletes them.
    mesh_program = Link(kMeshVertex, kMeshFragment, error);
    shadow_program = mesh_program ? Link(kShadowVertex, kShadowFragment, error) : 0;
    sky_program = shadow_program ? Link(kSkyVertex, kSkyFragment, error) : 0;
    particle_program = sky_program ? Link(kParticleVertex, kParticleFragment, error) : 0;
    ui_program = particle_program ? Link(kUiVertex, kUiFragment, error) : 0;
    if (!ui_program) return false;
    // The core profile needs a vertex array bound for any draw, even with shaders such as the
    // sky's that read no attributes.
    glGenVertexArrays(1, &empty_vao);
    glGenBuffers(1, &instance_buffer);

    // Bottom left, bottom right, top left, top right: the order of a triangle strip, one unit
    // across.
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &particle_vao);
    glBindVertexArray(particle_vao);
    glGenBuffers(1, &particle_corners);
    glBindBuffer(GL_ARRAY_BUFFER, particle_corners);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    FloatAttribute(0, 2, 2, 0, 0);
    glGenBuffers(1, &particle_buffer);
    // Attribute 0 keeps reading the corners after this bind, because its buffer was recorded when
    // it was set. Floats 0 to 3 of an instance are centre and size, 4 to 7 its colour.
    glBindBuffer(GL_ARRAY_BUFFER, particle_buffer);
    FloatAttribute(1, 4, kParticleFloats, 0, 1);
    FloatAttribute(2, 4, kParticleFloats, 4, 1);

    glGenVertexArrays(1, &ui_vao);
    glBindVertexArray(ui_vao);
    glGenBuffers(1, &ui_vertices);
    glGenBuffers(1, &ui_indices);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vertices);
    // The index buffer binding belongs to the vertex array, so it has to be made while ui_vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_indices);
    FloatAttribute(0, 2, kUiFloats, 0, 0);
    FloatAttribute(1, 2, kUiFloats, 2, 0);
    FloatAttribute(2, 4, kUiFloats, 4, 0);
    glBindVertexArray(0);

    // Multiplying by white leaves the vertex colour as it is, so untextured triangles can use the
    // UI program too. The filters must be set: the default one expects mipmaps, and without them
    // the texture would be incomplete.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_texture);
    glBindTexture(GL_TEXTURE_2D, white_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &msaa_fbo);
    glGenFramebuffers(1, &resolved_fbo);
    BuildShadowMap();
    // Catches an error raised by any of the calls above, none of which is checked singly. The
    // comma expression sets the message and yields false.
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
    GLuint renderbuffers[] = {msaa_color, msaa_depth, resolved_color, resolved_depth};
    glDeleteRenderbuffers(4, renderbuffers);
    GLuint framebuffers[] = {msaa_fbo, resolved_fbo};
    glDeleteFramebuffers(2, framebuffers);
    glDeleteTextures(1, &shadow_map);
    glDeleteFramebuffers(1, &shadow_fbo);
    for (GLuint program : {mesh_program, shadow_program, sky_program, particle_program, ui_program})
        glDeleteProgram(program);
}

// The framebuffers themselves are kept; only their renderbuffers are made anew, and only when the
// size changes.
void Renderer::State::Resize(int new_width, int new_height) {
    if (new_width == width && new_height == height) return;
    width = new_width;
    height = new_height;
    GLuint renderbuffers[] = {msaa_color, msaa_depth, resolved_color, resolved_depth};
    glDeleteRenderbuffers(4, renderbuffers);
    glGenRenderbuffers(1, &msaa_color);
    glGenRenderbuffers(1, &msaa_depth);
    glGenRenderbuffers(1, &resolved_color);
    glGenRenderbuffers(1, &resolved_depth);
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    // Both multisampled attachments must have the same sample count or the framebuffer is
    // incomplete. A context that allows fewer than kSamples gets its own maximum.
    GLsizei samples = std::min(kSamples, std::max(max_samples, 0));
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, resolved_color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, resolved_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa_depth);
    glBindFramebuffer(GL_FRAMEBUFFER, resolved_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              resolved_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolved_depth);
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

// Copies once per frame: BeginFrame clears the flag, and later calls return at once, so anything
// drawn onto the resolved picture since then is not overwritten.
void Renderer::State::Resolve() {
    if (resolved) return;
    resolved = true;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_fbo);
    // Resolving multisampled colour needs equal rectangles, and in OpenGL ES equal formats too,
    // hence GL_RGBA8 on both sides in Resize.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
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
    // A window shrunk to nothing may report 0, and a framebuffer with an empty attachment is
    // incomplete.
    s.Resize(std::max(width, 1), std::max(height, 1));
    s.draw_calls = 0;
    s.resolved = false;
    glBindFramebuffer(GL_FRAMEBUFFER, s.msaa_fbo);
    glViewport(0, 0, s.width, s.height);
    // Clearing obeys the scissor box and the depth mask, so settings left over from earlier
    // drawing would leave old colour or depth behind.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::EndFrame() {
    state_->Resolve();
}

// Call it after EndFrame, or the resolved framebuffer may still hold an earlier picture. Rows come
// bottom first, the order WritePng expects.
Image Renderer::ReadPixels() {
    State& s = *state_;
    Image image;
    image.width = s.width;
    image.height = s.height;
    image.pixels.resize(static_cast<std::size_t>(s.width) * s.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolved_fbo);
    // Rows must be packed without gaps to fit the buffer: under an alignment of 8, a row of 3
    // pixels (12 bytes) would take 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    return image;
}

// Stretches the picture to the window without keeping its proportions. Scaling works because the
// source is single-sample; a multisampled one cannot be resized in a blit.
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
// Counts entries whose source has gone as well, until the next BeginFrame drops them.
std::size_t Renderer::CachedMeshes() const {
    return state_->meshes.size();
}
std::size_t Renderer::CachedTextures() const {
    return state_->textures.size();
}

}  // namespace engine
