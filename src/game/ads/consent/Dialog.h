#pragma once
// The menu's dialog panels; a value's name is the name of its panel object in Main.menuDialogs.

#include <cstdint>
#include <string_view>

namespace game {

enum class Dialog : std::int32_t { DialogConsent = 0, None = 1 };

[[nodiscard]] constexpr std::string_view dialog_name(Dialog d) {
    return d == Dialog::DialogConsent ? "DialogConsent" : "None";
}

}  // namespace game
