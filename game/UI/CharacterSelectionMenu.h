#pragma once

#include <string>
#include <vector>

#include "engine/core/CallList.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "game/Player/CharacterDataSO.h"

namespace engine {
class Button;
class Canvas;
class CanvasGroup;
class GameObject;
class Image;
class ParticleSystem;
class Text;
}  // namespace engine

namespace game {

// The character menu of the start scene: browse the catalogue, buy or unlock the entry on show
// and wear it. An entry may wait for a level reached or for the play life counter to fall to a
// number of deaths; its one action button says why.
class CharacterSelectionMenu : public engine::Behaviour {
public:
    static inline const std::string LABEL_SELECTED = "SELECTED";
    static inline const std::string LABEL_SELECT = "SELECT";
    static inline const std::string LABEL_UNLOCK = "UNLOCK";
    static inline const std::string LABEL_BUY = "BUY";
    static inline const std::string LABEL_UNLOCK_REASON = "Unlock ";

    // Indexed by CharacterRare.
    std::vector<engine::Sprite> listBorderSprite;
    std::vector<engine::Sprite> listBgSprite;
    engine::Sprite spriteBuyBtn;
    engine::Sprite spriteSelectBtn;
    engine::Ref<engine::ParticleSystem> unlockPs;
    // Taken from the menu's own object on creation when unset.
    engine::Ref<engine::Canvas> selectionCanvas;
    engine::Ref<engine::Image> charImg;
    engine::Ref<engine::Image> borderCharImg;
    engine::Ref<engine::Image> bgCharImg;
    engine::Ref<engine::Image> bgCharNameImg;
    engine::Ref<engine::Image> bgCharStatImg;
    engine::Ref<engine::GameObject> lockCharGameObjet;
    engine::Ref<engine::CanvasGroup> lockCharCanvasGroup;
    engine::Ref<engine::Text> charNameText;
    engine::Ref<engine::Text> moveSpeedText;
    engine::Ref<engine::Text> jumpHeightText;
    engine::Ref<engine::Text> dashSpeedText;
    engine::Ref<engine::Text> dashDurationText;
    engine::Ref<engine::Text> dashCooldownText;
    engine::Ref<engine::Text> m_priceText;
    engine::Ref<engine::Button> selectBtn;
    engine::Ref<engine::Image> selectBtnImage;
    engine::Ref<engine::Text> selectBtnText;
    CharacterCatalogueRef charData;
    // The start menu's home panel, hidden while this menu is open.
    engine::Ref<engine::GameObject> m_homePanel;
    engine::CallList onClose;

    int currChar = 0;
    CharacterData currentCharData;
    // Why the entry on show cannot be taken ("Lv 12", "-10 Death"); empty when it can.
    std::string reasonLockCharacter;

    void OpenMenu();
    void CloseMenu();
    void ShowNext();
    void ShowPrevious();
    // The action button: wear an owned entry, unlock a free one, or buy one.
    void SelectChar();
    // The "Character" preference, default 0.
    int GetCurrCharIndex() const;
    bool CheckCurrentCharIsUnlocked() const;
    // Whether the entry can be taken now; otherwise `reason` says what it waits for.
    bool IsAvailable(const CharacterData& entry, std::string& reason) const;

    void Awake() override;
    void Start() override;

    // Shows entry `charNo`, wrapping around past either end of the catalogue.
    void ShowCharacter(int charNo);

private:
    void RefreshButton();
    void RefreshDetails();
    void RefreshLock();
    void PlayUnlockEffect();
    void PlayClick();
};

// "Slow" at 6 or less, "Fast" at 9 or more, "Medium" between.
std::string MoveSpeedLabel(float moveSpeed);

}  // namespace game
