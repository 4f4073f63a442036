/*
 * Calls the step and turns what it throws into a log line and a false result.
 */
#include "engine/core/Guard.h"

#include <exception>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

bool run_guarded(Log& log, Component* who, std::string_view step, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        // Step "update" of a class "Main" gives "Main.update on " and the object's path; a null
        // `who` leaves just the step, as there is no owner to ask.
        std::string where = who ? std::string(who->class_info_if_any() ? who->class_info_if_any()->name : "component") +
                                      "." + std::string(step) + " on " + who->game_object().path()
                                : std::string(step);
        log.error("unhandled error in " + where + ": " + e.what());
    } catch (...) {
        log.error("unhandled error in " + std::string(step) + ": unknown exception");
    }
    return false;
}

}  // namespace engine
