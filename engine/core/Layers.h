#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/Registry.h"

namespace engine {

class Services;
struct LayerMask;

// The 32 object layers, named in assets/Settings/Layers.json:
//   { "layers": ["Default", "TransparentFX", "IgnoreRaycast", "", "Water", "UI", ...] }
// (index = layer number, "" = unnamed). Without a readable file the built-in names below are
// used, with one error line. A service: read once from the run's assets folder.
class Layers {
public:
    static constexpr int COUNT = 32;

    explicit Layers(Services& services);

    // -1 for a name no layer has.
    int NameToLayer(std::string_view name) const;
    // "" for an unnamed layer or a number outside 0..31.
    const std::string& LayerToName(int layer) const;
    // Names no layer has are left out.
    LayerMask Mask(std::initializer_list<std::string_view> names) const;

private:
    std::array<std::string, COUNT> m_names;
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
};

template <>
struct FieldCodec<LayerMask> {
    static bool Read(const nlohmann::json& value, LayerMask& out, LoadContext& ctx);
};

}  // namespace engine
