/*
 * Turns a world and a camera into draw calls. DrawWorld gathers the visible mesh renderers into an
 * opaque and a transparent list, renders the opaque ones into the shadow map, then draws sky,
 * opaque meshes, transparent meshes and particles in that order. DrawView reuses the gathering and
 * instancing for a camera shown inside a UI batch, with fixed lighting. Both refill the same
 * lists, so a Gather discards what the one before it found. Gather has to run before
 * DrawInstances, because it makes the GPU meshes that DrawInstances looks up.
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

#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_effect.hpp"
#include "engine/render/render_list.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/renderer_state.hpp"

// The world's part of a frame: shadows from the sun, the sky, lit meshes and particles.

namespace engine {

using namespace render_detail;

namespace {

// Packs the 29 floats of an instance: model matrix at 0, normal matrix at 16, colour at 25.
// DrawInstances points its attributes at these same offsets, so the two must change together.
void FillInstance(const MeshRenderer& renderer, Instance& instance) {
    const Mat4& model = renderer.GetTransform().LocalToWorld();
    // The 3 x 3 part leaves out the translation, which must not affect normals.
    glm::mat3 linear(model);
    // Normals take the inverse transpose; a flattened object keeps its own axes.
    glm::mat3 normal = std::fabs(glm::determinant(linear)) > 1e-12f
                           ? glm::transpose(glm::inverse(linear))
                           : linear;
    // glm stores matrices column by column without gaps, so a pointer to the first element covers
    // the whole matrix in the order GL expects.
    std::copy_n(&model[0][0], 16, instance.data);
    std::copy_n(&normal[0][0], 9, instance.data + 16);
    const Color& color = renderer.Color;
    float rgba[4] = {color.r, color.g, color.b, color.a};
    std::copy_n(rgba, 4, instance.data + 25);
}

// The sun's view of a square around what the camera looks at, snapped to
// whole texels so that shadow edges stay put as the camera moves.
Mat4 SunViewProjection(const Camera& camera, Vec3 sun_direction) {
    const Transform& transform = camera.GetTransform();
    Vec3 center = transform.Position() + transform.Forward() * kShadowAhead;
    // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical
    // sun switches to kForward.
    Vec3 up = std::fabs(sun_direction.y) > 0.99f ? kForward : kUp;
    // The eye sits 75 units back against the sunlight, so the depth range of 0 to 150 reaches 75
    // units to either side of the centre.
    Mat4 view = glm::lookAtLH(center - sun_direction * (kShadowDepth * 0.5f), center, up);
    Mat4 projection = glm::orthoLH_NO(-kShadowRadius, kShadowRadius, -kShadowRadius, kShadowRadius,
                                      0.0f, kShadowDepth);
    Vec4 origin = projection * view * Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    // Clip space is 2 wide over 1024 texels, so 512 converts to texels. If the world origin lands
    // at 100.3, the offset is -0.3 * 2 / 1024, which moves it to texel 100.
    Vec2 texels = Vec2(origin) * (kShadowSize * 0.5f);
    Vec2 offset = (glm::round(texels) - texels) * (2.0f / kShadowSize);
    // Column 3 holds the translation. An orthographic projection keeps w at 1, so the offset
    // shifts clip space directly.
    projection[3][0] += offset.x;
    projection[3][1] += offset.y;
    return projection * view;
}

}  // namespace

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
    // With comparison on, a shadow sampler returns the result of the test instead of the stored
    // depth: it passes where the reference depth is no greater than the one in the map.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadow_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_map, 0);
    const GLenum none = GL_NONE;
    // The framebuffer has depth alone. Desktop GL 3.3 treats a draw or read buffer that names a
    // missing colour attachment as incomplete, so both are set to none.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
}

// Renders the opaque list, which Gather must have filled, as seen from the sun; transparent
// objects cast no shadow. It ends with the multisampled target and the full viewport bound again,
// which the sky and mesh passes rely on.
void Renderer::State::DrawShadows(const Camera& camera, const SceneLighting& lighting) {
    Mat4 sun = SunViewProjection(camera, lighting.sun_direction);
    // From clip space (-1..1) into the map's texture coordinates and depth (0..1).
    Mat4 to_texture = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    // The scale applies first, then the shift: -1 becomes -0.5 and then 0, while 1 becomes 0.5 and
    // then 1. The matrix is kept for DrawWorld to hand to the mesh program.
    world_to_shadow = to_texture * sun;
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    // glClear obeys the depth mask, so with writes off the old shadow depths would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the sun, by slope and by a constant, so that lit surfaces
    // do not shadow themselves through limited precision.
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(shadow_program);
    SetMat4(shadow_program, "u_view_projection", sun);
    DrawInstances(opaque, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo);
    glViewport(0, 0, width, height);
}

const GpuMesh* Renderer::State::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
    // An unordered_map keeps its elements in place when it rehashes, so the returned pointer holds
    // until the entry is erased.
    GpuMesh& gpu = meshes[mesh.get()];
    // The same address may belong to a new mesh once the old one is gone.
    if (gpu.vao && gpu.source.lock() == mesh) return &gpu;
    // A reused address keeps the entry's GL objects and only replaces their contents.
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vertices);
        glGenBuffers(1, &gpu.indices);
    }
    // The weak reference lets the cache recognise its mesh without keeping it alive.
    gpu.source = mesh;
    std::vector<float>& data = scratch;
    data.clear();
    for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
        Vec3 p = mesh->positions[i];
        // Missing normals and colours are filled with defaults, so a vertex is 10 floats whatever
        // the mesh supplies.
        Vec3 n = i < mesh->normals.size() ? mesh->normals[i] : kUp;
        Color c = i < mesh->colors.size() ? mesh->colors[i] : Color{};
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    // Binding the indices while the vertex array is bound stores them in it, so DrawInstances gets
    // them by binding the array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    // Locations 0 to 2 advance per vertex; DrawInstances adds 3 to 10, which advance per instance.
    FloatAttribute(0, 3, 10, 0, 0);
    FloatAttribute(1, 3, 10, 3, 0);
    FloatAttribute(2, 4, 10, 6, 0);
    glBindVertexArray(0);
    gpu.index_count = static_cast<GLsizei>(mesh->indices.size());
    return &gpu;
}

// glUniform calls write to the program in use, so it is selected first, and callers go on setting
// uniforms on it. GL ignores the location -1 of a name a program lacks, so different programs can
// share this.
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
    // The sky neither tests nor writes depth, so the meshes drawn afterwards cover it at any
    // distance.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // A core profile refuses to draw without a vertex array, even when no attribute is read.
    glBindVertexArray(empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++draw_calls;
}

// Refills both lists for one camera. Without a RenderList they stay empty and the draws that
// follow do nothing. There is no test against the view, so objects off screen can still cast
// shadows into it.
void Renderer::State::Gather(const World& world, const Mat4& world_to_camera, uint32_t layers) {
    opaque.clear();
    transparent.clear();
    const RenderList* list = world.FindSystem<RenderList>();
    if (!list) return;
    for (const MeshRenderer* renderer : list->MeshRenderers()) {
        // Layer n is bit n: a mask of binary 101 accepts layers 0 and 2 and skips layer 1.
        if (!((layers >> renderer->GetObject().Layer()) & 1u)) continue;
        std::shared_ptr<const Mesh> mesh = renderer->GetMesh();
        if (mesh->Empty() || !mesh->Problem().empty()) continue;
        Instance instance;
        // Called for its effect on the cache: DrawInstances later reads the entry with at(), which
        // throws when the key is missing.
        MeshFor(mesh);
        instance.mesh = mesh.get();
        FillInstance(*renderer, instance);
        Vec3 center = renderer->GetTransform().Position();
        // This is the depth of the object's origin, not of its nearest point; larger values lie
        // further ahead.
        instance.depth = (world_to_camera * Vec4(center, 1.0f)).z;
        (renderer->Color.a < 1.0f ? transparent : opaque).push_back(instance);
    }
    // Equal meshes side by side: one instanced draw each.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const Instance& a, const Instance& b) { return a.mesh < b.mesh; });
    // Farthest first: depths 3, 9, 5 are drawn as 9, 5, 3. A stable sort keeps equal depths in
    // list order, so they do not swap from frame to frame.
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
    // All instances go up in one buffer, and the draws below pick out their own runs.
    Upload(GL_ARRAY_BUFFER, instance_buffer, scratch.data(), scratch.size() * sizeof(float));
    for (std::size_t first = 0; first < list.size();) {
        std::size_t end = first + 1;
        // Grouping finds only neighbours, hence Gather's sort by mesh. Meshes A, A, B make two
        // draws when grouped and three when not.
        while (group && end < list.size() && list[end].mesh == list[first].mesh)
            ++end;
        const GpuMesh& gpu = meshes.at(list[first].mesh);
        glBindVertexArray(gpu.vao);
        // An attribute pointer refers to the buffer bound when it is set, and the vertex array
        // remembers it, so the instance buffer is bound before the attributes.
        glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
        // GL 3.3 draws have no base instance, so the pointers themselves move to the run's first
        // record: first 2 starts at float 58.
        std::size_t base = first * kInstanceFloats;
        // A matrix attribute takes one location per column: the model matrix uses 3 to 6, the
        // normal matrix 7 to 9, and the colour follows at 10.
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
    // Particles of all effects are sorted together, so that effects overlapping in space blend in
    // the right order.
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
    // Blending on and depth writes off carry over from DrawWorld's transparent pass; the lighting
    // and view uniforms were set there too.
    glUseProgram(particle_program);
    // The camera's right and up axes in world space are what the quads are spread along to face
    // it.
    const Quat rotation = camera.GetTransform().Rotation();
    SetVec3(particle_program, "u_camera_right", rotation * kRight);
    SetVec3(particle_program, "u_camera_up", rotation * kUp);
    glBindVertexArray(particle_vao);
    // Four strip corners make a quad, repeated once per particle in the sorted order.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(sorted.size()));
    ++draw_calls;
}

void Renderer::DrawWorld(const World& world) {
    State& s = *state_;
    const Camera* camera = Camera::Main();
    if (!camera || s.resolved) return;
    // BeginFrame's minimum of 1 x 1 keeps this division finite.
    float aspect = static_cast<float>(s.width) / static_cast<float>(s.height);
    // Camera space is left-handed with +z ahead, as is GL's clip space.
    Mat4 projection = camera->Projection(aspect);
    Mat4 world_to_camera = camera->WorldToCamera();
    Mat4 view_projection = projection * world_to_camera;
    Vec3 eye = camera->GetTransform().Position();
    SceneLighting lighting = GatherLighting(world);

    const RenderList* list = world.FindSystem<RenderList>();
    // Layers kept for interface views are taken out: mask 0111 with interface layers 0100 leaves
    // 0011. DrawView uses its camera's mask whole, so they appear there.
    uint32_t shown =
        static_cast<uint32_t>(camera->CullingMask) & ~(list ? list->InterfaceLayers() : 0u);
    s.Gather(world, world_to_camera, shown);
    // Comes before the mesh pass, which needs both the finished map and the world_to_shadow matrix
    // set here.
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
    // The map goes on unit 1, matching the uniform above; unit 0 is made active again because
    // later texture binds expect it.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.shadow_map);
    glActiveTexture(GL_TEXTURE0);
    // DrawSky left depth writes off, and the opaque meshes must record depth to hide one another
    // and what is drawn later.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    s.DrawInstances(s.opaque, true);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The depth test stays on, so opaque meshes still hide see-through ones, but these write no
    // depth and cannot block the particles drawn after them.
    glDepthMask(GL_FALSE);
    // A see-through object shows only its front: its back faces would blend twice.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    s.DrawInstances(s.transparent, false);
    glDisable(GL_CULL_FACE);
    // Uniforms belong to a program, so the values given to the mesh program have to be set again
    // for this one.
    s.SetLighting(s.particle_program, lighting, eye);
    SetMat4(s.particle_program, "u_view_projection", view_projection);
    s.DrawParticles(world, *camera, world_to_camera);
    // Depth writes go back on because a later depth clear would have no effect without them.
    glDepthMask(GL_TRUE);
}

// An interface view: the camera's layers alone, into the batch's rectangle over
// the widgets drawn so far (the frame's plain target, its own depth cleared
// there), lit by a studio light of its own from above and behind the camera, so
// that a preview looks the same whatever the level's sun and fog do. No sky, no
// shadows, no particles.
void Renderer::State::DrawView(const Camera& camera, const UiBatch& batch) {
    Vec2 low = batch.view_min;
    Vec2 high = batch.view_max;
    if (batch.clipped) {
        low = glm::max(low, batch.clip_min);
        high = glm::min(high, batch.clip_max);
    }
    int x0 = static_cast<int>(std::floor(low.x));
    int y0 = static_cast<int>(std::floor(low.y));
    int x1 = static_cast<int>(std::ceil(high.x));
    int y1 = static_cast<int>(std::ceil(high.y));
    // The size ignores the clip, so clipping cuts the picture instead of squeezing it: a 200 x 100
    // view clipped to 120 x 100 keeps its aspect of 2. The test below also keeps the division by
    // size.y away from zero.
    Vec2 size = batch.view_max - batch.view_min;
    if (x1 <= x0 || y1 <= y0 || size.x < 1.0f || size.y < 1.0f) return;
    Mat4 world_to_camera = camera.WorldToCamera();
    Mat4 view_projection = camera.Projection(size.x / size.y) * world_to_camera;
    // This replaces the lists DrawWorld gathered, which have already been drawn by the time the
    // interface is.
    Gather(camera.GetObject().GetWorld(), world_to_camera,
           static_cast<uint32_t>(camera.CullingMask));
    if (opaque.empty() && transparent.empty()) return;

    glViewport(static_cast<int>(std::floor(batch.view_min.x)),
               static_cast<int>(std::floor(batch.view_min.y)),
               static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y)));
    glEnable(GL_SCISSOR_TEST);
    // A viewport does not limit glClear, but the scissor does; without it the depth of the whole
    // target would be wiped.
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    const Quat rotation = camera.GetTransform().Rotation();
    SceneLighting studio;
    // The vector is in camera space: light travels right, down and ahead. Rotating it with the
    // camera keeps the shading the same from whichever side the object is viewed.
    studio.sun_direction = rotation * glm::normalize(Vec3{0.45f, -0.7f, 0.55f});
    studio.sun_color = Vec3{0.95f, 0.93f, 0.88f};
    studio.ambient_color = Vec3{0.5f, 0.52f, 0.58f};
    SetLighting(mesh_program, studio, camera.GetTransform().Position());
    SetMat4(mesh_program, "u_view_projection", view_projection);
    // Every point falls outside the shadow map: nothing is shaded by it.
    Mat4 outside(0.0f);
    // With the other columns zero, a point (x, y, z, 1) always maps to (-1, -1, 0, 1), beyond the
    // map's 0 to 1 range.
    outside[3] = Vec4(-1.0f, -1.0f, 0.0f, 1.0f);
    SetMat4(mesh_program, "u_world_to_shadow", outside);
    glDisable(GL_BLEND);
    DrawInstances(opaque, true);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    DrawInstances(transparent, false);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    // The viewport is restored for the widgets. The scissor stays on: DrawUi sets or disables it
    // for the next batch it draws and turns it off at the end.
    glViewport(0, 0, width, height);
}

}  // namespace engine
