/*
 * Packs each quad into 20 floats, streams them into one vertex buffer and lets the shaders work
 * out the outlines per pixel. The constructor fixes what later draws rely on: the attribute layout
 * held in the vertex array, the atlas texture's storage and its sampler unit. Each draw first
 * copies the atlas's changed rectangles to the texture, then uploads the instances and issues the
 * call. The float order is shared by the constructor, draw and the vertex shader, so the three
 * must change together. A GL context has to be current throughout, destruction included.
 */
#include "app/frontend/UiRenderer.h"

#include <algorithm>

namespace app {

namespace {

// Builds the corners without a vertex buffer of their own: IDs 0 to 3 give (-1,-1), (1,-1),
// (-1,1), (1,1), the order a triangle strip needs. The pad of 1.5 drawable pixels leaves room for
// the soft edge, while v_half stays unpadded so distances are measured from the true outline. The
// y flip maps canvas (0,0) to clip (-1,1), the top left.
const char* kVertex = R"(layout(location = 0) in vec4 i_center_half;
layout(location = 1) in vec4 i_axes;
layout(location = 2) in vec4 i_color;
layout(location = 3) in vec4 i_params;   // radius, fill, shape, parameter
layout(location = 4) in vec4 i_uv;
uniform vec2 u_screen;
uniform float u_pixels;                  // drawable pixels per canvas unit
out vec2 v_local;
flat out vec2 v_half;
flat out vec4 v_params;
out vec4 v_color;
out vec2 v_uv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    vec2 half_size = i_center_half.zw;
    // Shapes get a margin for their soft edge; texts are drawn exactly over their pixels.
    float scale = max(length(i_axes.xy), 1e-3);
    float pad = int(i_params.z + 0.5) == 1 ? 0.0 : 1.5 / (u_pixels * scale);
    vec2 local = corner * (half_size + pad);
    vec2 p = i_center_half.xy + i_axes.xy * local.x + i_axes.zw * local.y;
    gl_Position = vec4(p.x / u_screen.x * 2.0 - 1.0, 1.0 - p.y / u_screen.y * 2.0, 0.0, 1.0);
    v_local = local;
    v_half = half_size;
    v_params = i_params;
    v_color = i_color;
    v_uv = mix(i_uv.xy, i_uv.zw, corner * 0.5 + 0.5);
}
)";

// Distances are negative inside a shape. Dividing by fwidth turns them into pixels, so coverage is
// 0.5 on the outline and full half a pixel inside. The shape numbers must match UiShape, and the
// last branch takes Outline and unlisted values. SoftShadow sets alpha itself and skips the
// distance step. With half width 100 and fill 0.25 the cut lies at x = -50; a fill of 1 skips the
// cut, which would otherwise trim the right margin.
const char* kFragment = R"(in vec2 v_local;
flat in vec2 v_half;
flat in vec4 v_params;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D u_atlas;
out vec4 frag;

float round_rect(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float segment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}
float triangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
    vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
    vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
    vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
    vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
    float s = sign(e0.x * e2.y - e0.y * e2.x);
    vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                     vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                 vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -sqrt(d.x) * sign(d.y);
}
float star(vec2 p, float r) {
    // Five points, the top one up (y grows downwards on the canvas).
    p.y = -p.y;
    const float an = 3.141593 / 5.0;
    const float en = 3.141593 / 2.4;
    vec2 acs = vec2(cos(an), sin(an));
    vec2 ecs = vec2(cos(en), sin(en));
    float bn = mod(atan(p.x, p.y), 2.0 * an) - an;
    p = length(p) * vec2(cos(bn), abs(sin(bn)));
    p -= r * acs;
    p += ecs * clamp(-dot(p, ecs), 0.0, r * acs.y / ecs.y);
    return length(p) * sign(p.x);
}

