#pragma once
// The game's side of the page it runs in (the browser build only; elsewhere these do nothing). The
// page (index.html) mounts the save store's folder from IndexedDB before the game starts; the game
// hands its writes back after each frame, and the page flushes again when it is hidden or left.

#include <filesystem>
#include <optional>

#include <glm/vec3.hpp>

namespace app::web {

// The folder the page keeps in IndexedDB, where the save store lives.
inline const std::filesystem::path kSaveDir = "/save";

// After each frame: if the save folder changed, copy it out to IndexedDB (one copy in flight at a
// time; writes that come meanwhile go in the next).
void after_frame();
// The run is over: flush the saves and show the page's end screen with PLAY AGAIN.
void ended(int code);
// Whether the page shows its "turn your phone" screen (a phone held upright): a level pauses under it.
[[nodiscard]] bool turn_screen_shown();
// The device's tilt from the page's orientation events, as an accelerometer would read gravity in
// m/s² along the screen's axes (x to the right); none before the first event or without a sensor.
[[nodiscard]] std::optional<glm::vec3> tilt();
// Whether the page could not open its storage (private browsing, no quota): progress stays in
// memory, and the game says so once.
[[nodiscard]] bool storage_refused();

}  // namespace app::web
