/*
 * Holds the GLSL text of the renderer's shaders as string constants. Pieces that more than one
 * shader needs are macros, because only literals can be joined to the raw strings that follow
 * them. Each vertex shader hands its v_ values to the fragment shader it is paired with, so names
 * and types must match on both sides, and the attribute locations must match the vertex arrays set
 * up in C++.
 */
#include "engine/render/render_shaders.hpp"

namespace engine::shaders {

// Shared by the lit shaders: the scene's light and fog.
#define RAILSTRIKE_LIGHT_UNIFORMS                                                        \
    "uniform vec3 u_camera_position;\n"                                                  \
    "uniform vec3 u_sun_direction;\n"                                                    \
    "uniform vec3 u_sun_color;\n"                                                        \
    "uniform vec3 u_ambient_color;\n"                                                    \
    "uniform vec3 u_fog_color;\n"                                                        \
    "uniform float u_fog_density;\n"                                                     \
    "vec3 Fogged(vec3 color, vec3 world) {\n"                                            \
    "    float visibility = exp(-u_fog_density * distance(world, u_camera_position));\n" \
    "    return mix(u_fog_color, color, visibility);\n"                                  \
    "}\n"

// Shared by the mesh shaders: each instance's model matrix, one column per attribute.
#define RAILSTRIKE_INSTANCE_MODEL              \
    "layout(location = 3) in vec4 i_model0;\n" \
    "layout(location = 4) in vec4 i_model1;\n" \
    "layout(location = 5) in vec4 i_model2;\n" \
    "layout(location = 6) in vec4 i_model3;\n" \
    "mat4 InstanceModel() { return mat4(i_model0, i_model1, i_model2, i_model3); }\n"

// Locations 0 to 2 are per vertex, 3 to 10 per instance. The normal matrix comes ready-made in 7
// to 9, because the model matrix itself would tilt normals under uneven scaling.
const char* const kMeshVertex = RAILSTRIKE_INSTANCE_MODEL R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 7) in vec3 i_normal0;
layout(location = 8) in vec3 i_normal1;
layout(location = 9) in vec3 i_normal2;
layout(location = 10) in vec4 i_color;
uniform mat4 u_view_projection;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
void main() {
    vec4 world = InstanceModel() * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = mat3(i_normal0, i_normal1, i_normal2) * a_normal;
    v_color = a_color * i_color;
    gl_Position = u_view_projection * world;
}
)";

// Sunlight wraps past the edge of the lit side: facing 1 gives 1, facing 0 gives 0.35 / 1.35 =
// 0.26, and -0.35 or less gives 0. The shadow lookup moves 0.04 units along the normal and is
// biased by 0.0015 (facing the sun) to 0.0045 (edge on), so that a surface does not shadow itself.
// Back faces turn their normal first, so offset and light both use the side being seen.
const char* const kMeshFragment = RAILSTRIKE_LIGHT_UNIFORMS R"(
uniform mediump sampler2DShadow u_shadow_map;
uniform mat4 u_world_to_shadow;  // into the shadow map's 0..1 texture and depth range
uniform float u_shadow_texel;    // one texel of the map, in texture units
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
layout(location = 0) out vec4 o_color;
// 1 in sunlight, 0 in shadow, soft at the edges (3 x 3 filtered samples).
float Sunlit(vec3 normal, float facing) {
    vec4 at = u_world_to_shadow * vec4(v_world + normal * 0.04, 1.0);
    if (at.x <= 0.0 || at.x >= 1.0 || at.y <= 0.0 || at.y >= 1.0 || at.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - facing);
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += texture(u_shadow_map,
                           vec3(at.xy + vec2(float(x), float(y)) * u_shadow_texel, at.z - bias));
    return lit / 9.0;
}
void main() {
    vec3 normal = normalize(v_normal);
    if (!gl_FrontFacing) normal = -normal;
    vec3 to_sun = -u_sun_direction;
    float facing = dot(normal, to_sun);
    // Wrapped diffuse: the terminator is soft and shaded sides keep some shape.
    float wrapped = clamp((facing + 0.35) / 1.35, 0.0, 1.0);
    // Shadows take most of the sun, never all of it: shade stays soft.
    float sun = wrapped * mix(0.35, 1.0, Sunlit(normal, clamp(facing, 0.0, 1.0)));
    // Sky light from above, a dimmer bounce from the ground below.
    vec3 ambient = u_ambient_color * mix(0.7, 1.1, normal.y * 0.5 + 0.5);
    vec3 to_eye = normalize(u_camera_position - v_world);
    float highlight = pow(max(dot(normal, normalize(to_sun + to_eye)), 0.0), 40.0) * 0.12 * sun;
    vec3 lit = v_color.rgb * (ambient + u_sun_color * sun) + u_sun_color * highlight;
    o_color = vec4(Fogged(lit, v_world), v_color.a);
}
)";

