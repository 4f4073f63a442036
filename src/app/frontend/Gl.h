#pragma once
// OpenGL for the window: OpenGL 3.3 core through libepoxy on the desktop, OpenGL ES 3.0 (WebGL2) in
// the browser. The renderers keep to what both have; the shaders are written once, after the
// prologue of their target.

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <cstring>
#else
#include <epoxy/gl.h>
#endif

namespace app {

#if defined(__EMSCRIPTEN__)
// GLSL ES needs a default precision for floats and samplers in fragment shaders.
inline constexpr const char* kGlslPrologue =
    "#version 300 es\n"
    "precision highp float;\nprecision highp int;\n"
    "precision highp sampler2DArray;\nprecision highp sampler2DShadow;\n";
#else
inline constexpr const char* kGlslPrologue = "#version 330 core\n";
#endif

[[nodiscard]] inline bool gl_has_anisotropic_filtering() {
#if defined(__EMSCRIPTEN__)
    // SDL asks WebGL for its extensions, so an offered one can be used.
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return all && std::strstr(all, "GL_EXT_texture_filter_anisotropic") != nullptr;
#else
    return epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || epoxy_gl_version() >= 46;
#endif
}

}  // namespace app

#if defined(__EMSCRIPTEN__) && !defined(GL_TEXTURE_MAX_ANISOTROPY_EXT)
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif
