#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputBinding.h"
#include "game/Input/ActionMapView.h"

namespace game {

// Receives every phase of the "Player" map's actions.
class IPlayerActions {
public:
    using Context = engine::InputAction::CallbackContext;
    virtual ~IPlayerActions() = default;
    virtual void OnMove(const Context& context) = 0;
    virtual void OnJump(const Context& context) = 0;
    virtual void OnDash(const Context& context) = 0;
    virtual void OnSwordAttack(const Context& context) = 0;
    virtual void OnBowAttack(const Context& context) = 0;
    virtual void OnPause(const Context& context) = 0;
};

// Receives every phase of the "UI" map's actions.
class IUIActions {
public:
    using Context = engine::InputAction::CallbackContext;
    virtual ~IUIActions() = default;
    virtual void OnNavigate(const Context& context) = 0;
    virtual void OnSubmit(const Context& context) = 0;
    virtual void OnCancel(const Context& context) = 0;
    virtual void OnPoint(const Context& context) = 0;
    virtual void OnClick(const Context& context) = 0;
    virtual void OnScrollWheel(const Context& context) = 0;
    virtual void OnMiddleClick(const Context& context) = 0;
    virtual void OnRightClick(const Context& context) = 0;
    virtual void OnTrackedDevicePosition(const Context& context) = 0;
    virtual void OnTrackedDeviceOrientation(const Context& context) = 0;
    virtual void OnPause(const Context& context) = 0;
};

// What FindBinding looks for; empty fields match any binding.
struct BindingMask {
    std::string path;
    std::string group;
    std::string action;
};

// The typed face of the game's action asset "PlayerInputActions": its two maps, each action by
// name, and its three control schemes. Every map and action the game names is looked up once on
// construction; a missing one gives one error line (file and name) and reads as null.
class PlayerInputActions {
public:
    static constexpr std::string_view RESOURCE = "Input/PlayerInputActions";

    class PlayerActions : public ActionMapView<IPlayerActions, 6> {
    public:
        engine::InputAction* Move() const { return action(0); }
        engine::InputAction* Jump() const { return action(1); }
        engine::InputAction* Dash() const { return action(2); }
        engine::InputAction* SwordAttack() const { return action(3); }
        engine::InputAction* BowAttack() const { return action(4); }
        engine::InputAction* Pause() const { return action(5); }

    private:
        friend class PlayerInputActions;
    };

    class UIActions : public ActionMapView<IUIActions, 11> {
    public:
        engine::InputAction* Navigate() const { return action(0); }
        engine::InputAction* Submit() const { return action(1); }
        engine::InputAction* Cancel() const { return action(2); }
        engine::InputAction* Point() const { return action(3); }
        engine::InputAction* Click() const { return action(4); }
        engine::InputAction* ScrollWheel() const { return action(5); }
        engine::InputAction* MiddleClick() const { return action(6); }
        engine::InputAction* RightClick() const { return action(7); }
        engine::InputAction* TrackedDevicePosition() const { return action(8); }
        engine::InputAction* TrackedDeviceOrientation() const { return action(9); }
        engine::InputAction* Pause() const { return action(10); }

    private:
        friend class PlayerInputActions;
    };

    // The asset from Resources/Input/PlayerInputActions.json of the assets folder.
    explicit PlayerInputActions(const engine::AssetPaths& assets);
    // The asset from JSON text; `file` names it in error lines.
    PlayerInputActions(std::string_view jsonText, const std::string& file);
    explicit PlayerInputActions(std::unique_ptr<engine::InputActionAsset> asset);
    ~PlayerInputActions();
    PlayerInputActions(const PlayerInputActions&) = delete;
    PlayerInputActions& operator=(const PlayerInputActions&) = delete;

    // Null once disposed.
    engine::InputActionAsset* asset() const { return m_asset.get(); }
    // Destroys the asset; every accessor reads null afterwards.
    void Dispose();
    // True when every map and action the game names was found.
    bool complete() const { return m_complete; }

    // A control scheme's binding group that limits every map ("" for all bindings).
    std::string bindingMask() const;
    void SetBindingMask(std::string group);
    const std::vector<engine::InputActionAsset::ControlScheme>& controlSchemes() const;
    bool Contains(const engine::InputAction* action) const;
    // Every action, map by map in asset order.
    std::vector<engine::InputAction*> actions() const;
    // Every binding, map by map in asset order.
    std::vector<const engine::InputBinding*> bindings() const;
    void Enable();
    void Disable();
    // "Map/Action", an action name or an id. With `throwIfNotFound` a miss is an error line.
    engine::InputAction* FindAction(std::string_view actionNameOrId, bool throwIfNotFound = false) const;
    // The index, within its map, of the first binding matching the mask, and its action; -1 and
    // null when none does.
    int FindBinding(const BindingMask& mask, engine::InputAction*& action) const;

    PlayerActions& Player() { return m_player; }
    UIActions& UI() { return m_ui; }

    const engine::InputActionAsset::ControlScheme* KeyboardMouseScheme() const;
    const engine::InputActionAsset::ControlScheme* GamepadScheme() const;
    const engine::InputActionAsset::ControlScheme* TouchScheme() const;

private:
    void Bind();
    engine::InputAction* Require(engine::InputActionMap* map, std::string_view name);
    const engine::InputActionAsset::ControlScheme* Scheme(std::string_view name, int& cachedIndex) const;

    std::unique_ptr<engine::InputActionAsset> m_asset;
    PlayerActions m_player;
    UIActions m_ui;
    bool m_complete = false;
    mutable int m_keyboardMouseSchemeIndex = -1;
    mutable int m_gamepadSchemeIndex = -1;
    mutable int m_touchSchemeIndex = -1;
};

}  // namespace game
