/*
 * Walks the object tree once per frame and turns its components into flat lists that can be drawn
 * without going back to the scene. collect() clears those lists, recurses from the roots through
 * collect_object(), and then settles the light and the burst start times, which depend on the
 * whole walk. add_bursts() and add_driving_effects() come after it, because they read the clock,
 * bursts and car it recorded and append pieces turned towards a given view. Land is kept between
 * frames and rebuilt only when its key changes; the rest times of bursts and the resting pitch of
 * cars also outlive a frame.
 */
#include "app/frontend/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "app/frontend/BurstPieces.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Scenery.h"
#include "engine/ui/UiElements.h"
#include "game/level/LevelLayout.h"
#include "game/level/RollingBall.h"
#include "vehicle/CarController.h"

// What the renderer draws this frame: the walk over the scene that gathers the shapes, models,
// cameras, the sun, the level's land, bursts and the car's driving effects into items and views.
namespace app {

namespace {

// Drops the alpha; light and sky colours have no use for it.
glm::vec3 rgb(glm::vec4 c) { return glm::vec3(c); }

}  // namespace

// Places the nodes after the first one before the body, since the body's lean is worked out from
// where the wheels are. The model must have at least one node, as the front one is read without a
// test.
void SceneRenderer::add_model(const engine::GameObject& g, const glm::mat4& world, const DrawnModel& model, float lean,
                              glm::vec4 tint) {
    // The bounding sphere grows by the longest axis of the matrix, so it still encloses the node
    // under uneven scale.
    auto push = [&](const DrawnModel::Node& node, const glm::mat4& m) {
        Item it;
        it.shape = node.shape;
        it.instance.model = m;
        it.instance.color = tint;
        it.instance.material = {1, 1, 0.5f, 0};
        // The 1 in the third place makes the lit shader take smoothness and emission from the
        // vertices, so the material values set above have no effect on a model.
        it.instance.extra = {0, 0, 1, 0};
        it.center = glm::vec3(m * glm::vec4(node.center, 1));
        it.radius = node.radius * std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                                            glm::length(glm::vec3(m[2]))});
        it.transparent = tint.a < 0.999f;
        it.casts = !it.transparent;
        items_.push_back(it);
    };
    std::vector<WheelTravel> travel;
    glm::vec3 axles(0);
    for (std::size_t i = 1; i < model.nodes.size(); ++i) {
        const auto& node = model.nodes[i];
        // A node without a child of its name is a fixed part and keeps its place in the model.
        const engine::GameObject* child = g.find_child(node.name);
        if (!child) {
            push(node, world * node.local);
            continue;
        }
        // Switching the child object off hides its node too, and leaves that wheel out of the
        // lean.
        if (!child->active_in_hierarchy()) continue;
        // The child carries the wheel's place and turn (and the stand-in's size, left out); the node
        // adds its own turn, such as a left wheel's half turn to face outwards.
        glm::mat4 place = child->local_matrix();
        // Dividing each axis by its length leaves only the turn and place. An axis scaled to
        // nothing is left alone rather than divided by zero.
        for (int k = 0; k < 3; ++k) {
            const float len = glm::length(glm::vec3(place[k]));
            if (len > 1e-6f) place[k] /= len;
        }
        // The node's own offset is dropped because the child already gives the position; keeping
        // both would move the wheel out twice.
        glm::mat4 own = node.local;
        own[3] = glm::vec4(0, 0, 0, 1);
        push(node, world * place * own);
        // Pairs where the model has the wheel with where the child holds it now, which is what
        // body_lean() works from.
        travel.push_back({glm::vec3(node.local[3]), child->local_position()});
        axles += glm::vec3(node.local[3]);
    }
    glm::mat4 body = world;
    // The test for matched wheels also guards the division that averages the axle position.
    if (lean != 0 && !travel.empty()) {
        axles /= static_cast<float>(travel.size());
        // A car seen for the first time takes its present pitch as its rest, so it does not start
        // with a false tilt. After that the rest closes frame time / 2.5 of the gap: at 60 frames
        // a second about 0.7% per frame, and all of it after a pause of 2.5 seconds or more.
        auto [rest, fresh] = pitch_rest_.try_emplace(&g, 0.0f);
        BodyLean l = body_lean(travel, lean, rest->second);
        if (fresh) rest->second = l.pitch_travel;
        // What the car sits at over a few seconds is its rest; pitch is the change from it.
        rest->second += (l.pitch_travel - rest->second) * std::clamp(frame_seconds_ / 2.5f, 0.0f, 1.0f);
        l = body_lean(travel, lean, rest->second);
        body = world * lean_matrix(l, axles);
        // Marks the entry as in use; collect() drops the resting pitch of objects not marked in
        // this walk.
        seen_leaning_.insert(&g);
    }
    push(model.nodes.front(), body * model.nodes.front().local);
}

