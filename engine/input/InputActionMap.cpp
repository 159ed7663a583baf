/*
 * Looks up the actions of one map and switches them on and off together, doing nothing when the
 * state already matches.
 */
#include "engine/input/InputActionMap.h"

namespace engine {

InputActionMap::InputActionMap(InputActionAsset& asset, std::string name)
    : m_asset(&asset), m_name(std::move(name)) {}

InputAction* InputActionMap::FindAction(std::string_view nameOrId) const {
    for (const auto& action : m_actions) {
        if (action->name() == nameOrId || (!action->id().empty() && action->id() == nameOrId))
            return action.get();
    }
    return nullptr;
}

void InputActionMap::Enable() {
    if (m_enabled) return;
    m_enabled = true;
    for (const auto& action : m_actions) action->Enable();
}

void InputActionMap::Disable() {
    if (!m_enabled) return;
    // Cleared before the actions stop, so callbacks run by their cancelling already see the map as
    // disabled.
    m_enabled = false;
    for (const auto& action : m_actions) action->Disable();
}

}  // namespace engine
