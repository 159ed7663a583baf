#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/InputControl.h"
#include "engine/input/InputProcessor.h"

namespace engine {

class InputDevices;

enum class CompositeKind : std::uint8_t { None, Axis1D, Vector2D };
enum class CompositePart : std::uint8_t { None, Negative, Positive, Up, Down, Left, Right };

// One binding of an action map as read from the asset, with its controls resolved. A
// composite ("1DAxis", "2DVector") lists the indices of its part bindings.
struct InputBinding {
    std::string name;
    std::string id;
    std::string path;
    std::string action;
    std::string groups;  // as written: "Gamepad;Touch"
    std::vector<std::string> groupList;
    std::vector<InputProcessor> processors;
    std::vector<InputControl> controls;
    bool isComposite = false;
    bool isPartOfComposite = false;

    CompositeKind composite = CompositeKind::None;
    CompositePart part = CompositePart::None;
    std::vector<int> parts;
    // 1DAxis: which side wins when both are held (0 neither, 1 positive, 2 negative) and the
    // values of the two sides. 2DVector: mode (0 digital normalised, 1 digital, 2 analog).
    int whichSideWins = 0;
    float minValue = -1;
    float maxValue = 1;
    int vectorMode = 0;

    glm::vec2 lastValue{0};  // pass-through actions follow the binding that changed last

    // A binding without groups belongs to every scheme.
    bool InGroup(std::string_view group) const;
};

// The value of one top-level binding (plain or composite) of `bindings`.
glm::vec2 EvaluateBinding(const std::vector<InputBinding>& bindings, const InputBinding& binding,
                          const InputDevices& devices, std::string_view group);

bool ParseCompositePart(std::string_view name, CompositeKind composite, CompositePart& out);

}  // namespace engine
