#include "tween/TweenSystem.h"

#include <algorithm>
#include <cassert>

#include "engine/Context.h"
#include "engine/time/Time.h"
#include "tween/Tween.h"

namespace tween {

void TweenSystem::add(Tween& tween) {
    if (tween.system_.lock().get() == this) return;
    tween.system_ = weak_from_this();
    tween.slot_ = tweens_.size();
    tweens_.push_back(&tween);
}

void TweenSystem::remove(Tween& tween) {
    if (tween.system_.lock().get() != this) return;
    assert(tween.slot_ < tweens_.size() && tweens_[tween.slot_] == &tween);
    // Leave a hole: removal may happen while the list is being walked. The next step closes it.
    tweens_[tween.slot_] = nullptr;
    holes_ = true;
    tween.system_.reset();
}

std::size_t TweenSystem::registered_count() const {
    return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](Tween* t) { return t; }));
}

void TweenSystem::compact() {
    if (!holes_) return;
    std::erase(tweens_, nullptr);
    for (std::size_t i = 0; i < tweens_.size(); ++i) tweens_[i]->slot_ = i;
    holes_ = false;
}

void TweenSystem::step() {
    compact();
    const auto& time = engine_.time();
    const double scaled = time.delta_time();
    const double unscaled = time.unscaled_delta_time();
    // By index: a tween enabled during the walk is appended and still counted correctly.
    for (std::size_t i = 0; i < tweens_.size(); ++i)
        if (Tween* t = tweens_[i]) t->advance(scaled, unscaled);
}

TweenSystem& install(engine::Context& engine) {
    if (auto* existing = engine.find_service<TweenSystem>()) return *existing;
    auto system = std::make_shared<TweenSystem>(engine);
    engine.provide<TweenSystem>(*system);
    // The system's step owns it, so it lives exactly as long as the engine's list of systems, which
    // outlasts every scene object the engine tears down.
    engine.add_system(engine::FramePhase::Tweens, [system] { system->step(); });
    return *system;
}

}  // namespace tween
