#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputAction.h"
#include "engine/input/InputBinding.h"

namespace engine {

class InputActionAsset;

// A named set of actions and their bindings ("Player", "UI"), enabled and disabled together.
class InputActionMap {
public:
    InputActionMap(InputActionAsset& asset, std::string name);
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& name() const { return m_name; }
    const std::string& id() const { return m_id; }
    InputActionAsset& asset() const { return *m_asset; }

    const std::vector<std::unique_ptr<InputAction>>& actions() const { return m_actions; }
    // By name or id; null when missing.
    InputAction* FindAction(std::string_view nameOrId) const;
    const std::vector<InputBinding>& bindings() const { return m_bindings; }
    std::vector<InputBinding>& bindings() { return m_bindings; }

    void Enable();
    // Cancels the actions in progress (their canceled callbacks run), then stops them.
    void Disable();
    bool enabled() const { return m_enabled; }

    // Every phase callback of every action of this map.
    InputAction::Callback actionTriggered;

private:
    friend class InputActionAsset;

    InputActionAsset* m_asset;
    std::string m_name;
    std::string m_id;
    std::vector<std::unique_ptr<InputAction>> m_actions;
    std::vector<InputBinding> m_bindings;
    bool m_enabled = false;
};

}  // namespace engine
