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
// on the target. A call without "args" takes the dynamic value of Invoke(value), if any.
class CallList {
public:
    struct Call {
        Ref<GameObject> target;
        std::string call;
        nlohmann::json args;  // null when the call has none
    };

    std::vector<Call> calls;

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
};

template <>
struct FieldCodec<CallList> {
    static bool Read(const nlohmann::json& value, CallList& out, LoadContext& ctx);
};

}  // namespace engine
