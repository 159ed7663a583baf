#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/Registry.h"

namespace engine {

// The 32 object layers, named in assets/Settings/Layers.json:
//   { "layers": ["Default", "TransparentFX", "IgnoreRaycast", "", "Water", "UI", ...] }
// (index = layer number, "" = unnamed). Without a readable file the built-in names below are
// used, with one error line.
class Layers {
public:
    static constexpr int COUNT = 32;

    // -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer or a number outside 0..31.
    static const std::string& LayerToName(int layer);
    // Reads the names again (after the assets folder changed, or in tests).
    static void Reload();
};

// A set of layers, e.g. what a ray cast may hit. In data: a list of layer names
// (["Ground", "SlipperyGround"]) or the bit mask as a number.
struct LayerMask {
    std::uint32_t bits = 0;

    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < Layers::COUNT && (bits >> layer & 1u) != 0;
    }
    constexpr bool operator==(const LayerMask&) const = default;

    static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask Layer(int layer) {
        return {layer >= 0 && layer < Layers::COUNT ? 1u << layer : 0u};
    }
    // Names no layer has are left out.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
};

template <>
struct FieldCodec<LayerMask> {
    static bool Read(const nlohmann::json& value, LayerMask& out, LoadContext& ctx);
};

}  // namespace engine
