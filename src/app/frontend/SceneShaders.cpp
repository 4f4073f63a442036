/*
 * Holds the GLSL bodies of three passes as raw strings: shaded meshes, the shadow map's depth, and
 * the sky. The mesh pass samples the depth map to find what the sun reaches, then fades distant
 * surfaces into the haze that the sky pass paints at and below its horizon. That match rests on
 * haze() being spelled out the same in both fragment shaders, so change the two together. The
 * instance matrix columns sit at the same locations in the lit and depth vertex shaders, so one
 * instance layout feeds both.
 */
#include "app/frontend/SceneShaders.h"

namespace app::scene_shaders {

// A vertex colour's alpha says how far the instance colour replaces it: 1 takes the instance's, 0
// keeps the vertex's own. The cofactor matrix needs no division: a scale of (2, 1, 1) gives
// diag(1, 2, 2), which points the same way as the inverse (0.5, 1, 1), and the fragment shader
// normalises the result. With world uv, the position is multiplied by the lengths of the matrix's
// axes, so texture repeats follow an object's size, and the normal's largest component picks the
// plane to project on. Models read layer 0.
const char* const kLitVertex = R"(layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 i_m0;
layout(location = 5) in vec4 i_m1;
layout(location = 6) in vec4 i_m2;
layout(location = 7) in vec4 i_m3;
layout(location = 8) in vec4 i_color;
layout(location = 9) in vec4 i_material;
layout(location = 10) in vec4 i_extra;
uniform mat4 u_view_proj;
uniform float u_time;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
flat out vec4 v_material;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 world = m * vec4(a_position, 1.0);
    mat3 l = mat3(m);
    // The cofactor matrix turns normals correctly under non-uniform scale.
    mat3 n = mat3(cross(l[1], l[2]), cross(l[2], l[0]), cross(l[0], l[1]));
    v_normal = n * a_normal;
    vec2 uv = a_uv;
    if (i_extra.y > 0.5) {
        vec3 p = a_position * vec3(length(l[0]), length(l[1]), length(l[2]));
        vec3 an = abs(a_normal);
        uv = an.y >= max(an.x, an.z) ? p.xz : (an.x >= an.z ? p.zy : p.xy);
    }
    v_color = vec4(mix(a_color.rgb, i_color.rgb, a_color.a), i_color.a);
    if (i_extra.z > 0.5) {
        // A model's vertices carry their material: uv is (smoothness, emission), and no texture; the
        // instance's colour tints it.
        v_color = vec4(a_color.rgb * i_color.rgb, i_color.a);
        v_uv = vec2(0.0);
        v_material = vec4(a_uv.x, a_uv.y, 0.0, 0.0);
    } else {
        v_uv = uv * i_material.xy;
        // Water: its pattern drifts.
        if (i_extra.w > 0.5) v_uv += vec2(0.021, 0.013) * u_time;
        v_material = vec4(i_material.z, i_material.w, i_extra.x, i_extra.w);
    }
    v_world = world.xyz;
    gl_Position = u_view_proj * world;
}
)";

// Shadow lookups move two texels along the normal against self-shadowing, average nine
// comparisons, and count points outside the map as lit. Shade fades out by ndl -0.15, where the
// wrapped light is already 0, so faces turned away show no shadow noise. Smoothness 0.5 gives a
// highlight power of 2^7 = 128. Haze is mixed in after tone mapping because the sky writes its
// colours without any. At half the fog distance it covers 1 - exp(-1), about 63%, near the ground;
// a fog distance of 0 also turns off the fade before the far clip.
const char* const kLitFragment = R"(in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
flat in vec4 v_material;
uniform sampler2DArray u_textures;
uniform float u_time;
uniform sampler2DShadow u_shadow;
uniform mat4 u_shadow_matrix;
uniform int u_shadows;
uniform float u_shadow_texel;     // world units per shadow map texel
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform float u_ambient;
uniform vec3 u_sky;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_camera;
uniform float u_fog_distance;
uniform float u_far;
out vec4 frag;

