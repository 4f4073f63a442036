#pragma once
// Delayed calls by handler name and routines, for the components of one engine. The engine runs the
// due delayed calls and then the due routines once a frame (steps 6 and 7 of its frame order), and
// ends a component's routines when it goes inactive and everything of it when it is destroyed.
//
// Timing rules:
//   - a delayed call is due once its scaled time has come (a real-time one: its unscaled time); a
//     repeated one runs at most once a frame; in a frame the due scaled calls run first, then the
//     due real-time ones, each in the order they fell due;
//   - starting a routine runs it at once up to its first wait; a wait resumes on a later frame, never
//     in the frame in which it began, even when it lasts 0 seconds;
//   - scaled waits and delayed calls count the clock's scaled time, real waits its unscaled time.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/time/Routine.h"

namespace engine {

class Component;
class Log;
class Time;
struct HandlerInfo;

class Scheduler {
public:
    Scheduler(const Time& time, Log& log);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // --- delayed calls ---
    // Calls the owner's handler `method` (one without argument) after `delay` scaled seconds, then
    // every `interval` seconds when that is not negative. Unknown names are logged, not scheduled.
    void invoke(Component& owner, std::string_view method, double delay, double interval = -1);
    // The same once, after `delay` real (unscaled) seconds, whatever the time scale: for notices and
    // button unlocks, which must not stretch while the game is slowed or paused. Cancelled by name
    // like any other.
    void invoke_real(Component& owner, std::string_view method, double delay);
    void cancel_invoke(const Component& owner, std::string_view method);  // empty method: all of them
    [[nodiscard]] bool is_invoking(const Component& owner, std::string_view method) const;
    [[nodiscard]] std::size_t pending_invoke_count() const;
    void run_due_invocations();

    // --- routines ---
    // Refused (logged, empty handle) when the owner's object is inactive.
    RoutineHandle start_routine(Component& owner, Routine routine);
    void stop_routine(RoutineHandle handle);
    void stop_routines(const Component& owner);
    [[nodiscard]] std::size_t live_routine_count() const;
    void run_due_routines();
    // Frees routines that were stopped or whose owners are gone, so that no later frame resumes them.
    void drop_finished_routines();

private:
    struct Invocation;
    struct RoutineEntry;
    void schedule(Component& owner, std::string_view method, double delay, double interval, bool real);
    void resume(RoutineEntry& entry);

    const Time& time_;
    Log& log_;
    std::vector<std::unique_ptr<Invocation>> invocations_;
    std::uint64_t invocation_seq_ = 0;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::uint64_t routine_seq_ = 0;
};

}  // namespace engine
