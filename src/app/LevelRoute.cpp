/*
 * Puts the car in play under the autopilot: the active level's waypoints become its route, and a
 * helper component on the same car refreshes what it can see on each update. That component finds
 * the Autopilot through its own game object, so both must sit on the car. Calling engage_autopilot
 * again hands over a fresh route and reuses both components.
 */
#include "app/LevelRoute.h"

#include <cstdint>
#include <optional>

#include "engine/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/LevelLayout.h"
#include "vehicle/CarController.h"
#include "vehicle/PlayerDriver.h"

namespace app {

namespace {
// Keeps the autopilot's view of the road up to date, as a player's eyes would: the balls it can
// see and the coins still there to take.
class Lookout final : public engine::Component {
public:
    void update() override {
        auto* pilot = game_object().get_component<vehicle::Autopilot>();
        engine::GameObject* level = game::LevelLayout::active_level(engine());
        if (!pilot || !level) return;
        // Rebuilt from nothing on each update, so a ball that is gone or a coin that is taken
        // drops out of the lists.
        pilot->obstacles.clear();
        pilot->pickups.clear();
        const game::LevelLayout layout(*level);
        if (engine::GameObject* balls = layout.balls()) {
            std::optional<glm::mat4> frame;  // as for the coins below
            for (auto& group : balls->children()) {
                engine::GameObject* ball = game::LevelLayout::ball_of(*group);
                if (!ball || !ball->active_in_hierarchy() || group->destroy_pending()) continue;
                if (!frame) frame = balls->world_matrix();
                // A ball sits one level deeper than a coin, so its group's own matrix goes between
                // the shared frame and its local position.
                const glm::vec3 at((*frame * group->local_matrix()) * glm::vec4(ball->local_position(), 1));
                // Half the scale is the radius, e.g. scale 3 gives 1.5; the address serves as a
                // number that tells one ball from another.
                pilot->obstacles.push_back({at, 0.5f * ball->local_scale().x, reinterpret_cast<std::uintptr_t>(ball)});
            }
        }
        if (engine::GameObject* coins = layout.coins()) {
            // The coins' common frame once, not once a coin: the same arithmetic as each coin's position().
            std::optional<glm::mat4> frame;
            for (auto& coin : coins->children()) {
                if (!coin->active_in_hierarchy()) continue;
                auto* look = coin->get_component<engine::MeshRenderer>();
                // A coin whose renderer is off counts as gone even while its object is active.
                if (!look || !look->enabled()) continue;
                if (!frame) frame = coins->world_matrix();
                pilot->pickups.push_back(glm::vec3(*frame * glm::vec4(coin->local_position(), 1)));
            }
        }
    }
};
}  // namespace

std::vector<vehicle::RoutePoint> active_level_route(engine::Engine& engine) {
    std::vector<vehicle::RoutePoint> route;
    engine::GameObject* level = game::LevelLayout::active_level(engine);
    if (!level) return route;
    for (const auto& [point, info] : game::LevelLayout(*level).waypoints()) {
        vehicle::RoutePoint p;
        p.position = point->position();
        // Without info the point keeps RoutePoint's default kind and width.
        if (info) {
            p.kind = vehicle::route_kind(info->kind);
            p.width = info->width;
        }
        route.push_back(p);
    }
    return route;
}

bool engage_autopilot(engine::Engine& engine, std::string& why, bool keys_only) {
    auto* car = engine.find_object_of_type<vehicle::CarController>();
    if (!car) {
        why = "no car is being driven";
        return false;
    }
    auto route = active_level_route(engine);
    // Both checks come before the car is touched, so a false return leaves its driver as it was.
    if (route.size() < 2) {
        why = "no level with a route is switched on";
        return false;
    }
    engine::GameObject& g = car->game_object();
    if (auto* player = g.get_component<vehicle::PlayerDriver>()) player->set_enabled(false);
    auto* pilot = g.get_component<vehicle::Autopilot>();
    if (!pilot) pilot = &g.add_component<vehicle::Autopilot>();
    pilot->route = std::move(route);
    pilot->keys_only = keys_only;
    pilot->set_enabled(true);
    if (!g.get_component<Lookout>()) g.add_component<Lookout>();
    return true;
}

}  // namespace app
