/*
 * Offers level jumps and a jump cheat through buttons and keys, handing the actual work to the
 * play scene manager and the player's movement. Awake subscribes to the three level buttons and
 * OnDestroy removes those same subscriptions by token. The manager is looked up on each use, so a
 * level command does nothing when no play scene manager exists.
 */
#include "game/Cheat/CHEAT.h"

#include <charconv>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/Manager/PlaySceneManager.h"
#include "game/Player/PlayerMovement.h"
#include "game/Utilities/CoinFlight.h"

namespace game {
namespace {

// Succeeds only if the whole text is one integer that fits an int: "12" gives 12, while "12a", "
// 3" and empty text are refused. A minus sign is accepted, so the level's range is not checked
// here.
bool ParseLevel(std::string_view text, int& level) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

void CHEAT::Awake() {
    Singleton<CHEAT>::Awake();
    // On waking rather than before the first frame: a press in the frame the hidden section
    // shows must not be undone.
    isEnableCheatMode = false;
    if (engine::Text* label = cheatSwitchTxt.Get()) label->text = std::string(GOD_MODE_LABEL) + "False";
    if (engine::Button* next = m_buttonNextLevel.Get())
        m_nextToken = next->clicked.Add([this] { NextLevel(); });
    if (engine::Button* previous = m_buttonPreviousLevel.Get())
        m_previousToken = previous->clicked.Add([this] { PreviousLevel(); });
    if (engine::Button* goTo = m_buttonGoToLevel.Get())
        m_goToToken = goTo->clicked.Add([this] { GoToLevel(); });
}

// The handlers capture this, so they must come off any button that outlives this object; a button
// already gone is skipped.
void CHEAT::OnDestroy() {
    if (engine::Button* next = m_buttonNextLevel.Get()) next->clicked.Remove(m_nextToken);
    if (engine::Button* previous = m_buttonPreviousLevel.Get()) previous->clicked.Remove(m_previousToken);
    if (engine::Button* goTo = m_buttonGoToLevel.Get()) goTo->clicked.Remove(m_goToToken);
    Singleton<CHEAT>::OnDestroy();
}

void CHEAT::Update() {
    const engine::Input input(world());
    // Reacts to the key's release, so holding it down does not run through several levels.
    if (input.GetKeyUp(engine::Key::Q)) PreviousLevel();
    if (input.GetKeyUp(engine::Key::E)) NextLevel();
}

// Searches the scene only while the cached reference is empty, and may still return null when no
// player exists.
PlayerMovement* CHEAT::playerMovement() {
    if (!m_playerMovement) m_playerMovement = world().FindObjectOfType<PlayerMovement>();
    return m_playerMovement.Get();
}

// The coins fly on every press, whether it turns the mode on or off. The flag flips before the
// label and the player's movement are updated, so both receive the new state.
void CHEAT::SwitchOnOffCheat() {
    FlyCoinsToCounter(world(), COINS_SHOWN_PER_PRESS, COINS_PER_PRESS);
    isEnableCheatMode = !isEnableCheatMode;
    if (engine::Text* label = cheatSwitchTxt.Get())
        label->text = std::string(GOD_MODE_LABEL) + (isEnableCheatMode ? " True" : " False");
    if (PlayerMovement* movement = playerMovement()) movement->JumpCheat(isEnableCheatMode);
}

void CHEAT::NextLevel() {
    if (PlaySceneManager* play = PlaySceneManager::Instance(world())) play->NextLevel();
}

void CHEAT::PreviousLevel() {
    if (PlaySceneManager* play = PlaySceneManager::Instance(world())) play->PrevLevel();
}

void CHEAT::GoToLevel() {
    PlaySceneManager* play = PlaySceneManager::Instance(world());
    if (!play) return;
    // Without an input field the text is empty, which ParseLevel refuses, so that case ends in the
    // same logged error.
    const std::string& text = levelInputField ? levelInputField->text : std::string();
    int level = 0;
    if (!ParseLevel(text, level)) {
        engine::Log::Error("CHEAT: the level field holds \"{}\", not a decimal level number; no level change",
                           text);
        return;
    }
    play->GoToLevel(level);
}

TRICKSTEP_REGISTER_COMPONENT(CHEAT) {
    type.Field("IsPersistence", &CHEAT::IsPersistence)
        .Field("m_playerMovement", &CHEAT::m_playerMovement)
        .Field("isEnableCheatMode", &CHEAT::isEnableCheatMode)
        .Field("cheatSwitch", &CHEAT::cheatSwitch)
        .Field("cheatSwitchTxt", &CHEAT::cheatSwitchTxt)
        .Field("m_buttonNextLevel", &CHEAT::m_buttonNextLevel)
        .Field("m_buttonPreviousLevel", &CHEAT::m_buttonPreviousLevel)
        .Field("m_buttonGoToLevel", &CHEAT::m_buttonGoToLevel)
        .Field("levelInputField", &CHEAT::levelInputField)
        .Method("SwitchOnOffCheat", &CHEAT::SwitchOnOffCheat)
        .Method("NextLevel", &CHEAT::NextLevel)
        .Method("PreviousLevel", &CHEAT::PreviousLevel)
        .Method("GoToLevel", &CHEAT::GoToLevel);
}

}  // namespace game
