#pragma once
// JSON text read with the place of its faults: every file the game reads names the file, the line and
// the column of broken JSON (a syntax error or a number out of range alike), so that the fix is
// found at once.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class JsonError : public std::runtime_error {
public:
    // "FILE: at line L, column C: broken JSON: what".
    JsonError(std::string file, std::string place, std::string fault);
    [[nodiscard]] const std::string& file() const { return file_; }
    [[nodiscard]] const std::string& place() const { return place_; }  // "line L, column C"
    [[nodiscard]] const std::string& fault() const { return fault_; }  // "broken JSON: what"

private:
    std::string file_, place_, fault_;
};

// Parses `text`, which came from `file_label`; throws JsonError.
[[nodiscard]] nlohmann::json parse_json(std::string_view text, const std::string& file_label);
// Reads and parses `file`; throws JsonError, or std::runtime_error naming the file when it cannot be read.
[[nodiscard]] nlohmann::json read_json_file(const std::filesystem::path& file);

}  // namespace engine
