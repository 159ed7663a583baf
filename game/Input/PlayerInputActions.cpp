/*
 * Loads the action asset and ties its "Player" and "UI" maps to typed views with one handler
 * method per action. All constructors end in the one that takes the asset, which calls Bind; Bind
 * looks up each name through Require and notes any miss in m_complete. The other methods pass
 * calls on to the asset or search its maps. Dispose ends this: from then on the methods find no
 * asset and return null, -1 or empty results.
 */
#include "game/Input/PlayerInputActions.h"

#include <utility>

#include "engine/core/Log.h"

namespace game {

PlayerInputActions::PlayerInputActions(const engine::AssetPaths& assets)
    : PlayerInputActions(engine::InputActionAsset::LoadResource(assets, RESOURCE)) {}

PlayerInputActions::PlayerInputActions(std::string_view jsonText, const std::string& file)
    : PlayerInputActions(engine::InputActionAsset::FromText(jsonText, file)) {}

PlayerInputActions::PlayerInputActions(std::unique_ptr<engine::InputActionAsset> asset)
    : m_asset(std::move(asset)) {
    // Bind uses the asset without a null check, so a null one is replaced by a default-built asset
    // first.
    if (!m_asset) m_asset = std::make_unique<engine::InputActionAsset>();
    Bind();
}

PlayerInputActions::~PlayerInputActions() {
    Dispose();
}

void PlayerInputActions::Bind() {
    // Starts as true because the checks below and Require only ever clear it.
    m_complete = true;
    engine::InputActionMap* player = m_asset->FindActionMap("Player");
    engine::InputActionMap* ui = m_asset->FindActionMap("UI");
    for (auto [map, name] : {std::pair{player, "Player"}, std::pair{ui, "UI"}}) {
        if (!map) {
            engine::Log::Error("{}: the game needs an action map \"{}\"", m_asset->file(), name);
            m_complete = false;
        }
    }
    // The order of both lists is a contract with the header: an action's position is the number
    // its accessor passes to action(), and the handler at the same position belongs to it. Dash is
    // third in both lists and is read as action(2). A new action has to go into both lists at the
    // same place, and the view's count has to grow with it.
    m_player.Bind(player,
                  {Require(player, "Move"), Require(player, "Jump"), Require(player, "Dash"),
                   Require(player, "SwordAttack"), Require(player, "BowAttack"), Require(player, "Pause")},
                  {&IPlayerActions::OnMove, &IPlayerActions::OnJump, &IPlayerActions::OnDash,
                   &IPlayerActions::OnSwordAttack, &IPlayerActions::OnBowAttack, &IPlayerActions::OnPause});
    m_ui.Bind(ui,
              {Require(ui, "Navigate"), Require(ui, "Submit"), Require(ui, "Cancel"), Require(ui, "Point"),
               Require(ui, "Click"), Require(ui, "ScrollWheel"), Require(ui, "MiddleClick"),
               Require(ui, "RightClick"), Require(ui, "TrackedDevicePosition"),
               Require(ui, "TrackedDeviceOrientation"), Require(ui, "Pause")},
              {&IUIActions::OnNavigate, &IUIActions::OnSubmit, &IUIActions::OnCancel, &IUIActions::OnPoint,
               &IUIActions::OnClick, &IUIActions::OnScrollWheel, &IUIActions::OnMiddleClick,
               &IUIActions::OnRightClick, &IUIActions::OnTrackedDevicePosition,
               &IUIActions::OnTrackedDeviceOrientation, &IUIActions::OnPause});
}

engine::InputAction* PlayerInputActions::Require(engine::InputActionMap* map, std::string_view name) {
    // A missing map was reported once for all its actions.
    if (!map) return nullptr;
    engine::InputAction* action = map->FindAction(name);
    if (!action) {
        engine::Log::Error("{}: the game needs an action \"{}/{}\"", m_asset->file(), map->name(), name);
        m_complete = false;
    }
    return action;
}

// The views are unbound while the asset still exists, since the actions they refer to belong to
// it. A second call returns at the first check, so the destructor may follow an explicit Dispose.
void PlayerInputActions::Dispose() {
    if (!m_asset) return;
    m_player.Unbind();
    m_ui.Unbind();
    m_asset.reset();
    m_complete = false;
    // The indexes point into the scheme list of the asset just destroyed, so they go back to "not
    // looked up".
    m_keyboardMouseSchemeIndex = m_gamepadSchemeIndex = m_touchSchemeIndex = -1;
}

std::string PlayerInputActions::bindingMask() const {
    return m_asset ? m_asset->bindingMask() : std::string();
}

void PlayerInputActions::SetBindingMask(std::string group) {
    if (m_asset) m_asset->SetBindingMask(std::move(group));
}

const std::vector<engine::InputActionAsset::ControlScheme>& PlayerInputActions::controlSchemes() const {
    // The method returns a reference, so the empty list must outlive the call; a static one does.
    static const std::vector<engine::InputActionAsset::ControlScheme> none;
    return m_asset ? m_asset->controlSchemes() : none;
}

bool PlayerInputActions::Contains(const engine::InputAction* action) const {
    if (!action || !m_asset) return false;
    for (const auto& map : m_asset->maps()) {
        for (const auto& own : map->actions()) {
            // Compares addresses, not names: an action of the same name from another asset does
            // not count.
            if (own.get() == action) return true;
        }
    }
    return false;
}

std::vector<engine::InputAction*> PlayerInputActions::actions() const {
    std::vector<engine::InputAction*> all;
    if (!m_asset) return all;
    for (const auto& map : m_asset->maps()) {
        for (const auto& action : map->actions()) all.push_back(action.get());
    }
    return all;
}

std::vector<const engine::InputBinding*> PlayerInputActions::bindings() const {
    std::vector<const engine::InputBinding*> all;
    if (!m_asset) return all;
    for (const auto& map : m_asset->maps()) {
        for (const auto& binding : map->bindings()) all.push_back(&binding);
    }
    return all;
}

void PlayerInputActions::Enable() {
    if (m_asset) m_asset->Enable();
}

void PlayerInputActions::Disable() {
    if (m_asset) m_asset->Disable();
}

// Despite its name, throwIfNotFound throws nothing: a miss is logged and null is returned either
// way. After Dispose the log line names RESOURCE, as there is no asset left to give its file.
engine::InputAction* PlayerInputActions::FindAction(std::string_view actionNameOrId,
                                                    bool throwIfNotFound) const {
    engine::InputAction* action = m_asset ? m_asset->FindAction(actionNameOrId) : nullptr;
    if (!action && throwIfNotFound) {
        engine::Log::Error("{}: no action \"{}\"", m_asset ? m_asset->file() : std::string(RESOURCE),
                           actionNameOrId);
    }
    return action;
}

// Filled mask fields must all match, and the first hit in asset order wins. The index restarts
// with each map: a match at position 2 of the second map returns 2 however many bindings the first
// one has, so the action is needed to tell the maps apart.
int PlayerInputActions::FindBinding(const BindingMask& mask, engine::InputAction*& action) const {
    action = nullptr;
    if (!m_asset) return -1;
    for (const auto& map : m_asset->maps()) {
        const auto& list = map->bindings();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const engine::InputBinding& b = list[i];
            if (!mask.path.empty() && b.path != mask.path) continue;
            if (!mask.action.empty() && b.action != mask.action) continue;
            // A binding that is in no group fails any mask that names one.
            if (!mask.group.empty() && (b.groupList.empty() || !b.InGroup(mask.group))) continue;
            action = map->FindAction(b.action);
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A found index is kept for later calls. A miss stays negative, so the name is searched again next
// time.
const engine::InputActionAsset::ControlScheme* PlayerInputActions::Scheme(std::string_view name,
                                                                          int& cachedIndex) const {
    if (!m_asset) return nullptr;
    if (cachedIndex < 0) cachedIndex = m_asset->FindControlSchemeIndex(name);
    if (cachedIndex < 0) return nullptr;
    return &m_asset->controlSchemes()[static_cast<std::size_t>(cachedIndex)];
}

const engine::InputActionAsset::ControlScheme* PlayerInputActions::KeyboardMouseScheme() const {
    return Scheme("Keyboard&Mouse", m_keyboardMouseSchemeIndex);
}

const engine::InputActionAsset::ControlScheme* PlayerInputActions::GamepadScheme() const {
    return Scheme("Gamepad", m_gamepadSchemeIndex);
}

const engine::InputActionAsset::ControlScheme* PlayerInputActions::TouchScheme() const {
    return Scheme("Touch", m_touchSchemeIndex);
}

}  // namespace game