vec3 lin(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
// The haze towards d: the horizon's colour, brighter towards the sun; the sky meets it at the horizon.
vec3 haze(vec3 d) {
    float s = max(dot(normalize(vec3(d.x, 0.0, d.z) + vec3(0.0, 1e-4, 0.0)), -normalize(vec3(u_sun_dir.x, 0.0, u_sun_dir.z))), 0.0);
    return u_horizon + normalize(u_sun_color + 0.001) * pow(s, 6.0) * 0.12;
}
vec3 filmic(vec3 x) { return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }
vec3 sky_towards(vec3 d) {
    return d.y > 0.0 ? mix(u_horizon, u_sky, pow(d.y, 0.6)) : mix(u_horizon, u_ground, pow(min(-d.y * 3.0, 1.0), 0.5));
}
float shadow_at(vec3 p, vec3 n) {
    if (u_shadows == 0) return 1.0;
    vec4 s = u_shadow_matrix * vec4(p + n * u_shadow_texel * 2.0, 1.0);
    vec3 c = s.xyz / s.w;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    vec2 texel = vec2(1.0 / float(textureSize(u_shadow, 0).x));
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) sum += texture(u_shadow, vec3(c.xy + vec2(x, y) * texel * 1.5, c.z - 0.0008));
    return sum / 9.0;
}
void main() {
    vec3 n = normalize(v_normal);
    vec4 tex = texture(u_textures, vec3(v_uv, v_material.z));
    if (v_material.w > 0.5) {
        // Water: a second copy of the pattern drifting the other way, and slow swells that move the
        // glints of the sun and the sky across it.
        tex.rgb = mix(tex.rgb, texture(u_textures, vec3(v_uv * 1.7 - vec2(0.017, 0.027) * u_time, v_material.z)).rgb, 0.5);
        vec2 p = v_world.xz;
        n = normalize(n + vec3(0.07 * sin(p.x * 0.11 + u_time * 1.3) + 0.04 * sin((p.x + p.y) * 0.23 + u_time * 1.9), 0.0,
                               0.07 * cos(p.y * 0.13 - u_time * 1.1) + 0.04 * sin((p.x - p.y) * 0.19 + u_time * 1.6)));
    }
    vec3 base = v_color.rgb * tex.rgb;
    vec3 albedo = lin(base);
    vec3 l = -u_sun_dir;
    float ndl = dot(n, l);
    // Soft: the light wraps a little past the terminator.
    float wrap = clamp((ndl + 0.15) / 1.15, 0.0, 1.0);
    float shade = mix(1.0, shadow_at(v_world, n), smoothstep(-0.15, 0.05, ndl));
    float direct = wrap * shade;
    // Fill light from the sky's gradient, mostly without its hue, so that shade stays a neutral grey
    // rather than blue; faces turned down get less of it.
    vec3 fill = n.y >= 0.0 ? mix(u_horizon, u_sky, n.y) : mix(u_horizon, u_ground, -n.y);
    fill = mix(vec3(dot(fill, vec3(0.3, 0.59, 0.11))), fill, 0.3);
    vec3 ambient = lin(fill) * u_ambient * (0.8 + 0.2 * n.y);
    vec3 color = albedo * (u_sun_color * direct + ambient);

    float smooth_ = v_material.x;
    vec3 v = normalize(u_camera - v_world);
    vec3 h = normalize(l + v);
    float power = exp2(2.0 + 10.0 * smooth_);
    float highlight = pow(max(dot(n, h), 0.0), power) * (power + 2.0) / 8.0;
    float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
    color += u_sun_color * highlight * shade * max(ndl, 0.0) * mix(0.04, 1.0, fresnel) * smooth_;
    color += lin(sky_towards(reflect(-v, n))) * fresnel * smooth_ * u_ambient;

    vec3 shown = pow(filmic(color * 1.1), vec3(1.0 / 2.2));
    // A texture's own light (lit windows) shows in its own colour, untinted.
    float glow = 1.0 - tex.a;
    shown = mix(shown, mix(base, tex.rgb, glow), clamp(max(v_material.y, glow), 0.0, 1.0));
    if (u_fog_distance > 0.0) {
        // Thicker low down, and complete before the far clip, so the world ends in the haze the sky
        // ends in.
        float dist = length(u_camera - v_world);
        float d = dist / u_fog_distance;
        float f = (1.0 - exp(-d * d * 4.0)) * mix(1.0, 0.7, clamp(v_world.y / 250.0, 0.0, 1.0));
        f = max(f, smoothstep(u_far * 0.75, u_far * 0.97, dist));
        shown = mix(shown, haze(v_world - u_camera), clamp(f, 0.0, 1.0));
    }
    frag = vec4(shown, v_color.a);
}
)";

