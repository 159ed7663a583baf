/*
 * Runs evaluation passes over a list of borrowed action pointers that callbacks may change midway.
 */
#include "engine/input/EnabledActions.h"

#include <algorithm>

#include "engine/input/InputAction.h"

namespace engine {

void EnabledActions::Add(InputAction& action) {
    if (m_list.capacity() == 0) m_list.reserve(64);
    m_list.push_back(&action);
}

void EnabledActions::Remove(const InputAction& action) {
    for (auto& entry : m_list) {
        if (entry == &action) entry = nullptr;
    }
    if (m_evaluating == 0) std::erase(m_list, nullptr);
}

void EnabledActions::EvaluateAll(const InputDevices& devices) {
    ++m_evaluating;
    // Indexed, with the size read again each step: a callback that enables an action may
    // reallocate the vector, and the newcomer is evaluated in this same pass.
    for (std::size_t i = 0; i < m_list.size(); ++i) {
        if (InputAction* action = m_list[i]) action->Evaluate(devices);
    }
    // Only the outermost pass compacts; a nested one would shift the outer index.
    if (--m_evaluating == 0) std::erase(m_list, nullptr);
}

void EnabledActions::IgnoreHeldControlsAll(const InputDevices& devices) {
    for (InputAction* action : m_list) {
        if (action && !action->initialStateCheck()) action->IgnoreHeldControls(devices);
    }
}

}  // namespace engine
