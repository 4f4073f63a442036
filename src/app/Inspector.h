#pragma once
// Reads and calls the game's state by reference, for the scripted driver and for tests.
//
// A reference is one of
//   Class.member            the single live behaviour of that class (or a class-wide field)
//   PATH#Class.member       the behaviour of that class on the object at PATH
//   PATH                    a scene object, e.g. /Canvas/MainPanel
// followed by steps: `.field`, `[i]` (array entry), `.child[i]` (child object), and the properties
// .active .activeInHierarchy .text .color .fill .interactable .enabled .position .euler, and for
// moving things .velocity and .kinematic (of a Rigidbody), .speed (km/h of a car, signed) and
// .posehash (a hash of the exact bits of the world position and rotation, for comparing runs).
// Values print in one fixed form: true/false, "text", numbers with up to 6 significant digits,
// (r, g, b, a) and (x, y, z), enumeration names, null, and [a, b] for arrays.

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/Engine.h"

namespace app {

class InspectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Inspector {
public:
    explicit Inspector(engine::Engine& engine) : engine_(engine) {}

    // The value at the reference; throws InspectError saying what does not resolve.
    [[nodiscard]] engine::Value get(std::string_view ref) const;
    [[nodiscard]] std::string get_text(std::string_view ref) const { return format(get(ref)); }
    // Calls the handler named by the reference (Class.handler or PATH#Class.handler) with an argument
    // written as the driver writes values ("" for none). Throws InspectError on a bad reference or argument.
    void call(std::string_view ref, std::string_view arg) const;
    // The object at an absolute path; throws InspectError when there is none.
    [[nodiscard]] engine::GameObject& object(std::string_view path) const;

    [[nodiscard]] static std::string format(const engine::Value& v);
    [[nodiscard]] static std::string format_number(double x);
    [[nodiscard]] static std::string quote(std::string_view text);

private:
    struct Target {
        engine::Component* component = nullptr;  // none for a class-wide member
        const engine::ClassInfo* info = nullptr;
        std::string member;                       // the first member after the class
        std::string_view rest;                    // the steps after it
    };
    Target resolve_behaviour(std::string_view ref) const;
    engine::Value step(const engine::Value& from, std::string_view& rest, std::string_view ref) const;
    engine::Value property(const engine::Value& from, const std::string& name, std::string_view ref) const;

    engine::Engine& engine_;
};

}  // namespace app
