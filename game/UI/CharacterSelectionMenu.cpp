/*
 * Lets the player browse a character catalogue and buy or wear the entry on show. ShowCharacter is
 * the hub: it wraps the index and stores currChar and currentCharData, from which the refresh
 * methods redraw the button, details and lock, so it has to run before them. SelectChar works on
 * that same entry, pays for it if needed and saves its index under PREF_CHARACTER, where Start and
 * the button state look up the worn character. Ownership and coins come from UserManager; without
 * one, no character counts as owned and SelectChar stops early.
 */
#include "game/UI/CharacterSelectionMenu.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/store/Preferences.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Audio/AudioManager.h"
#include "game/Manager/EVENT_TRACKING.h"
#include "game/Manager/FirebaseManager.h"
#include "game/Manager/UserManager.h"
#include "game/Utilities/GameStatics.h"
#include "game/Utilities/PlayerPrefsManager.h"
#include "game/Utilities/Toast.h"

namespace game {

namespace {

constexpr float UNLOCK_FADE_SECONDS = 3;

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (label) label->text = text;
}

void SetSprite(const engine::Ref<engine::Image>& image, const std::vector<engine::Sprite>& list,
               CharacterRare rarity) {
    // The enum's value is the position in the list, so the sprites must stand in the order of
    // CharacterRare. A list too short for the rarity leaves the previous sprite in place.
    const auto index = static_cast<std::size_t>(rarity);
    if (image && index < list.size()) image->sprite = list[index];
}

}  // namespace

std::string MoveSpeedLabel(float moveSpeed) {
    // Both limits belong to the outer labels: 6 is Slow, 6.5 is Medium and 9 is Fast.
    if (moveSpeed <= 6) return "Slow";
    if (moveSpeed >= 9) return "Fast";
    return "Medium";
}

void CharacterSelectionMenu::Awake() {
    if (!selectionCanvas) selectionCanvas = GetComponent<engine::Canvas>();
}

void CharacterSelectionMenu::Start() {
    // A saved index that no longer fits the catalogue is brought back into range by ShowCharacter,
    // which changes what is shown but not the saved value.
    ShowCharacter(GetCurrCharIndex());
}

void CharacterSelectionMenu::OpenMenu() {
    if (selectionCanvas) selectionCanvas->SetEnabled(true);
    if (m_homePanel) m_homePanel->SetActive(false);
}

void CharacterSelectionMenu::CloseMenu() {
    if (selectionCanvas) selectionCanvas->SetEnabled(false);
    if (m_homePanel) m_homePanel->SetActive(true);
    // Raised last, so listeners find the canvas off and the home panel already back.
    onClose.Invoke();
}

void CharacterSelectionMenu::ShowNext() {
    PlayClick();
    // May run one past the end; ShowCharacter does the wrapping for both directions.
    ShowCharacter(currChar + 1);
}

void CharacterSelectionMenu::ShowPrevious() {
    PlayClick();
    ShowCharacter(currChar - 1);
}

int CharacterSelectionMenu::GetCurrCharIndex() const {
    return world().prefs().GetInt(CharacterDataSO::PREF_CHARACTER, 0);
}

bool CharacterSelectionMenu::CheckCurrentCharIsUnlocked() const {
    const UserManager* user = UserManager::Instance(world());
    // Asks about the entry on show, not the worn one, so currentCharData must be set first.
    return user && user->userData().HasCharacter(currentCharData.charName);
}

// Tests the level first and the death count second, and reports only the first unmet condition in
// `reason`, which is empty when the character is available. Price and ownership play no part here.
bool CharacterSelectionMenu::IsAvailable(const CharacterData& entry, std::string& reason) const {
    reason.clear();
    // The level reached is 0-based, the requirement a level number.
    if (PlayerPrefsManager::LevelReached(world().prefs()) + 1 < entry.unlocksAtLvl) {
        reason = fmt::format("Lv {}", entry.unlocksAtLvl);
        return false;
    }
    // Only a negative unLockDeathCount is a condition, and LifeCount must be at or below it: for
    // -50, a LifeCount of -50 passes and -49 fails with "-50 Death". Without a UserManager the
    // condition counts as unmet.
    if (entry.unLockDeathCount >= 0) return true;
    const UserManager* user = UserManager::Instance(world());
    if (user && user->userData().LifeCount <= entry.unLockDeathCount) return true;
    reason = fmt::format("{} Death", entry.unLockDeathCount);
    return false;
}

