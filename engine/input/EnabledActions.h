#pragma once

#include <vector>

namespace engine {

class InputAction;
class InputDevices;
class InputSystem;

// The actions one input system evaluates, in the order they were enabled. The input system and
// the assets bound to it share it, so either may go first: the system forgets itself here as it
// goes, and actions listed after that are simply never evaluated.
class EnabledActions {
public:
    explicit EnabledActions(InputSystem& system) : m_system(&system) {}

    // The system that evaluates these actions; null once it has gone.
    InputSystem* system() const { return m_system; }
    void SystemGone() { m_system = nullptr; }

    void Add(InputAction& action);
    // Leaves a null slot while a pass runs, so a callback disabling actions never shifts the
    // list under it.
    void Remove(const InputAction& action);

    // Every enabled action, in the order enabled; null slots are compacted between passes.
    void EvaluateAll(const InputDevices& devices);
    // Every enabled action without an initial state check ignores the controls held now until
    // they change, as if it had just been enabled; the others take them at the next evaluation.
    void IgnoreHeldControlsAll(const InputDevices& devices);

private:
    std::vector<InputAction*> m_list;
    int m_evaluating = 0;
    InputSystem* m_system;
};

}  // namespace engine
