/*
 * Builds an order of lives against fruit and settles it in the stored life bank. Increase and
 * Decrease change only the two pending quantities, and GetExtraLives writes the result to the
 * preferences and empties the order. Each of these then refreshes the labels and buttons. While
 * the factor stays the same, currFoodQty equals minus currLifeQty times foodTradeFactor.
 */
#include "game/UI/ExtraLivesMenu.h"

#include <cstdlib>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/store/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/Utilities/LifeBank.h"
#include "game/Utilities/SaturatingAdd.h"

namespace game {

namespace {

void SetNumber(const engine::Ref<engine::Text>& label, int value) {
    if (label) label->text = std::to_string(value);
}

}  // namespace

// The factor set on the component stays in force when there is no catalogue or when the
// catalogue's value is below 1.
void ExtraLivesMenu::Awake() {
    if (!canvas) canvas = GetComponent<engine::Canvas>();
    if (!charData) return;
    const int factor = charData->playerLifeData.FoodTradeForLivesFactor;
    // A life for no fruit would hand out the whole bound for nothing.
    if (factor < 1) {
        engine::Log::Error(
            "{}: /playerLifeData/FoodTradeForLivesFactor is {}, expected 1 or more; {} fruit a life kept",
            CharacterDataSO::PATH, factor, foodTradeFactor);
        return;
    }
    foodTradeFactor = factor;
}

// Without a catalogue the bound is 0, so CanIncrease is false.
int ExtraLivesMenu::MaxLivesBound() const {
    return charData ? charData->playerLifeData.MaxLivesBound : 0;
}

// Refreshes on opening because the stored lives and fruit can change while the menu is closed.
void ExtraLivesMenu::OpenMenu() {
    if (canvas) canvas->SetEnabled(true);
    RefreshLabels();
    RefreshButtons();
}

void ExtraLivesMenu::CloseMenu() {
    if (canvas) canvas->SetEnabled(false);
}

bool ExtraLivesMenu::CanIncrease() const {
    const long long foods = LifeBank::Foods(world().prefs());
    // Asks whether the fruit left after one more life still covers the order so far. With 10 fruit
    // at 3 a life, 7 covers 0, 3 and 6 but not 9, so the order stops at three lives. The 64-bit
    // type keeps the subtraction from overflowing.
    return currLifeQty < MaxLivesBound() && foods - foodTradeFactor >= std::llabs(currFoodQty);
}

void ExtraLivesMenu::IncreaseBuyingLifeCount() {
    // The button is off when this is false; a call that still comes must not order fruit the
    // player does not have, which the completed order would take below zero.
    if (!CanIncrease()) return;
    currLifeQty += 1;
    currFoodQty -= foodTradeFactor;
    RefreshLabels();
    RefreshButtons();
}

void ExtraLivesMenu::DecreaseBuyingLifeCount() {
    // Stops at an empty order; going on would make the lives negative and the fruit cost positive.
    if (currLifeQty <= 0) return;
    currLifeQty -= 1;
    currFoodQty += foodTradeFactor;
    RefreshLabels();
    RefreshButtons();
}

void ExtraLivesMenu::GetExtraLives() {
    GiveLife(currLifeQty);
    engine::PreferencesStore& prefs = world().prefs();
    // The pending fruit is already negative, so the sign is set explicitly: an order of two lives
    // at 3 fruit holds -6 and adds -6 to the store.
    prefs.SetInt(LifeBank::PREF_FOODS, SaturatingAdd(LifeBank::Foods(prefs), -std::abs(currFoodQty)));
    // Cleared only after both amounts are used; left in place, the same order would be settled
    // again on the next call.
    currLifeQty = 0;
    currFoodQty = 0;
    RefreshLabels();
    RefreshButtons();
}

void ExtraLivesMenu::GiveLife(int count) {
    engine::PreferencesStore& prefs = world().prefs();
    const int lives = LifeBank::Get(prefs);
    if (lives < MaxLivesBound()) prefs.SetInt(LifeBank::PREF_LIFE_COUNT, SaturatingAdd(lives, count));
}

// Clears the numbers without touching the labels or buttons, which follow at the next refresh,
// such as the one in OpenMenu.
void ExtraLivesMenu::ResetQty() {
    currLifeQty = 0;
    currFoodQty = 0;
}

void ExtraLivesMenu::RefreshLabels() {
    SetNumber(totalLifeCount, LifeBank::Get(world().prefs()));
    SetNumber(totalFoodCount, LifeBank::Foods(world().prefs()));
    SetNumber(buyingLifeCount, currLifeQty);
    SetNumber(deductingFoodCount, currFoodQty);
}

void ExtraLivesMenu::RefreshButtons() {
    if (decreaseLifeCountBtn) decreaseLifeCountBtn->interactable = currLifeQty > 0;
    if (increaseLifeCountBtn) increaseLifeCountBtn->interactable = CanIncrease();
}

TRICKSTEP_REGISTER_COMPONENT(ExtraLivesMenu) {
    type.Field("canvas", &ExtraLivesMenu::canvas)
        .Field("foodTradeFactor", &ExtraLivesMenu::foodTradeFactor)
        .Field("totalLifeCount", &ExtraLivesMenu::totalLifeCount)
        .Field("totalFoodCount", &ExtraLivesMenu::totalFoodCount)
        .Field("buyingLifeCount", &ExtraLivesMenu::buyingLifeCount)
        .Field("deductingFoodCount", &ExtraLivesMenu::deductingFoodCount)
        .Field("increaseLifeCountBtn", &ExtraLivesMenu::increaseLifeCountBtn)
        .Field("decreaseLifeCountBtn", &ExtraLivesMenu::decreaseLifeCountBtn)
        .Field("charData", &ExtraLivesMenu::charData)
        .Method("OpenMenu", &ExtraLivesMenu::OpenMenu)
        .Method("CloseMenu", &ExtraLivesMenu::CloseMenu)
        .Method("IncreaseBuyingLifeCount", &ExtraLivesMenu::IncreaseBuyingLifeCount)
        .Method("DecreaseBuyingLifeCount", &ExtraLivesMenu::DecreaseBuyingLifeCount)
        .Method("GetExtraLives", &ExtraLivesMenu::GetExtraLives)
        .Method("GiveLife", &ExtraLivesMenu::GiveLife)
        .Method("ResetQty", &ExtraLivesMenu::ResetQty);
}

}  // namespace game