void CharacterSelectionMenu::ShowCharacter(int charNo) {
    // PlayUnlockEffect fades this group to 0, so it has to be made opaque again for the next
    // locked character.
    if (lockCharCanvasGroup) lockCharCanvasGroup->alpha = 1;
    if (!charData || charData->characterData.empty()) {
        engine::Log::Warning("CharacterSelectionMenu on {}: no character catalogue to show",
                             gameObject()->Path());
        return;
    }
    const int count = static_cast<int>(charData->characterData.size());
    // With 5 entries, 5 becomes 0 and -1 becomes 4. The empty catalogue was turned away above, as
    // it has no valid index to wrap to.
    if (charNo > count - 1) charNo = 0;
    if (charNo < 0) charNo = count - 1;
    currChar = charNo;
    currentCharData = charData->characterData[static_cast<std::size_t>(charNo)];
    if (charImg) charImg->sprite = currentCharData.charSprite;
    RefreshButton();
    RefreshDetails();
}

// The cases are tried in order and the first match wins, so an unmet requirement blocks the button
// even for a character already owned. Next come the worn character, an owned one, and last one
// still to be unlocked or bought.
void CharacterSelectionMenu::RefreshButton() {
    const bool available = IsAvailable(currentCharData, reasonLockCharacter);
    const bool owned = CheckCurrentCharIsUnlocked();
    bool interactable = true;
    bool selectLook = false;
    std::string label;
    if (!available) {
        interactable = false;
        label = LABEL_UNLOCK_REASON + reasonLockCharacter;
    } else if (owned && currChar == GetCurrCharIndex()) {
        selectLook = true;
        interactable = false;
        label = LABEL_SELECTED;
    } else if (owned) {
        selectLook = true;
        label = LABEL_SELECT;
    } else {
        // A price of 0 or less means the character is free, the same test SelectChar uses to skip
        // payment.
        label = currentCharData.price <= 0 ? LABEL_UNLOCK : LABEL_BUY;
    }
    if (selectBtnImage) selectBtnImage->sprite = selectLook ? spriteSelectBtn : spriteBuyBtn;
    if (selectBtn) selectBtn->interactable = interactable;
    SetText(selectBtnText, label);
}

void CharacterSelectionMenu::RefreshDetails() {
    SetText(charNameText, CharacterDisplayName(currentCharData.charName));
    SetText(moveSpeedText, MoveSpeedLabel(currentCharData.moveSpeed));
    SetText(jumpHeightText, fmt::format("{}", currentCharData.jumpForce));
    SetText(dashSpeedText, fmt::format("{}", currentCharData.dashSpeed));
    SetText(dashDurationText, fmt::format("{}", currentCharData.dashDuration));
    SetText(dashCooldownText, fmt::format("{}", currentCharData.dashCooldownDuration));
    SetText(m_priceText, fmt::format("{}", currentCharData.price));
    SetSprite(borderCharImg, listBorderSprite, currentCharData.rarity);
    SetSprite(bgCharImg, listBgSprite, currentCharData.rarity);
    SetSprite(bgCharNameImg, listBgSprite, currentCharData.rarity);
    SetSprite(bgCharStatImg, listBgSprite, currentCharData.rarity);
    RefreshLock();
}

void CharacterSelectionMenu::RefreshLock() {
    // Follows ownership and not availability: a character that could be bought right now still
    // shows its lock.
    if (lockCharGameObjet) lockCharGameObjet->SetActive(!CheckCurrentCharIsUnlocked());
}

// Buys the character on show if it is not owned yet, then wears it. Availability is not tested
// here; the method relies on RefreshButton having made the button inactive for a character whose
// requirement is unmet.
void CharacterSelectionMenu::SelectChar() {
    UserManager* user = UserManager::Instance(world());
    if (!user) {
        engine::Log::Warning("CharacterSelectionMenu on {}: no UserManager, nothing is bought or worn",
                             gameObject()->Path());
        return;
    }
    const std::string name = CharacterEnumName(currentCharData.charName);
    if (CheckCurrentCharIsUnlocked()) {
        PlayClick();
    } else {
        if (currentCharData.price <= 0) {
            // A free character is added without touching the coins and without a buy_skin event.
            user->AddUserCharacters(currentCharData.charName);
        } else if (user->userData().Coin < currentCharData.price) {
            PlayClick();
            Toast::Show(world(), GameStatics::NOT_ENOUGH_GOLD_MSG);
            RefreshLock();
            RefreshButton();
            return;
        } else {
            user->AddUserCoin(-currentCharData.price);
            user->AddUserCharacters(currentCharData.charName);
            FirebaseManager::PushEventClickUI(world(), ToString(EVENT_TRACKING::buy_skin), name);
        }
        // Reached by free unlocks and purchases alike, and takes the place of the click sound that
        // an owned character gets.
        PlayUnlockEffect();
    }
    FirebaseManager::PushEventClickUI(world(), ToString(EVENT_TRACKING::choose_skin), name);
    // Saved before the refreshes, because RefreshButton compares currChar with the stored index;
    // in the other order the button would still offer the character for selection.
    world().prefs().SetInt(CharacterDataSO::PREF_CHARACTER, currChar);
    RefreshDetails();
    RefreshLock();
    RefreshButton();
}

