/*
 * Keeps a table of Java classes implemented in C++, with their static fields, the declared
 * interfaces and one observer, and serves object creation, method calls and static reads from it.
 * A request copies what it needs under a shared lock, releases the lock, tells the observer, and
 * only then runs an implementation, so observers and implementations can use the runtime again
 * without deadlock. Text is put into Java form on the way in and out, and the first overload that
 * accepts the arguments is run. Each object owns its class definition and instance, so replacing
 * or removing the class leaves existing objects working.
 */
#include "bridge/InProcessRuntime.h"

#include <exception>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "bridge/JavaError.h"
#include "bridge/JavaException.h"
#include "bridge/JavaProxy.h"
#include "bridge/JavaText.h"
#include "bridge/PlayerClass.h"

namespace bridge {

using detail::InProcessClassDef;
using Observer = std::function<void(const BridgeCall&)>;

struct InProcessRuntime::Registry {
    struct ClassRecord {
        // Shared and immutable: an object or a running call holds its own reference, and can read
        // the definition without the lock.
        std::shared_ptr<const InProcessClassDef> def;
        // Kept apart from the definition because `set_static` changes them while the definition
        // stays const.
        std::map<std::string, JavaValue, std::less<>> statics;
    };

    // Guards the two maps and the observer pointer. It is not recursive, so code that may call the
    // runtime again must run after it is released.
    mutable std::shared_mutex mutex;
    std::map<std::string, ClassRecord, std::less<>> classes;
    std::map<std::string, std::vector<std::string>, std::less<>> interfaces;
    // Callers copy this pointer under the lock and call through the copy, so an observer replaced
    // meanwhile stays alive until they finish and may still receive that call.
    std::shared_ptr<const Observer> observer;

    // With the lock held (shared): a proxy argument must implement a declared interface.
    void check_proxies(std::string_view class_name, std::string_view member, std::span<const JavaValue> args) const {
        for (const auto& arg : args) {
            auto* proxy = arg.get_if<std::shared_ptr<JavaProxy>>();
            // Other kinds of value and a null proxy pass: null is a valid argument for an
            // interface parameter and names no interface to look up.
            if (proxy == nullptr || *proxy == nullptr) continue;
            if (!interfaces.contains((*proxy)->interface_name())) {
                throw JavaError(std::string(class_name), std::string(member),
                                "no such interface: " + (*proxy)->interface_name());
            }
        }
    }

    void notify(BridgeCall::Kind kind, const std::shared_ptr<const Observer>& seen, std::string_view class_name,
                std::string_view member, std::span<const JavaValue> args) const {
        // Tested first so that the strings and the argument copy are made only when someone
        // observes. What the observer throws is not passed through `guarded`: it reaches the
        // caller and the implementation does not run.
        if (!seen) return;
        (*seen)(BridgeCall{kind, std::string(class_name), std::string(member), {args.begin(), args.end()}});
    }
};

namespace {

// The JVM's own name for constructors; it stands as the member name in errors and observed calls.
constexpr std::string_view constructor_name = "<init>";

// Runs an implementation and turns whatever it throws into a JavaError of this call.
template <class F>
auto guarded(const std::string& class_name, std::string_view member, F&& f) -> decltype(f()) {
    // The handler for JavaException comes first because only there is the Java type known: type
    // "java.io.IOException" with text "closed" is reported as "java.io.IOException: closed". The
    // last handler catches thrown values of other types, so only a JavaError leaves here.
    try {
        return f();
    } catch (const JavaException& e) {
        throw JavaError(class_name, std::string(member), e.java_type() + ": " + e.what());
    } catch (const std::exception& e) {
        throw JavaError(class_name, std::string(member), std::string("exception on the Java side: ") + e.what());
    } catch (...) {
        throw JavaError(class_name, std::string(member), "exception on the Java side");
    }
}

// Text crosses as a Java String carries it (JavaText.h), so a test here sees what a JVM would pass.
JavaValue as_java(JavaValue v) {
    if (auto* s = v.get_if<std::string>(); s != nullptr && !is_java_text(*s)) return JavaValue(java_text(*s));
    return v;
}

// The arguments as Java receives them; copied into `storage` only when some text changes.
std::span<const JavaValue> as_java(std::span<const JavaValue> args, std::vector<JavaValue>& storage) {
    // A first pass looks for text that needs conversion, so the usual call passes the caller's
    // span on without copying. When one text changes, all arguments are copied, since a span needs
    // them side by side. The result may point into `storage`, which must therefore outlive it.
    bool changes = false;
    for (const auto& arg : args) {
        if (auto* s = arg.get_if<std::string>(); s != nullptr && !is_java_text(*s)) changes = true;
    }
    if (!changes) return args;
    storage.clear();
    for (const auto& arg : args) storage.push_back(as_java(arg));
    return storage;
}

class InProcessObject final : public ObjectRef {
public:
    InProcessObject(std::shared_ptr<const InProcessClassDef> def, std::shared_ptr<void> instance,
                    std::weak_ptr<InProcessRuntime::Registry> registry)
        : def_(std::move(def)), instance_(std::move(instance)), registry_(std::move(registry)) {}

