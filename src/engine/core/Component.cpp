/*
 * Reaches the engine through the owning object on each call and keeps no pointer to it, so a
 * component can be toggled before it is attached.
 */
#include "engine/core/Component.h"

#include <cassert>

#include "engine/Engine.h"
#include "engine/core/Registry.h"

namespace engine {

Engine& Component::engine() const {
    assert(owner_ && owner_->engine() && "component is not attached to an engine");
    return *owner_->engine();
}

Context& Component::context() const { return engine(); }

bool Component::attached() const { return owner_ && owner_->engine(); }

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored before the engine is told, so the callback already sees the new state.
    enabled_ = enabled;
    if (attached()) engine().on_enabled_changed(*this);
}

bool Component::is_active_and_enabled() const { return enabled_ && owner_ && owner_->active_in_hierarchy(); }

std::string_view Component::class_name() const { return class_info_ ? std::string_view(class_info_->name) : "component"; }

}  // namespace engine
