#pragma once
// Every key of the player's saved state, defined once; game code names keys only through these.

#include <string>
#include <string_view>

namespace saved_state::keys {

inline constexpr std::string_view Coins = "Coins";              // coin balance
inline constexpr std::string_view Player = "Player";            // index of the car chosen for the next level
inline constexpr std::string_view OpenedLevel = "OpenedLevel";  // 1-based level the level scene builds
inline constexpr std::string_view PlayedLevel = "PlayedLevel";  // highest level finished or skipped
inline constexpr std::string_view Levelbtn = "Levelbtn";        // 1: the next menu start opens the level selection
inline constexpr std::string_view Rate = "Rate";                // 1: the player went through the rating prompt
inline constexpr std::string_view LevelAnalytics = "LevelAnalytics";  // written when a level is chosen, never read
// 1: the menu scene was the last scene created, 2: the level scene was; never read.
inline constexpr std::string_view MainSceneCarSelectionCheck = "MainSceneCarSelectionCheck";
inline constexpr std::string_view newconsent = "newconsent";  // advert consent: 1 accepted, 2 rejected
inline constexpr std::string_view Ghosts = "Ghosts";          // the ghost of the best run: 2 off, else on
// The local calendar day (days since 1970-01-01) on which the coin store's daily bonus was last paid;
// 0: never.
inline constexpr std::string_view DailyBonusDay = "DailyBonusDay";
// 1: the controls card of the first level was seen and closed; it shows once per installation.
inline constexpr std::string_view ControlsCardSeen = "ControlsCardSeen";

// "Player" followed by the car index in decimal ("Player0", "Player10"): 1 when that car is owned.
// Not the same key as `Player`.
[[nodiscard]] std::string car_owned(int car_index);

// "BestTime" + level number ("BestTime3"): the best finish time of that level in hundredths of a
// second; 0: never finished.
[[nodiscard]] std::string best_time(int level);
// "Stars" + level number: the most stars earned on that level, 0 to 3.
[[nodiscard]] std::string stars(int level);
// "Drive" + level number, a blob: the drive that made the best time, kept in the same commit as it.
[[nodiscard]] std::string drive(int level);

}  // namespace saved_state::keys