// Everything gathered per frame is reset first, so nothing from a scene that has since changed is
// drawn again.
void SceneRenderer::collect(const engine::Engine& engine) {
    items_.clear();
    views_.clear();
    bursts_.clear();
    have_sun_ = false;
    have_car_ = false;
    car_controller_ = nullptr;
    scenery_seen_ = false;
    engine_ = &engine;
    now_ = engine.time().time();
    step_fraction_ = engine.fixed_step_fraction();
    // If the game clock has gone back, the frame counts as 0 seconds rather than a negative time,
    // which would push the resting pitch the wrong way.
    frame_seconds_ = static_cast<float>(std::max(0.0, now_ - last_now_));
    last_now_ = now_;
    seen_leaning_.clear();
    for (auto* root : engine.roots()) collect_object(*root, glm::mat4(1));
    // The pointer is valid only during the walk; collect_object() tests it before using physics or
    // time.
    engine_ = nullptr;
    // The keys are bare pointers, so entries of objects not seen are removed before a new object
    // at the same address could inherit them.
    std::erase_if(pitch_rest_, [&](const auto& kv) { return !seen_leaning_.count(kv.first); });
    if (!have_sun_) {
        // A scene without a light still shows its shapes: a sun from high in the south-west.
        engine::Light d;
        sun_ = {engine::quat_from_euler({50, -30, 0}) * glm::vec3(0, 0, 1), rgb(d.color) * d.intensity, d.ambient,
                true, rgb(d.sky_color), rgb(d.horizon_color), rgb(d.ground_color), d.fog_distance};
    }
    if (scenery_seen_) {
        // The level's setting brings its own sky, haze and light; the sun keeps its direction.
        const SceneryLook& l = scenery_.look;
        // This must follow the fallback above, which assigns the whole of sun_. The shadow switch
        // is also left as the light set it.
        sun_.sky = l.sky;
        sun_.horizon = l.horizon;
        sun_.ground = l.ground_light;
        sun_.color = l.sun;
        sun_.ambient = l.ambient;
        sun_.fog_distance = l.fog_distance;
    } else {
        // Forgetting the cache when no level shows frees its items and keeps its pointer from
        // matching a later level at the same address.
        scenery_ = {};
    }
    // A burst plays from the first frame its object is seen active.
    std::map<const engine::GameObject*, double> started;
    // Carries over known start times and gives new objects the present time. Objects not seen drop
    // out, so one switched off and on again plays from the start: first seen at 12.0, its age at
    // 12.5 is 0.5 seconds. Bursts on the same object share one start time.
    for (auto& b : bursts_) {
        const auto* g = &b.burst->game_object();
        auto it = burst_started_.find(g);
        started[g] = it == burst_started_.end() ? now_ : it->second;
    }
    burst_started_ = std::move(started);
}

// Common path for land, bursts and driving effects. An empty texture name goes straight to layer 0
// without a lookup.
SceneRenderer::Item SceneRenderer::item_of(const ScenePiece& p) {
    Item it;
    it.shape = std::clamp(static_cast<int>(p.shape), 0, kShapeCount - 1);
    it.instance.model = p.model;
    it.instance.color = p.color;
    it.instance.material = {p.tiling, std::clamp(p.smoothness, 0.0f, 1.0f), p.emission};
    it.instance.extra = {static_cast<float>(p.texture.empty() ? 0 : texture_layer(p.texture)), p.world_uv ? 1.0f : 0.0f, 0,
                          p.waves ? 1.0f : 0.0f};
    it.center = glm::vec3(p.model[3]);
    // 0.8661 is half the diagonal of a unit cube, rounded up, so the sphere encloses a box at any
    // turn: a scale of (10, 1, 4) gives a radius of 8.661.
    it.radius = 0.8661f * std::max({glm::length(glm::vec3(p.model[0])), glm::length(glm::vec3(p.model[1])),
                                    glm::length(glm::vec3(p.model[2]))});
    it.transparent = p.color.a < 0.999f;
    it.casts = p.casts && !it.transparent;
    it.layer = p.layer;
    return it;
}

