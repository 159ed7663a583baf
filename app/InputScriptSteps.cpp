/*
 * Lets a script act as the player's hands and eyes: it injects device input, clicks UI objects by
 * path, and compares labels and controls with what the script expects. Each entry pairs a check,
 * which looks only at the JSON, with a callback that acts on the runner's current world. The
 * callbacks read fields without testing them again, so a check must accept nothing its callback
 * cannot convert. Conditions answer with an empty string when they hold and otherwise list every
 * mismatch.
 */
#include "app/InputScriptSteps.h"

#include <algorithm>

#include "app/ScriptSteps.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Key.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIScript.h"

namespace app {

using nlohmann::json;

namespace {

// An empty result means the field is acceptable. A missing "down" is an error only when required,
// but one that is present must be a boolean in both cases.
std::string CheckDown(const json& step, bool required) {
    if (!step.contains("down")) return required ? "needs \"down\": true or false" : "";
    return step["down"].is_boolean() ? "" : "\"down\" must be true or false";
}

std::string CheckFraction(const json& value) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        return "expected a screen position [x, y] in fractions 0..1";
    for (const auto& v : value) {
        // Both ends are allowed, so [0, 1] and [1, 0] are valid corners, while [1.01, 0.5] is
        // refused.
        if (v.get<double>() < 0 || v.get<double>() > 1) return "screen fractions must lie in 0..1";
    }
    return {};
}

// Indexes and converts without checks, so the value must have passed CheckFraction.
glm::vec2 Fraction(const json& value) {
    return {value[0].get<float>(), value[1].get<float>()};
}

// The input of the world the script drives (the app adds it before the first frame).
engine::InputSystem& Input(const ScriptRunner& runner) {
    return *runner.world().FindSubsystem<engine::InputSystem>();
}

}  // namespace

