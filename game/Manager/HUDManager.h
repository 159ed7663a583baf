#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/Utilities/Singleton.h"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine

namespace game {

class UserManager;

// The heads-up display: coin and life counters, the hidden developer section, and the scene
// changes of the game (at once, or in the background behind the transition curtain). It also
// gives the coin fly effect its two anchors: the screen centre and the coin counter.
class HUDManager : public Singleton<HUDManager> {
public:
    // Taps on the hidden button that toggle the developer section: it shows at every multiple.
    static constexpr int CHEAT_SECTION_UNLOCK_PERIOD = 5;
    static constexpr int TARGET_FRAME_RATE = 60;
    // The warning and info lines of a change to another scene.
    static inline const std::string CHANGE_SCENE_MSG = "=== Change to diff scene async, Destroy even system ";
    static inline const std::string DESTROY_EVENT_SYSTEM_MSG = "=== Destroy Event System OK ";
    // A root object of this name stands for the scene's own UI event system.
    static constexpr const char* EVENT_SYSTEM_OBJECT_NAME = "EventSystem";

    bool isEnableCheatSection = false;
    // Starts off a multiple of the period, so the section is hidden until the taps reach one.
    int timeClickButtonOpenCheatSection = 1;
    engine::Ref<engine::GameObject> CheatSectionGO;
    engine::Ref<engine::GameObject> _leftPanel;
    engine::Ref<engine::Text> m_textCountLife;
    engine::Ref<engine::Text> m_textCointQuantity;

    // Switches scene at the end of this frame.
    void LoadToScene(const std::string& sceneName);
    // Shows the left panel, then loads the scene in the background behind the curtain and lets
    // it in after `delayTime` seconds of game time.
    void LoadToSceneAsync(const std::string& sceneName, float delayTime);
    // The centre of the main camera's view, in the coin fly effect's space.
    glm::vec3 CenterPosition() const;
    // The coin counter's transform (where coins fly to); null without a counter.
    engine::Transform* GetGoldTransform() const;
    void ShowHideLeftPanel(bool isShow);
    void OnClickEnableCheatSection();
    void OnUserCoinChange();
    void OnUserLivesChange();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine IEWaitForSceneLoad(std::string sceneToLoad, float delayTime);
    void SetupCheatSection();
    // Listens to the user record's changes once; the user manager may wake after this HUD.
    void Subscribe();
    void Unsubscribe();

    engine::Ref<UserManager> m_user;
    engine::Event<>::Token m_coinToken = 0;
    engine::Event<>::Token m_livesToken = 0;
};

}  // namespace game
