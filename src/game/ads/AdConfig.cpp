/*
 * Reads the advert settings from a JSON file and returns them only when all five fields have the
 * right form; the first one that does not ends the reading with an exception. Each field goes
 * through the same steps: find the network's object, find the key in it, then check type, length
 * and characters.
 */
#include "game/ads/AdConfig.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"

namespace CustomAssets::Scripts::MediatorsService {

namespace {

// True for an empty text; the length check in from_file comes first and rules that out.
bool all_of(const std::string& s, bool (*ok)(char)) {
    for (char c : s)
        if (!ok(c)) return false;
    return true;
}
bool key_char(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }
// Capital letters fail: "0a" passes, "0A" does not.
bool hex_char(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool digit_char(char c) { return c >= '0' && c <= '9'; }

}  // namespace

AdConfig AdConfig::from_file(const std::filesystem::path& file) {
    // Opened only to find out whether the file can be read; the content comes from read_json_file.
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read the advert settings " + file.string());
    const nlohmann::json j = engine::read_json_file(file);
    if (!j.is_object()) throw std::runtime_error(file.string() + ": expected a JSON object of the advert networks");
    auto field = [&](const char* network, const char* key, std::size_t length, bool (*ok)(char), const char* form) {
        const nlohmann::json* v = nullptr;
        auto n = j.find(network);
        if (n != j.end() && !n->is_object())
            throw std::runtime_error(file.string() + ": " + network + " must be an object, found " + n->dump());
        // `v` stays null when the network is absent as well as when only its key is, so both cases
        // give the same "is missing" message.
        if (n != j.end() && n->contains(key)) v = &(*n)[key];
        std::string where = file.string() + ": " + network + "." + key;
        if (!v) throw std::runtime_error(where + " is missing (" + form + ")");
        if (!v->is_string()) throw std::runtime_error(where + " must be a text of " + form + ", found " + v->dump());
        auto s = v->get<std::string>();
        // For a form of 16 hexadecimal digits, 15 digits fail on the length, and 16 with one
        // capital fail in all_of.
        if (s.size() != length || !all_of(s, ok)) throw std::runtime_error(where + " must be " + form);
        return s;
    };
    AdConfig c;
    c.appLovinSdkKey = field("applovin", "sdk_key", 86, key_char, "86 letters, digits and underscores");
    c.appLovinInterstitialUnit =
        field("applovin", "interstitial_ad_unit", 16, hex_char, "16 lower-case hexadecimal digits");
    c.appLovinRewardedUnit = field("applovin", "rewarded_ad_unit", 16, hex_char, "16 lower-case hexadecimal digits");
    c.ironSourceAppKey = field("ironsource", "app_key", 8, hex_char, "8 lower-case hexadecimal digits");
    c.startAppAppId = field("startapp", "app_id", 9, digit_char, "9 decimal digits");
    return c;
}

}  // namespace CustomAssets::Scripts::MediatorsService
