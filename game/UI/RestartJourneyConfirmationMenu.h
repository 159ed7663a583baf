#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Canvas;
}

namespace game {

// Asks before starting the journey again: confirming resets the older level statuses, the
// chosen character, the menu life balance and the fruit, and returns to the start screen. The
// level reached and the user record stay.
class RestartJourneyConfirmationMenu : public engine::Behaviour {
public:
    static inline const std::string START_SCENE = "Scenes/Start Screen";
    static inline const std::string PREF_CHARACTER = "Character";
    static inline const std::string PREF_LIFE_COUNT = "LifeCount";
    static inline const std::string PREF_FOODS = "Foods";
    static constexpr int START_LIFE_COUNT = 3;

    engine::Ref<engine::Canvas> confirmationCanvas;

    void OpenConfirmationPanel();
    void OnReject();
    void OnConfirm();
};

}  // namespace game
