/*
 * Plays a range of levels by pressing the game's own buttons and keeps a result for each attempt.
 * Each step first ends the run on a new scene load failure or an overlong wait for a level, then
 * goes to in_menu or in_level by the name of the active scene. in_menu acts at most once a call
 * and lets the next frame show the effect. in_level looks up the level's objects once, then
 * watches panels, falls and time until end_level stores the result and retries, stops or goes on.
 * The two halves share level_ and level_running_.
 */
#include "app/AutoPlayer.h"

#include <cstdio>
#include <functional>
#include <stdexcept>

#include "app/Inspector.h"
#include "app/LevelRoute.h"
#include "engine/core/NumberText.h"
#include "engine/ui/UiElements.h"
#include "game/hud/GamePlay.h"
#include "game/level/LevelLayout.h"
#include "game/level/LevelLoading.h"
#include "game/level/complete.h"
#include "game/level/failed.h"
#include "game/menu/CarCatalog.h"
#include "game/menu/Main.h"
#include "vehicle/CarController.h"

namespace app {

namespace {

// Every active, interactable button whose bindings call `cls.handler` (with `arg`, when given).
engine::GameObject* bound_button(engine::Engine& engine, std::string_view cls, std::string_view handler,
                                 std::optional<int> arg) {
    // Once this is set, the remaining calls of walk return at once, so the result is the first
    // match in canvas order, parents before children, or null when there is none.
    engine::GameObject* found = nullptr;
    std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& g) {
        if (found || !g.active_in_hierarchy()) return;
        if (auto* b = g.get_component<engine::Button>(); b && b->enabled() && b->interactable) {
            for (const auto& bind : b->bindings) {
                engine::Component* target = bind.target.get();
                if (!bind.handler || bind.handler->name != handler || !target || target->class_name() != cls) continue;
                // Without `arg` the handler alone decides. With one, the binding must carry an
                // equal Int: selectLevel with 7 finds the button of level 7 and passes over the
                // others.
                if (arg && !(bind.arg.kind == engine::ValueKind::Int && bind.arg.i == *arg)) continue;
                found = &g;
                return;
            }
        }
        for (auto& child : g.children()) walk(*child);
    };
    for (engine::GameObject* canvas : engine.canvases()) walk(*canvas);
    return found;
}

// A path that finds nothing counts as inactive, so callers need no null check.
bool active(engine::Engine& e, const std::string& path) {
    engine::GameObject* g = e.find_path(path);
    return g && g->active_in_hierarchy();
}

}  // namespace

// The count at the start is the baseline: if 2 loads had already failed, only a third one stops
// this run.
AutoPlayer::AutoPlayer(Runtime& runtime, Options options)
    : runtime_(runtime), options_(options), failed_loads_(runtime.engine().scene_load_failures().count) {}

void AutoPlayer::prepare_save(engine::PrefStore& prefs, const Options& options) {
    // Only ever raised: first_level 5 needs at least 4 here, and a save that already holds 9 keeps
    // it.
    if (prefs.read("PlayedLevel") < options.first_level - 1) prefs.write("PlayedLevel", options.first_level - 1);
    if (options.car && *options.car >= 1 && *options.car <= 6) prefs.write("Player" + std::to_string(*options.car), 1);
    if (options.start_in_level) {
        // What the garage and the level selection would have written; the garage opens on the
        // highest owned car.
        int car = 0;
        // Counting upwards leaves the highest owned index in `car`, or 0 when none of 1 to 9 is
        // owned.
        for (int i = 1; i < 10; ++i)
            if (game::car_owned(prefs, i)) car = i;
        prefs.write("OpenedLevel", options.first_level);
        prefs.write("Player", options.car.value_or(car));
    }
}

// Ends the whole run with a reason and, unlike end_level, adds no LevelResult; results gathered
// before it stay.
void AutoPlayer::stop(std::string error) {
    error_ = std::move(error);
    done_ = true;
}

// True only when a matching button was found and its press fired; callers use false to try another
// way on.
bool AutoPlayer::press_bound(std::string_view cls, std::string_view handler, std::optional<int> arg) {
    engine::Engine& e = runtime_.engine();
    engine::GameObject* button = bound_button(e, cls, handler, arg);
    return button && e.press(*button).fired;
}