    const std::string& class_name() const override { return def_->name; }

    JavaValue call(std::string_view method, std::span<const JavaValue> given) override {
        // Fails once the runtime has been destroyed; otherwise this reference keeps the registry
        // alive until the call ends.
        auto registry = registry_.lock();
        if (!registry) throw JavaError(def_->name, std::string(method), "the Java runtime is gone");
        std::shared_ptr<const Observer> seen;
        {
            std::shared_lock lock(registry->mutex);
            registry->check_proxies(def_->name, method, given);
            seen = registry->observer;
        }
        // The observer gets the arguments as given, before text conversion, and also hears of
        // calls that then fail for a missing method or wrong arguments. A call refused by
        // `check_proxies` is not reported.
        registry->notify(BridgeCall::Kind::Call, seen, def_->name, method, given);
        std::vector<JavaValue> storage;
        const auto args = as_java(given, storage);

        auto it = def_->methods.find(method);
        if (it == def_->methods.end()) {
            // Reached only when the name has no entry at all; a defined method called with wrong
            // arguments does not fall back to the catch-all.
            if (def_->any_method) {
                return as_java(
                    guarded(def_->name, method, [&] { return def_->any_method(instance_.get(), method, args); }));
            }
            throw JavaError(def_->name, std::string(method), "no such method");
        }
        // Overloads are tried in the order they were added, and the first that accepts wins, not
        // the closest. With `add(long)` added before `add(int)`, an int 5 goes to `add(long)`,
        // because a long parameter also accepts an int.
        for (const auto& overload : it->second) {
            if (overload.accepts(args)) {
                return as_java(guarded(def_->name, method, [&] { return overload.call(instance_.get(), args); }));
            }
        }
        // Names only the first overload, for example "wrong arguments: takes (int), given
        // (String)".
        throw JavaError(def_->name, std::string(method), "wrong arguments: takes " + it->second.front().spelling() +
                                                             ", given " + detail::spelling_of(given));
    }

