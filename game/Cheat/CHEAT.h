#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/Utilities/Singleton.h"

namespace engine {
class Button;
class InputField;
class Text;
}  // namespace engine

namespace game {

class PlayerMovement;

// The developer panel of the play scene's hidden HUD section: god mode (no death, endless air
// jumps, a quicker and faster dash), coins, and level changes by buttons, a level-number field
// and the keys Q (previous) and E (next). The keys work while the panel shows, so a player who
// never opened the section cannot change levels by accident.
class CHEAT : public Singleton<CHEAT> {
public:
    static constexpr const char* GOD_MODE_LABEL = "God mode:";
    static constexpr int COINS_SHOWN_PER_PRESS = 1000;
    static constexpr int COINS_PER_PRESS = 500;

    // Found in the scene at first use when left empty.
    engine::Ref<PlayerMovement> m_playerMovement;
    bool isEnableCheatMode = false;
    engine::Ref<engine::Button> cheatSwitch;
    engine::Ref<engine::Text> cheatSwitchTxt;
    engine::Ref<engine::Button> m_buttonNextLevel;
    engine::Ref<engine::Button> m_buttonPreviousLevel;
    engine::Ref<engine::Button> m_buttonGoToLevel;
    engine::Ref<engine::InputField> levelInputField;

    PlayerMovement* playerMovement();

    void SwitchOnOffCheat();
    void NextLevel();
    void PreviousLevel();
    // Goes to the level the field names; text that is not a decimal integer changes nothing.
    void GoToLevel();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Event<>::Token m_nextToken = 0;
    engine::Event<>::Token m_previousToken = 0;
    engine::Event<>::Token m_goToToken = 0;
};

}  // namespace game
