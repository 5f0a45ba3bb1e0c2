#pragma once
// The OpenGL renderer. It draws into a target of its own (multisampled, then
// resolved), so that a frame has the same pixels on screen and offscreen; the
// window gets a copy with PresentTo. Every call needs the GL context it was
// made in to be current.
//
// A frame: BeginFrame, DrawWorld, DrawUi (any number), EndFrame, then
// ReadPixels and/or PresentTo. The world is drawn as Camera::Main() sees it:
// sky gradient, mesh renderers lit by the sun and the ambient light under
// exponential fog (opaque ones instanced per mesh, transparent ones back to
// front), then particles as camera-facing quads.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/render/ui_draw_data.hpp"

namespace engine {

// RGBA8 pixels, rows bottom to top (as GL reads them).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Color At(int x, int y) const;  // channels 0..1
};

enum class ShaderDialect { Core330, Es300 };
enum class ShaderStage { Vertex, Fragment };

// The bodies of the renderer's shaders, for checks in both dialects.
struct ShaderBody {
    const char* name;
    ShaderStage stage;
    const char* body;
};

class Renderer {
  public:
    // Needs a current GL 3.3 core (or compatible) context; null with `error` set
    // when the shaders do not build or the context lacks what is needed.
    static std::unique_ptr<Renderer> Create(std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Starts a frame of width x height pixels (at least 1 x 1) and clears it.
    void BeginFrame(int width, int height);
    // Draws nothing after the first DrawUi of the frame.
    void DrawWorld(const World& world);
    // Screen pixels, bottom-left origin; blended over what is drawn already,
    // without multisampling.
    void DrawUi(const UiDrawData& ui);
    void EndFrame();

    Image ReadPixels();
    // Copies the frame into the window's framebuffer, scaled to its size.
    void PresentTo(int window_width, int window_height);

    // Draw calls issued since BeginFrame.
    int DrawCalls() const;
    // GPU copies kept of meshes and UI textures (they go when their source does).
    std::size_t CachedMeshes() const;
    std::size_t CachedTextures() const;

    // The full source of one of the renderer's shaders in a dialect: GLSL 3.30
    // core or GLSL ES 3.00; the bodies are shared.
    static std::string ShaderSource(const std::string& body, ShaderDialect dialect);
    static std::vector<ShaderBody> ShaderBodies();
    // Compiles `source` in the current context; false with the compiler's log.
    static bool CompileShader(const std::string& source, ShaderStage stage, std::string& error);

  private:
    struct State;
    explicit Renderer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace engine
