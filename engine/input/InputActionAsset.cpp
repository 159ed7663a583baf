/*
 * Turns parsed JSON into an asset of maps, actions, bindings and control schemes, then serves
 * lookups and enabling on the result. FromText and LoadResource end in FromJson, which walks the
 * tree through ReadMap and ReadSchemes; actions load before bindings because each top-level
 * binding must find its action. One LoadContext goes down the whole walk and collects keys and
 * indexes, so an error can say where it happened while loading goes on. Bindings refer to each
 * other by index in their map's list. After loading, the asset shares an EnabledActions list with
 * the input system it is bound to.
 */
#include "engine/input/InputActionAsset.h"

#include <algorithm>
#include <cctype>

#include "engine/core/AssetPaths.h"
#include "engine/core/Log.h"
#include "engine/core/NamedTable.h"
#include "engine/core/Registry.h"
#include "engine/input/EnabledActions.h"
#include "engine/input/InputSystem.h"

namespace engine {

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Reads an optional string member; a present value of another type is an error.
bool ReadString(const nlohmann::json& object, const char* key, std::string& out, LoadContext& ctx) {
    auto it = object.find(key);
    // A missing or null member succeeds and leaves `out` as it was, so a caller sets its default
    // first: ReadActions starts from "Value", ReadSchemes from the scheme's own name.
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) {
        // The scope has to stay alive across the Error call so that the reported path includes
        // this key.
        auto scope = ctx.Key(key);
        ctx.Error("expected a string");
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// Follows the contract of ReadString: missing or null keeps the default in `out`. Numbers and
// strings are not converted, so 1 or "true" is an error.
bool ReadBool(const nlohmann::json& object, const char* key, bool& out, LoadContext& ctx) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_boolean()) {
        auto scope = ctx.Key(key);
        ctx.Error("expected true or false");
        return false;
    }
    out = it->get<bool>();
    return true;
}

