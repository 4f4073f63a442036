#pragma once
// Text from outside (a file, a command line, a script) shown in a log or error line: control bytes
// (ESC, NUL, line breaks) and bytes that are not UTF-8 come out as \xNN, so a hostile or damaged
// input can neither drive the terminal nor break the line in two. Valid UTF-8 passes unchanged.

#include <string>
#include <string_view>

namespace engine {

[[nodiscard]] std::string printable(std::string_view text);

}  // namespace engine
