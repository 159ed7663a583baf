/*
 * Computes the current value of a binding from the devices. A plain binding takes its strongest
 * control; a composite reduces each of its parts to a strength, then combines the sides into an
 * axis or a vector. Processors run on each part first and on the composite's result last. The
 * group filter applies here only to the parts of a composite.
 */
#include "engine/input/InputBinding.h"

#include <algorithm>
#include <cctype>

#include "engine/input/InputDevices.h"

namespace engine {

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

glm::vec2 ReadControls(const InputBinding& binding, const InputDevices& devices) {
    glm::vec2 best(0);
    for (const auto& control : binding.controls) {
        const glm::vec2 v = devices.Read(control);
        // Compares squared lengths, which order the same without a square root. The strict test
        // keeps the earlier control on a tie.
        if (glm::dot(v, v) > glm::dot(best, best)) best = v;
    }
    return ApplyProcessors(binding.processors, best);
}

float Actuation(glm::vec2 v) {
    return glm::length(v);
}

}  // namespace

bool InputBinding::InGroup(std::string_view group) const {
    if (group.empty() || groupList.empty()) return true;
    return std::find(groupList.begin(), groupList.end(), group) != groupList.end();
}

bool ParseCompositePart(std::string_view name, CompositeKind composite, CompositePart& out) {
    struct Entry {
        std::string_view name;
        CompositeKind kind;
        CompositePart part;
    };
    static constexpr Entry entries[] = {
        {"negative", CompositeKind::Axis1D, CompositePart::Negative},
        {"positive", CompositeKind::Axis1D, CompositePart::Positive},
        {"up", CompositeKind::Vector2D, CompositePart::Up},
        {"down", CompositeKind::Vector2D, CompositePart::Down},
        {"left", CompositeKind::Vector2D, CompositePart::Left},
        {"right", CompositeKind::Vector2D, CompositePart::Right},
    };
    for (const auto& e : entries) {
        // The kind must match too, so "up" is refused for a 1DAxis.
        if (e.kind == composite && EqualsIgnoreCase(e.name, name)) {
            out = e.part;
            return true;
        }
    }
    return false;
}

glm::vec2 EvaluateBinding(const std::vector<InputBinding>& bindings, const InputBinding& binding,
                          const InputDevices& devices, std::string_view group) {
    if (!binding.isComposite) return ReadControls(binding, devices);
    // Each side is the strongest of its parts (2DVector lists several keys per direction).
    float side[7] = {};
    for (int index : binding.parts) {
        const InputBinding& part = bindings[index];
        if (!part.InGroup(group)) continue;
        // The part's enum value is the slot; None to Right are 0 to 6, hence seven slots.
        float& slot = side[static_cast<int>(part.part)];
        // A length has no sign, so a part reading -1 counts as 1; direction comes from the slot
        // alone.
        slot = std::max(slot, Actuation(ReadControls(part, devices)));
    }
    glm::vec2 value(0);
    if (binding.composite == CompositeKind::Axis1D) {
        const float negative = side[static_cast<int>(CompositePart::Negative)];
        const float positive = side[static_cast<int>(CompositePart::Positive)];
        const bool both = negative > 0 && positive > 0;
        if (both && binding.whichSideWins == 0) {
            value.x = 0;
        } else if (positive > 0 && (!both || binding.whichSideWins == 1)) {
            value.x = positive * binding.maxValue;
        } else if (negative > 0) {
            value.x = negative * binding.minValue;
        }
    } else {
        value = {side[static_cast<int>(CompositePart::Right)] - side[static_cast<int>(CompositePart::Left)],
                 side[static_cast<int>(CompositePart::Up)] - side[static_cast<int>(CompositePart::Down)]};
        // Up and right at full strength give (1, 1), shortened to about (0.71, 0.71). The length
        // test avoids dividing by zero.
        if (binding.vectorMode == 0 && glm::dot(value, value) > 0) value = glm::normalize(value);
    }
    return ApplyProcessors(binding.processors, value);
}

}  // namespace engine
