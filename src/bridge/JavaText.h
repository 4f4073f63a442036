#pragma once
// Text as it crosses the bridge. A Java String is UTF-16, so the game's UTF-8 becomes what a String
// can hold: every byte that starts no valid sequence (engine/core/Utf8.h) becomes one U+FFFD, and a
// lone surrogate coming back from Java becomes U+FFFD too. Both backends treat text this way, so a
// test of the in-process one says what a JVM would do.

#include <string>
#include <string_view>

namespace bridge {

[[nodiscard]] std::u16string utf16_of(std::string_view s);
[[nodiscard]] std::string utf8_of(std::u16string_view s);
// `s` after a trip through a Java String: unchanged when it is valid UTF-8.
[[nodiscard]] std::string java_text(std::string_view s);
[[nodiscard]] bool is_java_text(std::string_view s) noexcept;

}  // namespace bridge