// Applies the same instance matrix and position as the lit pass, so shadows line up with the drawn
// meshes; u_view_proj is the light's here.
const char* const kDepthVertex = R"(layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 i_m0;
layout(location = 5) in vec4 i_m1;
layout(location = 6) in vec4 i_m2;
layout(location = 7) in vec4 i_m3;
uniform mat4 u_view_proj;
void main() { gl_Position = u_view_proj * (mat4(i_m0, i_m1, i_m2, i_m3) * vec4(a_position, 1.0)); }
)";

// Empty on purpose: the depth is written by the rasteriser, and the pass has no colour to output.
const char* const kDepthFragment = R"(void main() {}
)";

// Makes its corners from gl_VertexID, with no vertex buffer: 0, 1 and 2 give (-1, -1), (3, -1) and
// (-1, 3), a triangle that covers the whole viewport without a diagonal seam. Its depth is the
// middle of the range, not the far plane, so it would hide farther meshes if it wrote depth before
// them.
const char* const kSkyVertex = R"(out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kSkyFragment = R"(in vec2 v_ndc;
uniform mat4 u_inverse_view_proj;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_sky;
uniform vec3 u_horizon;
uniform float u_time;
uniform float u_clouds;
out vec4 frag;
vec3 haze(vec3 d) {
    float s = max(dot(normalize(vec3(d.x, 0.0, d.z) + vec3(0.0, 1e-4, 0.0)), -normalize(vec3(u_sun_dir.x, 0.0, u_sun_dir.z))), 0.0);
    return u_horizon + normalize(u_sun_color + 0.001) * pow(s, 6.0) * 0.12;
}
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}
void main() {
    vec4 a = u_inverse_view_proj * vec4(v_ndc, -1.0, 1.0);
    vec4 b = u_inverse_view_proj * vec4(v_ndc, 1.0, 1.0);
    vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
    float up = max(d.y, 0.0);
    // Below the horizon the sky is the haze itself: the far ground fades into the same colour.
    vec3 c = mix(haze(d), u_sky, pow(up, 0.55));
    float s = max(dot(d, -u_sun_dir), 0.0);
    vec3 sun = normalize(u_sun_color + 0.001);
    // Soft clouds on a plane high above, thinning out towards the horizon.
    if (d.y > 0.0 && u_clouds > 0.0) {
        vec2 p = d.xz / (d.y + 0.12) * 1.6 + vec2(u_time * 0.004, u_time * 0.0015);
        float n = noise(p) * 0.5 + noise(p * 2.03 + 7.1) * 0.27 + noise(p * 4.1 + 3.3) * 0.15 + noise(p * 8.3) * 0.08;
        float cover = smoothstep(0.78 - 0.3 * u_clouds, 0.98 - 0.2 * u_clouds, n);
        float shade = 0.86 + 0.14 * smoothstep(0.4, 0.9, n) + 0.25 * pow(s, 4.0);
        vec3 cloud = mix(u_horizon, vec3(1.0), 0.75) * shade;
        c = mix(c, cloud, cover * smoothstep(0.0, 0.22, d.y) * 0.9);
    }
    c += sun * (pow(s, 1500.0) * 3.0 + pow(s, 60.0) * 0.25 + pow(s, 6.0) * 0.06 * up);
    frag = vec4(c, 1.0);
}
)";

}  // namespace app::scene_shaders
