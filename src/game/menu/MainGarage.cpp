/*
 * Lets the player browse the cars, buy one with coins and go on to the level panel with the chosen
 * one. carIndex ties the steps together: play sets it to the best owned car, nextCar and
 * previousCar move it round, and the price, the purchase and the slide read it. A browse takes two
 * calls in order, nextCar and then Next(true), or previousCar and then Next(false), because the
 * slide works out the outgoing car from the index already changed. Ownership and balance are read
 * from the preferences each time, not cached here.
 */
#include "game/menu/Main.h"

#include <algorithm>

#include "engine/Context.h"
#include "game/ObjectHelpers.h"
#include "game/menu/CarCatalog.h"
#include "game/saved_state/SavedStateKeys.h"

namespace game {

namespace keys = saved_state::keys;

namespace {

// All three spots share y and z, so a slide runs along x only: 12.5 units from the left side to
// the display spot, 9.5 from the right.
constexpr glm::vec3 kDisplaySpot{1.5f, -1, 0};
constexpr glm::vec3 kLeftSide{-11, -1, 0};
constexpr glm::vec3 kRightSide{11, -1, 0};

}  // namespace

engine::GameObject* Main::car(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(cars.size())) return nullptr;
    return cars[static_cast<std::size_t>(index)].get();
}

// ---------------------------------------------------------------- garage

void Main::play() {
    playGuiSound();
    FristCarSet();
    activateCurrentCar();
    // selectCar leaves a timer running that hides carPanel after two seconds; coming back within
    // that time would otherwise lose the panel just opened.
    cancel_invoke("deactiveCarPanel");
    set_active(carPanel, true);
    set_active(mainBack, false);
    set_active(carBack, true);
    set_active(mainPanel, false);
    set_active(topbar, true);
}

std::int32_t Main::best_owned_car() const {
    // Car 0 is the fallback and is not checked. The last hit wins, so owning 1 and 3 gives 3.
    std::int32_t best = 0;
    for (std::int32_t i = 1; i < static_cast<std::int32_t>(cars.size()); ++i)
        if (car_owned(prefs(), i)) best = i;
    return best;
}

void Main::show_on_turntable(std::int32_t index) {
    if (auto* shown = car(index)) {
        shown->set_active(true);
        shown->set_position(kDisplaySpot);
    }
}

void Main::FristCarSet() {
    carIndex = best_owned_car();
    for (auto& c : cars) set_active(c, false);
    show_on_turntable(carIndex);
    if (carNameText) carNameText->set_text(car_name(carIndex));
    if (carIndex > kLastBuyableCar) set_active(carPriceBtn, false);
}

void Main::activateCurrentCar() {
    if (auto* current = car(carIndex)) current->set_active(true);
    unlockCar();
}

void Main::unlockCar() {
    if (car_owned(prefs(), carIndex)) {
        set_active(selectBtn, true);
        set_active(purchaseBtn, false);
        set_active(carPriceBtn, false);
    } else {
        set_active(selectBtn, false);
        set_active(purchaseBtn, true);
        showPrice();
        set_active(carPriceBtn, true);
    }
}

void Main::showPrice() {
    if (carPriceTxt) carPriceTxt->set_text(std::to_string(_price()));
    // BUY says when the balance falls short; pressing it still answers as before (the message or the store).
    const std::int32_t balance = prefs().read(keys::Coins);
    // The shortfall is worked out in 64 bits, so a negative balance cannot overflow it. A price of
    // 500 against 120 coins reads NEED 380 MORE; an equal balance reads BUY.
    engine::GameObject* label = purchaseBtn ? purchaseBtn->find_child("Label") : nullptr;
    if (auto* t = label ? label->get_component<engine::Text>() : nullptr)
        t->set_text(balance >= _price() ? "BUY" : "NEED " + std::to_string(std::int64_t{_price()} - balance) + " MORE");
}

std::int32_t Main::_price() const { return car_price(carIndex); }

void Main::nextCar() {
    playGuiSound();
    const auto last = static_cast<std::int32_t>(cars.size()) - 1;
    carIndex = carIndex >= last ? 0 : carIndex + 1;
    activateCurrentCar();
}