// The key is the level's address, setting and seed. Moving the level or editing its road under the
// same key does not rebuild the land, which keeps the places it was built with.
void SceneRenderer::add_scenery(const engine::GameObject& level, const glm::mat4& world, int setting, std::uint32_t seed) {
    scenery_seen_ = true;
    if (scenery_.level != &level || scenery_.setting != setting || scenery_.seed != seed) {
        const game::LevelLayout layout(level);
        std::vector<RoutePoint> route;
        if (auto* path = layout.path()) {
            // Only the path's own matrix is put between the level and its waypoints, so this
            // counts on the path being a direct child of the level. Waypoints without path data
            // get a width of 10 and the kind "road".
            const glm::mat4 pm = world * path->local_matrix();
            for (const auto& [pt, pp] : layout.waypoints())
                route.push_back({glm::vec3(pm * pt->local_matrix()[3]), pp ? pp->width : 10.0f, pp ? pp->kind : "road"});
        }
        std::vector<RoadPiece> road;
        if (auto* r = layout.road()) {
            const glm::mat4 rm = world * r->local_matrix();
            for (auto& piece : r->children()) {
                const auto* m = piece->get_component<engine::MeshRenderer>();
                // Road pieces of other shapes do not shape the land.
                if (!m || (m->shape != engine::MeshShape::Box && m->shape != engine::MeshShape::Wedge)) continue;
                const bool box = m->shape == engine::MeshShape::Box;
                // The deck test comes first, so a box that passes both tests is a slab; a wedge is
                // always Other.
                const auto kind = box && game::LevelLayout::is_deck(*piece)         ? RoadPiece::Kind::Slab
                                  : box && game::LevelLayout::is_ball_entry(*piece) ? RoadPiece::Kind::BallEntry
                                                                                    : RoadPiece::Kind::Other;
                road.push_back({kind, rm * piece->local_matrix()});
            }
        }
        // Each ball's run as its rolling ball will move it: from where it waits through its points.
        std::vector<BallRun> balls;
        if (auto* b = layout.balls())
            for (auto& group : b->children())
                for (auto& part : group->children()) {
                    const auto* rolling = part->get_component<game::RollingBall>();
                    if (!rolling || !rolling->ball) continue;
                    const glm::mat4 bm = rolling->ball->world_matrix();
                    // The radius is half the length of the ball's x axis, so a ball scaled to 3
                    // has 1.5. The run begins at the ball's present place.
                    BallRun run{0.5f * glm::length(glm::vec3(bm[0])), {glm::vec3(bm[3])}};
                    for (auto& point : rolling->cubes)
                        if (point) run.points.push_back(point->position());
                    balls.push_back(std::move(run));
                }
        // Without a zone the top stays far above any land. Otherwise it is the centre plus half
        // the height: a zone centred at -20 and 10 tall ends at -15.
        float zone_top = 1e6f;
        if (auto* z = layout.under_level_zone()) {
            glm::mat4 zm = world * layout.fail_zones()->local_matrix() * z->local_matrix();
            zone_top = zm[3].y + glm::length(glm::vec3(zm[1])) / 2;
        }
        scenery_.level = &level;
        scenery_.setting = setting;
        scenery_.seed = seed;
        scenery_.look = SceneryBuilder::look(setting);
        scenery_.items.clear();
        for (auto& p : SceneryBuilder::build(setting, seed, route, road, zone_top, balls)) scenery_.items.push_back(item_of(p));
    }
    // Copies the items, so what a view later changes in them, such as the chosen detail, leaves
    // the cache as built.
    items_.insert(items_.end(), scenery_.items.begin(), scenery_.items.end());
}

// Ages are counted from the start times collect() has just settled. Without a view the pieces keep
// the world's axes.
void SceneRenderer::add_bursts(const View* facing) {
    const glm::mat3 face = facing ? glm::mat3(facing->rotation) : glm::mat3(1);
    std::vector<ScenePiece> pieces;
    for (auto& shown : bursts_) {
        auto found = burst_started_.find(&shown.burst->game_object());
        if (found == burst_started_.end()) continue;
        add_burst_pieces(*shown.burst, shown.at, static_cast<float>(now_ - found->second), face, pieces);
    }
    for (auto& p : pieces) items_.push_back(item_of(p));
}

void SceneRenderer::add_driving_effects(const View* facing) {
    // With no car or no view the effects are cleared, so old ones do not reappear when driving
    // resumes.
    if (!car_controller_ || !facing) {
        effects_.reset();
        return;
    }
    effect_pieces_.clear();
    effects_.step(DrivingEffects::state_of(*car_controller_, car_, now_, facing->position, glm::vec3(facing->rotation[2])),
                  effect_pieces_);
    for (auto& p : effect_pieces_) items_.push_back(item_of(p));
}

