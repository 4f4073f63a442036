#include "game/hud/RunClock.h"

#include <cmath>

#include "game/ObjectHelpers.h"
#include "game/RatingStars.h"
#include "game/ghost/GhostCar.h"
#include "game/hud/GamePlay.h"
#include "game/level/LevelLayout.h"
#include "game/level/LevelLoading.h"
#include "game/saved_state/SavedStateKeys.h"

namespace game {

namespace {

constexpr glm::vec4 kUnlit{0.35f, 0.37f, 0.42f, 1};
// How far along the ground the car may be from its start marker and still stand where it was put:
// settling on its springs moves it only up and down.
constexpr float kLeftStart = 0.2f;

void set(const engine::Ref<engine::Text>& t, std::string s) {
    if (t) t->set_text(std::move(s));
}

void light(engine::GameObject* g, bool on) {
    // A null object, or one without an image, is skipped.
    if (auto* image = g ? g->get_component<engine::Image>() : nullptr) image->set_color(on ? kStarEarned : kUnlit);
}

}  // namespace

void RunClock::awake() { instance = this; }

void RunClock::start() {
    instance = this;
    const std::int32_t par = levelsData ? levelsData->par_of(level()) : 0;
    set(parTxt, par > 0 ? "PAR " + saved_state::format_par(par) : "");
}

void RunClock::startClock() {
    if (started_) return;
    started_ = true;
    start_time_ = time().time();
}

bool RunClock::car_left_start() const {
    const auto* car = GamePlay::instance ? GamePlay::instance->CarControler.get() : nullptr;
    if (!car) return false;
    if (car->pedal_used()) return true;
    const auto* setup = LevelLoading::instance.get();
    if (!setup || static_cast<std::size_t>(setup->openedLevel) >= setup->startCubes.size()) return false;
    const auto& marker = setup->startCubes[static_cast<std::size_t>(setup->openedLevel)];
    if (!marker) return false;
    const glm::vec3 d = car->game_object().position() - marker->position();
    return d.x * d.x + d.z * d.z > kLeftStart * kLeftStart;
}

bool RunClock::holds() const {
    // The first level's controls tutorial opens over the HUD: reading it is no driving time, but the
    // car can be driven under it, and that counts (or a whole run could be driven on a held clock).
    const auto* car = GamePlay::instance ? GamePlay::instance->CarControler.get() : nullptr;
    const bool standing = !car || std::abs(car->speed_kmh()) < 0.5f;
    return running() && standing && LevelLoading::instance && LevelLoading::instance->demoPanel &&
           LevelLoading::instance->demoPanel->active_in_hierarchy();
}

void RunClock::update() {
    // The car can be driven from the moment it is placed, fly-over and GET READY included: the run
    // is timed from its first move, not from whenever the HUD happens to show.
    if (!started_ && car_left_start()) startClock();
    if (holds()) held_ += time().delta_time();
    set(clockTxt, saved_state::format_time(seconds()));
    if (GamePlay::instance && GamePlay::instance->CarControler)
        set(speedTxt, std::to_string(static_cast<int>(std::lround(std::abs(GamePlay::instance->CarControler->speed_kmh())))));
}

double RunClock::seconds() const {
    if (!started_) return 0;
    return (stopped_ ? stop_time_ : time().time()) - start_time_ - held_;
}

std::int32_t RunClock::level() const {
    // openedLevel counts from 0, so index 4 is level 5; the saved value is used unchanged, as it
    // already counts from 1.
    return LevelLoading::instance ? LevelLoading::instance->openedLevel + 1 : prefs().read(saved_state::keys::OpenedLevel);
}

std::int32_t RunClock::coins_in_level() const {
    auto* setup = LevelLoading::instance.get();
    if (!setup || static_cast<std::size_t>(setup->openedLevel) >= setup->levels.size()) return 0;
    auto& root = setup->levels[static_cast<std::size_t>(setup->openedLevel)];
    return root ? LevelLayout(*root).coin_count() : 0;
}

void RunClock::fell() {
    if (stopped_) return;
    startClock();  // a car in a fail zone has left its start, whether or not this frame has seen it
    fell_ = true;
}

void RunClock::stop() {
    if (!running()) return;
    stopped_ = true;
    stop_time_ = time().time();
}

void RunClock::finish() { stop(); }

void RunClock::fail() { stop(); }

saved_state::RunOutcome RunClock::outcome() const {
    saved_state::RunOutcome o;
    o.seconds = seconds();
    o.par_seconds = levelsData ? levelsData->par_of(level()) : 0;
    o.coins = GamePlay::collectableValue;
    o.coins_in_level = coins_in_level();
    o.fell = fell_;
    return o;
}

void RunClock::showResults() {
    if (shown_) return;
    shown_ = true;
    finish();
    const auto o = outcome();
    const std::int32_t stars = o.stars();
    // With ghosts, a new best keeps the drive that made it (when it replays to its time).
    std::function<std::string(std::int32_t)> drive;
    if (GhostCar::instance && GhostCar::instance->recording())
        drive = [ghost = GhostCar::instance](std::int32_t hundredths) {
            return ghost ? ghost->kept_drive(hundredths) : std::string();
        };
    const auto change = saved_state::record_finish(prefs(), log(), level(), o.seconds, stars, drive);
    if (GhostCar::instance) GhostCar::instance->finished(saved_state::to_hundredths(o.seconds), change.before.best_hundredths);
    log().info("level " + std::to_string(level()) + " finished in " + saved_state::format_time(o.seconds, true) + ", " +
               std::to_string(stars) + (stars == 1 ? " star" : " stars"));

    set(timeWin, saved_state::format_time(o.seconds, true));
    set(parWin, o.par_seconds > 0 ? saved_state::format_par(static_cast<std::int32_t>(o.par_seconds)) : "-");
    set(bestWin, saved_state::format_hundredths(change.after.best_hundredths));
    // A first finish is a best too, but "new best" means a record beaten.
    set_active(newBest, change.new_best() && change.before.best_hundredths != 0);
    for (std::size_t i = 0; i < winStars.size(); ++i) light(winStars[i].get(), static_cast<std::int32_t>(i) < stars);

    const bool met[] = {o.within_par(), o.every_coin(), !o.fell};
    const std::string labels[] = {
        o.within_par() ? "WITHIN PAR" : "OVER PAR",
        "COINS " + std::to_string(o.coins) + " / " + std::to_string(o.coins_in_level),
        o.fell ? "FELL OFF" : "NO FALL"};
    for (std::size_t i = 0; i < criteria.size() && i < 3; ++i) {
        if (!criteria[i]) continue;
        light(criteria[i]->find_child("Star"), met[i]);
        if (auto* label = criteria[i]->find_child("Label"))
            if (auto* t = label->get_component<engine::Text>()) t->set_text(labels[i]);
    }
}

void register_run_clock(engine::ClassRegistry& registry) {
    registry.add<RunClock>("RunClock")
        .field("levelsData", &RunClock::levelsData)
        .field("clockTxt", &RunClock::clockTxt)
        .field("parTxt", &RunClock::parTxt)
        .field("speedTxt", &RunClock::speedTxt)
        .field("timeWin", &RunClock::timeWin)
        .field("parWin", &RunClock::parWin)
        .field("bestWin", &RunClock::bestWin)
        .field("newBest", &RunClock::newBest)
        .field("winStars", &RunClock::winStars)
        .field("criteria", &RunClock::criteria)
        .static_field("instance", &RunClock::instance)
        .handler("startClock", &RunClock::startClock)
        .handler("fell", &RunClock::fell)
        .handler("finish", &RunClock::finish)
        .handler("fail", &RunClock::fail)
        .handler("showResults", &RunClock::showResults);
}

}  // namespace game
