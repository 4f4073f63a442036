#pragma once
// The engine's player class on the Java side: its static field `currentActivity` is the activity that
// the advert networks are initialised with. The in-process runtime defines it from the start.

#include <string_view>

namespace bridge {

class InProcessRuntime;

inline constexpr std::string_view player_class_name = "com.stuntline.player.StuntlinePlayer";
inline constexpr std::string_view current_activity_field = "currentActivity";
// The class of the object in `currentActivity`.
inline constexpr std::string_view activity_class_name = "com.stuntline.player.StuntlineActivity";

// Defines (or defines again) the player class, with a new activity object in `currentActivity`.
void define_player_class(InProcessRuntime& runtime);

}  // namespace bridge
