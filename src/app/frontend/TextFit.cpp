/*
 * Breaks a text into lines and finds a font size at which they fit a box, measuring through the
 * caller's TextMetrics. fit_text lays the text out afresh at each size it tries, and returns the
 * lines joined by newlines with the size used.
 */
#include "app/frontend/TextFit.h"

#include <algorithm>
#include <vector>

namespace app {

namespace {

std::vector<std::string_view> split(std::string_view s, char by) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    // Going one past the end pushes the last part too, so an empty string gives one empty part.
    for (std::size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == by) {
            parts.push_back(s.substr(from, i - from));
            from = i + 1;
        }
    return parts;
}

// Greedy lines of at most `width` pixels; a word wider than that gets a line of its own.
std::vector<std::string> wrap(const std::vector<std::string_view>& words, int width, int size, const TextMetrics& m) {
    std::vector<std::string> lines;
    std::string line;
    for (auto w : words) {
        std::string candidate = line.empty() ? std::string(w) : line + " " + std::string(w);
        if (!line.empty() && m.width(candidate, size) > width) {
            lines.push_back(line);
            line = std::string(w);
        } else {
            line = std::move(candidate);
        }
    }
    lines.push_back(line);
    return lines;
}

struct Layout {
    std::vector<std::string> lines;
    int widest = 0;
};

Layout lay_out(std::string_view text, int size, int max_width, const TextMetrics& m) {
    Layout out;
    for (auto paragraph : split(text, '\n')) {
        if (m.width(paragraph, size) <= max_width) {
            out.lines.emplace_back(paragraph);
            continue;
        }
        const auto words = split(paragraph, ' ');
        const auto greedy = wrap(words, max_width, size, m);
        // The narrowest width that still needs no more lines: lines of even length.
        int lo = 1, hi = max_width;
        // hi stays a width that works, as max_width gives the greedy count. At 10 pixels a
        // character and max_width 110, "aaa bbb ccc ddd" wraps greedily as three words and one;
        // the search ends at 70, two and two.
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (wrap(words, mid, size, m).size() <= greedy.size()) hi = mid;
            else lo = mid + 1;
        }
        for (auto& l : wrap(words, lo, size, m)) out.lines.push_back(std::move(l));
    }
    // Exceeds max_width only when a single word does, which wrapping cannot cure.
    for (auto& l : out.lines) out.widest = std::max(out.widest, m.width(l, size));
    return out;
}

std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (std::size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
    return s;
}

}  // namespace

FittedText fit_text(std::string_view text, int pixel_size, int max_width, int max_height, const TextMetrics& m) {
    const int smallest = std::max(1, pixel_size / 2);
    int size = std::max(1, pixel_size);
    while (true) {
        Layout layout = lay_out(text, size, max_width, m);
        const int height = static_cast<int>(layout.lines.size()) * m.line_height(size);
        // A single line is not shrunk for its height; a max_height of 0 or less sets no limit.
        const bool fits_height = max_height <= 0 || layout.lines.size() <= 1 || height <= max_height;
        if ((fits_height && layout.widest <= max_width) || size <= smallest) return {join(layout.lines), size};
        // From 32 this tries 30, 28, 26 and so on down to 16, whose layout is returned even if it
        // does not fit.
        size = std::max(smallest, std::min(size - 1, size * 15 / 16));
    }
}

}  // namespace app
