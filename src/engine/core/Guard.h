#pragma once
// Runs one step of a component (a hook, a handler, a delayed call, a routine step) so that what it
// throws is logged as an unhandled error naming the class, the step and the object, and the frame
// goes on.

#include <functional>
#include <string_view>

namespace engine {

class Component;
class Log;

// False when `fn` threw. `who` may be null for steps that belong to no component.
bool run_guarded(Log& log, Component* who, std::string_view step, const std::function<void()>& fn);

}  // namespace engine
