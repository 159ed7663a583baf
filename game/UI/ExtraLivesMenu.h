#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/Player/CharacterDataSO.h"

namespace engine {
class Button;
class Canvas;
class Text;
}  // namespace engine

namespace game {

// Trades fruit ("Foods") for lives of the life bank ("LifeCount"): the player builds an order
// with + and -, and completing it pays the fruit and adds the lives, up to the catalogue's bound.
// The order outlives closing the menu until it is completed or reset.
class ExtraLivesMenu : public engine::Behaviour {
public:
    // This object's canvas when left empty.
    engine::Ref<engine::Canvas> canvas;
    // Fruit per life; replaced on creation by the catalogue's FoodTradeForLivesFactor.
    int foodTradeFactor = 3;
    engine::Ref<engine::Text> totalLifeCount;
    engine::Ref<engine::Text> totalFoodCount;
    engine::Ref<engine::Text> buyingLifeCount;
    engine::Ref<engine::Text> deductingFoodCount;
    engine::Ref<engine::Button> increaseLifeCountBtn;
    engine::Ref<engine::Button> decreaseLifeCountBtn;
    CharacterCatalogueRef charData;
    // Lives in the pending order, and minus the fruit it will cost.
    int currLifeQty = 0;
    int currFoodQty = 0;

    void OpenMenu();
    void CloseMenu();
    // Adds one life to the order while the bound and the fruit allow one more.
    void IncreaseBuyingLifeCount();
    void DecreaseBuyingLifeCount();
    // Completes the order: the lives, then the fruit.
    void GetExtraLives();
    // Adds `count` to the bank while it is below the bound; the sum itself is not clamped.
    void GiveLife(int count);
    void ResetQty();
    // Whether the fruit and the bound allow one more life in the order.
    bool CanIncrease() const;

    void Awake() override;

private:
    int MaxLivesBound() const;
    void RefreshLabels();
    void RefreshButtons();
};

}  // namespace game
