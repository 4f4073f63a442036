#include "engine/core/JsonText.h"

#include <fstream>
#include <sstream>

namespace engine {

using nlohmann::json;

namespace {

// Where the parser stopped in a text it refused: it says so for syntax errors and for numbers out
// of range alike (the latter are thrown without a place).
std::size_t error_offset(std::string_view text) {
    struct FindError : nlohmann::json_sax<json> {
        std::size_t at = 0;
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return true; }
        bool key(string_t&) override { return true; }
        bool end_object() override { return true; }
        bool start_array(std::size_t) override { return true; }
        bool end_array() override { return true; }
        bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
            at = position;
            return false;
        }
    } finder;
    json::sax_parse(text, &finder);
    return finder.at;
}

}  // namespace

JsonError::JsonError(std::string file, std::string place, std::string fault)
    : std::runtime_error(file + ": at " + place + ": " + fault),
      file_(std::move(file)), place_(std::move(place)), fault_(std::move(fault)) {}

json parse_json(std::string_view text, const std::string& file_label) {
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        const std::size_t at = error_offset(text);
        std::size_t line = 1, col = 1;
        for (std::size_t i = 0; i + 1 < at && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        std::string msg = e.what();
        // "[json.exception.parse_error.101] parse error at line 2, ...": the part after the tag.
        if (auto tag = msg.find("] "); msg.starts_with("[json.exception.") && tag != std::string::npos)
            msg.erase(0, tag + 2);
        // "parse error at line 2, column 5: ...": the place is given once, counted the same way for every fault.
        if (auto colon = msg.find(": "); msg.starts_with("parse error at ") && colon != std::string::npos)
            msg.erase(0, colon + 2);
        throw JsonError(file_label, "line " + std::to_string(line) + ", column " + std::to_string(col),
                        "broken JSON: " + msg);
    }
}

json read_json_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot open the file");
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) throw std::runtime_error(file.string() + ": cannot read the file");
    return parse_json(buffer.str(), file.string());
}

}  // namespace engine