void AddInputScriptSteps(ScriptRunner& runner) {
    runner.AddStep(
        "key", {[](const json& step) -> std::string {
                    const json& key = step["key"];
                    // KeyFromName signals an unknown name with Key::None, so that result is
                    // refused here. The type test comes first because converting a non-string
                    // would throw.
                    if (!key.is_string() || engine::KeyFromName(key.get<std::string>()) == engine::Key::None)
                        return "unknown key " + key.dump();
                    return CheckDown(step, true);
                },
                [&runner](const json& step) {
                    Input(runner).InjectKey(step["key"].get<std::string>(), step["down"].get<bool>());
                },
                nullptr});
    runner.AddStep("pad", {[](const json& step) -> std::string {
                               const json& control = step["pad"];
                               if (!control.is_string() ||
                                   !engine::InputSystem::IsInjectablePadControl(control.get<std::string>()))
                                   return "unknown gamepad control " + control.dump();
                               // A "value" makes "down" unnecessary, and a "down" beside it is
                               // neither checked nor used. The number is not range-checked here.
                               if (step.contains("value")) {
                                   if (!step["value"].is_number()) return "\"value\" must be a number";
                                   return {};
                               }
                               return CheckDown(step, true);
                           },
                           [&runner](const json& step) {
                               // With no "value", "down" acts as a full press or a release: true
                               // gives 1.0 and false gives 0.0.
                               const float value = step.contains("value")
                                                       ? step["value"].get<float>()
                                                       : (step["down"].get<bool>() ? 1.0f : 0.0f);
                               Input(runner).InjectPad(step["pad"].get<std::string>(), value);
                           },
                           nullptr});
    runner.AddStep("touch", {[](const json& step) -> std::string {
                                 if (std::string e = CheckFraction(step["touch"]); !e.empty()) return e;
                                 // A touch must say whether the finger is down, unlike the pointer
                                 // step below, which may only move.
                                 return CheckDown(step, true);
                             },
                             [&runner](const json& step) {
                                 Input(runner).InjectTouch(Fraction(step["touch"]), step["down"].get<bool>());
                             },
                             nullptr});
    runner.AddStep("pointer", {[](const json& step) -> std::string {
                                   if (std::string e = CheckFraction(step["pointer"]); !e.empty()) return e;
                                   return CheckDown(step, false);
                               },
                               [&runner](const json& step) {
                                   // Stays empty when the step has no "down", so that a plain move
                                   // is told apart from "down": false, which is a release.
                                   std::optional<bool> down;
                                   if (step.contains("down")) down = step["down"].get<bool>();
                                   Input(runner).InjectPointer(Fraction(step["pointer"]), down);
                               },
                               nullptr});
    runner.AddStep("click",
                   {[](const json& step) -> std::string {
                        return step["click"].is_string() ? "" : "expected the path of a UI object";
                    },
                    nullptr,
                    [&runner](const json& step, std::string& failure) {
                        // The click is made in the third callback because that one can report a
                        // failure, which a start callback cannot. Returning false means the step
                        // does not hold the script, whereas the restart step returns true there to
                        // keep it waiting.
                        std::string error;
                        if (!engine::UIScript::Click(runner.world(), step["click"].get<std::string>(), error))
                            failure = error;
                        return false;
                    }});
    runner.AddCondition(
        "text", {[](const json& v) -> std::string {
                     if (!v.is_object() || v.empty()) return "expected an object of label paths and texts";
                     for (const auto& [path, text] : v.items()) {
                         if (!text.is_string()) return "the text of " + path + " must be a string";
                     }
                     return {};
                 },
                 [&runner](const json& v) -> std::string {
                     // Read once before the loop, so all the expected labels are compared with the
                     // same moment.
                     const auto texts = engine::UIScript::Texts(runner.world());
                     std::string problems;
                     for (const auto& [path, want] : v.items()) {
                         // Searches by the path half of each pair; if several labels share a path,
                         // the first one is compared.
                         const auto it = std::ranges::find(texts, path, &decltype(texts)::value_type::first);
                         std::string problem;
                         if (it == texts.end())
                             problem = "no active label at " + path;
                         else if (it->second != want.get<std::string>())
                             problem = path + " reads \"" + it->second + "\", expected " + want.dump();
                         // Mismatches are gathered instead of stopping at the first, so two wrong
                         // labels give one message with both, separated by a comma.
                         if (!problem.empty()) problems += (problems.empty() ? "" : ", ") + problem;
                     }
                     return problems;
                 }});
    runner.AddCondition(
        "interactable",
        {[](const json& v) -> std::string {
             if (!v.is_object() || v.empty()) return "expected an object of control paths and booleans";
             for (const auto& [path, want] : v.items()) {
                 if (!want.is_boolean()) return "the value of " + path + " must be true or false";
             }
             return {};
         },
         [&runner](const json& v) -> std::string {
             std::string problems;
             for (const auto& [path, want] : v.items()) {
                 const engine::GameObject* object = runner.world().Find(path);
                 // A missing object and an object without a Selectable both leave this null, and
                 // so give the same "no control" message.
                 const engine::Selectable* control =
                     object ? object->GetComponent<engine::Selectable>() : nullptr;
                 std::string problem;
                 if (!control)
                     problem = "no control at " + path;
                 else if (control->IsInteractable() != want.get<bool>())
                     problem = path + (want.get<bool>() ? " is not interactable" : " is interactable");
                 if (!problem.empty()) problems += (problems.empty() ? "" : ", ") + problem;
             }
             return problems;
         }});
    runner.AddDumpSection("texts", [&runner] {
        // Starts as an empty object, so a screen without labels dumps {} and not null.
        json texts = json::object();
        // Paths become keys, so of several labels with one path the last is kept, whereas the
        // "text" condition compares the first.
        for (const auto& [path, text] : engine::UIScript::Texts(runner.world())) texts[path] = text;
        return texts;
    });
}

}  // namespace app