void main() {
    int shape = int(v_params.z + 0.5);
    vec2 p = v_local;
    vec2 h = v_half;
    float s = min(h.x, h.y);
    vec3 rgb = v_color.rgb;
    float alpha;
    if (shape == 1) {
        alpha = texture(u_atlas, v_uv).r;
    } else {
        float d;
        if (shape == 0) {
            d = round_rect(p, h, v_params.x);
            // Shading: lighter at the top, darker at the bottom (y grows downwards).
            rgb *= 1.0 - v_params.w * p.y / max(h.y, 1e-3);
        } else if (shape == 10) {
            // A soft shadow: the shape inset by its blur, faded over twice the blur.
            float blur = max(v_params.w, 1e-3);
            float r = max(v_params.x, 0.0);
            float sd = round_rect(p, max(h - blur, vec2(1e-3)), max(min(r, min(h.x, h.y) - blur), 0.0));
            alpha = 1.0 - smoothstep(-blur, blur, sd);
        } else if (shape == 2) {
            d = length(p) - s;
        } else if (shape == 3) {
            d = abs(length(p) - s * 0.82) - s * 0.18;
        } else if (shape == 4) {
            d = star(p, s);
        } else if (shape == 5) {
            int dir = int(v_params.w + 0.5);
            vec2 q = dir == 0 ? vec2(-p.x, p.y) : dir == 1 ? p : dir == 2 ? vec2(-p.y, p.x) : vec2(p.y, p.x);
            d = triangle(q, vec2(s * 0.8, 0.0), vec2(-s * 0.55, s * 0.8), vec2(-s * 0.55, -s * 0.8)) - s * 0.12;
        } else if (shape == 6) {
            float body = round_rect(p - vec2(0.0, s * 0.28), vec2(s * 0.72, s * 0.55), s * 0.12);
            float hole = length(p - vec2(0.0, s * 0.22)) - s * 0.13;
            body = max(body, -min(hole, round_rect(p - vec2(0.0, s * 0.42), vec2(s * 0.05, s * 0.17), s * 0.04)));
            vec2 c = vec2(0.0, -s * 0.3);
            float arch = p.y < c.y ? abs(length(p - c) - s * 0.45) - s * 0.11
                                   : abs(abs(p.x) - s * 0.45) - s * 0.11;
            d = min(body, arch);
        } else if (shape == 7) {
            d = length(p) - s;
            float r = length(p) / s;
            rgb *= r > 0.72 && r < 0.8 ? 0.72 : (r < 0.72 ? 0.92 : 1.0);
            rgb = mix(rgb, vec3(1.0), 0.35 * smoothstep(0.5, 0.0, length(p / s - vec2(-0.35, -0.35))));
        } else if (shape == 8) {
            float ring = abs(length(p) - s * 0.84) - s * 0.13;
            float hub = length(p) - s * 0.24;
            float spokes = min(min(segment(p, vec2(0.0), vec2(-s * 0.8, 0.0)), segment(p, vec2(0.0), vec2(s * 0.8, 0.0))),
                               segment(p, vec2(0.0), vec2(0.0, s * 0.8))) - s * 0.09;
            d = min(min(ring, hub), spokes);
        } else {
            d = abs(round_rect(p, h - v_params.w * 0.5, v_params.x)) - v_params.w * 0.5;
        }
        if (shape != 10) {
            float w = max(fwidth(d), 1e-4);
            alpha = clamp(0.5 - d / w, 0.0, 1.0);
        }
    }
    if (v_params.y < 1.0) {
        float edge = -h.x + 2.0 * h.x * v_params.y;
        alpha *= clamp((edge - p.x) / max(fwidth(p.x), 1e-4) + 0.5, 0.0, 1.0);
    }
    frag = vec4(rgb, v_color.a * alpha);
}
)";

}  // namespace

UiRenderer::UiRenderer() : program_("ui", kVertex, kFragment) {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Attribute a starts at byte 16a of an 80-byte stride, so the colour (2) starts at 32. Divisor
    // 1 advances it once per quad instead of once per corner. The pointer call records the bound
    // buffer, so vbo_ must be bound by now.
    for (GLuint a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 20 * sizeof(float), reinterpret_cast<void*>(a * 4 * sizeof(float)));
    }
    glBindVertexArray(0);
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // Allocates storage only; draw fills it by rectangles. One red byte per texel is the coverage
    // the shader reads.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, TextAtlas::kSize, TextAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter wants mipmaps, and with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A uniform is set on the program in use, so use() comes first. Unit 0 is the one draw binds
    // the atlas to.
    program_.use();
    glUniform1i(program_.uniform("u_atlas"), 0);
}

UiRenderer::~UiRenderer() {
    glDeleteTextures(1, &atlas_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

int UiRenderer::draw(const std::vector<UiQuad>& quads, TextAtlas& atlas, glm::ivec4 area, glm::vec2 screen) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // Done before the early return, so changes taken from the atlas reach the texture even when no
    // quad is drawn.
    auto dirty = atlas.take_dirty();
    if (!dirty.empty()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Each rectangle is a window into the full atlas, so GL must step a whole atlas row
        // between its lines. The source pointer skips d.y rows and d.x bytes to the first texel.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, TextAtlas::kSize);
        for (auto& d : dirty) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, d.x, d.y, d.w, d.h, GL_RED, GL_UNSIGNED_BYTE,
                            atlas.pixels() + static_cast<std::size_t>(d.y) * TextAtlas::kSize + d.x);
        }
        // This is context-wide state: left set, it would skew later uploads that expect tightly
        // packed rows.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    // The screen size is a divisor here and in the shader, so zero must not get through.
    if (quads.empty() || area.z <= 0 || area.w <= 0 || screen.x <= 0 || screen.y <= 0) return 0;

    data_.clear();
    data_.reserve(quads.size() * 20);
    for (auto& q : quads) {
        // The shape number travels as a float; the shader adds 0.5 before truncating to get the
        // integer back.
        data_.insert(data_.end(), {q.center.x, q.center.y, q.half.x, q.half.y, q.axis_x.x, q.axis_x.y, q.axis_y.x,
                                   q.axis_y.y, q.color.r, q.color.g, q.color.b, q.color.a, q.radius, q.fill,
                                   static_cast<float>(q.shape), q.param, q.uv.x, q.uv.y, q.uv.z, q.uv.w});
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = data_.size() * sizeof(float);
    // Grows at least twofold and never shrinks: with 1000 bytes held, a need of 1200 gives 2000,
    // and a need of 5000 gives 5000.
    if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
    // Fresh storage each draw lets the GPU go on reading the previous contents without making this
    // upload wait.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data_.data());

    glViewport(area.x, area.y, area.z, area.w);
    // List order alone decides what is on top, so depth must not reject later quads.
    glDisable(GL_DEPTH_TEST);
    // The y flip makes an unmirrored quad wind clockwise, which default culling would discard.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colours are not premultiplied. Alpha has its own source factor so an opaque target stays
    // opaque: 0.5 over 1 gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    glUniform2f(program_.uniform("u_screen"), screen.x, screen.y);
    // Taken from the width alone, so the area should have the screen's proportions for edges to be
    // equally soft both ways.
    glUniform1f(program_.uniform("u_pixels"), static_cast<float>(area.z) / screen.x);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(quads.size()));
    // Only blending is switched off again; the viewport, program and disabled depth test stay as
    // set here.
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    return 1;
}

}  // namespace app
