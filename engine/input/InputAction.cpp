/*
 * Turns device state into an action's value, press state and phase events. Enable resets the
 * action and joins the list its asset shares with the input system. Each Evaluate then computes
 * one value from the bindings, updates the press state, and lets the action's type decide which
 * events Fire raises. Callbacks run inside that call and may disable the action, so state is
 * stored before they run and m_enabled is tested again afterwards.
 */
#include "engine/input/InputAction.h"

#include "engine/input/EnabledActions.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputDevices.h"
#include "engine/input/InputSystem.h"

namespace engine {

namespace {

// The input system that evaluates the action, through its asset; null when none does.
const InputSystem* SystemOf(const InputActionMap& map) {
    const EnabledActions* list = map.asset().enabledActions();
    return list ? list->system() : nullptr;
}

std::uint64_t CurrentFrame(const InputActionMap& map) {
    const InputSystem* system = SystemOf(map);
    return system ? system->frame() : 0;
}

double CurrentTime(const InputActionMap& map) {
    const InputSystem* system = SystemOf(map);
    return system ? system->time() : 0;
}

}  // namespace

InputAction::InputAction(InputActionMap& map, std::string name, InputActionType type)
    : m_map(&map), m_name(std::move(name)), m_type(type) {}

// The list holds a bare pointer to this action, so it must leave before it dies. A listed action
// reaches the list through its map and asset, which must still be alive here.
InputAction::~InputAction() {
    Unlist();
}

void InputAction::Unlist() {
    if (!m_listed) return;
    m_listed = false;
    if (EnabledActions* list = m_map->asset().enabledActions()) list->Remove(*this);
}

// Without a list the action stays enabled but unlisted, and m_listed stays false so that a later
// call can still add it.
void InputAction::List() {
    EnabledActions* list = m_map->asset().enabledActions();
    if (m_listed || !list) return;
    m_listed = true;
    list->Add(*this);
}

void InputAction::Enable() {
    if (m_enabled) return;
    m_enabled = true;
    m_phase = InputActionPhase::Waiting;
    m_value = glm::vec2(0);
    m_pressed = false;
    m_waitForChange = false;
    if (m_type == InputActionType::PassThrough) {
        // A control held right now then differs from the remembered zero and counts as a change;
        // with the old value left in place it would look unmoved.
        for (int index : m_bindings) m_map->bindings()[index].lastValue = glm::vec2(0);
    }
    if (const InputSystem* system = SystemOf(*m_map); system && !m_initialStateCheck) {
        // Comes after the resets above, because ComputeValue reads lastValue and m_value for a
        // pass-through action.
        IgnoreHeldControls(system->devices());
    }
    List();
}

void InputAction::IgnoreHeldControls(const InputDevices& devices) {
    m_baseline = ComputeValue(devices);
    // With a stick held at (1, 0) the baseline is (1, 0), and Evaluate does nothing until the
    // value differs. A zero baseline means nothing is held, so there is nothing to wait for.
    m_waitForChange = glm::dot(m_baseline, m_baseline) > 0;
}

void InputAction::Disable() {
    if (!m_enabled) return;
    // Read before anything changes: only an action between started and canceled owes its listeners
    // a canceled event.
    const bool inProgress = m_phase == InputActionPhase::Started || m_phase == InputActionPhase::Performed;
    m_enabled = false;
    Unlist();
    if (inProgress) {
        // Cleared before Fire copies it into the context, so listeners read zero on this cancel.
        m_value = glm::vec2(0);
        if (m_pressed) m_releaseFrame = CurrentFrame(*m_map);
        m_pressed = false;
        Fire(canceled, InputActionPhase::Canceled);
    }
    // Fire leaves the phase at Canceled; this settles it.
    m_phase = InputActionPhase::Disabled;
    m_value = glm::vec2(0);
    m_pressed = false;
}

bool InputAction::WasPressedThisFrame() const {
    // The frame marks start at NEVER, so an action that was never pressed does not match even
    // frame 0, which CurrentFrame answers without a system.
    return m_pressFrame == CurrentFrame(*m_map);
}
bool InputAction::WasReleasedThisFrame() const {
    return m_releaseFrame == CurrentFrame(*m_map);
}
bool InputAction::WasPerformedThisFrame() const {
    return m_performFrame == CurrentFrame(*m_map);
}

// Not a pure read for pass-through actions: it stores each changed binding in lastValue, so a
// second call with the same devices finds no change and answers m_value. When several bindings
// change at once, the last in the list wins.
glm::vec2 InputAction::ComputeValue(const InputDevices& devices) {
    const std::string& group = m_map->asset().bindingMask();
    auto& bindings = m_map->bindings();
    glm::vec2 best(0);
    // Starts below zero so that the first binding in the group is taken even at rest. Squared
    // lengths are enough for ranking: (0.6, 0) gives 0.36 and beats (0.3, 0.4) with 0.25. On a tie
    // the earlier binding stays.
    float bestMagnitude = -1;
    bool changed = false;
    glm::vec2 latest(0);
    for (int index : m_bindings) {
        InputBinding& binding = bindings[index];
        if (!binding.InGroup(group)) continue;
        const glm::vec2 v = EvaluateBinding(bindings, binding, devices, group);
        if (m_type == InputActionType::PassThrough) {
            if (v != binding.lastValue) {
                binding.lastValue = v;
                latest = v;
                changed = true;
            }
            continue;
        }
        const float magnitude = glm::dot(v, v);
        if (magnitude > bestMagnitude) {
            bestMagnitude = magnitude;
            best = v;
        }
    }
    if (m_type == InputActionType::PassThrough) {
        // The processed value is what the action reports; keep it when nothing moved.
        return changed ? ApplyProcessors(m_processors, latest) : m_value;
    }
    return ApplyProcessors(m_processors, best);
}

void InputAction::Fire(Callback& callback, InputActionPhase phase) {
    // Phase and frame mark are set first, so callbacks that query the action see the new state.
    m_phase = phase;
    if (phase == InputActionPhase::Performed) m_performFrame = CurrentFrame(*m_map);
    CallbackContext context;
    context.action = this;
    context.phase = phase;
    context.value = m_value;
    context.time = CurrentTime(*m_map);
    callback.Raise(context);
    // Runs even if the callback above disabled the action. In that case the map hears the nested
    // canceled before this event, whose context still carries the phase and value copied earlier.
    m_map->actionTriggered.Raise(context);
}

void InputAction::Evaluate(const InputDevices& devices) {
    if (!m_enabled) return;
    const glm::vec2 value = ComputeValue(devices);
    if (m_waitForChange) {
        if (value == m_baseline) return;
        m_waitForChange = false;
    }
    const float magnitude = glm::length(value);
    const bool wasPressed = m_pressed;
    // Two thresholds keep a wavering control from flickering: 0.52 presses, 0.45 stays pressed,
    // 0.3 releases.
    if (!m_pressed && magnitude >= PRESS_POINT) {
        m_pressed = true;
        m_pressFrame = CurrentFrame(*m_map);
    } else if (m_pressed && magnitude < RELEASE_POINT) {
        m_pressed = false;
        m_releaseFrame = CurrentFrame(*m_map);
    }
    const glm::vec2 previous = m_value;
    m_value = value;

    // Each callback may disable this action (a map switch); stop at once when it does.
    switch (m_type) {
        case InputActionType::Button:
            if (m_phase == InputActionPhase::Waiting && m_pressed && !wasPressed) {
                Fire(started, InputActionPhase::Started);
                // A started callback that disabled the action has already caused its canceled
                // event, so performed must not follow.
                if (m_enabled) Fire(performed, InputActionPhase::Performed);
            } else if (m_phase == InputActionPhase::Performed && !m_pressed) {
                Fire(canceled, InputActionPhase::Canceled);
                // Skipped when disabled, since Waiting would overwrite the Disabled phase that
                // Disable() left.
                if (m_enabled) m_phase = InputActionPhase::Waiting;
            }
            break;
        case InputActionType::Value:
            if (m_phase == InputActionPhase::Waiting) {
                // The press point plays no part here: a value of 0.1 already starts the action,
                // while IsPressed() stays false until 0.5.
                if (magnitude > 0) {
                    Fire(started, InputActionPhase::Started);
                    if (m_enabled) Fire(performed, InputActionPhase::Performed);
                }
            } else if (value != previous) {
                if (magnitude == 0) {
                    Fire(canceled, InputActionPhase::Canceled);
                    if (m_enabled) m_phase = InputActionPhase::Waiting;
                } else {
                    Fire(performed, InputActionPhase::Performed);
                }
            }
            break;
        case InputActionType::PassThrough:
            // No phase test, so a return to zero is reported as performed with a zero value, not
            // as canceled.
            if (value != previous) {
                Fire(performed, InputActionPhase::Performed);
            }
            break;
    }
}

}  // namespace engine
