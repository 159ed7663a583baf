#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/AssetPaths.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputControl.h"

namespace engine {

class AssetPaths;
class EnabledActions;
class InputSystem;

class LoadContext;

// An action asset: maps of actions and bindings, and control schemes. Read from JSON:
//   { "name": "PlayerInputActions",
//     "maps": [ { "name": "Player", "id": "...",
//                 "actions": [ { "name": "Move", "type": "Value", "expectedControlType": "Axis",
//                                "processors": "", "interactions": "", "initialStateCheck": true } ],
//                 "bindings": [ { "name": "WASD", "path": "1DAxis", "action": "Move",
//                                 "isComposite": true, "isPartOfComposite": false, "groups": "" },
//                               { "name": "negative", "path": "<Keyboard>/a", "action": "Move",
//                                 "isPartOfComposite": true, "groups": "Keyboard&Mouse" } ] } ],
//     "controlSchemes": [ { "name": "Gamepad", "bindingGroup": "Gamepad",
//                           "devices": [ { "devicePath": "<Gamepad>", "isOptional": false } ] } ] }
// Action types: "Button", "Value", "PassThrough" (any case; "pass-through" too). A composite's
// parts follow it directly. Bad entries give one error line each (file and JSON path) and
// are left out; the rest of the asset loads.
class InputActionAsset {
public:
    struct SchemeDevice {
        std::string devicePath;  // "<Keyboard>"
        InputDeviceKind kind = InputDeviceKind::None;
        bool isOptional = false;
        bool isOR = false;
    };
    struct ControlScheme {
        std::string name;
        std::string bindingGroup;
        std::vector<SchemeDevice> devices;
        // True when the scheme lists this kind of device.
        bool Uses(InputDeviceKind kind) const;
    };

    InputActionAsset();
    ~InputActionAsset();
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    // Never null: a file that cannot be read at all gives an asset without maps.
    static std::unique_ptr<InputActionAsset> FromJson(const nlohmann::json& json, const std::string& file);
    static std::unique_ptr<InputActionAsset> FromText(std::string_view text, const std::string& file);
    // A resource path: "Input/PlayerInputActions" is Resources/Input/PlayerInputActions.json of
    // the assets folder.
    static std::unique_ptr<InputActionAsset> LoadResource(const AssetPaths& assets, std::string_view path);

    const std::string& name() const { return m_name; }
    const std::string& file() const { return m_file; }
    const std::vector<std::unique_ptr<InputActionMap>>& maps() const { return m_maps; }
    InputActionMap* FindActionMap(std::string_view nameOrId) const;
    // "Map/Action", or an action name or id searched through every map in order.
    InputAction* FindAction(std::string_view name) const;

    const std::vector<ControlScheme>& controlSchemes() const { return m_schemes; }
    // The index of a scheme by name, or -1.
    int FindControlSchemeIndex(std::string_view name) const;
    // The first scheme that lists this kind of device, or null.
    const ControlScheme* SchemeForDevice(InputDeviceKind kind) const;

    // Limits every map to the bindings of one group ("" for all of them). Bindings without
    // groups always take part.
    void SetBindingMask(std::string group);
    const std::string& bindingMask() const { return m_bindingMask; }

    void Enable();
    void Disable();

    // The input system that evaluates this asset's enabled actions and stamps them with its
    // world's frames. An asset bound to none keeps its actions' state but never evaluates them.
    // Binding moves the enabled actions over to the new system.
    void BindTo(InputSystem& system);
    InputSystem* inputSystem() const;
    EnabledActions* enabledActions() const { return m_enabled.get(); }

private:
    void ReadMap(const nlohmann::json& json, LoadContext& ctx);
    void ReadActions(InputActionMap& map, const nlohmann::json& json, LoadContext& ctx);
    struct CompositeCursor;
    void ReadBindings(InputActionMap& map, const nlohmann::json& json, LoadContext& ctx);
    void AddCompositePart(InputActionMap& map, InputBinding binding, CompositeCursor& cursor,
                          LoadContext& ctx);
    void AddBinding(InputActionMap& map, InputBinding binding, CompositeCursor& cursor, LoadContext& ctx);
    void ReadSchemes(const nlohmann::json& json, LoadContext& ctx);

    std::string m_name;
    std::string m_file;
    std::vector<std::unique_ptr<InputActionMap>> m_maps;
    std::vector<ControlScheme> m_schemes;
    std::string m_bindingMask;
    std::shared_ptr<EnabledActions> m_enabled;
};

}  // namespace engine
