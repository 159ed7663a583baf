#include "engine/core/Layers.h"

#include <array>

#include "engine/core/Log.h"
#include "engine/core/AssetPaths.h"

namespace engine {
namespace {

struct LayerNames {
    std::array<std::string, Layers::COUNT> names;
    std::uint64_t generation = 0;
};

void SetDefaults(LayerNames& table) {
    table.names = {};
    const char* defaults[] = {"Default", "TransparentFX", "IgnoreRaycast", "", "Water", "UI"};
    for (std::size_t i = 0; i < std::size(defaults); ++i) table.names[i] = defaults[i];
}

void Load(LayerNames& table) {
    constexpr const char* FILE = "Settings/Layers.json";
    SetDefaults(table);
    table.generation = AssetPaths::generation();
    const auto json = AssetPaths::ReadJson(FILE);
    if (!json) return;
    const auto it = json->is_object() ? json->find("layers") : json->end();
    if (it == json->end() || !it->is_array() || it->size() > Layers::COUNT) {
        Log::Error("{}: layers: expected a list of at most 32 layer names; using the built-in names", FILE);
        return;
    }
    table.names = {};
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& name = (*it)[i];
        if (!name.is_string()) {
            Log::Error("{}: layers[{}]: expected a layer name (\"\" for none)", FILE, i);
            continue;
        }
        table.names[i] = name.get<std::string>();
    }
}

LayerNames& Table() {
    static LayerNames table;
    if (table.generation != AssetPaths::generation()) Load(table);
    return table;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    const auto& names = Table().names;
    for (int i = 0; i < COUNT; ++i) {
        if (names[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string none;
    if (layer < 0 || layer >= COUNT) return none;
    return Table().names[static_cast<std::size_t>(layer)];
}

void Layers::Reload() {
    Load(Table());
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (std::string_view name : names) {
        const int layer = Layers::NameToLayer(name);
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
    LayerMask mask;
    bool ok = true;
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto scope = ctx.Index(i);
        const int layer =
            value[i].is_string() ? Layers::NameToLayer(value[i].get_ref<const std::string&>()) : -1;
        if (layer < 0) {
            ctx.Error(value[i].is_string() ? "no layer is named " + value[i].dump()
                                           : "expected a layer name");
            ok = false;
            continue;
        }
        mask.bits |= 1u << layer;
    }
    out = mask;
    return ok;
}

}  // namespace engine
