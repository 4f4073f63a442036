#pragma once
// Fitting a text to its box: each line the author wrote is kept whole when it fits the width, and
// wrapped at spaces into lines of even length when it does not (no word left alone on a line); when
// the lines are then taller than the box, or a box of one line's height would need a second, the
// text is drawn smaller until it fits. One line always fits the box's height: labels are often a
// little lower than their font's line.

#include <functional>
#include <string>
#include <string_view>

namespace app {

struct TextMetrics {
    // The width in pixels of one line at a pixel size.
    std::function<int(std::string_view line, int pixel_size)> width;
    // The distance between lines at a pixel size.
    std::function<int(int pixel_size)> line_height;
};

struct FittedText {
    std::string text;  // with the line breaks it is drawn with
    int pixel_size = 0;
};

// `max_height` 0: no limit, the text only wraps. Never smaller than half the asked size.
[[nodiscard]] FittedText fit_text(std::string_view text, int pixel_size, int max_width, int max_height,
                                  const TextMetrics& metrics);

}  // namespace app
