/*
 * Reads the store and privacy hosts from a JSON file and checks the form of application
 * identifiers. from_file throws at the first bad field, so a WebLinks it returns holds two names
 * that passed is_host.
 */
#include "game/menu/WebLinks.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"

namespace game {

namespace {
// A host name only: letters, digits, dots and hyphens, so that nothing can change the address's shape.
bool is_host(const std::string& h) {
    if (h.empty() || h.front() == '.' || h.front() == '-') return false;
    for (char c : h)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
            return false;
    return true;
}
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

bool is_application_identifier(std::string_view id) {
    std::size_t parts = 0;
    bool at_part_start = true;
    for (char c : id) {
        // True at the beginning and after each dot, so a dot here fails the letter test: "a..b"
        // and ".a" are refused.
        if (at_part_start) {
            if (!is_letter(c)) return false;
            at_part_start = false;
            ++parts;
        } else if (c == '.') {
            at_part_start = true;
        } else if (!is_letter(c) && !(c >= '0' && c <= '9') && c != '_') {
            return false;
        }
    }
    // "com.game" has two parts and passes; "game" has one, and "com.game." ends still waiting for
    // a part.
    return parts >= 2 && !at_part_start;
}

WebLinks WebLinks::from_file(const std::filesystem::path& file) {
    // Opened only to report an unreadable file clearly; read_json_file reads it by path.
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read the web settings " + file.string());
    const nlohmann::json j = engine::read_json_file(file);
    if (!j.is_object()) throw std::runtime_error(file.string() + ": expected a JSON object of host names");
    auto host = [&](const char* key) {
        // Tested first, because operator[] on a const JSON object must not be given a missing key.
        if (!j.contains(key)) throw std::runtime_error(file.string() + ": " + key + " is missing (a host name)");
        if (!j[key].is_string())
            throw std::runtime_error(file.string() + ": " + key + " must be a host name, found " + j[key].dump());
        auto h = j[key].get<std::string>();
        if (!is_host(h)) throw std::runtime_error(file.string() + ": " + key + " must be a host name, like play.google.com");
        return h;
    };
    return {host("store_host"), host("privacy_host")};
}

}  // namespace game