void Main::previousCar() {
    playGuiSound();
    const auto last = static_cast<std::int32_t>(cars.size()) - 1;
    carIndex = carIndex <= 0 ? last : carIndex - 1;
    activateCurrentCar();
}

void Main::Next(bool next) {
    if (carNameText) carNameText->set_text(car_name(carIndex));
    // activateCurrentCar shows the price of any unowned car; past kLastBuyableCar it is hidden
    // again here, since purchaseCar sells none of those.
    if (carIndex > kLastBuyableCar) set_active(carPriceBtn, false);
    else if (!car_owned(prefs(), carIndex)) set_active(carPriceBtn, true);
    if (auto* current = car(carIndex)) current->set_position(next ? kLeftSide : kRightSide);
    invoke_repeating(next ? "Next" : "Back", 0.02, 0.02);
    // Both buttons stay locked until slide_step sees the car arrive: a change of carIndex in
    // mid-slide would swap the two cars being moved.
    if (BackBtn) BackBtn->interactable = false;
    if (nextBtn) nextBtn->interactable = false;
}

// One step of a slide: the new car moves to the display spot, the outgoing one off to the side.
void Main::slide_step(bool next) {
    const auto last = static_cast<std::int32_t>(cars.size()) - 1;
    // Undoes the index change with the same wrap: with five cars, going next from 4 lands on 0,
    // and the outgoing car is last, 4.
    std::int32_t outgoing_index = next ? (carIndex == 0 ? last : carIndex - 1) : (carIndex == last ? 0 : carIndex + 1);
    engine::GameObject* current = car(carIndex);
    engine::GameObject* outgoing = car(outgoing_index);
    if (!current) return;
    // Both cars cover the same distance per step, so on Back the new car arrives after 9.5 units
    // and the other is switched off about 3 short of its 12.5.
    if (glm::distance(current->position(), kDisplaySpot) < 0.1f) {
        if (outgoing) outgoing->set_active(false);
        if (BackBtn) BackBtn->interactable = true;
        if (nextBtn) nextBtn->interactable = true;
        cancel_invoke(next ? "Next" : "Back");
    }
    const auto step = static_cast<float>(30 * time().delta_time());
    current->set_position(move_towards(current->position(), kDisplaySpot, step));
    if (outgoing) outgoing->set_position(move_towards(outgoing->position(), next ? kRightSide : kLeftSide, step));
}

void Main::Next() { slide_step(true); }
void Main::Back() { slide_step(false); }

void Main::purchaseCar() {
    playGuiSound();
    const std::int32_t balance = prefs().read(keys::Coins);
    const std::int32_t price = _price();
    if (carIndex > kLastBuyableCar) {
        set_active(carPriceBtn, false);
        return;
    }
    if (balance < price) {
        if (coinTxt) restart_tween(engine::Ref<engine::GameObject>(&coinTxt->game_object()));
        showStore();
        return;
    }
    // Written before unlockCar, which reads the flag back to swap the buy button for the select
    // button.
    prefs().write(keys::car_owned(carIndex), 1);
    const std::int32_t left = balance - price;
    prefs().write(keys::Coins, left);
    if (coinTxt) coinTxt->set_text(std::to_string(left));
    unlockCar();
}

void Main::selectCar() {
    playGuiSound();
    // Doubles as an index below: 3 marks levels[3], and a value equal to totalLevels leaves no
    // marker.
    const std::int32_t p = prefs().read(keys::PlayedLevel);
    set_active(levelPanel, true);
    activateCurrentLevelPanel(p);
    restart_tween(levelImg);
    // The marker of the next level to play; a store edited by hand may name a level that is not there.
    if (p != totalLevels && p >= 0 && p < static_cast<std::int32_t>(levels.size())) {
        if (auto& button = levels[static_cast<std::size_t>(p)]; button && button->child(0))
            button->child(0)->set_active(true);
    }
    invoke("deactiveCarPanel", 2);
    set_active(carBack, false);
    prefs().write(keys::Player, carIndex);
    set_topbar_alpha(0.28f);
}

void Main::deactiveCarPanel() { set_active(carPanel, false); }

void Main::backCarPanel() {
    playGuiSound();
    set_active(mainPanel, true);
    set_active(carPanel, false);
    set_active(mainBack, true);
    set_active(carBack, false);
}

}  // namespace game
