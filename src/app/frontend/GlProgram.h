#pragma once
// A linked GLSL program. Compile and link errors throw std::runtime_error with the driver's log.

#include <string>

#include "app/frontend/Gl.h"

namespace app {

class GlProgram {
public:
    GlProgram(const std::string& name, const char* vertex_source, const char* fragment_source);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void use() const { glUseProgram(id_); }
    [[nodiscard]] GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    [[nodiscard]] GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
};

}  // namespace app