// The members every entry needs: `name` (or `path`) must be a non-empty string.
bool RequireString(const nlohmann::json& object, const char* key, std::string& out, LoadContext& ctx) {
    auto it = object.find(key);
    // Null fails here, unlike in ReadString. The type test must come before get_ref, which throws
    // when the value is not a string.
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        auto scope = ctx.Key(key);
        ctx.Error("expected a non-empty string");
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// Lowercases the text and drops '-', ' ' and '_', so "Pass-Through" and "pass_through" both
// compare as "passthrough". On failure `out` is untouched, and ReadActions relies on that to keep
// Value.
bool ParseActionType(std::string_view text, InputActionType& out) {
    std::string t = Lower(text);
    std::erase_if(t, [](char c) { return c == '-' || c == ' ' || c == '_'; });
    if (t == "button") {
        out = InputActionType::Button;
    } else if (t == "value") {
        out = InputActionType::Value;
    } else if (t == "passthrough") {
        out = InputActionType::PassThrough;
    } else {
        return false;
    }
    return true;
}

// Splits at ';' and drops empty pieces, so "Gamepad;;Touch" gives two groups and "" gives none.
// Spaces are kept as part of a name.
std::vector<std::string> SplitGroups(std::string_view groups) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= groups.size()) {
        // The min turns npos into the text's length for the last piece. `start` then becomes size
        // + 1, which ends the loop: for "A;B" it goes 0, 2, 4.
        const std::size_t end = std::min(groups.find(';', start), groups.size());
        if (end > start) out.emplace_back(groups.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Both callers ignore the result, so a bad processor list is reported but its action or binding
// still loads.
bool ReadProcessors(const nlohmann::json& object, std::vector<InputProcessor>& out, LoadContext& ctx) {
    std::string text;
    if (!ReadString(object, "processors", text, ctx)) return false;
    std::string error;
    if (!ParseProcessors(text, out, error)) {
        auto scope = ctx.Key("processors");
        ctx.Error(error);
        return false;
    }
    return true;
}

// Interactions that are present produce a warning, not an error, and the entry loads without them.
// Only a value of the wrong type goes through ctx.Error, by way of ReadString.
void WarnInteractions(const nlohmann::json& object, LoadContext& ctx) {
    std::string interactions;
    if (ReadString(object, "interactions", interactions, ctx) && !interactions.empty()) {
        Log::Warning("{}: {}.interactions: interactions are not supported; \"{}\" is ignored", ctx.file(),
                     ctx.jsonPath(), interactions);
    }
}

void ReadAxisParameters(const NamedParameters& params, InputBinding& binding) {
    float v = 0;
    // Parameters are read as floats and truncated, so 1.5 becomes 1. The range is not checked:
    // when both sides are held, EvaluateBinding treats anything but 0 and 1 as a win for the
    // negative side.
    if (params.Get("whichSideWins", v)) binding.whichSideWins = static_cast<int>(v);
    params.Get("minValue", binding.minValue);
    params.Get("maxValue", binding.maxValue);
}

void ReadVectorParameters(const NamedParameters& params, InputBinding& binding) {
    float v = 0;
    if (params.Get("mode", v)) binding.vectorMode = static_cast<int>(v);
}

// The composites a binding's path may name, with the parameters each takes.
struct CompositeType {
    std::string_view name;
    CompositeKind kind;
    // Each row brings its own reader, so ReadComposite needs no switch over the kinds.
    void (*readParameters)(const NamedParameters& params, InputBinding& binding);
};
// Two names may share a kind and a reader. A new composite also needs its part names in
// ParseCompositePart and a branch in EvaluateBinding.
constexpr CompositeType COMPOSITE_TYPES[] = {
    {"1DAxis", CompositeKind::Axis1D, ReadAxisParameters},
    {"Axis", CompositeKind::Axis1D, ReadAxisParameters},
    {"2DVector", CompositeKind::Vector2D, ReadVectorParameters},
    {"Dpad", CompositeKind::Vector2D, ReadVectorParameters},
};

// A composite binding's path: its kind and parameters, "1DAxis(whichSideWins=1)".
bool ReadComposite(InputBinding& binding, LoadContext& ctx) {
    NamedParameters params;
    std::string error;
    // Opened for the whole function, since both the syntax error and the unknown name concern
    // "path".
    auto scope = ctx.Key("path");
    if (!ParseNamedParameters(binding.path, params, error)) {
        ctx.Error(error);
        return false;
    }
    if (const CompositeType* type = FindNamed(COMPOSITE_TYPES, params.name)) {
        binding.composite = type->kind;
        type->readParameters(params, binding);
        return true;
    }
    ctx.Error("unknown composite \"" + params.name + "\" (expected 1DAxis or 2DVector)");
    return false;
}

// One path can add several controls, as a usage does. The key is put on the error path only after
// a failure.
bool ReadControls(InputBinding& binding, LoadContext& ctx) {
    std::string error;
    if (ParseControlPath(binding.path, binding.controls, error)) return true;
    auto scope = ctx.Key("path");
    ctx.Error(error);
    return false;
}

// What every binding may carry besides its path and the composite flags.
void ReadBindingFields(const nlohmann::json& entry, InputBinding& binding, LoadContext& ctx) {
    // Results are ignored on purpose of the contract above: a member of the wrong type is
    // reported, keeps its default, and the binding goes on loading.
    ReadString(entry, "name", binding.name, ctx);
    ReadString(entry, "id", binding.id, ctx);
    ReadString(entry, "action", binding.action, ctx);
    ReadString(entry, "groups", binding.groups, ctx);
    // Has to follow the reading of `groups`. InGroup looks only at this list, so a binding with no
    // groups ends up in every one.
    binding.groupList = SplitGroups(binding.groups);
    WarnInteractions(entry, ctx);
}

}  // namespace

// Optional devices count like required ones; a scheme without devices uses none.
bool InputActionAsset::ControlScheme::Uses(InputDeviceKind kind) const {
    return std::any_of(devices.begin(), devices.end(),
                       [kind](const SchemeDevice& d) { return d.kind == kind; });
}

InputActionAsset::InputActionAsset() = default;

InputActionAsset::~InputActionAsset() {
    // Destruction is silent: whoever listened is going away with the asset.
    if (InputSystem* system = inputSystem()) system->AssetDestroyed(*this);
    // Actions must leave the list here, while m_enabled still holds it. Members are destroyed in
    // reverse order after this body, so m_enabled is released before the maps and their actions.
    for (auto& map : m_maps) {
        for (auto& action : map->m_actions) action->Unlist();
    }
}

void InputActionAsset::BindTo(InputSystem& system) {
    // Binding again to the same system changes nothing, so the listed actions keep their places.
    if (inputSystem() == &system) return;
    // The order matters: actions leave the old list while m_enabled still refers to it, then the
    // pointer changes, and only then do the enabled ones join the new list.
    for (auto& map : m_maps) {
        for (auto& action : map->m_actions) action->Unlist();
    }
    m_enabled = system.enabledActions();
    for (auto& map : m_maps) {
        for (auto& action : map->m_actions) {
            if (action->enabled()) action->List();
        }
    }
}

// The system is reached through the shared list, not through a pointer of the asset's own. The
// result can be null and callers have to check it.
InputSystem* InputActionAsset::inputSystem() const {
    return m_enabled ? m_enabled->system() : nullptr;
}

std::unique_ptr<InputActionAsset> InputActionAsset::FromText(std::string_view text, const std::string& file) {
    if (auto json = AssetPaths::ParseJson(text, file)) return FromJson(*json, file);
    // When the text does not parse, the caller still gets an asset, empty except for its file
    // name.
    auto asset = std::make_unique<InputActionAsset>();
    asset->m_file = file;
    return asset;
}

std::unique_ptr<InputActionAsset> InputActionAsset::LoadResource(const AssetPaths& assets,
                                                                 std::string_view path) {
    // The extension is added here, so `path` must come without it: "Input/Foo.json" would look for
    // "Resources/Input/Foo.json.json". This relative path is also what file() returns.
    const std::string relative = "Resources/" + std::string(path) + ".json";
    if (auto json = assets.ReadJson(relative)) return FromJson(*json, relative);
    auto asset = std::make_unique<InputActionAsset>();
    asset->m_file = relative;
    return asset;
}

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(const nlohmann::json& json,
                                                             const std::string& file) {
    auto asset = std::make_unique<InputActionAsset>();
    asset->m_file = file;
    LoadContext ctx(file);
    if (!json.is_object()) {
        ctx.Error("expected an action asset object with \"maps\"");
        return asset;
    }
    ReadString(json, "name", asset->m_name, ctx);
    auto maps = json.find("maps");
    // A missing "maps" is an error, yet reading goes on to the schemes, so one load reports the
    // problems of both.
    if (maps == json.end() || !maps->is_array()) {
        auto scope = ctx.Key("maps");
        ctx.Error("expected a list of action maps");
    } else {
        auto scope = ctx.Key("maps");
        for (std::size_t i = 0; i < maps->size(); ++i) {
            // Lives for one iteration, so each map's errors carry its own index.
            auto index = ctx.Index(i);
            asset->ReadMap((*maps)[i], ctx);
        }
    }
    // Schemes are optional: missing and null both mean none.
    if (auto schemes = json.find("controlSchemes"); schemes != json.end() && !schemes->is_null()) {
        auto scope = ctx.Key("controlSchemes");
        asset->ReadSchemes(*schemes, ctx);
    }
    return asset;
}

void InputActionAsset::ReadMap(const nlohmann::json& json, LoadContext& ctx) {
    if (!json.is_object()) {
        ctx.Error("expected an action map object");
        return;
    }
    std::string name;
    if (!RequireString(json, "name", name, ctx)) return;
    // FindActionMap also compares ids, so a name equal to the id of an earlier map is refused as a
    // duplicate too.
    if (FindActionMap(name)) {
        auto scope = ctx.Key("name");
        ctx.Error("a second map named \"" + name + "\"");
        return;
    }
    // The map keeps a pointer to this asset, which is one reason the asset cannot be copied and is
    // handed out by unique_ptr.
    auto map = std::make_unique<InputActionMap>(*this, name);
    ReadString(json, "id", map->m_id, ctx);
    // Actions come first because AddBinding looks them up in this map; in the other order each
    // binding would fail with "no action".
    if (auto actions = json.find("actions"); actions != json.end()) {
        auto scope = ctx.Key("actions");
        ReadActions(*map, *actions, ctx);
    }
    if (auto bindings = json.find("bindings"); bindings != json.end()) {
        auto scope = ctx.Key("bindings");
        ReadBindings(*map, *bindings, ctx);
    }
    // The map is added even if some of its actions or bindings were dropped. Only a bad or
    // repeated name loses the whole map.
    m_maps.push_back(std::move(map));
}

void InputActionAsset::ReadActions(InputActionMap& map, const nlohmann::json& json, LoadContext& ctx) {
    if (!json.is_array()) {
        ctx.Error("expected a list of actions");
        return;
    }
    for (std::size_t i = 0; i < json.size(); ++i) {
        auto index = ctx.Index(i);
        const nlohmann::json& entry = json[i];
        if (!entry.is_object()) {
            ctx.Error("expected an action object");
            continue;
        }
        std::string name;
        if (!RequireString(entry, "name", name, ctx)) continue;
        // Ids are compared as well, so a name that repeats an earlier action's id is also refused.
        if (map.FindAction(name)) {
            auto scope = ctx.Key("name");
            ctx.Error("a second action named \"" + name + "\" in map \"" + map.name() + "\"");
            continue;
        }
        // The default for a missing "type". An unknown type is reported below, but `type` stays
        // Value and the action is kept.
        std::string typeName = "Value";
        ReadString(entry, "type", typeName, ctx);
        InputActionType type = InputActionType::Value;
        if (!ParseActionType(typeName, type)) {
            auto scope = ctx.Key("type");
            ctx.Error("expected Button, Value or PassThrough, got \"" + typeName + "\"; read as Value");
        }
        // Each action has its own allocation, so pointers from FindAction stay valid while
        // m_actions grows.
        auto action = std::make_unique<InputAction>(map, name, type);
        ReadString(entry, "id", action->m_id, ctx);
        ReadString(entry, "expectedControlType", action->m_expectedControlType, ctx);
        ReadBool(entry, "initialStateCheck", action->m_initialStateCheck, ctx);
        ReadProcessors(entry, action->m_processors, ctx);
        WarnInteractions(entry, ctx);
        map.m_actions.push_back(std::move(action));
    }
}

// Where a list of bindings stands: the composite the parts that follow belong to, and whether
// they belong to one that failed (and was reported with it).
struct InputActionAsset::CompositeCursor {
    // An index into the map's m_bindings, or -1 when no composite is open. A pointer would dangle
    // once the vector grows.
    int composite = -1;
    bool skippingParts = false;
};

void InputActionAsset::ReadBindings(InputActionMap& map, const nlohmann::json& json, LoadContext& ctx) {
    if (!json.is_array()) {
        ctx.Error("expected a list of bindings");
        return;
    }
    CompositeCursor cursor;
    for (std::size_t i = 0; i < json.size(); ++i) {
        auto index = ctx.Index(i);
        const nlohmann::json& entry = json[i];
        if (!entry.is_object()) {
            ctx.Error("expected a binding object");
            // An unreadable entry closes the open composite. If parts follow it, the first is
            // reported as an orphan and the rest are skipped.
            cursor = {};
            continue;
        }
        InputBinding binding;
        ReadBool(entry, "isComposite", binding.isComposite, ctx);
        ReadBool(entry, "isPartOfComposite", binding.isPartOfComposite, ctx);
        // Tested before the other members are read, so the parts of a failed composite add no
        // further errors about their names, paths or processors.
        if (binding.isPartOfComposite && cursor.skippingParts) continue;
        // Any entry that is not a part ends the composite before it, which is why parts must
        // follow their composite directly.
        if (!binding.isPartOfComposite) cursor = {};
        ReadBindingFields(entry, binding, ctx);
        if (!RequireString(entry, "path", binding.path, ctx)) {
            // A composite without a path takes its parts down with it. A part or plain binding
            // without one drops only itself.
            cursor.skippingParts = binding.isComposite;
            continue;
        }
        ReadProcessors(entry, binding.processors, ctx);
        if (binding.isPartOfComposite) {
            AddCompositePart(map, std::move(binding), cursor, ctx);
        } else {
            AddBinding(map, std::move(binding), cursor, ctx);
        }
    }
}

void InputActionAsset::AddCompositePart(InputActionMap& map, InputBinding binding, CompositeCursor& cursor,
                                        LoadContext& ctx) {
    if (cursor.composite < 0) {
        ctx.Error("a composite part needs its composite binding before it");
        cursor.skippingParts = true;  // the parts that follow are orphans of the same composite
        return;
    }
    auto& bindings = map.m_bindings;
    // A reference into the vector, valid only until the push_back below. The owner's action is
    // therefore copied before it, and the owner is indexed again after it.
    const InputBinding& owner = bindings[cursor.composite];
    // The binding's name picks the part: "negative" fits a 1DAxis but is refused on a 2DVector. A
    // refused part leaves the composite open for the next ones.
    if (!ParseCompositePart(binding.name, owner.composite, binding.part)) {
        auto scope = ctx.Key("name");
        ctx.Error("\"" + binding.name + "\" is not a part of " + owner.path +
                  (owner.composite == CompositeKind::Axis1D ? " (expected negative or positive)"
                                                            : " (expected up, down, left or right)"));
        return;
    }
    if (!ReadControls(binding, ctx)) return;
    // A part takes its owner's action, whatever its own entry said.
    binding.action = owner.action;
    const int self = static_cast<int>(bindings.size());
    bindings.push_back(std::move(binding));
    // Only the owner records the part; the action's own list does not get it. With a composite at
    // index 0 and two parts after it, the owner's `parts` becomes {1, 2}.
    bindings[cursor.composite].parts.push_back(self);
}

void InputActionAsset::AddBinding(InputActionMap& map, InputBinding binding, CompositeCursor& cursor,
                                  LoadContext& ctx) {
    // Matches a name or an id. An empty action finds nothing, since names cannot be empty and
    // empty ids are not compared.
    InputAction* action = map.FindAction(binding.action);
    if (!action) {
        auto scope = ctx.Key("action");
        ctx.Error("no action \"" + binding.action + "\" in map \"" + map.name() + "\"");
        // One error covers a composite and its parts; for a plain binding this stays false.
        cursor.skippingParts = binding.isComposite;
        return;
    }
    auto& bindings = map.m_bindings;
    if (binding.isComposite) {
        if (!ReadComposite(binding, ctx)) {
            cursor.skippingParts = true;
            return;
        }
        // Stores the name even when the asset gave an id, and the parts then copy it.
        binding.action = action->name();
        // The index the binding will get from the push_back below. Nothing may be added to
        // `bindings` in between.
        cursor.composite = static_cast<int>(bindings.size());
    } else if (!ReadControls(binding, ctx)) {
        return;
    }
    // Taken before the push_back, so the size is the new binding's index. Failures have already
    // returned, so the action never refers to a binding that was not stored.
    action->m_bindings.push_back(static_cast<int>(bindings.size()));
    bindings.push_back(std::move(binding));
}

void InputActionAsset::ReadSchemes(const nlohmann::json& json, LoadContext& ctx) {
    if (!json.is_array()) {
        ctx.Error("expected a list of control schemes");
        return;
    }
    for (std::size_t i = 0; i < json.size(); ++i) {
        auto index = ctx.Index(i);
        const nlohmann::json& entry = json[i];
        if (!entry.is_object()) {
            ctx.Error("expected a control scheme object");
            continue;
        }
        ControlScheme scheme;
        if (!RequireString(entry, "name", scheme.name, ctx)) continue;
        // The group defaults to the scheme's name, and ReadString replaces it only when the member
        // is present.
        scheme.bindingGroup = scheme.name;
        ReadString(entry, "bindingGroup", scheme.bindingGroup, ctx);
        if (auto devices = entry.find("devices"); devices != entry.end() && !devices->is_null()) {
            auto scope = ctx.Key("devices");
            if (!devices->is_array()) {
                ctx.Error("expected a list of devices");
                // Continues the outer loop: a "devices" member that is not a list drops the whole
                // scheme, while a bad device further down drops only itself.
                continue;
            }
            for (std::size_t d = 0; d < devices->size(); ++d) {
                auto deviceIndex = ctx.Index(d);
                const nlohmann::json& item = (*devices)[d];
                if (!item.is_object()) {
                    ctx.Error("expected { \"devicePath\": \"<Keyboard>\" }");
                    continue;
                }
                SchemeDevice device;
                if (!RequireString(item, "devicePath", device.devicePath, ctx)) continue;
                // A layout that is not known becomes Inert without an error, so the scheme still
                // loads.
                device.kind = DeviceKindOfLayout(device.devicePath);
                ReadBool(item, "isOptional", device.isOptional, ctx);
                ReadBool(item, "isOR", device.isOR, ctx);
                scheme.devices.push_back(std::move(device));
            }
        }
        m_schemes.push_back(std::move(scheme));
    }
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId) const {
    for (const auto& map : m_maps) {
        // The test for an empty id keeps a search for "" from matching a map that has none. The
        // first match in file order wins.
        if (map->name() == nameOrId || (!map->id().empty() && map->id() == nameOrId)) return map.get();
    }
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view name) const {
    // "Player/Move" looks for "Move" in the map "Player" alone. Only the first slash splits, and a
    // name with a slash never falls back to the search through all maps.
    const std::size_t slash = name.find('/');
    if (slash != std::string_view::npos) {
        InputActionMap* map = FindActionMap(name.substr(0, slash));
        return map ? map->FindAction(name.substr(slash + 1)) : nullptr;
    }
    // When several maps have an action of this name, the earliest map in the file wins.
    for (const auto& map : m_maps) {
        if (InputAction* action = map->FindAction(name)) return action;
    }
    return nullptr;
}

int InputActionAsset::FindControlSchemeIndex(std::string_view name) const {
    for (std::size_t i = 0; i < m_schemes.size(); ++i) {
        if (m_schemes[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

const InputActionAsset::ControlScheme* InputActionAsset::SchemeForDevice(InputDeviceKind kind) const {
    for (const auto& scheme : m_schemes) {
        // File order decides between schemes that share a device. The pointer leads into
        // m_schemes, which only ReadSchemes fills, so it lasts as long as the asset.
        if (scheme.Uses(kind)) return &scheme;
    }
    return nullptr;
}

// Only stores the group; no action is evaluated or cancelled here.
void InputActionAsset::SetBindingMask(std::string group) {
    m_bindingMask = std::move(group);
}

void InputActionAsset::Enable() {
    // Maps that are already enabled return at once, so this can follow the enabling of single
    // maps.
    for (auto& map : m_maps) map->Enable();
}

void InputActionAsset::Disable() {
    for (auto& map : m_maps) map->Disable();
}

}  // namespace engine
