#pragma once
// The hosts of the store page and the privacy page of this build (assets/config/web.json).

#include <filesystem>
#include <string>
#include <string_view>

namespace game {

// True for an application identifier of the form of a Java package name: two or more parts joined by
// dots, each an ASCII letter followed by letters, digits or underscores ("com.stuntline.game").
[[nodiscard]] bool is_application_identifier(std::string_view id);

struct WebLinks {
    std::string store_host;    // the store page: https://HOST/store/apps/details?id=APP
    std::string privacy_host;  // the privacy page: https://HOST/privacy_general/privacy.htm

    // Empty when `app_identifier` is not of the form of a Java package name, so that nothing else
    // can reach the page's query.
    [[nodiscard]] std::string store_page(const std::string& app_identifier) const {
        if (!is_application_identifier(app_identifier)) return "";
        return "https://" + store_host + "/store/apps/details?id=" + app_identifier;
    }
    [[nodiscard]] std::string privacy_page() const { return "https://" + privacy_host + "/privacy_general/privacy.htm"; }

    // Throws std::runtime_error naming the file and the field on a missing or malformed host.
    static WebLinks from_file(const std::filesystem::path& file);
};

}  // namespace game
