#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace engine {

// Calls bound in data, for controls and animation events:
//   "onClick": [{ "target": "@/StartMenu", "call": "StartMenu.StartGame", "args": [1] }]
// Each call names a registered method ("Type.Method") run on the first component of that type
// on the target. A call without "args" is handed the value of Invoke(value) when its method
// takes one; a method without a parameter ignores it. Each call is checked as its file loads:
// a target without the method's component, or arguments that do not fit the method (its own,
// else what the list's owner passes), are load errors.
class CallList {
public:
    struct Call {
        Ref<GameObject> target;
        std::string call;
        nlohmann::json args;  // null when the call has none
    };

    CallList() = default;
    // `passes`: what the owner hands to Invoke (a slider its value).
    explicit CallList(CallArgument passes) : m_passes(passes) {}

    std::vector<Call> calls;
    CallArgument passes() const { return m_passes; }

    // A target that was destroyed is skipped with a warning; a failing call logs one error and
    // the rest still run.
    void Invoke() const;
    void Invoke(float value) const;
    void Invoke(bool value) const;
    void Invoke(int value) const;
    void Invoke(const std::string& value) const;

    void Add(GameObject* target, std::string call, nlohmann::json args = nullptr);
    bool empty() const { return calls.empty(); }
    std::size_t size() const { return calls.size(); }

private:
    void Run(const nlohmann::json* dynamicValue) const;

    CallArgument m_passes = CallArgument::None;
};

template <>
struct FieldCodec<CallList> {
    static bool Read(const nlohmann::json& value, CallList& out, LoadContext& ctx);
};

}  // namespace engine
