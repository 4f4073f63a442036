#include "app/AssetsLocation.h"

#include <system_error>

// The installed content relative to the installed executable's folder; set by the install rules.
#ifndef STUNTLINE_INSTALLED_ASSETS
#define STUNTLINE_INSTALLED_ASSETS "../share/stuntline"
#endif

namespace app {

namespace fs = std::filesystem;

fs::path assets_dir_for(const fs::path& executable) {
    if (!executable.empty()) {
        fs::path installed = (executable.parent_path() / STUNTLINE_INSTALLED_ASSETS).lexically_normal();
        std::error_code ec;
        if (fs::is_regular_file(installed / "scenes" / "build.json", ec)) return installed;
    }
    return STUNTLINE_ASSETS_DIR;
}

fs::path default_assets_dir() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return assets_dir_for(ec ? fs::path() : self);
}

}  // namespace app
