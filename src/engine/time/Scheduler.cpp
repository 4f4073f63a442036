/*
 * Keeps two lists for components: handler calls with a due time, and coroutines suspended at a
 * wait. Once a frame each list is walked, and what has come due on its clock is run. Handlers and
 * routines may schedule, start, cancel or stop others while a walk is going on, so those calls
 * just append entries or set flags, and entries are erased after the walk. Entries sit behind
 * unique pointers, so references to them survive growth of the lists.
 */
#include "engine/time/Scheduler.h"

#include <algorithm>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Guard.h"
#include "engine/core/Registry.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
// Waits are compared with a little slack so that thirty frames of 1/30 s make one second.
constexpr double kTimeSlack = 1e-6;

std::string class_of(const Component& c) {
    return c.class_info_if_any() ? c.class_info_if_any()->name : "component";
}
}  // namespace

// One scheduled handler call. `owner` reads as null once the component is gone, while `owner_raw`
// is just an address to compare with and is never dereferenced.
struct Scheduler::Invocation {
    std::uint64_t seq;
    const Component* owner_raw;
    Ref<Component> owner;
    const HandlerInfo* handler;
    double due;
    double interval;  // < 0: once
    bool real;        // counts unscaled time
    // The frame of the latest run, which stops a repeated call from running twice in one frame; -1
    // means it has not run yet.
    std::int64_t last_frame = -1;
    bool cancelled = false;
};

// One started routine. The entry owns the coroutine frame through a bare handle, so whoever drops
// an entry must destroy the handle first.
struct Scheduler::RoutineEntry {
    std::uint64_t id;
    const Component* owner_raw;
    Ref<Component> owner;
    Routine::Handle handle;
    RoutineWait::Kind kind = RoutineWait::Kind::Frame;
    double due = 0;
    // The frame in which the current wait began; the routine is not resumed until the frame count
    // has passed it.
    std::int64_t began_frame = 0;
    bool stopped = false;
};

Scheduler::Scheduler(const Time& time, Log& log) : time_(time), log_(log) {}

Scheduler::~Scheduler() {
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
}

// ---------------------------------------------------------------- delayed calls

void Scheduler::invoke(Component& owner, std::string_view method, double delay, double interval) {
    schedule(owner, method, delay, interval, false);
}

void Scheduler::invoke_real(Component& owner, std::string_view method, double delay) {
    schedule(owner, method, delay, -1, true);
}

void Scheduler::schedule(Component& owner, std::string_view method, double delay, double interval, bool real) {
    const ClassInfo* info = owner.class_info_if_any();
    const HandlerInfo* h = info ? info->handler(method, false) : nullptr;
    // The first lookup asks for a handler without argument. This one accepts any of that name, so
    // that the log can tell a wrong name from a handler that needs an argument.
    if (!h && info) h = info->handler(method);
    if (!h) {
        log_.error("cannot invoke '" + std::string(method) + "': " + class_of(owner) + " has no handler of that name");
        return;
    }
    if (h->arg) {
        log_.error("cannot invoke " + class_of(owner) + "." + std::string(method) + ": it takes an argument");
        return;
    }
    auto inv = std::make_unique<Invocation>();
    inv->seq = ++invocation_seq_;
    inv->owner_raw = &owner;
    inv->owner = &owner;
    inv->handler = h;
    // A negative delay counts as 0. The due time is on the clock that `real` selects, and must be
    // compared with that clock alone.
    inv->due = (real ? time_.unscaled_time() : time_.time()) + std::max(0.0, delay);
    inv->interval = interval;
    inv->real = real;
    invocations_.push_back(std::move(inv));
}

void Scheduler::cancel_invoke(const Component& owner, std::string_view method) {
    // Entries are flagged, not erased, because a handler may cancel calls while
    // `run_due_invocations` holds pointers to them.
    for (auto& inv : invocations_)
        if (inv->owner_raw == &owner && (method.empty() || inv->handler->name == method)) inv->cancelled = true;
}

bool Scheduler::is_invoking(const Component& owner, std::string_view method) const {
    return std::any_of(invocations_.begin(), invocations_.end(), [&](const auto& inv) {
        return !inv->cancelled && inv->owner_raw == &owner && inv->owner.get() &&
               (method.empty() || inv->handler->name == method);
    });
}

std::size_t Scheduler::pending_invoke_count() const {
    return static_cast<std::size_t>(std::count_if(invocations_.begin(), invocations_.end(),
                                                  [](const auto& inv) { return !inv->cancelled && inv->owner.get(); }));
}