// Depth only, seen from the sun.
const char* const kShadowVertex = RAILSTRIKE_INSTANCE_MODEL R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_view_projection;
void main() {
    gl_Position = u_view_projection * (InstanceModel() * vec4(a_position, 1.0));
}
)";

// Depth is written without any code here, but OpenGL ES links no program that lacks a fragment
// shader.
const char* const kShadowFragment = R"(
void main() {}
)";

// The depth of 0 is the middle of the clip range, not its far end, so the sky's place behind the
// scene depends on how it is drawn, not on this value.
const char* const kSkyVertex = R"(
out vec2 v_ndc;
void main() {
    // Three corners that cover the screen: (-1,-1), (3,-1), (-1,3).
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    v_ndc = corner;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// Unprojects a point on the far plane to get the view direction. The power of 0.55 brings in the
// top colour quickly: a height of 0.1 already mixes in 28 percent of it. Straight at the sun, the
// tight disc and the wide glow add 0.6 + 0.08 of its colour.
const char* const kSkyFragment = R"(
uniform mat4 u_clip_to_world;
uniform vec3 u_camera_position;
uniform vec3 u_sun_direction;
uniform vec3 u_sun_color;
uniform vec3 u_sky_top_color;
uniform vec3 u_sky_horizon_color;
in vec2 v_ndc;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 far_point = u_clip_to_world * vec4(v_ndc, 1.0, 1.0);
    vec3 direction = normalize(far_point.xyz / far_point.w - u_camera_position);
    float height = clamp(direction.y, 0.0, 1.0);
    vec3 sky = mix(u_sky_horizon_color, u_sky_top_color, pow(height, 0.55));
    float sun = max(dot(direction, -u_sun_direction), 0.0);
    sky += u_sun_color * (pow(sun, 600.0) * 0.6 + pow(sun, 12.0) * 0.08);
    o_color = vec4(sky, 1.0);
}
)";

// The corners passed in reach 0.5 from the centre, so i_center_size.w is the full width, provided
// the camera axes have unit length. Doubled, they give v_offset a range of -1 to 1.
const char* const kParticleVertex = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_center_size;
layout(location = 2) in vec4 i_color;
uniform mat4 u_view_projection;
uniform vec3 u_camera_right;
uniform vec3 u_camera_up;
out vec2 v_offset;
out vec4 v_color;
out vec3 v_world;
void main() {
    vec3 world = i_center_size.xyz +
                 (u_camera_right * a_corner.x + u_camera_up * a_corner.y) * i_center_size.w;
    v_offset = a_corner * 2.0;
    v_color = i_color;
    v_world = world;
    gl_Position = u_view_projection * vec4(world, 1.0);
}
)";

// Opacity is full up to 0.45 of the radius, half at 0.725 and zero from 1 on, so the quad's
// corners, at 1.41, do not show.
const char* const kParticleFragment = RAILSTRIKE_LIGHT_UNIFORMS R"(
in vec2 v_offset;
in vec4 v_color;
in vec3 v_world;
layout(location = 0) out vec4 o_color;
void main() {
    float edge = 1.0 - smoothstep(0.45, 1.0, length(v_offset));
    o_color = vec4(Fogged(v_color.rgb, v_world), v_color.a * edge);
}
)";

// Pixels count from the bottom left: on an 800 x 600 screen (0, 0) becomes (-1, -1) and (400, 300)
// the centre.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen_size;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position / u_screen_size * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A one-channel texture samples as shades of red with full alpha. Moving its value to alpha over
// white lets v_color alone set the colour.
const char* const kUiFragment = R"(
uniform sampler2D u_texture;
uniform int u_coverage_only;
in vec2 v_uv;
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 texel = texture(u_texture, v_uv);
    if (u_coverage_only != 0) texel = vec4(1.0, 1.0, 1.0, texel.r);
    o_color = v_color * texel;
}
)";

#undef RAILSTRIKE_LIGHT_UNIFORMS
#undef RAILSTRIKE_INSTANCE_MODEL

}  // namespace engine::shaders
