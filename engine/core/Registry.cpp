/*
 * Connects names in JSON files to C++ types, fields, methods and enumerations. Registered types go
 * into ComponentRegistry, which then creates components by name, fills their fields and calls
 * their methods. While fields are read, a LoadContext tracks the position in the file for error
 * messages. References to other objects cannot be bound until the whole tree exists, so they wait
 * in a ReferenceTable until Resolve looks up their targets. The field codecs at the end turn
 * single JSON values into C++ values, reporting a mismatch through the context and returning
 * false.
 */
#include "engine/core/Registry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {

// --- LoadContext

LoadContext::LoadContext(std::string file, Services* services, ReferenceTable* references, GameObject* root)
    : m_file(std::move(file)), m_services(services), m_references(references), m_root(root) {}

// A muted error is still counted, so the caller can tell that loading failed although nothing was
// logged.
void LoadContext::Error(std::string_view message) {
    ++m_errors;
    if (m_muted) return;
    if (m_path.empty()) {
        Log::Error("{}: {}", m_file, message);
    } else {
        Log::Error("{}: {}: {}", m_file, m_path, message);
    }
}

// Key "b" inside "a" makes the path "a.b". The scope receives the length the path had before,
// which marks where the added part starts.
LoadContext::PathScope LoadContext::EnterKey(std::string_view key) {
    const std::size_t mark = m_path.size();
    if (!m_path.empty()) m_path += '.';
    m_path += key;
    return PathScope(*this, mark);
}

// Appends the index in brackets, so index 3 under "a.b" gives "a.b[3]". The digits are written
// backwards from the end of the buffer, which is large enough for the 20 digits of a 64-bit
// number.
LoadContext::PathScope LoadContext::EnterIndex(std::size_t index) {
    const std::size_t mark = m_path.size();
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    // The body runs at least once, so index 0 still yields a digit.
    do {
        *--p = static_cast<char>('0' + index % 10);
        index /= 10;
    } while (index != 0);
    m_path += '[';
    m_path.append(p, end);
    m_path += ']';
    return PathScope(*this, mark);
}

// Checks only the form of the reference and queues it; whether the object exists is found out in
// Resolve. Null is accepted and queues nothing, so the field keeps the value it had.
bool LoadContext::DeferReference(const nlohmann::json& value, Binder bind) {
    if (value.is_null()) return true;
    if (!value.is_string() || value.get_ref<const std::string&>().empty() ||
        value.get_ref<const std::string&>()[0] != '@') {
        Error("expected a reference \"@path\"");
        return false;
    }
    if (!m_references) {
        Error("references are not allowed here");
        return false;
    }
    // The entry copies the current path, because m_path will have moved on by the time an error is
    // reported. The '@' is cut off, so "@Arm/Hand" is stored as "Arm/Hand". A muted entry carries
    // no file name, as its errors are never printed.
    m_references->Add({m_root, value.get_ref<const std::string&>().substr(1),
                       m_muted ? std::string() : m_file, m_path, m_muted, std::move(bind)});
    return true;
}

// Queued with an empty path and the object itself as base, so Resolve passes that same object to
// the check. Without a reference table the check is dropped without an error.
void LoadContext::DeferCheck(GameObject& object, Binder check) {
    if (!m_references) return;
    m_references->Add(
        {&object, std::string(), m_muted ? std::string() : m_file, m_path, m_muted, std::move(check), true});
}

// --- ReferenceTable

