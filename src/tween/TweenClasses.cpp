/*
 * Makes tweens usable from scene files by registering their enumerations, fields and handlers
 * under text names. Plain fields are bound directly, while durations, delays and loop counts get
 * setters that throw on values the tween cannot use. A bad value is thus reported when it is set
 * and not later, during play.
 */
#include "tween/TweenClasses.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tween/Tween.h"

namespace tween {

namespace {

using engine::Component;
using engine::FieldInfo;
using engine::Value;

// A float field that refuses negative and non-finite values, so a broken scene file is refused at load.
FieldInfo seconds_field(engine::ClassRegistry& r, std::string name, float Tween::*member) {
    // Both lambdas capture by copy, because the field description outlives this call. The pointer
    // to member lets one function serve duration and delay.
    return FieldInfo{name, r.type_of<float>(), false,
                     [member](Component* c) { return Value::from(static_cast<Tween*>(c)->*member); },
                     [member, name](Component* c, const Value& v) {
                         // The finite test is needed beside the sign test, because NaN < 0 is
                         // false and would pass. Zero is allowed; -0.5 throws before the
                         // assignment, so the member keeps its old value.
                         if (!std::isfinite(v.f) || v.f < 0)
                             throw std::runtime_error(name + " must be a number of seconds, 0 or more; found " +
                                                      std::to_string(v.f));
                         static_cast<Tween*>(c)->*member = v.f;
                     }};
}

}  // namespace

void register_tween_classes(engine::ClassRegistry& registry) {
    // The kinds and loop types are listed by hand, so a new enumerator needs an entry here before
    // a scene file can name it.
    registry.add_enum<TweenKind>("TweenKind", {{"scale", static_cast<int>(TweenKind::Scale)},
                                               {"move", static_cast<int>(TweenKind::Move)},
                                               {"rotate", static_cast<int>(TweenKind::Rotate)},
                                               {"fade", static_cast<int>(TweenKind::Fade)},
                                               {"punch_scale", static_cast<int>(TweenKind::PunchScale)}});
    std::vector<std::pair<std::string, int>> easings;
    // Names come from the curve table itself, so a curve added there can be used in scene files
    // without a change here.
    for (const auto& c : easing_curves()) easings.emplace_back(std::string(c.name), static_cast<int>(c.easing));
    registry.add_enum<Easing>("Easing", std::move(easings));
    registry.add_enum<LoopType>("LoopType", {{"restart", static_cast<int>(LoopType::Restart)},
                                             {"yoyo", static_cast<int>(LoopType::Yoyo)}});

    auto tween = registry.add<Tween>("Tween");
    tween.field("kind", &Tween::kind)
        .field("from", &Tween::from)
        .field("to", &Tween::to)
        .field("easing", &Tween::easing)
        .field("loop_type", &Tween::loop_type)
        .field("play_on_enable", &Tween::play_on_enable)
        .field("real_time", &Tween::real_time)
        .field("sound", &Tween::sound)
        .handler("restart", &Tween::restart)
        .handler("play", &Tween::play)
        .handler("stop", &Tween::stop);
    // A reference, so what is pushed below lands in the registered class and not in a copy.
    auto& fields = tween.info().fields;
    fields.push_back(seconds_field(registry, "duration", &Tween::duration));
    fields.push_back(seconds_field(registry, "delay", &Tween::delay));
    fields.push_back(FieldInfo{"loops", registry.type_of<std::int32_t>(), false,
                               [](Component* c) { return Value::from(static_cast<Tween*>(c)->loops); },
                               [](Component* c, const Value& v) {
                                   // Accepts -1 and everything from 1 up; 0 and -2 throw. Code
                                   // that sets the member directly skips this check, and sample_at
                                   // then treats 0 as one loop.
                                   if (v.i == 0 || v.i < -1)
                                       throw std::runtime_error("loops must be -1 (forever) or 1 or more; found " +
                                                                std::to_string(v.i));
                                   static_cast<Tween*>(c)->loops = v.i;
                               }});
    // Read-only state for the driver and tests.
    fields.push_back(FieldInfo{"playing", registry.type_of<bool>(), false,
                               [](Component* c) { return Value::from(static_cast<Tween*>(c)->is_playing()); },
                               nullptr});
    // Computed on every read from the elapsed time. It covers the current loop and not the whole
    // run: with two loops of 0.3 s and no delay, 0.45 s reads as 0.5.
    fields.push_back(FieldInfo{"progress", registry.type_of<float>(), false,
                               [](Component* c) { return Value::from(static_cast<Tween*>(c)->progress()); },
                               nullptr});
}

}  // namespace tween