    [[nodiscard]] const InProcessClassDef& def() const { return *def_; }
    [[nodiscard]] const std::shared_ptr<void>& instance() const { return instance_; }

private:
    std::shared_ptr<const InProcessClassDef> def_;
    // The type is erased, but the shared_ptr keeps the deleter of the original type, so the
    // instance is still destroyed correctly.
    std::shared_ptr<void> instance_;
    // Weak because a static field may hold an object of this kind: a strong pointer would close a
    // cycle from registry to object and back, and neither would be freed.
    std::weak_ptr<InProcessRuntime::Registry> registry_;
};

}  // namespace

// The registry must exist before the player class is defined, since that definition is stored in
// it.
InProcessRuntime::InProcessRuntime() : registry_(std::make_shared<Registry>()) { define_player_class(*this); }

InProcessRuntime::~InProcessRuntime() = default;

void InProcessRuntime::define(InProcessClassDef def) {
    Registry::ClassRecord record;
    // A field listed twice keeps its last value: "MAX" given as 1 and then 2 ends as 2.
    for (auto& [name, value] : def.statics) record.statics.insert_or_assign(std::move(name), std::move(value));
    def.statics.clear();
    // Copied now, because the next statement moves `def` away and the name is still needed as the
    // map key.
    std::string name = def.name;
    record.def = std::make_shared<const InProcessClassDef>(std::move(def));
    Registry::ClassRecord replaced;
    {
        std::unique_lock lock(registry_->mutex);
        auto& slot = registry_->classes[name];
        replaced = std::move(slot);
        slot = std::move(record);
    }
    // `replaced` (and objects in its static fields) ends here, outside the lock.
}

bool InProcessRuntime::remove_class(std::string_view class_name) {
    // Declared before the lock so that the record, with any objects in its static fields, is
    // destroyed after the lock is released; their destructors may call the runtime.
    Registry::ClassRecord removed;
    std::unique_lock lock(registry_->mutex);
    auto it = registry_->classes.find(class_name);
    if (it == registry_->classes.end()) return false;
    removed = std::move(it->second);
    registry_->classes.erase(it);
    lock.unlock();
    return true;
}

bool InProcessRuntime::has_class(std::string_view class_name) const {
    std::shared_lock lock(registry_->mutex);
    return registry_->classes.contains(class_name);
}

void InProcessRuntime::define_interface(std::string interface_name, std::vector<std::string> methods) {
    std::unique_lock lock(registry_->mutex);
    registry_->interfaces.insert_or_assign(std::move(interface_name), std::move(methods));
}

bool InProcessRuntime::has_interface(std::string_view interface_name) const {
    std::shared_lock lock(registry_->mutex);
    return registry_->interfaces.contains(interface_name);
}

std::vector<std::string> InProcessRuntime::interface_methods(std::string_view interface_name) const {
    std::shared_lock lock(registry_->mutex);
    auto it = registry_->interfaces.find(interface_name);
    // Returns a copy, since a reference into the map could be invalidated once the lock is
    // released.
    return it == registry_->interfaces.end() ? std::vector<std::string>{} : it->second;
}

void InProcessRuntime::set_static(std::string_view class_name, std::string_view field, JavaValue value) {
    std::unique_lock lock(registry_->mutex);
    auto it = registry_->classes.find(class_name);
    if (it == registry_->classes.end()) throw JavaError(std::string(class_name), std::string(field), "no such class");
    auto slot = it->second.statics.find(field);
    if (slot == it->second.statics.end()) {
        // A field the class definition did not list is simply added; only a missing class is an
        // error.
        it->second.statics.emplace(std::string(field), std::move(value));
    } else {
        std::swap(slot->second, value);  // the old value ends after the lock is released
        lock.unlock();
    }
}

void InProcessRuntime::set_observer(std::function<void(const BridgeCall&)> observer) {
    // An empty function becomes a null pointer, which is what `notify` tests for. After the swap
    // `seen` holds the old observer, and as it was declared before the lock it is released after
    // unlocking.
    auto seen = observer ? std::make_shared<const Observer>(std::move(observer)) : nullptr;
    std::unique_lock lock(registry_->mutex);
    registry_->observer.swap(seen);
}

JavaObject InProcessRuntime::new_object_with(std::string_view class_name, std::span<const JavaValue> given) {
    std::shared_ptr<const InProcessClassDef> def;
    std::shared_ptr<const Observer> seen;
    {
        std::shared_lock lock(registry_->mutex);
        seen = registry_->observer;
        auto it = registry_->classes.find(class_name);
        // A missing class is not reported yet, so that the observer sees the attempt first.
        // Proxies are checked only for a known class, so "no such class" takes precedence over a
        // missing interface.
        if (it != registry_->classes.end()) {
            def = it->second.def;
            registry_->check_proxies(class_name, constructor_name, given);
        }
    }
    registry_->notify(BridgeCall::Kind::NewObject, seen, class_name, constructor_name, given);
    std::vector<JavaValue> storage;
    const auto args = as_java(given, storage);
    if (!def) throw JavaError(std::string(class_name), std::string(constructor_name), "no such class");
    if (def->constructors.empty()) {
        throw JavaError(def->name, std::string(constructor_name), "the class has no public constructor");
    }
    for (const auto& constructor : def->constructors) {
        if (!constructor.accepts(args)) continue;
        auto instance = guarded(def->name, constructor_name, [&] { return constructor.create(args); });
        // A factory may return null; refusing it here means methods of a constructed object always
        // have an instance to run on.
        if (!instance) throw JavaError(def->name, std::string(constructor_name), "the constructor made no object");
        return JavaObject(std::make_shared<InProcessObject>(def, std::move(instance), registry_));
    }
    throw JavaError(def->name, std::string(constructor_name),
                    "wrong arguments: no constructor takes " + detail::spelling_of(given));
}

JavaValue InProcessRuntime::get_static(std::string_view class_name, std::string_view field) {
    std::shared_ptr<const Observer> seen;
    JavaValue value;
    // Flags record the outcome so that the observer is told, outside the lock, even of a read that
    // fails. `found_field` is separate from `value` because a field may legitimately hold null.
    bool found_class = false;
    bool found_field = false;
    {
        std::shared_lock lock(registry_->mutex);
        seen = registry_->observer;
        auto it = registry_->classes.find(class_name);
        if (it != registry_->classes.end()) {
            found_class = true;
            auto slot = it->second.statics.find(field);
            if (slot != it->second.statics.end()) {
                found_field = true;
                value = slot->second;
            }
        }
    }
    registry_->notify(BridgeCall::Kind::GetStatic, seen, class_name, field, {});
    if (!found_class) throw JavaError(std::string(class_name), std::string(field), "no such class");
    if (!found_field) throw JavaError(std::string(class_name), std::string(field), "no such static field");
    // `set_static` stores text as given, so it is converted here on each read.
    return as_java(std::move(value));
}

JavaObject InProcessRuntime::wrap_instance(std::string_view class_name, std::shared_ptr<void> instance,
                                           const std::type_info& type) {
    std::shared_ptr<const InProcessClassDef> def;
    {
        std::shared_lock lock(registry_->mutex);
        auto it = registry_->classes.find(class_name);
        if (it != registry_->classes.end()) def = it->second.def;
    }
    if (!def) throw JavaError(std::string(class_name), std::string(constructor_name), "no such class");
    // The types must match exactly, because methods later cast the untyped pointer straight back
    // to the class's type. A class defined for `Base` refuses a `shared_ptr<Derived>` unless it is
    // first converted to `shared_ptr<Base>`.
    if (*def->type != type) {
        throw JavaError(def->name, std::string(constructor_name), "the instance is not of the class's C++ type");
    }
    return JavaObject(std::make_shared<InProcessObject>(std::move(def), std::move(instance), registry_));
}

std::shared_ptr<void> InProcessRuntime::instance_if(const JavaObject& object, const std::type_info& type) {
    // The cast gives null for an object of another backend, so the caller gets an empty pointer
    // rather than an error. The exact type match makes the cast in `instance_of` valid.
    auto* in_process = dynamic_cast<const InProcessObject*>(object.ref().get());
    if (in_process == nullptr || *in_process->def().type != type) return nullptr;
    return in_process->instance();
}

}  // namespace bridge