void AutoPlayer::step() {
    if (done_) return;
    engine::Engine& e = runtime_.engine();
    // A scene that cannot be loaded would leave the run going round the menu, or on a finished level, for ever.
    if (const auto& failures = e.scene_load_failures(); failures.count > failed_loads_) {
        stop("the scene '" + failures.scene + "' could not be loaded: " + failures.error);
        return;
    }
    if (level_running_) {
        // end_level clears level_running_, so the step after it starts a new wait and each gap
        // between levels gets the full limit.
        waiting_since_.reset();
    } else {
        const double now = e.time().unscaled_time();
        if (!waiting_since_) waiting_since_ = now;
        if (now - *waiting_since_ > options_.menu_time_limit) {
            // level_ is still 0 until in_menu or in_level has run, so the message falls back to
            // the first level wanted.
            stop("level " + std::to_string(level_ ? level_ : options_.first_level) + " did not begin within " +
                 std::to_string(static_cast<int>(options_.menu_time_limit)) + " s (still in the scene '" +
                 e.active_scene_name() + "')");
            return;
        }
    }

    const std::string& scene = e.active_scene_name();
    // In other scenes nothing is pressed; only the waiting time above goes on.
    if (scene == "Main") in_menu();
    else if (scene == "GamePlay") in_level();
}

void AutoPlayer::in_menu() {
    engine::Engine& e = runtime_.engine();
    Inspector look(e);
    // Set only on the first visit; a later return to the menu goes on with the level reached.
    if (level_ == 0) level_ = options_.first_level;
    if (active(e, "/Canvas/LoadingPanel")) return;
    // A fresh save asks about advertising consent first; a demo declines.
    if (press_bound("DialogConsent", "playerReject")) return;
    // The level selection: its button for the level, or (on another page) the handler itself.
    if (bound_button(e, "Main", "selectLevel", level_)) {
        press_bound("Main", "selectLevel", level_);
        return;
    }
    if (active(e, "/Canvas/LevelPanel")) {
        look.call("Main.selectLevel", std::to_string(level_));
        return;
    }
    // The garage: along to the wanted car, then Select.
    if (bound_button(e, "Main", "selectCar", std::nullopt) || bound_button(e, "Main", "previousCar", std::nullopt)) {
        const std::string shown_text = look.get_text("Main.carIndex");
        const auto read = engine::read_number<int>(shown_text);
        if (!read) throw std::runtime_error("Main.carIndex reads " + shown_text + ", not a car");
        const int shown = read.value;
        if (options_.car && shown != *options_.car) {
            // With car 4 wanted and 2 shown this presses nextCar. The next call reads the index
            // afresh, and selectCar follows once the two agree.
            press_bound("Main", shown < *options_.car ? "nextCar" : "previousCar");
            return;
        }
        press_bound("Main", "selectCar");
        return;
    }
    // None of the screens above is up. The outcome is ignored, because the next step looks again
    // and retries.
    press_bound("Main", "play");
}

