#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/input/InputAction.h"

namespace engine {

// Methods that take an action's callback context, for PlayerInput events in scene data:
//   TRICKSTEP_REGISTER_INPUT_HANDLER(PlayerMovement, ReadHorizontalMovement);
// at namespace scope in the behaviour's .cpp (inside its namespace) registers
// "PlayerMovement.ReadHorizontalMovement" for `void ReadHorizontalMovement(const
// InputAction::CallbackContext&)` (or taking the context by value). It runs on the first
// PlayerMovement of the event's target, for every phase.
class InputHandlers {
public:
    // Returns false when the target has no component of the handler's type.
    using Handler = std::function<bool(GameObject& target, const InputAction::CallbackContext& context)>;
    struct Entry {
        std::string name;      // "Type.Method"
        std::string typeName;  // "Type"
        Handler handler;
    };

    static bool Add(std::string typeName, std::string_view method, Handler handler);
    static const Entry* Find(std::string_view call);

    template <typename T, typename Arg>
    static bool AddMethod(std::string_view cppTypeName, std::string_view method, void (T::*fn)(Arg)) {
        static_assert(std::is_same_v<std::remove_cvref_t<Arg>, InputAction::CallbackContext>,
                      "an input handler takes an InputAction::CallbackContext");
        return Add(detail::ShortTypeName(cppTypeName), method,
                   [fn](GameObject& target, const InputAction::CallbackContext& context) {
                       T* self = target.GetComponent<T>();
                       if (!self) return false;
                       (self->*fn)(context);
                       return true;
                   });
    }
};

}  // namespace engine

#define TRICKSTEP_REGISTER_INPUT_HANDLER(T, Method)                                          \
    [[maybe_unused]] static const bool TRICKSTEP_CONCAT_(trickstepInputHandler_, __LINE__) = \
        ::engine::InputHandlers::AddMethod<T>(#T, #Method, &T::Method)
