/*
 * Builds a GLSL program from a vertex and a fragment source, putting the target's prologue before
 * each. Any failure throws with the driver's log, after the GL objects made so far are deleted. It
 * needs a current GL context, also when the program is destroyed.
 */
#include "app/frontend/GlProgram.h"

#include <stdexcept>
#include <vector>

namespace app {

namespace {

// The driver's message about a shader or a program: the same two calls for either, with their own
// entry points.
template <class GetIv, class GetLog>
std::string info_log(GLuint id, GetIv get_iv, GetLog get_log) {
    GLint len = 0;
    get_iv(id, GL_INFO_LOG_LENGTH, &len);
    // The reported length includes the closing zero; with no log, one zero byte yields an empty
    // string.
    std::vector<char> log(static_cast<std::size_t>(len > 0 ? len : 1));
    get_log(id, len, nullptr, log.data());
    return log.data();
}

GLuint compile(const std::string& name, GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    // The prologue holds the #version line, which must come first, so sources must not bring their
    // own.
    const char* parts[] = {kGlslPrologue, source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::string log = info_log(s, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(s);
        throw std::runtime_error("the " + name + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader does not compile: " + log);
    }
    return s;
}

}  // namespace

GlProgram::GlProgram(const std::string& name, const char* vertex_source, const char* fragment_source) {
    GLuint vs = compile(name, GL_VERTEX_SHADER, vertex_source);
    GLuint fs = 0;
    try {
        fs = compile(name, GL_FRAGMENT_SHADER, fragment_source);
    } catch (...) {
        // The destructor does not run when a constructor throws, so each failure path cleans up
        // itself.
        glDeleteShader(vs);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Attached shaders are only marked here and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::string log = info_log(id_, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(id_);
        throw std::runtime_error("the " + name + " shaders do not link: " + log);
    }
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

}  // namespace app
