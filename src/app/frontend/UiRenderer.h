#pragma once
// Draws a UiDrawList in one instanced draw call: every quad is a signed-distance shape (rounded
// rectangles, sprites, outlines) or a text from the text atlas, blended in list order.

#include <vector>

#include "app/frontend/Gl.h"
#include <glm/glm.hpp>

#include "app/frontend/GlProgram.h"
#include "app/frontend/TextAtlas.h"
#include "app/frontend/UiDrawList.h"

namespace app {

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // `area`: the canvas's place in drawable pixels as GL counts them (x, y from the bottom left, w, h);
    // `screen`: the screen canvas's size in the quads' units (UiDrawList::screen). Returns the number
    // of draw calls made.
    int draw(const std::vector<UiQuad>& quads, TextAtlas& atlas, glm::ivec4 area, glm::vec2 screen);

private:
    GlProgram program_;
    GLuint vao_ = 0, vbo_ = 0, atlas_ = 0;
    std::size_t capacity_ = 0;
    std::vector<float> data_;
};

}  // namespace app