namespace {

// Finds an object by a path whose first name is a root: "/Root/Arm/Hand" picks a root called
// "Root" and asks it for "Arm/Hand".
GameObject* FindAmong(const std::vector<GameObject*>& roots, std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (GameObject* root : roots) {
        if (root->IsDestroyed() || root->name != rootName) continue;
        if (slash == std::string_view::npos) return root;
        // Roots may share a name, so a miss under one moves on to the next.
        if (GameObject* found = root->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

}  // namespace

// Binds each queued reference, then runs the queued checks, and returns how many failed, muted
// ones included. With `sceneRoots`, absolute paths are looked up among those roots; without them,
// in the whole world.
std::size_t ReferenceTable::Resolve(World& world, const std::vector<GameObject*>* sceneRoots) {
    std::size_t errors = 0;
    auto fail = [&](const Pending& p, const std::string& message) {
        ++errors;
        if (!p.muted) Log::Error("{}: {}: {}", p.file, p.jsonPath, message);
    };
    // References first, so a check sees every object of the tree bound, whatever the file's order.
    std::stable_partition(m_pending.begin(), m_pending.end(), [](const Pending& p) { return !p.check; });
    for (Pending& p : m_pending) {
        GameObject* target = nullptr;
        if (!p.path.empty() && p.path.front() == '/') {
            if (sceneRoots) {
                target = FindAmong(*sceneRoots, p.path);
            } else {
                target = world.Find(p.path);
            }
        } else if (!p.base) {
            // A scene file has no root object: its relative paths start at the scene's roots.
            if (sceneRoots) target = FindAmong(*sceneRoots, p.path);
        } else if (p.path.empty()) {
            // A bare "@" means the base object itself; queued checks also arrive here.
            target = p.base;
        } else {
            target = p.base->FindChild(p.path);
        }
        if (!target) {
            fail(p, "no object at \"@" + p.path + "\"");
            // The binder is never called without a target, so it can take a reference.
            continue;
        }
        std::string error;
        if (!p.bind(*target, error)) fail(p, error);
    }
    // Emptied so that a second Resolve does not bind the same entries again.
    m_pending.clear();
    return errors;
}

// --- registry

// Process-wide on purpose: the types register themselves from static initialisers before main,
// and nothing changes the table after that, so every world reads the same one.
ComponentRegistry& ComponentRegistry::Get() {
    // Built on the first call, so a static initialiser in another source file can register a type
    // whatever order the files are initialised in.
    static ComponentRegistry registry;
    return registry;
}

// Each TypeInfo is allocated on its own, so the pointers kept in the lookup tables stay valid as
// the list grows.
TypeInfo& ComponentRegistry::NewType(std::type_index type, std::string_view name, bool isComponent) {
    m_types.push_back(std::make_unique<TypeInfo>(type));
    TypeInfo& info = *m_types.back();
    info.name = detail::ShortTypeName(name);
    info.isComponent = isComponent;
    if (!m_byType.emplace(type, &info).second) {
        Log::Error("Type {} is registered twice; the first registration is kept", info.name);
        // The caller still gets an entry it can fill in, but no lookup leads to it.
        return info;
    }
    // Names are shortened, so "game::Door" and "menu::Door" collide as "Door". The second can
    // still be found by its C++ type, just not by name.
    if (isComponent && !m_components.emplace(info.name, &info).second) {
        Log::Error("Two component types are registered as {}; files will get the first", info.name);
    } else if (isComponent) {
        m_componentsByName.emplace(info.name, &info);
    }
    return info;
}

const TypeInfo* ComponentRegistry::FindComponent(std::string_view name) const {
    const auto it = m_componentsByName.find(name);
    return it == m_componentsByName.end() ? nullptr : it->second;
}

const TypeInfo* ComponentRegistry::FindType(std::type_index type) const {
    const auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

// The type's own fields come first, so they hide a base's field of the same name. Bases are then
// searched depth first in their listed order, and a base that was never registered is skipped.
const FieldInfo* ComponentRegistry::FindField(const TypeInfo& type, std::string_view field) const {
    for (const FieldInfo& f : type.fields) {
        if (f.name == field) return &f;
    }
    for (const std::type_index& base : type.bases) {
        if (const TypeInfo* b = FindType(base)) {
            if (const FieldInfo* f = FindField(*b, field)) return f;
        }
    }
    return nullptr;
}

// Searches in the same order as FindField, so a method registered on the derived type wins over
// its base's.
const MethodInfo* ComponentRegistry::FindMethod(const TypeInfo& type, std::string_view method) const {
    for (const MethodInfo& m : type.methods) {
        if (m.name == method) return &m;
    }
    for (const std::type_index& base : type.bases) {
        if (const TypeInfo* b = FindType(base)) {
            if (const MethodInfo* m = FindMethod(*b, method)) return m;
        }
    }
    return nullptr;
}

bool ComponentRegistry::HasMethod(std::string_view call) const {
    return FindCall(call) != nullptr;
}

// Splits at the first dot: "Door.Open" looks for method "Open" on component "Door". `typeOut` is
// written only on success and receives the component named in the call, even when the method comes
// from a base.
const MethodInfo* ComponentRegistry::FindCall(std::string_view call, const TypeInfo** typeOut) const {
    const std::size_t dot = call.find('.');
    if (dot == std::string_view::npos) return nullptr;
    const TypeInfo* type = FindComponent(call.substr(0, dot));
    const MethodInfo* method = type ? FindMethod(*type, call.substr(dot + 1)) : nullptr;
    if (method && typeOut) *typeOut = type;
    return method;
}

// Tries the registered types, then the enumerations, and last the compiler's own name for the
// type, so an error message about an unregistered type still has something to show.
std::string ComponentRegistry::NameOf(std::type_index type) const {
    if (const TypeInfo* info = FindType(type)) return info->name;
    if (const auto it = m_enums.find(type); it != m_enums.end()) return it->second.name;
    int status = 0;
    // __cxa_demangle returns memory from malloc, which has to be released with free.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return detail::ShortTypeName(status == 0 && demangled ? demangled.get() : type.name());
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
    const TypeInfo* type = FindComponent(name);
    return type ? type->create() : nullptr;
}

// Calls a method on the target's component and logs why if it cannot. A list in `args` is the
// argument list, not the argument: 5 and [5] both pass 5, [] passes null, and [1, 2] is refused.
// To pass a list as the argument itself, wrap it as [[1, 2]].
bool ComponentRegistry::Invoke(GameObject& target, std::string_view call, const nlohmann::json& args) const {
    const TypeInfo* type = nullptr;
    const MethodInfo* method = FindCall(call, &type);
    if (!method) {
        Log::Error("Cannot call {} on {}: no such registered method", call, target.Path());
        return false;
    }
    Component* component = type->find(target);
    if (!component) {
        Log::Error("Cannot call {} on {}: it has no {}", call, target.Path(), type->name);
        return false;
    }
    const nlohmann::json* argument = &args;
    if (args.is_array()) {
        // Static, so `argument` can still point at it after this block ends.
        static const nlohmann::json none;
        if (args.size() > 1) {
            Log::Error("Cannot call {} on {}: it takes at most one argument, got {}", call, target.Path(),
                       args.dump());
            return false;
        }
        argument = args.empty() ? &none : &args[0];
    }
    // Null counts as no argument here. For a method with a parameter, null is handed on and the
    // call itself decides.
    if (method->parameter == CallArgument::None && !argument->is_null()) {
        Log::Error("Cannot call {} on {}: it takes no argument, got {}", call, target.Path(),
                   argument->dump());
        return false;
    }
    std::string error;
    bool ok = false;
    World* world = component->gameObject()->worldOrNull();
    // `ok` starts out false and is set only here, so the call counts as failed unless it ran and
    // reported success.
    auto run = [&] { ok = method->call(*component, *argument, error); };
    if (world) {
        world->Guard(*component, method->name.c_str(), run);
    } else {
        run();
    }
    if (!ok && !error.empty()) Log::Error("Cannot call {} on {}: {}", call, target.Path(), error);
    return ok;
}

// Arguments written in the file win over the value the source passes. An unknown method is not
// reported here: it goes on to Invoke with null, which logs the error.
bool ComponentRegistry::InvokeBinding(GameObject& target, std::string_view call, const nlohmann::json& args,
                                      const nlohmann::json* passed) const {
    static const nlohmann::json none;
    if (detail::HasArguments(args)) return Invoke(target, call, args);
    // A source hands its value to every call; methods without a parameter simply ignore it.
    const MethodInfo* method = FindCall(call);
    const bool takesIt = passed && method && method->parameter != CallArgument::None;
    return Invoke(target, call, takesIt ? *passed : none);
}

namespace {

bool IsNumber(CallArgument argument) {
    return argument == CallArgument::Int || argument == CallArgument::Float ||
           argument == CallArgument::Double;
}

// Tells whether a value written in a file would convert to the parameter. Integers run the real
// conversion, so the range counts as well: 2.5 fits, 1e12 does not.
bool Fits(CallArgument parameter, const nlohmann::json& value) {
    switch (parameter) {
        case CallArgument::Int: {
            int v = 0;
            return detail::ArgumentFromJson(value, v);
        }
        case CallArgument::Float:
        case CallArgument::Double:
            return value.is_number();
        case CallArgument::Bool:
            return value.is_boolean();
        case CallArgument::String:
            return value.is_string();
        case CallArgument::None:
            break;
    }
    return false;
}

}  // namespace

// Finds the mistakes in a binding without calling anything, so they can be reported before it is
// ever used. Returns an empty string when the binding is fine; `passed` is the kind of value the
// source will hand over.
std::string ComponentRegistry::CheckBinding(const GameObject& target, std::string_view call,
                                            const nlohmann::json& args, CallArgument passed) const {
    const TypeInfo* type = nullptr;
    const MethodInfo* method = FindCall(call, &type);
    const std::string name(call);
    if (!method) return "no registered method " + name;
    if (!type->find(target)) return name + ": " + target.Path() + " has no " + type->name;
    const char* wanted = detail::ArgumentKind(method->parameter);
    if (detail::HasArguments(args)) {
        if (args.is_array() && args.size() > 1)
            return name + " takes at most one argument, got " + args.dump();
        // args[0] is read only once HasArguments has confirmed that there is an argument.
        const nlohmann::json& value = args.is_array() ? args[0] : args;
        if (method->parameter == CallArgument::None) return name + " takes no argument, got " + value.dump();
        if (!Fits(method->parameter, value)) return name + " takes " + wanted + ", got " + value.dump();
        return {};
    }
    // A method without a parameter accepts any source, matching InvokeBinding, which then drops
    // the value.
    if (method->parameter == CallArgument::None || method->parameter == passed) return {};
    if (passed == CallArgument::None) return name + " takes " + wanted + " and none is given";
    // Numeric kinds convert into each other, so a source passing 3.7 may drive an integer method,
    // which receives 3. Only kinds are compared here; a value out of range fails at the call.
    if (IsNumber(method->parameter) && IsNumber(passed)) return {};
    return name + " takes " + wanted + " but is given " + detail::ArgumentKind(passed);
}

// `value` must be a JSON object and `object` must point to an instance of `type`. Reading goes on
// after an error, so every bad field is reported, and fields that were read keep their new values
// even when the result is false.
bool ComponentRegistry::ReadFields(const TypeInfo& type, void* object, const nlohmann::json& value,
                                   LoadContext& ctx) const {
    bool ok = true;
    for (const auto& [key, fieldValue] : value.items()) {
        auto scope = ctx.Key(key);
        const FieldInfo* field = FindField(type, key);
        if (!field) {
            ctx.Error("unknown field of " + type.name);
            ok = false;
            continue;
        }
        // The read stands left of &&, so an earlier failure does not skip it.
        ok = field->read(object, fieldValue, ctx) && ok;
    }
    return ok;
}

// Checks what ReadFields relies on: a registered type and a JSON object.
bool ComponentRegistry::ReadRecord(std::type_index type, void* object, const nlohmann::json& value,
                                   LoadContext& ctx) const {
    const TypeInfo* info = FindType(type);
    if (!info) {
        ctx.Error("the field type " + NameOf(type) + " is not registered");
        return false;
    }
    if (!value.is_object()) {
        ctx.Error("expected an object (" + info->name + ")");
        return false;
    }
    return ReadFields(*info, object, value, ctx);
}

bool ComponentRegistry::ReadEnum(std::type_index type, const nlohmann::json& value, std::int64_t& out,
                                 LoadContext& ctx) const {
    const auto it = m_enums.find(type);
    if (it == m_enums.end()) {
        ctx.Error("the enumeration " + NameOf(type) + " is not registered");
        return false;
    }
    const EnumInfo& info = it->second;
    // Any integer is accepted, listed or not; only names are checked against the registered
    // values.
    if (value.is_number_integer()) {
        out = value.get<std::int64_t>();
        return true;
    }
    if (value.is_string()) {
        const auto& name = value.get_ref<const std::string&>();
        for (const auto& [valueName, number] : info.values) {
            if (valueName == name) {
                out = number;
                return true;
            }
        }
    }
    // A name that matched nothing and a value of the wrong kind both end here, with the valid
    // names spelled out, as in "expected one of Left, Right (Side) or a number".
    std::string expected = "expected one of";
    for (std::size_t i = 0; i < info.values.size(); ++i) {
        expected += i == 0 ? " " : ", ";
        expected += info.values[i].first;
    }
    expected += " (" + info.name + ") or a number";
    ctx.Error(expected);
    return false;
}

// --- helpers

namespace detail {

std::string ShortTypeName(std::string_view cppName) {
    // Only the last component: "game::Player" is "Player"; template arguments keep theirs.
    const std::size_t angle = cppName.find('<');
    // Searches only before the first '<', so "std::vector<game::Item>" becomes
    // "vector<game::Item>" and not "Item>".
    const std::size_t colon = cppName.substr(0, angle).rfind("::");
    return std::string(colon == std::string_view::npos ? cppName : cppName.substr(colon + 2));
}

// Drops the fraction, so 2.9 becomes 2, whereas FieldCodec<int> refuses it.
bool ArgumentFromJson(const nlohmann::json& value, int& out) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    // Must come before the cast: converting a double outside the range of int is undefined
    // behaviour.
    if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return false;
    out = value.is_number_integer() ? value.get<int>() : static_cast<int>(d);
    return true;
}
bool ArgumentFromJson(const nlohmann::json& value, float& out) {
    if (!value.is_number()) return false;
    out = value.get<float>();
    return true;
}
bool ArgumentFromJson(const nlohmann::json& value, double& out) {
    if (!value.is_number()) return false;
    out = value.get<double>();
    return true;
}
bool ArgumentFromJson(const nlohmann::json& value, bool& out) {
    // 0 and 1 are not taken for false and true.
    if (!value.is_boolean()) return false;
    out = value.get<bool>();
    return true;
}
bool ArgumentFromJson(const nlohmann::json& value, std::string& out) {
    if (!value.is_string()) return false;
    out = value.get<std::string>();
    return true;
}
// The wording fits into the sentences CheckBinding builds, such as "Door.Open takes a boolean, got
// 3".
const char* ArgumentKind(CallArgument argument) {
    switch (argument) {
        case CallArgument::Int:
            return "an integer";
        case CallArgument::Float:
        case CallArgument::Double:
            return "a number";
        case CallArgument::Bool:
            return "a boolean";
        case CallArgument::String:
            return "a string";
        case CallArgument::None:
            break;
    }
    return "nothing";
}

}  // namespace detail

// --- built-in codecs

bool FieldCodec<bool>::Read(const nlohmann::json& value, bool& out, LoadContext& ctx) {
    if (!value.is_boolean()) {
        ctx.Error("expected true or false");
        return false;
    }
    out = value.get<bool>();
    return true;
}

bool FieldCodec<int>::Read(const nlohmann::json& value, int& out, LoadContext& ctx) {
    // 3.0 is accepted as 3: some tools write every number with a decimal point.
    constexpr auto lowest = std::numeric_limits<int>::min();
    constexpr auto highest = std::numeric_limits<int>::max();
    // Tested first because is_number_integer is also true for unsigned numbers, and one past the
    // signed 64-bit range would turn negative there: 18446744073709551615 would read as -1 and
    // pass.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(highest)) {
            out = static_cast<int>(value.get<std::uint64_t>());
            return true;
        }
    } else if (value.is_number_integer()) {
        const auto wide = value.get<std::int64_t>();
        if (wide >= lowest && wide <= highest) {
            out = static_cast<int>(wide);
            return true;
        }
    } else if (value.is_number_float()) {
        const double d = value.get<double>();
        // 3.0 passes and 3.5 does not. The range is checked before the cast, which is undefined
        // for larger values.
        if (std::isfinite(d) && d == std::floor(d) && d >= lowest && d <= highest) {
            out = static_cast<int>(d);
            return true;
        }
    }
    ctx.Error("expected an integer");
    return false;
}

bool FieldCodec<float>::Read(const nlohmann::json& value, float& out, LoadContext& ctx) {
    if (!value.is_number()) {
        ctx.Error("expected a number");
        return false;
    }
    out = value.get<float>();
    return true;
}

bool FieldCodec<double>::Read(const nlohmann::json& value, double& out, LoadContext& ctx) {
    if (!value.is_number()) {
        ctx.Error("expected a number");
        return false;
    }
    out = value.get<double>();
    return true;
}

bool FieldCodec<std::string>::Read(const nlohmann::json& value, std::string& out, LoadContext& ctx) {
    if (!value.is_string()) {
        ctx.Error("expected a string");
        return false;
    }
    // Copied into the string's own buffer, which a default-built field already has for short ones.
    out = value.get_ref<const std::string&>();
    return true;
}

namespace {

// `out` needs room for `maxCount` numbers. Every element is checked before the first is written,
// so a refused list leaves `out` as it was, and a short list leaves the caller's defaults in the
// remaining places.
bool ReadNumbers(const nlohmann::json& value, float* out, std::size_t minCount, std::size_t maxCount) {
    if (!value.is_array() || value.size() < minCount || value.size() > maxCount) return false;
    for (const auto& element : value) {
        if (!element.is_number()) return false;
    }
    for (std::size_t i = 0; i < value.size(); ++i) out[i] = value[i].get<float>();
    return true;
}

// Returns 0 to 15 for either letter case, or -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool FieldCodec<glm::vec2>::Read(const nlohmann::json& value, glm::vec2& out, LoadContext& ctx) {
    float v[2] = {0, 0};
    if (!ReadNumbers(value, v, 2, 2)) {
        ctx.Error("expected [x, y]");
        return false;
    }
    out = {v[0], v[1]};
    return true;
}

bool FieldCodec<glm::vec3>::Read(const nlohmann::json& value, glm::vec3& out, LoadContext& ctx) {
    float v[3] = {0, 0, 0};
    // Two numbers are enough: [4, 5] reads as (4, 5, 0).
    if (!ReadNumbers(value, v, 2, 3)) {
        ctx.Error("expected [x, y, z]");
        return false;
    }
    out = {v[0], v[1], v[2]};
    return true;
}

bool FieldCodec<glm::vec4>::Read(const nlohmann::json& value, glm::vec4& out, LoadContext& ctx) {
    float v[4] = {0, 0, 0, 0};
    if (!ReadNumbers(value, v, 4, 4)) {
        ctx.Error("expected [x, y, z, w]");
        return false;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool FieldCodec<Color>::Read(const nlohmann::json& value, Color& out, LoadContext& ctx) {
    // The last 1 is the alpha of a colour given as three numbers, making it opaque.
    float v[4] = {1, 1, 1, 1};
    if (ReadNumbers(value, v, 3, 4)) {
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // '#' plus three or four pairs of digits; the fourth pair is alpha.
        if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
            float channels[4] = {1, 1, 1, 1};
            bool ok = true;
            // "#FF8000" gives 255, 128 and 0, divided by 255 to 1, about 0.5 and 0. The loop stops
            // there because 3 * 2 + 1 is not below 7, so alpha stays 1.
            for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
                const int hi = HexDigit(text[1 + i * 2]);
                const int lo = HexDigit(text[2 + i * 2]);
                // A bad digit makes this channel meaningless, but `ok` then stays false and `out`
                // is not touched.
                ok = ok && hi >= 0 && lo >= 0;
                channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {channels[0], channels[1], channels[2], channels[3]};
                return true;
            }
        }
    }
    ctx.Error("expected a colour: [r, g, b], [r, g, b, a] or \"#RRGGBB\"");
    return false;
}

}  // namespace engine