void Scheduler::run_due_invocations() {
    const double scaled_now = time_.time() + kTimeSlack;
    const double real_now = time_.unscaled_time() + kTimeSlack;
    const std::int64_t frame = time_.frame_count();
    // The due calls are collected before the first one runs, so a call that a handler schedules
    // with delay 0 waits for the next run.
    std::vector<Invocation*> due;
    for (auto& inv : invocations_)
        if (!inv->cancelled && inv->due <= (inv->real ? real_now : scaled_now) && inv->last_frame != frame)
            due.push_back(inv.get());
    // The two clocks' times do not compare: scaled calls first, then real-time ones.
    std::sort(due.begin(), due.end(), [](const Invocation* a, const Invocation* b) {
        if (a->real != b->real) return !a->real;
        // Calls due at the same moment run in the order they were scheduled; `std::sort` alone
        // would not keep that order.
        return a->due != b->due ? a->due < b->due : a->seq < b->seq;
    });
    for (Invocation* inv : due) {
        if (inv->cancelled) continue;  // cancelled by an earlier call of this frame
        Component* owner = inv->owner.get();
        if (!owner) {
            inv->cancelled = true;
            continue;
        }
        inv->last_frame = frame;
        // The entry is settled before its handler runs, so inside a one-time call `is_invoking` no
        // longer counts it, and the handler may schedule itself again.
        if (inv->interval < 0) inv->cancelled = true;
        else inv->due += std::max(inv->interval, 1e-9);
        const HandlerInfo& h = *inv->handler;
        run_guarded(log_, owner, h.name, [&] { h.call(*owner, Value::none()); });
    }
    std::erase_if(invocations_, [](const auto& inv) { return inv->cancelled || !inv->owner.get(); });
}

// ---------------------------------------------------------------- routines

RoutineHandle Scheduler::start_routine(Component& owner, Routine routine) {
    if (!routine.valid()) return {};
    // On refusal the `Routine` parameter still owns the coroutine and frees it without having run
    // any of its body.
    if (!owner.game_object().active_in_hierarchy()) {
        log_.error("cannot start a routine of " + std::string(owner.class_name()) + " on " +
                   owner.game_object().path() + ": the object is inactive");
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = ++routine_seq_;
    entry->owner_raw = &owner;
    entry->owner = &owner;
    entry->handle = routine.release();
    RoutineEntry& ref = *entry;
    // The entry is listed before its first run, so the routine can already be stopped by owner
    // during that run.
    routines_.push_back(std::move(entry));
    resume(ref);
    return {ref.id};
}

void Scheduler::resume(RoutineEntry& entry) {
    entry.handle.resume();
    auto& promise = entry.handle.promise();
    // An exception that leaves the coroutine is stored by its promise, not thrown out of `resume`.
    // It is thrown again inside the guard, which has the log and the owner at hand.
    if (promise.error) {
        auto error = std::exchange(promise.error, nullptr);
        run_guarded(log_, entry.owner.get(), "routine", [&] { std::rethrow_exception(error); });
        entry.stopped = true;
    }
    if (entry.handle.done()) entry.stopped = true;
    // The routine may have been stopped during its own run; then it has no next wait to set up.
    if (entry.stopped) return;
    entry.kind = promise.pending.kind;
    entry.began_frame = time_.frame_count();
    switch (entry.kind) {
        case RoutineWait::Kind::Frame: entry.due = 0; break;
        case RoutineWait::Kind::Scaled: entry.due = time_.time() + promise.pending.seconds; break;
        case RoutineWait::Kind::Real: entry.due = time_.unscaled_time() + promise.pending.seconds; break;
    }
}

void Scheduler::stop_routine(RoutineHandle handle) {
    for (auto& r : routines_)
        if (r->id == handle.id) r->stopped = true;
}

void Scheduler::stop_routines(const Component& owner) {
    for (auto& r : routines_)
        if (r->owner_raw == &owner) r->stopped = true;
}

std::size_t Scheduler::live_routine_count() const {
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(),
                                                  [](const auto& r) { return !r->stopped; }));
}

void Scheduler::run_due_routines() {
    const std::int64_t frame = time_.frame_count();
    // Routines started during this step were run up to their first wait already; they wait. Indices:
    // a resumed routine may start others, which the vector takes at its end.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& r = *routines_[i];
        // With a 0-second wait begun in frame 10, the due time has already come, but 10 >= 10
        // skips it; frame 11 resumes it.
        if (r.stopped || r.began_frame >= frame) continue;
        if (!r.owner.get()) {
            r.stopped = true;
            continue;
        }
        bool ready = false;
        switch (r.kind) {
            case RoutineWait::Kind::Frame: ready = true; break;
            case RoutineWait::Kind::Scaled: ready = time_.time() + kTimeSlack >= r.due; break;
            case RoutineWait::Kind::Real: ready = time_.unscaled_time() + kTimeSlack >= r.due; break;
        }
        if (ready) resume(*routines_[i]);
    }
    drop_finished_routines();
}

void Scheduler::drop_finished_routines() {
    std::erase_if(routines_, [](const auto& r) {
        if (r->owner.get() && !r->stopped) return false;
        // Destroying the frame also runs the destructors of the locals alive at the wait where the
        // routine was suspended.
        r->handle.destroy();
        return true;
    });
}

}  // namespace engine
