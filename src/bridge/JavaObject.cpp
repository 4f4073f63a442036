/*
 * Forwards a handle's calls to the backend object it shares.
 */
#include "bridge/JavaObject.h"

#include "bridge/JavaError.h"

namespace bridge {

// The view borrows the object's string, so don't keep it past the last handle.
std::string_view JavaObject::class_name() const { return ref_ ? std::string_view(ref_->class_name()) : std::string_view(); }

JavaValue JavaObject::call_with(std::string_view method, std::span<const JavaValue> args) const {
    if (!ref_) throw JavaError("", std::string(method), "call on an empty handle");
    return ref_->call(method, args);
}

}  // namespace bridge
