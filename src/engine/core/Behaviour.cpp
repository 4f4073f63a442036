/*
 * Gives components short forms of the engine's scheduling calls and services. Delayed calls and
 * new routines are passed on with this component as their owner, which is how cancel_invoke,
 * is_invoking and stop_all_routines pick out its own; stop_routine needs only the handle.
 */
#include "engine/core/Behaviour.h"

#include "engine/Engine.h"

namespace engine {

void Behaviour::invoke(std::string_view method, double delay) { engine().invoke(*this, method, delay); }

void Behaviour::invoke_repeating(std::string_view method, double delay, double interval) {
    engine().invoke(*this, method, delay, interval);
}

void Behaviour::invoke_real(std::string_view method, double delay) { engine().invoke_real(*this, method, delay); }

void Behaviour::cancel_invoke(std::string_view method) {
    // The engine takes an empty name as all of the owner's calls, so an empty name is dropped
    // here.
    if (!method.empty()) engine().cancel_invoke(*this, method);
}

void Behaviour::cancel_invoke() { engine().cancel_invoke(*this, ""); }

bool Behaviour::is_invoking(std::string_view method) const { return engine().is_invoking(*this, method); }

RoutineHandle Behaviour::start_routine(Routine routine) { return engine().start_routine(*this, std::move(routine)); }

void Behaviour::stop_routine(RoutineHandle handle) { engine().stop_routine(handle); }

void Behaviour::stop_all_routines() { engine().stop_routines(*this); }

Time& Behaviour::time() const { return engine().time(); }
Log& Behaviour::log() const { return engine().log(); }
PrefStore& Behaviour::prefs() const { return engine().prefs(); }

}  // namespace engine
