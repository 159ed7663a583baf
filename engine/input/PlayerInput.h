#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/input/InputAction.h"

namespace engine {

class InputActionAsset;
class InputActionMap;
class InputSystem;

// One data-bound handler of an action:
//   { "action": "Move", "target": "@/Player", "call": "PlayerMovement.ReadHorizontalMovement" }
// `action` is "Action" (first map that has it) or "Map/Action". `call` is an input handler
// (InputHandlers.h; gets the context on every phase) or any registered method, called on
// "performed" only with `args`, or, for a one-parameter method without `args`, the
// action's first axis as a number.
struct PlayerInputEvent {
    std::string action;
    Ref<GameObject> target;
    std::string call;
    nlohmann::json args;
};

template <>
struct FieldCodec<PlayerInputEvent> {
    static bool Read(const nlohmann::json& value, PlayerInputEvent& out, LoadContext& ctx);
};

// Reads an action asset and delivers one map's actions ("current map") to data-bound
// handlers and to C++ subscribers. Switching the map cancels what the old map had in
// progress (those canceled callbacks still arrive) and then it goes silent.
class PlayerInput : public Behaviour {
public:
    PlayerInput();
    ~PlayerInput() override;

    // A resource path: "Input/PlayerInputActions" reads assets/Resources/Input/PlayerInputActions.json.
    std::string actions = "Input/PlayerInputActions";
    // The map enabled first; empty for the asset's first map.
    std::string defaultMap = "Player";
    // A control scheme whose binding group limits the bindings; empty for every binding.
    std::string defaultControlScheme;
    std::vector<PlayerInputEvent> events;

    // Every phase callback of the current map's actions.
    Event<const InputAction::CallbackContext&> onActionTriggered;

    // Loads `actions` now if not yet loaded (Awake does it).
    InputActionAsset* actionsAsset();
    // Replaces the asset from code (tests, tools); the events are bound again.
    void SetActionsAsset(std::unique_ptr<InputActionAsset> asset);
    InputActionMap* currentActionMap() const { return m_current; }
    // False (with an error line) when the asset has no such map; the current map stays.
    bool SwitchCurrentActionMap(std::string_view mapName);
    void SwitchCurrentActionMapByName(std::string mapName) { SwitchCurrentActionMap(mapName); }
    // "Action" in the current map first, then any map; "Map/Action".
    InputAction* FindAction(std::string_view name) const;
    // False (with an error line) for an unknown scheme; "" lifts the mask.
    bool SwitchControlScheme(std::string_view scheme);
    const std::string& currentControlScheme() const { return m_scheme; }
    void ActivateInput();
    void DeactivateInput();
    bool inputIsActive() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Run as the file that holds it loads.
    bool CheckBindings(std::string& error);

private:
    // Binds the events to the asset's actions and picks the first map. Returns what did not
    // bind (events naming an action the asset lacks, an unknown first map), "" when all did.
    std::string Bind();
    // Hands the asset to the world's input system, which evaluates its actions; null without one.
    InputSystem* BindToInput();
    std::string LoadActions();
    void Report(const std::string& unboundEvents) const;
    void Dispatch(const InputAction::CallbackContext& context);
    void CallEvent(std::size_t index, const InputAction::CallbackContext& context);

    std::unique_ptr<InputActionAsset> m_asset;
    bool m_loaded = false;
    InputActionMap* m_current = nullptr;
    bool m_active = true;
    std::string m_scheme;
    std::vector<InputAction*> m_eventActions;  // per event, resolved at bind time
    std::vector<bool> m_reported;              // per event: its failure was logged once
};

}  // namespace engine
