#pragma once
// The hosts of the store page and the privacy page of this build (assets/config/web.json).

#include <filesystem>
#include <string>

namespace game {

struct WebLinks {
    std::string store_host;    // the store page: https://HOST/store/apps/details?id=APP
    std::string privacy_host;  // the privacy page: https://HOST/privacy_general/privacy.htm

    [[nodiscard]] std::string store_page(const std::string& app_identifier) const {
        return "https://" + store_host + "/store/apps/details?id=" + app_identifier;
    }
    [[nodiscard]] std::string privacy_page() const { return "https://" + privacy_host + "/privacy_general/privacy.htm"; }

    // Throws std::runtime_error naming the file and the field on a missing or malformed host.
    static WebLinks from_file(const std::filesystem::path& file);
};

}  // namespace game
