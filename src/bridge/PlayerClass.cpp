#include "bridge/PlayerClass.h"

#include "bridge/InProcessRuntime.h"

namespace bridge {

namespace {

// The activity has no behaviour here; it only has to be a distinct object.
struct Activity {};

}  // namespace

void define_player_class(InProcessRuntime& runtime) {
    runtime.define_class(InProcessClass<Activity>(std::string(activity_class_name)));
    runtime.define_class(InProcessClass<>(std::string(player_class_name)));
    runtime.set_static(player_class_name, current_activity_field,
                       runtime.wrap(activity_class_name, std::make_shared<Activity>()));
}

}  // namespace bridge
