/*
 * Inspects the scene file's JSON, before any level plays, through one function that is registered
 * against the level set-up's class name. The small helpers treat a missing or malformed field as
 * empty, so the check itself decides what counts as an error and reports it with a pointer to the
 * place in the file.
 */
#include "game/level/LevelSceneNeeds.h"

#include <string>

#include "engine/scene/SceneNeeds.h"

namespace game {

namespace {

using engine::SceneDocument;
using nlohmann::json;

// The objects an array field of the component names, with their 1-based numbers; entries that are
// not object paths the loader has already refused.
template <class F>
void for_each_named(const SceneDocument& doc, const json& component, const char* field, F&& visit) {
    auto list = component.find(field);
    if (list == component.end() || !list->is_array()) return;
    for (std::size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].is_string())
            if (auto o = doc.find((*list)[i].get<std::string>())) visit(static_cast<int>(i + 1), *o);
}

// A missing field and one that is no array both count 0, so they give the same message as an empty
// list.
std::size_t entries(const json& component, const char* field) {
    auto list = component.find(field);
    return list != component.end() && list->is_array() ? list->size() : 0;
}

// Looks at the object's own components only: a trigger on a child of the Finish does not count.
bool has_trigger(const SceneDocument::Object& o) {
    auto cs = o.json->find("components");
    if (cs == o.json->end() || !cs->is_array()) return false;
    for (const json& c : *cs)
        if (c.is_object() && c.value("is_trigger", false) == true) return true;
    return false;
}

void check_level_setup(const SceneDocument& doc, const engine::SceneComponent& c) {
    const std::size_t levels = entries(c.json, "levels");
    if (levels == 0) doc.fail(c.pointer() + "/levels", "the level set-up needs at least one level");
    // Extra markers are allowed: 12 for 10 levels pass, 9 do not. The set-up looks them up by the
    // level's index.
    if (entries(c.json, "startCubes") < levels)
        doc.fail(c.pointer() + "/startCubes", std::to_string(entries(c.json, "startCubes")) + " start markers for " +
                                                std::to_string(levels) + " levels: every level needs the car's start");
    for_each_named(doc, c.json, "levels", [&](int n, const SceneDocument::Object& level) {
        const std::string which = "level " + std::to_string(n) + " (" + level.path() + ")";
        auto finish = SceneDocument::child(level, "Finish");
        // The following lines dereference finish, so they rely on fail() not returning.
        if (!finish) doc.fail(level.pointer(), which + " has no \"Finish\": it could never be finished");
        if (!SceneDocument::component(*finish, "complete"))
            doc.fail(finish->pointer(), "the Finish of " + which + " has no complete: crossing it would finish nothing");
        if (!has_trigger(*finish))
            doc.fail(finish->pointer(), "the Finish of " + which + " has no trigger collider for the car to cross");
    });
    if (entries(c.json, "playerCars") == 0) doc.fail(c.pointer() + "/playerCars", "the level set-up needs at least one car");
    for_each_named(doc, c.json, "playerCars", [&](int n, const SceneDocument::Object& car) {
        // Cars are numbered from 0, as in the saved "Player" value, so the third is "car 2";
        // levels are numbered from 1.
        const std::string which = "car " + std::to_string(n - 1) + " (" + car.path() + ")";
        if (!SceneDocument::component(car, "CarController"))
            doc.fail(car.pointer(), which + " has no CarController: it could not be driven");
        if (car.flattened)
            doc.fail(car.pointer(), which + " is scaled to 0 (itself or a parent): it has no size to drive with");
    });
}

}  // namespace

void register_level_scene_needs(engine::ClassRegistry& registry) {
    registry.set_scene_check("LevelLoading", check_level_setup);
}

}  // namespace game
