#pragma once
// Private to GamePlay: small steps on the level's objects that its sources share. Included only by
// GamePlay.cpp, GamePlayLeaving.cpp, GamePlayRespawnAndFailure.cpp and GamePlayWinAndRating.cpp.

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiElements.h"
#include "game/ObjectHelpers.h"

namespace game::gameplay_detail {

inline engine::Image* image_of(const engine::Ref<engine::GameObject>& g) { return g ? g->get_component<engine::Image>() : nullptr; }

inline void set_text(const engine::Ref<engine::Text>& t, std::int64_t value) {
    if (t) t->set_text(std::to_string(value));
}

inline void silence(const engine::Ref<engine::GameObject>& jingle) {
    if (is_active(jingle)) set_active(jingle, false);
}

}  // namespace game::gameplay_detail
