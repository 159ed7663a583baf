#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "engine/render/Sprite.h"

namespace engine {

class Services;

// What a clip curve drives on its target object.
enum class AnimatedProperty {
    Sprite,
    LocalPosition,
    LocalScale,
    LocalEulerAngles,
    Alpha,
    Color,
    Active,
    Call
};

struct AnimationKey {
    float time = 0;
    glm::vec4 value{0.0f};  // vec3 for positions, x for alpha, x > 0.5 for active, rgba for colour
    Sprite sprite;
};

struct AnimationCurve {
    std::string path;  // child path from the animator's object; "" is the object itself
    AnimatedProperty property = AnimatedProperty::Sprite;
    std::string call;                // for Call: "Type.Method" taking the curve's float
    std::vector<AnimationKey> keys;  // by time
};

struct AnimationEvent {
    float time = 0;
    std::string path;
    std::string call;  // "Type.Method", called through the component registry
    nlohmann::json args;
};

struct AnimationClip {
    std::string name;
    float length = 1;
    bool loop = true;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  // by time
};

enum class AnimatorParameterType { Trigger, Bool, Float };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float defaultValue = 0;  // bools: 0 or 1
};

struct AnimatorCondition {
    enum class Kind { Trigger, BoolIs, Greater, Less };
    Kind kind = Kind::Trigger;
    int parameter = -1;
    bool flag = true;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1;  // -1: from any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of the source state (1 = the clip's end)
    bool canTransitionToSelf = false;
};

struct AnimatorState {
    std::string name;
    int clip = -1;
    float speed = 1;
    int speedParameter = -1;  // a float parameter multiplying the speed
};

// A state machine asset, assets/Animations/<Name>.json:
//   { "parameters": [{"name": "Jump", "type": "trigger"}, {"name": "isGrounded", "type": "bool",
//                     "default": true}, {"name": "speed", "type": "float", "default": 1}],
//     "defaultState": "Idle",
//     "states": [{"name": "Idle", "clip": "Idle", "speed": 1, "speedParameter": "speed"}],
//     "transitions": [{"from": "Idle" | "Any", "to": "Jump", "conditions": [{"trigger": "Jump"},
//                      {"bool": "isGrounded", "value": false}, {"float": "speed", "greater": 0.1}],
//                      "exitTime": 1}],
//     "clips": {"Idle": {"length": 1, "loop": true, "frames": ["PlayerIdle0", "PlayerIdle1"],
//                        "fps": 4, "curves": [{"path": "Body", "property": "localPosition",
//                        "keys": [{"t": 0, "value": [0, 0, 0]}]}],
//                        "events": [{"t": 1, "call": "Player.OnLanded", "args": [1]}]}} }
// Curve properties: sprite (step), localPosition, localScale, localEulerAngles, alpha, color
// (linear), active (step), and "call" with "call": "Type.Method": a float curve handed to a
// registered float method whenever its value changes (UI widgets, any component's setter).
// A file { "extends": "Animations/Player", "spriteSuffix": "_Red" } is that controller with
// "_Red" after every sprite name (the atlas's colour variants).
class AnimatorController {
public:
    std::string file;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<AnimationClip> clips;
    int defaultState = 0;

    // Null (and one error line) when the JSON is not a controller; a controller with bad parts
    // keeps the good ones. Sprite names in clips are looked up in the atlas of `services`.
    static std::shared_ptr<const AnimatorController> Parse(const nlohmann::json& json,
                                                           const std::string& file,
                                                           Services* services = nullptr);

    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;
};

using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;

// The controllers of the run's assets folder, each read once (a service).
class AnimatorControllers {
public:
    explicit AnimatorControllers(Services& services) : m_services(services) {}
    // "Animations/Player" (or "Player"). Null (and one error line) when the file is missing or
    // not a controller.
    AnimatorControllerRef Load(std::string_view path);

private:
    Services& m_services;
    std::map<std::string, AnimatorControllerRef, std::less<>> m_controllers;
};

// In data, a controller is its path: "Animations/Player".
template <>
struct FieldCodec<AnimatorControllerRef> {
    static bool Read(const nlohmann::json& value, AnimatorControllerRef& out, LoadContext& ctx);
};

}  // namespace engine
