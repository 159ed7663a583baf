/*
 * Translates between layer names and layer numbers, and reads layer masks from data. The
 * constructor fills the name table with built-in names, then replaces them if the settings file
 * holds a usable list; after that the table is only read. Mask and the LayerMask codec both go
 * through NameToLayer and set one bit per layer found, but the codec reports unknown names where
 * Mask skips them.
 */
#include "engine/core/Layers.h"

#include "engine/core/Log.h"
#include "engine/core/Services.h"

namespace engine {

Layers::Layers(Services& services) {
    constexpr const char* FILE = "Settings/Layers.json";
    const char* defaults[] = {"Default", "TransparentFX", "IgnoreRaycast", "", "Water", "UI"};
    for (std::size_t i = 0; i < std::size(defaults); ++i) m_names[i] = defaults[i];
    const auto json = services.assets().ReadJson(FILE);
    if (!json) return;
    const auto it = json->is_object() ? json->find("layers") : json->end();
    // A list that is too long is refused whole, before the built-in names are cleared.
    if (it == json->end() || !it->is_array() || it->size() > COUNT) {
        Log::Error("{}: layers: expected a list of at most 32 layer names; using the built-in names", FILE);
        return;
    }
    // The file replaces the built-in names entirely: layers past the end of a short list become
    // unnamed.
    m_names = {};
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& name = (*it)[i];
        if (!name.is_string()) {
            Log::Error("{}: layers[{}]: expected a layer name (\"\" for none)", FILE, i);
            // A bad entry leaves its own slot unnamed; later names keep their index.
            continue;
        }
        m_names[i] = name.get<std::string>();
    }
}

int Layers::NameToLayer(std::string_view name) const {
    // Without this, "" would match the first unnamed layer.
    if (name.empty()) return -1;
    for (int i = 0; i < COUNT; ++i) {
        if (m_names[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

const std::string& Layers::LayerToName(int layer) const {
    static const std::string none;  // immutable: the name of no layer
    if (layer < 0 || layer >= COUNT) return none;
    return m_names[static_cast<std::size_t>(layer)];
}

LayerMask Layers::Mask(std::initializer_list<std::string_view> names) const {
    LayerMask mask;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        // Layers 0 and 4 give 1 | 16 = 17.
        if (layer >= 0) mask.bits |= 1u << layer;
    }
    return mask;
}

bool FieldCodec<LayerMask>::Read(const nlohmann::json& value, LayerMask& out, LoadContext& ctx) {
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
        value.get<std::int64_t>() <= 0xFFFFFFFFll) {
        out.bits = static_cast<std::uint32_t>(value.get<std::int64_t>());
        return true;
    }
    if (!value.is_array()) {
        ctx.Error("expected a list of layer names");
        return false;
    }
    if (!ctx.services()) {
        ctx.Error("layer names cannot be read here");
        return false;
    }
    const Layers& layers = ctx.services()->Get<Layers>();
    LayerMask mask;
    bool ok = true;
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto scope = ctx.Index(i);
        const int layer =
            value[i].is_string() ? layers.NameToLayer(value[i].get_ref<const std::string&>()) : -1;
        if (layer < 0) {
            ctx.Error(value[i].is_string() ? "no layer is named " + value[i].dump()
                                           : "expected a layer name");
            // Reading goes on, so one load reports every bad name.
            ok = false;
            continue;
        }
        mask.bits |= 1u << layer;
    }
    // The layers that were found are stored even when the result is false.
    out = mask;
    return ok;
}

}  // namespace engine
