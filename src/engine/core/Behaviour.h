#pragma once
// Base of the game's behaviours: a component with delayed calls by name and routines, and the
// engine's services that most behaviours use. A behaviour that needs nothing else of the engine
// (loading scenes, destroying objects, finding others) needs no more than this header.

#include <string_view>

#include "engine/core/Component.h"
#include "engine/platform/Log.h"
#include "engine/platform/PrefStore.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"

namespace engine {

class GameObject;

class Behaviour : public Component {
public:
    // Calls the handler `method` (one without argument, from this class's registry) after `delay`
    // seconds of scaled time. An unknown name is logged as an error.
    void invoke(std::string_view method, double delay);
    // The same, then again every `interval` scaled seconds, at most once a frame, until cancelled.
    void invoke_repeating(std::string_view method, double delay, double interval);
    // Once, after `delay` seconds of real time whatever the time scale (notices, button unlocks).
    void invoke_real(std::string_view method, double delay);
    void cancel_invoke(std::string_view method);
    void cancel_invoke();  // all of this behaviour's delayed calls
    [[nodiscard]] bool is_invoking(std::string_view method) const;

    // Runs the routine at once up to its first wait; the engine resumes it on later frames.
    RoutineHandle start_routine(Routine routine);
    void stop_routine(RoutineHandle handle);
    void stop_all_routines();

    // Shorthands for the engine's services.
    [[nodiscard]] Time& time() const;
    [[nodiscard]] Log& log() const;
    [[nodiscard]] PrefStore& prefs() const;
};

}  // namespace engine