void CharacterSelectionMenu::PlayUnlockEffect() {
    if (AudioManager* audio = AudioManager::Instance(world())) audio->PlaySound(AudioType::levelFinish);
    if (unlockPs) unlockPs->Play();
    if (engine::CanvasGroup* group = lockCharCanvasGroup.Get()) {
        // Ends an earlier fade of the same group first, or two tweens would write its alpha at
        // once.
        engine::KillTweens(world(), group);
        engine::DOFade(
            group, [group] { return group->alpha; }, [group](const float& alpha) { group->alpha = alpha; },
            0.0f, UNLOCK_FADE_SECONDS);
    }
}

void CharacterSelectionMenu::PlayClick() {
    if (AudioManager* audio = AudioManager::Instance(world())) audio->PlaySound(AudioType::buttonClick);
}

// Besides the fields, the five actions are registered by name, so a call made through the registry
// depends on these strings and not on the C++ names.
TRICKSTEP_REGISTER_COMPONENT(CharacterSelectionMenu) {
    type.Field("listBorderSprite", &CharacterSelectionMenu::listBorderSprite)
        .Field("listBgSprite", &CharacterSelectionMenu::listBgSprite)
        .Field("spriteBuyBtn", &CharacterSelectionMenu::spriteBuyBtn)
        .Field("spriteSelectBtn", &CharacterSelectionMenu::spriteSelectBtn)
        .Field("unlockPs", &CharacterSelectionMenu::unlockPs)
        .Field("selectionCanvas", &CharacterSelectionMenu::selectionCanvas)
        .Field("charImg", &CharacterSelectionMenu::charImg)
        .Field("borderCharImg", &CharacterSelectionMenu::borderCharImg)
        .Field("bgCharImg", &CharacterSelectionMenu::bgCharImg)
        .Field("bgCharNameImg", &CharacterSelectionMenu::bgCharNameImg)
        .Field("bgCharStatImg", &CharacterSelectionMenu::bgCharStatImg)
        .Field("lockCharGameObjet", &CharacterSelectionMenu::lockCharGameObjet)
        .Field("lockCharCanvasGroup", &CharacterSelectionMenu::lockCharCanvasGroup)
        .Field("charNameText", &CharacterSelectionMenu::charNameText)
        .Field("moveSpeedText", &CharacterSelectionMenu::moveSpeedText)
        .Field("jumpHeightText", &CharacterSelectionMenu::jumpHeightText)
        .Field("dashSpeedText", &CharacterSelectionMenu::dashSpeedText)
        .Field("dashDurationText", &CharacterSelectionMenu::dashDurationText)
        .Field("dashCooldownText", &CharacterSelectionMenu::dashCooldownText)
        .Field("m_priceText", &CharacterSelectionMenu::m_priceText)
        .Field("selectBtn", &CharacterSelectionMenu::selectBtn)
        .Field("selectBtnImage", &CharacterSelectionMenu::selectBtnImage)
        .Field("selectBtnText", &CharacterSelectionMenu::selectBtnText)
        .Field("charData", &CharacterSelectionMenu::charData)
        .Field("m_homePanel", &CharacterSelectionMenu::m_homePanel)
        .Field("onClose", &CharacterSelectionMenu::onClose)
        .Method("OpenMenu", &CharacterSelectionMenu::OpenMenu)
        .Method("CloseMenu", &CharacterSelectionMenu::CloseMenu)
        .Method("ShowNext", &CharacterSelectionMenu::ShowNext)
        .Method("ShowPrevious", &CharacterSelectionMenu::ShowPrevious)
        .Method("SelectChar", &CharacterSelectionMenu::SelectChar);
}

}  // namespace game
