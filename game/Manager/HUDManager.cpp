/*
 * Keeps the coin and life counters in step with the user record, switches panels on and off, and
 * changes scenes. UserManager's events only signal a change; the handlers then read the current
 * values from its user data. The subscription follows this component's enabled state, with Start
 * as a second chance to make it. A background scene change runs as a coroutine on this object,
 * while the immediate one goes straight to the scene manager.
 */
#include "game/Manager/HUDManager.h"

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/render/Camera.h"
#include "engine/store/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Manager/TransitionSceneManager.h"
#include "game/Manager/UserManager.h"

namespace game {
namespace {

// A scene is named by the build list's name ("Menu") or by its path ("Scenes/Start Screen").
bool IsScene(const engine::SceneInfo& scene, const std::string& nameOrPath) {
    return scene.name == nameOrPath || scene.path == nameOrPath;
}

// Accepts a name or a path as IsScene does, but only among scenes that report themselves loaded;
// null when none matches. The world keeps ownership of the scene.
engine::Scene* LoadedScene(engine::World& world, const std::string& nameOrPath) {
    for (const auto& scene : world.loadedScenes()) {
        if (scene->isLoaded() && (scene->name() == nameOrPath || scene->path() == nameOrPath))
            return scene.get();
    }
    return nullptr;
}

}  // namespace

void HUDManager::Start() {
    // OnEnable may have run before a UserManager existed, so the subscription is tried again; it
    // does nothing if already made. The counters are then filled by hand below, because the events
    // report only later changes.
    Subscribe();
    world().device().SetVSync(false);
    world().device().SetTargetFrameRate(TARGET_FRAME_RATE);
    OnUserCoinChange();
    OnUserLivesChange();
    ShowHideLeftPanel(false);
    SetupCheatSection();
}

void HUDManager::OnEnable() {
    Subscribe();
}

void HUDManager::OnDisable() {
    Unsubscribe();
}

void HUDManager::Subscribe() {
    UserManager* user = UserManager::Instance(world());
    // The check for the same user makes repeated calls harmless: without it each call would add
    // another pair of handlers and overwrite the tokens needed to remove the first pair. When the
    // user manager has changed, the old handlers are removed first.
    if (!user || m_user.Get() == user) return;
    Unsubscribe();
    m_user = user;
    // The handlers capture a bare `this`, so they must not outlast this HUD; OnDisable removes
    // them.
    m_coinToken = user->UserCoinChange.Add([this] { OnUserCoinChange(); });
    m_livesToken = user->UserLivesChange.Add([this] { OnUserLivesChange(); });
}

void HUDManager::Unsubscribe() {
    // If the user manager is already gone there is no event to remove from, and only the stored
    // state is cleared. Clearing m_user is what lets the next Subscribe attach again.
    if (UserManager* user = m_user.Get()) {
        user->UserCoinChange.Remove(m_coinToken);
        user->UserLivesChange.Remove(m_livesToken);
    }
    m_user = nullptr;
    m_coinToken = m_livesToken = 0;
}

void HUDManager::OnUserCoinChange() {
    UserManager* user = UserManager::Instance(world());
    if (user && m_textCointQuantity) m_textCointQuantity->text = std::to_string(user->userData().Coin);
}

void HUDManager::OnUserLivesChange() {
    UserManager* user = UserManager::Instance(world());
    if (user && m_textCountLife) m_textCountLife->text = std::to_string(user->userData().LifeCount);
}

void HUDManager::SetupCheatSection() {
    // With the default start of 1, 1 % 5 is 1 and the section is hidden. The fourth tap brings the
    // count to 5 and shows it, the fifth makes 6 and hides it, and the ninth makes 10 and shows it
    // again.
    isEnableCheatSection = timeClickButtonOpenCheatSection % CHEAT_SECTION_UNLOCK_PERIOD == 0;
    if (CheatSectionGO) CheatSectionGO->SetActive(isEnableCheatSection);
}

void HUDManager::OnClickEnableCheatSection() {
    ++timeClickButtonOpenCheatSection;
    SetupCheatSection();
}

void HUDManager::ShowHideLeftPanel(bool isShow) {
    if (_leftPanel) _leftPanel->SetActive(isShow);
}

void HUDManager::LoadToScene(const std::string& sceneName) {
    world().scenes().LoadScene(sceneName);
}

void HUDManager::LoadToSceneAsync(const std::string& sceneName, float delayTime) {
    ShowHideLeftPanel(true);
    if (!gameObject()->activeInHierarchy()) {
        // A hidden HUD cannot run the routine; the change still happens, without the wait.
        LoadToScene(sceneName);
        return;
    }
    StartCoroutine(IEWaitForSceneLoad(sceneName, delayTime));
}

// The name is taken by value because the coroutine goes on after its caller has returned; a
// reference could dangle after the first wait.
engine::Routine HUDManager::IEWaitForSceneLoad(std::string sceneToLoad, float delayTime) {
    // Reloading the scene that is already active skips this block, so its event system object is
    // left alone here.
    if (!IsScene(world().scenes().GetActiveScene(), sceneToLoad)) {
        engine::Log::Warning(CHANGE_SCENE_MSG);
        // The pointer router itself is the engine's and outlives scenes; what a scene brings is
        // its own stand-in object, which must not pile up next to the incoming scene's.
        engine::Scene& active = world().ActiveScene();
        if (engine::GameObject* eventSystem = active.Find(EVENT_SYSTEM_OBJECT_NAME)) {
            engine::Log::Info(DESTROY_EVENT_SYSTEM_MSG);
            engine::Destroy(eventSystem);
        }
    }
    std::shared_ptr<engine::AsyncOperation> load = world().scenes().LoadSceneAsync(sceneToLoad);
    // A scene missing from the build list was already reported; there is nothing to wait for.
    if (!load) co_return;
    // Holds the loaded scene back while the curtain plays and the delay runs. This must be set
    // before the first wait, or the scene could come in as soon as it is ready.
    load->allowSceneActivation = false;
    if (TransitionSceneManager* transition = TransitionSceneManager::Instance(world()))
        transition->StartTransition2(nullptr);
    co_await engine::WaitForSeconds(delayTime);
    // The delay is a minimum, not the total time: with a delay of 1 s and a load of 3 s, the wait
    // below still lasts about 2 s more.
    load->allowSceneActivation = true;
    // A named awaiter: GCC 12 destroys non-trivial temporaries of a co_await operand twice.
    const engine::AsyncOperation* operation = load.get();
    // The raw pointer stays valid because `load`, which shares ownership of the operation, lives
    // in the coroutine until it ends.
    engine::WaitUntil untilLoaded([operation] { return operation->isDone(); });
    co_await untilLoaded;
    // If no loaded scene matches, the active scene is left as it is.
    if (engine::Scene* loaded = LoadedScene(world(), sceneToLoad)) world().SetActiveScene(*loaded);
}

glm::vec3 HUDManager::CenterPosition() const {
    const engine::Camera* camera = engine::Camera::main(world());
    if (!camera) return glm::vec3(0.0f);
    // The coin effect measures in canvas units from the centre of the picture, y up.
    const glm::vec2 screen = camera->WorldToScreenPoint(camera->transform()->position());
    const engine::RectI& view = engine::Canvas::viewport(world());
    float factor = 1.0f;
    // The scale comes from the canvas that holds the coin counter. Without a counter or canvas it
    // stays 1, and the result is in unscaled screen units.
    if (m_textCointQuantity) {
        const engine::RectTransform* rect = m_textCointQuantity->rectTransform();
        if (const engine::Canvas* canvas = rect ? rect->canvas() : nullptr) factor = canvas->scaleFactor();
    }
    // A zero scale would divide by zero below and a negative one would mirror the position, so
    // both count as 1.
    if (factor <= 0) factor = 1.0f;
    // The y difference is taken the other way round because screen y grows downwards here. With a
    // viewport of 1920 x 1080 at the origin, a scale of 2 and a screen point of (1160, 440), x is
    // (1160 - 960) / 2 = 100 and y is (540 - 440) / 2 = 50.
    return {(screen.x - (static_cast<float>(view.x) + static_cast<float>(view.w) * 0.5f)) / factor,
            ((static_cast<float>(view.y) + static_cast<float>(view.h) * 0.5f) - screen.y) / factor, 0.0f};
}

engine::Transform* HUDManager::GetGoldTransform() const {
    return m_textCointQuantity ? m_textCointQuantity->transform() : nullptr;
}

TRICKSTEP_REGISTER_COMPONENT(HUDManager) {
    type.Field("IsPersistence", &HUDManager::IsPersistence)
        .Field("isEnableCheatSection", &HUDManager::isEnableCheatSection)
        .Field("timeClickButtonOpenCheatSection", &HUDManager::timeClickButtonOpenCheatSection)
        .Field("CheatSectionGO", &HUDManager::CheatSectionGO)
        .Field("_leftPanel", &HUDManager::_leftPanel)
        .Field("m_textCountLife", &HUDManager::m_textCountLife)
        .Field("m_textCointQuantity", &HUDManager::m_textCointQuantity)
        .Method("LoadToScene", &HUDManager::LoadToScene)
        .Method("ShowHideLeftPanel", &HUDManager::ShowHideLeftPanel)
        .Method("OnClickEnableCheatSection", &HUDManager::OnClickEnableCheatSection)
        .Method("OnUserCoinChange", &HUDManager::OnUserCoinChange)
        .Method("OnUserLivesChange", &HUDManager::OnUserLivesChange);
}

}  // namespace game
