#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/input/InputProcessor.h"

namespace engine {

class InputActionMap;
class InputDevices;

enum class InputActionType : std::uint8_t { Button, Value, PassThrough };
enum class InputActionPhase : std::uint8_t { Disabled, Waiting, Started, Performed, Canceled };

// An action of a map. Its value is that of the strongest of its bindings (after each
// binding's processors, then the action's own). Phases:
// - Button: started then performed when the value reaches the press point (0.5), canceled
//   when it falls below the release point (0.375).
// - Value: started then performed when the value leaves zero, performed again on every change,
//   canceled when it returns to zero.
// - PassThrough: performed on every change of the binding that changed last; no started.
// Disabling an action in progress cancels it. Without an initial state check, a control
// already held when the action is enabled is ignored until it changes.
class InputAction {
public:
    static constexpr float PRESS_POINT = 0.5f;
    static constexpr float RELEASE_POINT = 0.375f;

    struct CallbackContext {
        InputAction* action = nullptr;
        InputActionPhase phase = InputActionPhase::Waiting;
        glm::vec2 value{0};
        double time = 0;

        bool started() const { return phase == InputActionPhase::Started; }
        bool performed() const { return phase == InputActionPhase::Performed; }
        bool canceled() const { return phase == InputActionPhase::Canceled; }
        // float (the first axis), glm::vec2, or bool (as a button).
        template <typename T>
        T ReadValue() const {
            if constexpr (std::is_same_v<T, glm::vec2>) {
                return value;
            } else if constexpr (std::is_same_v<T, bool>) {
                return ReadValueAsButton();
            } else {
                static_assert(std::is_arithmetic_v<T>, "ReadValue reads float, glm::vec2 or bool");
                return static_cast<T>(value.x);
            }
        }
        bool ReadValueAsButton() const { return glm::length(value) >= PRESS_POINT; }
    };
    using Callback = Event<const CallbackContext&>;

    InputAction(InputActionMap& map, std::string name, InputActionType type);
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& name() const { return m_name; }
    const std::string& id() const { return m_id; }
    InputActionType type() const { return m_type; }
    const std::string& expectedControlType() const { return m_expectedControlType; }
    bool initialStateCheck() const { return m_initialStateCheck; }
    InputActionMap& actionMap() const { return *m_map; }
    const std::vector<InputProcessor>& processors() const { return m_processors; }
    // Indices into the map's bindings of this action's plain and composite bindings.
    const std::vector<int>& bindingIndices() const { return m_bindings; }

    Callback started;
    Callback performed;
    Callback canceled;

    void Enable();
    void Disable();
    bool enabled() const { return m_enabled; }
    InputActionPhase phase() const { return m_phase; }

    template <typename T>
    T ReadValue() const {
        CallbackContext c;
        c.value = m_value;
        return c.ReadValue<T>();
    }
    bool IsPressed() const { return m_pressed; }
    bool WasPressedThisFrame() const;
    bool WasReleasedThisFrame() const;
    bool WasPerformedThisFrame() const;
    bool triggered() const { return WasPerformedThisFrame(); }

    // Re-reads the bindings and runs the phase changes. The input system its asset is bound to
    // calls this for every enabled action after each device change.
    void Evaluate(const InputDevices& devices);

private:
    friend class InputActionAsset;
    friend class EnabledActions;
    glm::vec2 ComputeValue(const InputDevices& devices);
    // A control already held counts only once it changes.
    void IgnoreHeldControls(const InputDevices& devices);
    void Fire(Callback& callback, InputActionPhase phase);
    // Joins or leaves the enabled actions of the input system its asset is bound to.
    void List();
    void Unlist();

    static constexpr std::uint64_t NEVER = ~std::uint64_t{0};

    InputActionMap* m_map;
    std::string m_name;
    std::string m_id;
    InputActionType m_type;
    std::string m_expectedControlType;
    bool m_initialStateCheck = false;
    std::vector<InputProcessor> m_processors;
    std::vector<int> m_bindings;

    bool m_enabled = false;
    InputActionPhase m_phase = InputActionPhase::Disabled;
    glm::vec2 m_value{0};
    glm::vec2 m_baseline{0};
    bool m_waitForChange = false;
    bool m_pressed = false;
    std::uint64_t m_pressFrame = NEVER;
    std::uint64_t m_releaseFrame = NEVER;
    std::uint64_t m_performFrame = NEVER;
    bool m_listed = false;
};

}  // namespace engine