void AutoPlayer::in_level() {
    engine::Engine& e = runtime_.engine();
    auto* setup = game::LevelLoading::instance.get();
    auto* run = game::GamePlay::instance.get();
    if (!setup || !run || !setup->player) return;  // the level's first frame has not run yet
    // Runs once per attempt. The level number comes from the game, not from what was asked for:
    // openedLevel counts from 0, so 2 there means level 3.
    if (!level_running_) {
        level_running_ = true;
        engaged_ = false;
        falls_seen_ = 0;
        level_ = setup->openedLevel + 1;
        level_start_ = e.time().time();
        car_ = setup->player->get_component<vehicle::CarController>();
        zones_.clear();
        // Cleared first, so that a level without a finish panel is not judged by the previous
        // level's.
        complete_panel_ = nullptr;
        if (engine::GameObject* level = game::LevelLayout::level(e, level_)) {
            const game::LevelLayout layout(*level);
            if (auto* zones = layout.fail_zones())
                for (auto& z : zones->children())
                    if (auto* f = z->get_component<game::failed>()) zones_.emplace_back(f);
            if (auto* finish = layout.finish())
                if (auto* c = finish->get_component<game::complete>()) complete_panel_ = c->complete_panel;
        }
    }
    if (setup->SkipButton && setup->SkipButton->active_in_hierarchy()) press_bound("LevelLoading", "SkipButtonCamAnim");
    if (setup->demoPanel && setup->demoPanel->active_in_hierarchy()) press_bound("LevelLoading", "closeDemo");
    // Waits for the play screen, since the autopilot is engaged once per attempt. With a tape only
    // the flag is set.
    if (!engaged_ && run->gamePlay && run->gamePlay->active_in_hierarchy()) {
        if (options_.driving == Driving::Autopilot) {
            std::string why;
            if (!engage_autopilot(e, why)) {
                end_level(false, "the autopilot could not take the car: " + why);
                return;
            }
        }
        engaged_ = true;
    }
    // Tested before the fail panels, so an attempt that shows both in one step counts as finished.
    if (complete_panel_ && complete_panel_->active_in_hierarchy()) {
        end_level(true, "");
        return;
    }
    if ((run->failPanel && run->failPanel->active_in_hierarchy()) ||
        (run->respawnPanel && run->respawnPanel->active_in_hierarchy())) {
        end_level(false, "fell off more often than the level forgives");
        return;
    }
    // Where the car last stood on its wheels, and its falls, for the report of a level not finished.
    int falls = 0;
    for (auto& z : zones_)
        if (z) falls += z->failIndex;
    if (vehicle::CarController* car = car_.get()) {
        // failIndex is summed over the zones. When the sum rises, last_on_wheels_ still holds the
        // spot from an earlier step, which is where the car left the ground; the else keeps this
        // step from overwriting it.
        if (falls > falls_seen_) {
            falls_seen_ = falls;
            fell_at_ = last_on_wheels_;
        } else if (car->wheels_on_ground() > 0) {
            last_on_wheels_ = car->game_object().position();
        }
    }
    if (e.time().time() - level_start_ > options_.level_time_limit) end_level(false, "stuck: no finish in time");
}

void AutoPlayer::end_level(bool finished, std::string failure) {
    engine::Engine& e = runtime_.engine();
    Inspector look(e);
    LevelResult r;
    r.level = level_;
    r.finished = finished;
    r.failure = std::move(failure);
    // The complete panel comes a second after the line.
    r.seconds = e.time().time() - level_start_ - (finished ? 1.0 : 0.0);
    r.coins = game::GamePlay::collectableValue;
    if (engine::GameObject* level = game::LevelLayout::level(e, level_))
        r.coins_available = game::LevelLayout(*level).coin_count();
    if (engine::GameObject* cp = game::LevelLoading::checkPoint.get()) r.last_checkpoint = cp->name();
    if (vehicle::CarController* car = car_.get()) {
        r.where = car->game_object().position();
        r.pose_hash = look.get_text(car->game_object().path() + ".posehash");
    }
    // A failed attempt reports the last fall rather than the car's present position, which may be
    // back at a checkpoint.
    if (!finished && fell_at_) {
        r.where = *fell_at_;
        r.failure += " (last fell from there)";
    }
    // Reset so that the next attempt cannot report this fall as its own.
    fell_at_.reset();
    results_.push_back(r);
    level_running_ = false;
    if (!finished && options_.retry) {
        // level_ stays the same, and the failed attempt keeps its own entry in results_.
        press_bound("GamePlay", "restart");
        return;
    }
    if (!finished || level_ >= options_.last_level || level_ >= 40) {
        done_ = true;
        return;
    }
    // Raised before the press so that the fallback below writes the new number: after level 7,
    // OpenedLevel gets 8.
    ++level_;
    if (!press_bound("GamePlay", "nextLevel")) {
        // No Next button on the panel: on to the next level the way the button would go.
        runtime_.prefs().write("OpenedLevel", level_);
        e.load_scene("GamePlay");
    }
}

std::string AutoPlayer::describe(const LevelResult& r) {
    char where[96];
    std::snprintf(where, sizeof where, "(%.1f, %.1f, %.1f)", r.where.x, r.where.y, r.where.z);
    std::string cp = r.last_checkpoint.empty() ? "no checkpoint" : "last checkpoint " + r.last_checkpoint;
    if (r.finished) {
        char line[160];
        std::snprintf(line, sizeof line, "level %d: finished in %.2f s, coins %d of %d", r.level, r.seconds, r.coins,
                      r.coins_available);
        return line;
    }
    return "level " + std::to_string(r.level) + ": not finished: " + r.failure + "; " + cp + "; the car at " + where;
}

}  // namespace app
