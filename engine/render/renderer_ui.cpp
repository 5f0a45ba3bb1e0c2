/*
 * Draws a list of UI batches over the frame. DrawUi resolves the multisampled target, uploads the
 * vertex and index arrays once, then walks the batches in order, so later ones blend over earlier
 * ones. A batch with a view is handed to DrawView, which switches program, buffers and depth
 * state, so the UI state is set again after it. Textures get a GPU copy on first use, refilled
 * when their version changes. The scratch vector is shared with the mesh code, so its contents
 * matter only until they are uploaded.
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

#include "engine/render/renderer_state.hpp"

// The user interface's part of a frame: textured, clipped triangles in screen pixels.

namespace engine {

using namespace render_detail;

namespace {

// The range is tested before any index is read, since the scan would otherwise run past the array.
// With 6 indices, first_index 3 and index_count 3 end at 6 and pass; index_count 4 ends at 7 and
// fails.
bool BatchFits(const UiDrawData& ui, const UiBatch& batch) {
    std::size_t end = static_cast<std::size_t>(batch.first_index) + batch.index_count;
    if (end > ui.indices.size()) return false;
    return std::all_of(ui.indices.begin() + batch.first_index, ui.indices.begin() + end,
                       [&](uint32_t index) { return index < ui.vertices.size(); });
}

// glTexImage2D reads as many bytes as the dimensions imply, so the size must match exactly: 4 x 2
// pixels need 32 bytes as Rgba8 and 8 otherwise.
bool TextureFits(const CpuTexture& texture) {
    std::size_t channels = texture.format == CpuTexture::Format::Rgba8 ? 4 : 1;
    return texture.width > 0 && texture.height > 0 &&
           texture.pixels.size() ==
               static_cast<std::size_t>(texture.width) * texture.height * channels;
}

}  // namespace

GLuint Renderer::State::TextureFor(const std::shared_ptr<const CpuTexture>& texture) {
    // A new id gets an empty entry here, with texture 0 meaning that no GL name exists yet; a
    // changed version keeps the name and replaces the pixels.
    GpuTexture& gpu = textures[texture->id];
    if (gpu.texture && gpu.version == texture->version) return gpu.texture;
    if (!gpu.texture) glGenTextures(1, &gpu.texture);
    gpu.source = texture;
    gpu.version = texture->version;
    bool rgba = texture->format == CpuTexture::Format::Rgba8;
    glBindTexture(GL_TEXTURE_2D, gpu.texture);
    // Rows are tightly packed. At GL's default alignment of 4, a one-channel row of 5 pixels would
    // be read as 8 bytes and the image would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, texture->width, texture->height, 0,
                 rgba ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE, texture->pixels.data());
    // The default minifying filter expects mipmaps, and with only level 0 filled the texture would
    // be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return gpu.texture;
}

void Renderer::DrawUi(const UiDrawData& ui) {
    State& s = *state_;
    if (ui.Empty()) return;
    // The interface is flat and pixel-aligned: it goes over the resolved world,
    // where clip rectangles fall exactly on pixel edges.
    s.Resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, s.resolved_fbo);
    glViewport(0, 0, s.width, s.height);
    s.scratch.clear();
    for (const UiVertex& v : ui.vertices)
        s.scratch.insert(s.scratch.end(), {v.position.x, v.position.y, v.uv.x, v.uv.y, v.color.r,
                                           v.color.g, v.color.b, v.color.a});
    // The vertex array records the element buffer binding, so it is bound before the index upload.
    glBindVertexArray(s.ui_vao);
    Upload(GL_ARRAY_BUFFER, s.ui_vertices, s.scratch.data(), s.scratch.size() * sizeof(float));
    Upload(GL_ELEMENT_ARRAY_BUFFER, s.ui_indices, ui.indices.data(),
           ui.indices.size() * sizeof(uint32_t));
    GLint coverage_only = glGetUniformLocation(s.ui_program, "u_coverage_only");
    auto use_ui_state = [&] {
        glBindVertexArray(s.ui_vao);
        glBindBuffer(GL_ARRAY_BUFFER, s.ui_vertices);
        glUseProgram(s.ui_program);
        glUniform2f(glGetUniformLocation(s.ui_program, "u_screen_size"),
                    static_cast<float>(s.width), static_cast<float>(s.height));
        glUniform1i(glGetUniformLocation(s.ui_program, "u_texture"), 0);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        // Alpha has its own source factor so that coverage adds up: 0.5 over 0.5 gives 0.75, where
        // the colour factors would give 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
    };
    use_ui_state();
    for (const UiBatch& batch : ui.batches) {
        if (batch.view) {
            s.DrawView(*batch.view, batch);
            use_ui_state();
            continue;
        }
        // A batch that points past the arrays is the widgets' fault; skip it
        // rather than let the GPU read outside the buffers.
        if (batch.index_count == 0 || !BatchFits(ui, batch)) continue;
        // A batch without a texture draws with the white one through the same program; one whose
        // texture does not fit is dropped.
        bool textured = batch.texture && TextureFits(*batch.texture);
        if (batch.texture && !textured) continue;
        glBindTexture(GL_TEXTURE_2D, textured ? s.TextureFor(batch.texture) : s.white_texture);
        glUniform1i(coverage_only, textured && batch.texture->format == CpuTexture::Format::Alpha8);
        if (batch.clipped) {
            // Rounding outward keeps partly covered pixels: 10.4 to 20.2 becomes 10 to 21, 11
            // wide. glScissor rejects negative sizes, so an inverted rectangle is given size 0 and
            // shows nothing.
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
    // A scissor left on would also cut later clears and framebuffer copies.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

}  // namespace engine
