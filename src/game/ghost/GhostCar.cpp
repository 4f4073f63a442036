/*
 * Races a kept drive against the player and records the player's own controls for a later ghost.
 * Each frame update() waits for the car and a DriveReplayer, loads a drive once, then places the
 * see-through copy by the run's clock. The car's on_step callback feeds on_car_step(), which
 * collects steps and shows the gaps. Stored drives pass through verified(), which compares a
 * replay with the claimed time; replays sit in a cache that outlives the scene. For a watched run
 * no copy is built: the static WatchTape feeds the kept steps to the real car.
 */
#include "game/ghost/GhostCar.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "engine/Context.h"
#include "engine/platform/PrefStore.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"
#include "engine/time/Time.h"
#include "game/ObjectHelpers.h"
#include "game/hud/GamePlay.h"
#include "game/hud/RunClock.h"
#include "game/level/LevelLoading.h"
#include "game/saved_state/LevelResults.h"
#include "game/saved_state/SavedStateKeys.h"
#include "vehicle/CarController.h"
#include "vehicle/ControlTape.h"

namespace game {

namespace {

constexpr double kSplitSeconds = 2;
constexpr glm::vec4 kAhead{0.35f, 0.95f, 0.45f, 1};
constexpr glm::vec4 kBehind{1.0f, 0.38f, 0.32f, 1};
// Bound on the replay cache: verified() and kept_drive() both drop an entry before adding once it
// holds this many.
constexpr std::size_t kKeptReplays = 8;

// Drives the car from a kept drive while a level is watched; otherwise it hands the step to the tape
// that was there before (a recording or a replay of the whole game). It outlives every scene, as the
// engine's tape must.
class WatchTape final : public vehicle::ControlTape {
public:
    // Uses the same clock test as the recording in on_car_step(), so the n-th recorded step comes
    // back on the n-th counted step. A different test here would shift the drive against the
    // clock.
    void step(const vehicle::CarController& car, vehicle::CarControls& controls) override {
        if (!active) {
            if (previous) previous->step(car, controls);
            return;
        }
        // Cleared before the clock is looked at, so whatever the caller had filled in does not
        // reach the car during a watch, and the car gets empty controls once the steps have run
        // out.
        controls = {};
        auto* clock = RunClock::instance.get();
        if (!clock || !clock->running() || clock->holds()) return;
        if (next < steps.size()) controls = steps[next];
        ++next;
    }
    // Null when no other tape was in place; an inactive step then leaves the controls as they
    // came.
    vehicle::ControlTape* previous = nullptr;
    bool active = false;
    std::vector<vehicle::CarControls> steps;
    // Counts on past the end of `steps`; start_watching() sets it back to 0 because the same tape
    // serves every watch.
    std::size_t next = 0;
};

WatchTape& watch_tape() {
    static WatchTape tape;
    return tape;
}

// Keyed by the encoded drive itself, so a drive whose bytes differ in any way misses the cache and
// is replayed afresh.
std::map<std::string, std::shared_ptr<const DriveReplay>>& replays() {
    static std::map<std::string, std::shared_ptr<const DriveReplay>> cache;
    return cache;
}

// The drives whose other maths have been noted in the log this session.
std::set<std::string>& noted_maths() {
    // Entries are verified()'s wording of kind and level, so two drives of one kind on the same
    // level are noted once.
    static std::set<std::string> noted;
    return noted;
}

// "+0.80", "-1.24": a gap of seconds to hundredths.
std::string gap_text(double seconds) {
    // Rounded before the sign is chosen: -1.24 gives h = 124 and "-1.24", while -0.004 gives h = 0
    // and reads "+0.00" rather than "-0.00".
    const long long h = std::llround(std::abs(seconds) * 100);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%lld.%02lld", seconds < 0 && h > 0 ? '-' : '+', h / 100, h % 100);
    return buf;
}

// A see-through copy of `from`'s look under `to`: the same tree of shapes, nothing that collides,
// triggers or drives.
void mirror_look(const engine::GameObject& from, engine::GameObject& to, float alpha) {
    if (const auto* m = from.get_component<engine::MeshRenderer>()) {
        auto& r = to.add_component<engine::MeshRenderer>();
        r.shape = m->shape;
        // The car's own colours washed towards a pale blue, so it reads as a ghost and not a rival car.
        r.color = glm::vec4(glm::mix(glm::vec3(m->color), glm::vec3(0.6f, 0.85f, 1.0f), 0.45f), m->color.a * alpha);
        r.texture = m->texture;
        r.tiling = m->tiling;
        r.world_uv = m->world_uv;
        r.smoothness = m->smoothness;
        // A floor, not a fixed value: a part that glows more than 0.4 keeps its own emission.
        r.emission = std::max(m->emission, 0.4f);
        r.cast_shadows = false;
        r.material = m->material;
        r.spin = m->spin;
    }
    // A modelled car: the same model washed pale and see-through (the window then draws it instead of the shapes).
    if (const auto* m = from.get_component<engine::ModelRenderer>()) {
        auto& r = to.add_component<engine::ModelRenderer>();
        r.model = m->model;
        r.lean = 0;  // the track carries no spring travel to lean by
        // A white, opaque model with alpha 0.4 becomes about (0.82, 0.93, 1.0, 0.4): 55% of its
        // own colour plus 45% of the pale blue.
        r.color = glm::vec4(glm::mix(glm::vec3(m->color), glm::vec3(0.6f, 0.85f, 1.0f), 0.45f), m->color.a * alpha);
    }
    for (const auto& child : from.children()) {
        // Copies are made in the source's child order, and inactive children are copied too,
        // because build_ghost() finds the wheels in the copy by their child indices in the
        // original.
        auto& copy = to.create_child(child->name());
        copy.set_local_position(child->local_position());
        copy.set_local_euler(child->local_euler());
        copy.set_local_scale(child->local_scale());
        mirror_look(*child, copy, alpha);
        copy.set_active(child->active_self());
    }
}

// The child indices that lead from `root` down to `object`; empty when it is not below it.
std::vector<std::size_t> path_below(const engine::GameObject& root, const engine::GameObject* object) {
    // Walks upwards from `object` and puts each index in front, so the result reads downwards: the
    // first child of the root's third child gives {2, 0}.
    std::vector<std::size_t> path;
    for (const engine::GameObject* g = object; g && g != &root; g = g->parent()) {
        const auto* parent = g->parent();
        // The top of the tree was reached without meeting `root`.
        if (!parent) return {};
        const auto kids = parent->children();
        std::size_t i = 0;
        while (i < kids.size() && kids[i].get() != g) ++i;
        path.insert(path.begin(), i);
    }
    return object && object->is_descendant_of(root) ? path : std::vector<std::size_t>{};
}

}  // namespace

void GhostCar::awake() { instance = this; }

void GhostCar::on_destroy() {
    // The car may still step after this component has gone, so its callback is taken away.
    if (car_ && car_->on_step) car_->on_step = nullptr;
    // The tape outlives the scene and would go on driving the next level's car. After leaveWatch()
    // watching() is already false, but that method has switched the tape off itself.
    if (watching()) watch_tape().active = false;
}

void GhostCar::start_watching() {
    // Set before anything can fail, so that update() does not try again every frame.
    loaded_ = true;
    const std::int32_t lvl = level();
    const std::string bytes = prefs().read_blob(drive_key(lvl));
    // The watched drive passes the same checks as a raced one; if refused, it is set aside in the
    // store as well.
    ghost_drive_ = bytes.empty() ? std::nullopt : verified(bytes, Kind::Own, drive_key(lvl));
    if (!ghost_drive_) {
        log().warning("level " + std::to_string(lvl) + " has no best run to watch");
        leaveWatch();
        return;
    }
    auto& tape = watch_tape();
    // A second watch finds this tape already in place. Storing it as its own `previous` would make
    // an inactive step() call itself without end.
    if (auto* current = context().find_service<vehicle::ControlTape>(); current != &tape) tape.previous = current;
    tape.steps = ghost_drive_->drive.steps;
    tape.next = 0;
    tape.active = true;
    context().provide<vehicle::ControlTape>(tape);
    set_active(leaveBtn, true);
    show_target("WATCHING THE BEST " + saved_state::format_hundredths(ghost_drive_->drive.hundredths));
}

void GhostCar::show_target(std::string text) {
    if (!targetTxt) return;
    // Its dark backing shows only with something to say.
    targetTxt->game_object().set_active(!text.empty());
    targetTxt->set_text(std::move(text));
}

void GhostCar::leaveWatch() {
    // The tape and the watch level are static and survive the scene change; left set, the next
    // level would open as a watch too.
    watch_tape().active = false;
    watchLevel = 0;
    backToLevels = true;
    context().load_scene("Main");
}

bool GhostCar::enabled(engine::PrefStore& prefs) { return prefs.read(saved_state::keys::Ghosts) != 2; }

void GhostCar::show(bool on) {
    // With ghosts switched off, load_ghost() marks itself done without a drive; clearing the flag
    // makes update() call it again. A ghost that was loaded before is merely hidden and shown.
    if (on && !ghost_drive_ && loaded_) loaded_ = false;  // loads at the next frame
    set_active(ghost_, on);
    if (!on) show_target("");
}

// A ghost being raced is not affected: it holds its replay by its own shared_ptr.
void GhostCar::forget_replays() { replays().clear(); }

std::int32_t GhostCar::level() const {
    // `openedLevel` counts from 0 and the stored key from 1, so an openedLevel of 2 and a stored 3
    // both mean level 3.
    return LevelLoading::instance ? LevelLoading::instance->openedLevel + 1 : prefs().read(saved_state::keys::OpenedLevel);
}

// The one place the ghost takes its time from: the run's clock, which starts when the driving does.
double GhostCar::clock_seconds() const {
    // The 0 before the start holds the ghost at the first pose of its track.
    return RunClock::instance && RunClock::instance->started() ? RunClock::instance->seconds() : 0;
}

void GhostCar::update() {
    instance = this;
    // Tried every frame until the car and the replayer are both there.
    if (!hooked_) hook_car();
    // Loading waits for the hook because verified() needs the replayer that hook_car() has looked
    // for. Without one nothing is ever loaded.
    if (!loaded_ && hooked_) {
        if (watching())
            start_watching();
        else
            load_ghost();
    }
    place_ghost();
    // A negative `split_until_` means that no split is showing.
    if (split_until_ >= 0 && time().time() >= split_until_) {
        split_until_ = -1;
        set_active(split, false);
    }
}

void GhostCar::hook_car() {
    auto* car = GamePlay::instance ? GamePlay::instance->CarControler.get() : nullptr;
    if (!car || !context().find_service<DriveReplayer>()) return;
    car_ = car;
    // The callback tests a Ref at each call instead of trusting a bare `this`, as the car keeps it
    // beyond this method.
    engine::Ref<GhostCar> self(this);
    car->on_step = [self](const vehicle::CarControls& c) {
        if (self) self->on_car_step(c);
    };
    hooked_ = true;
}

void GhostCar::on_car_step(const vehicle::CarControls& c) {
    auto* clock = RunClock::instance.get();
    // Over the line: the gap of the whole run, for the second the HUD still shows.
    if (clock && clock->started() && !clock->running() && !finish_split_shown_) {
        // Set with or without a ghost, since the car goes on stepping after the finish and the gap
        // must be shown just once.
        finish_split_shown_ = true;
        if (ghost_drive_ && !watching())
            show_split((static_cast<double>(steps_.size()) - static_cast<double>(ghost_drive_->drive.steps.size())) *
                       engine::Time::kFixedStep);
    }
    // Only the driving counts: the clock's start to the finish, less what it held while the car stood.
    if (!clock || !clock->running() || clock->holds()) return;
    const engine::GameObject* checkpoint = LevelLoading::checkPoint.get();
    // Compared by address with the last one seen, so the many steps driven under one checkpoint
    // show a single split.
    if (checkpoint && checkpoint != last_checkpoint_) {
        last_checkpoint_ = checkpoint;
        if (watching()) {
            // The run watched is the best itself: its time at the checkpoint, in white.
            if (splitTxt) {
                show_split(0);
                // A step is worth two hundredths: 1500 steps give 3000, which is 30 seconds.
                splitTxt->set_text(saved_state::format_hundredths(static_cast<std::int32_t>(steps_.size() * 2)));
                splitTxt->color = glm::vec4(1);
            }
        } else if (ghost_drive_) {
            // Splits are matched by the checkpoint's name, and `at` is the step count at which the
            // ghost got there. A checkpoint the ghost's replay does not list shows no split.
            for (const auto& [name, at] : ghost_drive_->replay->splits)
                if (name == checkpoint->name()) {
                    show_split((static_cast<double>(steps_.size()) - static_cast<double>(at)) * engine::Time::kFixedStep);
                    break;
                }
        }
    }
    // Stops the list from growing without limit. The flag makes kept_drive() refuse the cut-off
    // drive, which could not reach the finish.
    if (steps_.size() >= kMaxDriveSteps) {
        too_long_ = true;
        return;
    }
    steps_.push_back(c);
}

void GhostCar::show_split(double gap_seconds) {
    if (!splitTxt) return;
    splitTxt->set_text(gap_text(gap_seconds));
    // A dead heat counts as ahead. A new split replaces the one showing and starts its time again.
    splitTxt->color = gap_seconds <= 0 ? kAhead : kBehind;
    set_active(split, true);
    split_until_ = time().time() + kSplitSeconds;
}

// Checks run from cheap to costly: decoding, level, car, stored time, and the replay last. A
// refusal is logged and gives nullopt.
std::optional<GhostCar::Loaded> GhostCar::verified(const std::string& bytes, Kind kind, const std::string& key) {
    const std::int32_t lvl = level();
    // Indexed by Kind, so the order must follow the enum.
    static constexpr const char* kinds[] = {"best run", "imported run", "target run"};
    const std::string what =
        std::string("The ") + kinds[static_cast<int>(kind)] + " kept for level " + std::to_string(lvl);
    auto refuse = [&](const std::string& why) -> std::optional<Loaded> {
        if (!key.empty()) {
            // The copy is written before the key is emptied, so the bytes are in the store
            // throughout. The emptied key then reads as "no drive" at the next load. The target
            // comes with an empty key and has nothing to set aside.
            prefs().write_blob(set_aside_key(key), bytes);
            prefs().write_blob(key, "");
            log().warning(what + " " + why + ": set it aside as \"" + set_aside_key(key) +
                          "\" and race without it; the best time stays");
        } else {
            log().warning(what + " " + why + ": no ghost");
        }
        return std::nullopt;
    };
    Loaded loaded;
    loaded.kind = kind;
    try {
        loaded.drive = decode_drive(bytes);
    } catch (const DriveError& e) {
        return refuse(std::string("cannot be read (") + e.what() + ")");
    }
    const auto& d = loaded.drive;
    if (d.level != lvl) return refuse("is a drive of level " + std::to_string(d.level));
    const auto cars = LevelLoading::instance ? LevelLoading::instance->playerCars.size() : 0;
    // Keeps the later `playerCars` lookup in build_ghost() within range.
    if (d.car < 0 || static_cast<std::size_t>(d.car) >= cars)
        return refuse("is driven by car " + std::to_string(d.car) + ", which the game does not have");
    // A player's own drive must carry exactly the stored best time; imported and target drives
    // have no such record to agree with.
    if (kind == Kind::Own) {
        const std::int32_t best = prefs().read(saved_state::keys::best_time(lvl));
        if (best != d.hundredths)
            return refuse("holds the time " + saved_state::format_hundredths(d.hundredths) + ", not the level's best " +
                          saved_state::format_hundredths(best));
    }
    auto& cache = replays();
    if (auto it = cache.find(bytes); it != cache.end()) {
        loaded.replay = it->second;
    } else {
        auto* replayer = context().find_service<DriveReplayer>();
        // Not a refusal: without a replayer nothing is known against the drive, so it stays in the
        // store.
        if (!replayer) return std::nullopt;
        loaded.replay = std::make_shared<const DriveReplay>(replayer->replay(d));
        // Drops the entry whose bytes sort first, not the oldest. Whoever still uses that replay
        // keeps it alive by its shared_ptr.
        if (cache.size() >= kKeptReplays) cache.erase(cache.begin());
        cache.emplace(bytes, loaded.replay);
    }
    const std::string maths = maths_note(d);
    // Asked of a cached replay too, so a cache hit does not get round the check.
    if (const std::string why = why_not_reproduced(*loaded.replay, d); !why.empty())
        return refuse("no longer reproduces its time " + saved_state::format_hundredths(d.hundredths) + " (" + why +
                      (maths.empty() ? "" : "; " + maths) + ")");
    // Other maths that still make the same run: raced as it is, said once a session.
    if (!maths.empty() && noted_maths().insert(what).second) log().info(what + " plays on: " + maths);
    return loaded;
}

void GhostCar::load_ghost() {
    // Set first, so a level without a ghost, or with ghosts switched off, is not loaded again each
    // frame.
    loaded_ = true;
    if (!enabled(prefs())) return;
    const std::int32_t lvl = level();
    std::optional<Loaded> best;
    for (const auto& [kind, key] : {std::pair{Kind::Own, drive_key(lvl)}, std::pair{Kind::Imported, imported_key(lvl)}}) {
        const std::string bytes = prefs().read_blob(key);
        if (bytes.empty()) continue;
        auto loaded = verified(bytes, kind, key);
        // Strictly faster, so on equal times the player's own run, which is tried first, stays the
        // ghost.
        if (loaded && (!best || loaded->drive.hundredths < best->drive.hundredths)) best = std::move(loaded);
    }
    // The target is for a level without a best time. If a best time exists but its drive was
    // refused, no ghost is raced.
    if (!best && prefs().read(saved_state::keys::best_time(lvl)) == 0) {
        auto* replayer = context().find_service<DriveReplayer>();
        const std::string bytes = replayer ? replayer->target(lvl) : std::string();
        if (!bytes.empty()) best = verified(bytes, Kind::Target, "");
    }
    ghost_drive_ = std::move(best);
    if (!ghost_drive_) return;
    build_ghost(ghost_drive_->drive.car);
    show_target(ghost_drive_->kind == Kind::Target
                    ? "TARGET " + saved_state::format_hundredths(ghost_drive_->drive.hundredths)
                    : "");
}

void GhostCar::build_ghost(std::int32_t car) {
    if (!LevelLoading::instance || static_cast<std::size_t>(car) >= LevelLoading::instance->playerCars.size()) return;
    const auto& model = LevelLoading::instance->playerCars[static_cast<std::size_t>(car)];
    if (!model) return;
    auto& root = game_object().create_child("Ghost");
    mirror_look(*model, root, alpha);
    ghost_ = &root;
    // An identity matrix means that local and world poses of the ghost are the same; place_ghost()
    // then sets local ones.
    local_poses_ = game_object().world_matrix() == glm::mat4(1);
    // No real step is negative, so the place_ghost() below cannot take its early return for an
    // unchanged step.
    placed_at_ = -1;
    ghost_wheels_.clear();
    if (const auto* controller = model->get_component<vehicle::CarController>()) {
        for (const auto& wheel : controller->wheels) {
            engine::GameObject* found = &root;
            // The wheel's place in the original leads to its counterpart in the copy: {2, 0}
            // becomes child(2), then child(0).
            const auto path = path_below(*model, wheel.get());
            for (std::size_t i : path) found = found ? found->child(i) : nullptr;
            // A wheel that is not below the model gets a null entry instead of being left out, so
            // that index w still matches `wheel_position[w]`.
            ghost_wheels_.emplace_back(path.empty() ? nullptr : found);
        }
    }
    place_ghost();
}

void GhostCar::place_ghost() {
    if (!ghost_ || !ghost_drive_) return;
    const auto& track = ghost_drive_->replay->track;
    if (track.empty()) return;
    // Turns the clock into a step with a fraction, held between the first and last pose. At two
    // hundredths a step, 1.01 s gives 50.5, halfway between poses 50 and 51.
    const double steps = std::min(std::max(0.0, clock_seconds() / engine::Time::kFixedStep),
                                  static_cast<double>(track.size() - 1));
    // Standing at the start or waiting at the finish, it stays where it is.
    if (steps == placed_at_) return;
    placed_at_ = steps;
    const std::size_t i = static_cast<std::size_t>(steps);
    // At the last pose j equals i and f is 0, so nothing is read past the end of the track.
    const std::size_t j = std::min(i + 1, track.size() - 1);
    const float f = j == i ? 0.0f : static_cast<float>(steps - static_cast<double>(i));
    const CarPose& a = track[i];
    const CarPose& b = track[j];
    const glm::vec3 position = glm::mix(a.position, b.position, f);
    const glm::quat rotation = glm::slerp(a.rotation, b.rotation, f);
    // Its own object stands at the origin (checked when it was built): the ghost's pose is its local one,
    // and each wheel's is its local one within the body, with no matrix to invert.
    if (local_poses_) {
        ghost_->set_local_position(position);
        ghost_->set_local_euler(engine::euler_from_quat(rotation));
    } else {
        ghost_->set_position(position);
        ghost_->set_rotation(rotation);
    }
    // Wheel poses are read for four wheels at most; a further one keeps the place it was copied
    // with.
    for (std::size_t w = 0; w < ghost_wheels_.size() && w < 4; ++w) {
        engine::GameObject* wheel = ghost_wheels_[w].get();
        if (!wheel) continue;
        const glm::vec3 p = glm::mix(a.wheel_position[w], b.wheel_position[w], f);
        const glm::quat q = glm::slerp(a.wheel_rotation[w], b.wheel_rotation[w], f);
        // The kept wheel pose is relative to the body, so it is a local pose only for a direct
        // child of the ghost. A wheel deeper in the tree is placed in world space below.
        if (local_poses_ && wheel->parent() == ghost_.get()) {
            wheel->set_local_position(p);
            wheel->set_local_euler(engine::euler_from_quat(q));
        } else {
            wheel->set_position(glm::vec3(ghost_->world_matrix() * glm::vec4(p, 1)));
            wheel->set_rotation(rotation * q);
        }
    }
}

std::string GhostCar::kept_drive(std::int32_t hundredths) {
    auto* replayer = context().find_service<DriveReplayer>();
    // A watched run is the kept best itself, so it is never offered as a new drive.
    if (!replayer || !car_ || steps_.empty() || watching()) return {};
    if (too_long_) {
        log().info("the run of level " + std::to_string(level()) + " is too long to keep its drive; its time is kept");
        return {};
    }
    BestDrive d;
    d.level = level();
    d.car = prefs().read(saved_state::keys::Player);
    d.hundredths = hundredths;
    d.version = STUNTLINE_VERSION;
    d.maths = STUNTLINE_MATHS;
    d.steps = steps_;
    // These bytes are both the result and the cache key, so a later load of the same bytes finds
    // the replay made here.
    std::string bytes = encode_drive(d);
    // The drive counts only if it makes the time again: a pause or a slip of the frame clock would
    // keep a ghost that drives another run.
    auto replay = std::make_shared<const DriveReplay>(replayer->replay(d));
    if (const std::string why = why_not_reproduced(*replay, d); !why.empty()) {
        log().warning("The run of level " + std::to_string(d.level) + " in " + saved_state::format_hundredths(hundredths) +
                      " does not replay to its time (" + why + "): its time is kept without a ghost");
        return {};
    }
    auto& cache = replays();
    if (cache.size() >= kKeptReplays) cache.erase(cache.begin());
    cache[bytes] = std::move(replay);
    return bytes;
}

void GhostCar::finished(std::int32_t hundredths, std::int32_t best_before) {
    std::int32_t against = best_before;
    // Without an earlier best time the run is measured against the ghost, imported or target. With
    // one, that best counts even if an imported ghost was faster.
    if (against == 0 && ghost_drive_) against = ghost_drive_->drive.hundredths;
    if (against == 0) {
        if (gapWin) gapWin->set_text("");
        return;
    }
    // 4126 against 4250 hundredths gives -1.24 s, shown as "-1.24" in the colour for ahead.
    const double gap = (hundredths - against) / 100.0;
    if (gapWin) {
        gapWin->set_text(gap_text(gap));
        gapWin->color = gap <= 0 ? kAhead : kBehind;
    }
    show_split(gap);
}

std::string GhostCar::describe() const {
    if (!ghost_drive_) return "none";
    const auto& d = ghost_drive_->drive;
    char secs[32];
    std::snprintf(secs, sizeof secs, "%d.%02d", d.hundredths / 100, d.hundredths % 100);
    // Indexed by Kind, like the names in verified(), so the order must follow the enum.
    static constexpr const char* kinds[] = {"own", "imported", "target"};
    return "level " + std::to_string(d.level) + ", " + secs + " s, car " + std::to_string(d.car) + ", " +
           kinds[static_cast<int>(ghost_drive_->kind)];
}

void register_ghost_car(engine::ClassRegistry& registry) {
    // Scene files refer to these strings, so renaming one here cuts off the scenes that use it.
    registry.add<GhostCar>("GhostCar")
        .field("split", &GhostCar::split)
        .field("splitTxt", &GhostCar::splitTxt)
        .field("gapWin", &GhostCar::gapWin)
        .field("targetTxt", &GhostCar::targetTxt)
        .field("alpha", &GhostCar::alpha)
        .field("leaveBtn", &GhostCar::leaveBtn)
        .handler("leaveWatch", &GhostCar::leaveWatch)
        .static_field("instance", &GhostCar::instance);
}

}  // namespace game