// An inactive object ends the walk for its whole branch. The first enabled light and the first
// enabled car controller met in this order are the ones used.
void SceneRenderer::collect_object(const engine::GameObject& g, const glm::mat4& parent) {
    if (!g.active_in_hierarchy()) return;
    // Only a root object can take a physics pose; its children are placed from the resulting
    // matrix and so move with it. The pose has no scale, so the object's own is put back.
    glm::mat4 world = parent * g.local_matrix();
    // A moving body is drawn between its last two physics steps, so it glides at any frame rate.
    if (!g.parent() && engine_)
        if (auto pose = engine_->physics().drawn_pose(g, step_fraction_))
            world = glm::scale(glm::translate(glm::mat4(1), pose->first) * glm::mat4_cast(pose->second), g.local_scale());
    bool ui = false;
    bool modelled = false;
    for (auto& c : g.components())
        if (auto* mr = dynamic_cast<const engine::ModelRenderer*>(c.get()); mr && c->enabled() && !mr->model.empty())
            if (const DrawnModel* model = model_for(mr->model)) {
                // Wholly see-through: nothing to draw, and no stand-in either.
                if (mr->color.a > 0) add_model(g, world, *model, mr->lean, mr->color);
                modelled = true;
                break;
            }
    // A counter rather than a flag, because a modelled object may sit inside another; shapes
    // return only when the outermost one is left. Cameras, lights and the rest below it are still
    // gathered.
    if (modelled) ++hide_shapes_;
    for (auto& c : g.components()) {
        if (!c->enabled()) continue;
        const engine::Component* comp = c.get();
        if (auto* m = dynamic_cast<const engine::MeshRenderer*>(comp)) {
            if (hide_shapes_) continue;  // a model stands in for them
            const engine::Material* mat = m->material.get();
            // A material's colour multiplies the renderer's, while its smoothness and texture
            // replace the renderer's.
            const glm::vec4 color = mat ? m->color * mat->color : m->color;
            if (color.a <= 0) continue;
            Item it;
            it.shape = std::clamp(static_cast<int>(m->shape), 0, kShapeCount - 1);
            it.instance.model = world;
            if (m->spin != 0 && engine_) {
                // Spin is in degrees per second: 90 at 5 seconds is 450, wrapped to 90. The shape
                // turns about the vertical through its own centre, and since world is unchanged
                // its children do not turn with it.
                const float turn = glm::radians(std::fmod(m->spin * static_cast<float>(engine_->time().time()), 360.0f));
                const glm::vec3 at(world[3]);
                it.instance.model = glm::translate(glm::mat4(1), at) * glm::rotate(glm::mat4(1), turn, glm::vec3(0, 1, 0)) *
                                    glm::translate(glm::mat4(1), -at) * world;
            }
            it.instance.color = color;
            it.instance.material = {m->tiling, std::clamp(mat ? mat->smoothness : m->smoothness, 0.0f, 1.0f), m->emission};
            it.instance.extra = {static_cast<float>(texture_layer(mat ? mat->texture : m->texture)), m->world_uv ? 1.0f : 0.0f,
                                 0, 0};
            it.center = glm::vec3(world[3]);
            float s = std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                                glm::length(glm::vec3(world[2]))});
            it.radius = 0.8661f * s;
            it.transparent = color.a < 0.999f;
            it.casts = m->cast_shadows && !it.transparent;
            items_.push_back(it);
        } else if (auto* cam = dynamic_cast<const engine::Camera*>(comp)) {
            // Scale is taken out of the axes, so a camera under a scaled object does not stretch
            // its view.
            glm::mat4 r(glm::mat3(glm::normalize(glm::vec3(world[0])), glm::normalize(glm::vec3(world[1])),
                                  glm::normalize(glm::vec3(world[2]))));
            views_.push_back({cam, glm::vec3(world[3]), r});
        } else if (auto* light = dynamic_cast<const engine::Light*>(comp); light && !have_sun_) {
            have_sun_ = true;
            glm::vec3 dir = glm::vec3(world[2]);
            // A light whose z axis is scaled to nothing has no direction to normalise, so it
            // shines straight down.
            dir = glm::length(dir) > 0 ? glm::normalize(dir) : glm::vec3(0, -1, 0);
            sun_ = {dir,
                    rgb(light->color) * std::max(light->intensity, 0.0f),
                    std::max(light->ambient, 0.0f),
                    light->shadows,
                    rgb(light->sky_color),
                    rgb(light->horizon_color),
                    rgb(light->ground_color),
                    std::max(light->fog_distance, 0.0f)};
        } else if (auto* sc = dynamic_cast<const engine::Scenery*>(comp)) {
            add_scenery(g, world, sc->setting, static_cast<std::uint32_t>(sc->seed));
        } else if (auto* burst = dynamic_cast<const engine::Burst*>(comp)) {
            bursts_.push_back({burst, glm::vec3(world[3])});
        } else if (auto* car = dynamic_cast<const vehicle::CarController*>(comp); car && !have_car_) {
            have_car_ = true;
            car_ = world;
            car_controller_ = car;
        } else if (dynamic_cast<const engine::Canvas*>(comp)) {
            ui = true;
        }
    }
    if (!ui)  // a canvas holds UI, drawn by the UI renderer
        for (auto& ch : g.children()) collect_object(*ch, world);
    // Undone only after the children, so that the hiding covers the whole branch and not the
    // siblings that follow.
    if (modelled) --hide_shapes_;
}

}  // namespace app
