/*
 * Fades each pedal that the car overlaps on screen. Every frame update asks car_on_canvas for one
 * rectangle around the projected corners of a car-sized box, tests it against each pedal's
 * rectangle, and moves that pedal's alpha towards its target. A missing car, camera or rectangle
 * counts as no overlap, so the pedals return to full opacity.
 */
#include "game/hud/PedalFade.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Camera.h"
#include "game/level/LevelLoading.h"

namespace game {

std::optional<engine::UiRect> PedalFade::car_on_canvas(const engine::GameObject& car, const engine::GameObject& camera) {
    auto* cam = camera.get_component<engine::Camera>();
    if (!cam) return std::nullopt;
    const glm::mat4 camera_to_world = glm::translate(glm::mat4(1), camera.position()) * glm::mat4_cast(camera.rotation());
    // A near plane of zero would break the projection's depth terms, so it is at least 0.001, and
    // the far plane is kept at twice the near one or more.
    const float near_clip = std::max(cam->near_clip, 0.001f);
    const glm::mat4 vp = glm::perspectiveLH_NO(glm::radians(std::clamp(cam->field_of_view, 1.0f, 179.0f)), 1920.0f / 1080.0f,
                                               near_clip, std::max(cam->far_clip, near_clip * 2)) *
                         glm::inverse(camera_to_world);
    const glm::mat4 model = car.world_matrix();
    std::optional<engine::UiRect> box;
    // A car's size, about: two metres wide, one and a half high, four and a half long.
    for (float x : {-1.0f, 1.0f})
        for (float y : {0.0f, 1.5f})
            for (float z : {-2.25f, 2.25f}) {
                const glm::vec4 clip = vp * model * glm::vec4(x, y, z, 1);
                // For this projection w is the depth in front of the camera. Dividing by a zero or
                // negative w would give a meaningless or mirrored point, so such corners are left
                // out of the box.
                if (clip.w <= near_clip) continue;
                // Maps -1..1 to canvas units with y turned over: y/w of 1 lands at 0, the top, and
                // -1 at 1080.
                const glm::vec2 p{(clip.x / clip.w * 0.5f + 0.5f) * 1920, (0.5f - clip.y / clip.w * 0.5f) * 1080};
                if (!box) box = engine::UiRect{p, p};
                box->min = glm::min(box->min, p);
                box->max = glm::max(box->max, p);
            }
    return box;
}

void PedalFade::update() {
    const engine::GameObject* car = LevelLoading::instance ? LevelLoading::instance->player.get() : nullptr;
    const auto seen = car && camera ? car_on_canvas(*car, *camera) : std::nullopt;
    const float step = static_cast<float>(time().unscaled_delta_time()) * 5;
    for (auto& pedal : pedals) {
        auto* group = pedal ? pedal->get_component<engine::CanvasGroup>() : nullptr;
        if (!group) continue;
        const auto at = engine::ui_rect(*pedal);
        const bool covers = seen && at && seen->min.x < at->max.x && at->min.x < seen->max.x && seen->min.y < at->max.y &&
                            at->min.y < seen->max.y;
        const float target = covers ? faded : 1.0f;
        // The min and max stop the step at the target, so alpha cannot swing around it. At 5 per
        // second, going from 1 to 0.3 takes 0.14 seconds.
        group->alpha = group->alpha < target ? std::min(target, group->alpha + step) : std::max(target, group->alpha - step);
    }
}

void register_pedal_fade(engine::ClassRegistry& registry) {
    registry.add<PedalFade>("PedalFade")
        .field("camera", &PedalFade::camera)
        .field("pedals", &PedalFade::pedals)
        .field("faded", &PedalFade::faded);
}

}  // namespace game
