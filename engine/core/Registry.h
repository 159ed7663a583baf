#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

// The registry of everything scene and prefab files can name: component types with their fields
// and methods, plain records used inside fields, and enumerations. Types register themselves
// from their own .cpp at namespace scope:
//
//   TRICKSTEP_REGISTER_COMPONENT(SpriteRenderer) {
//       type.Field("sprite", &SpriteRenderer::sprite).Method("Play", &SpriteRenderer::Play);
//   }
//   TRICKSTEP_REGISTER_RECORD(CharacterInfo) { type.Field("id", &CharacterInfo::id); }
//   TRICKSTEP_REGISTER_ENUM(Facing, {{"Left", Facing::Left}, {"Right", Facing::Right}});
//
// A field's JSON is read through FieldCodec<FieldType>. Built in: bool, int, float, double,
// std::string, glm::vec2/vec3/vec4, Color, registered enums (a name or a number), registered
// records (an object), Ref<GameObject> and Ref<Component type> ("@path", bound after the whole
// tree is built), std::vector of any of these; LayerMask (Layers.h) and CallList (CallList.h).
// A module with its own asset handle specialises FieldCodec for it.

namespace engine {

class ReferenceTable;
class Services;
class World;

// Where a file is being read: the file, the JSON path of the value being read, and the
// references waiting for the whole tree. Codecs report bad input through Error().
class LoadContext {
public:
    // `services` may be null for files that name no assets (recipes read on their own): asset
    // fields are then an error. `references` may be null: then "@" references are an error
    // (data assets have no tree).
    explicit LoadContext(std::string file, Services* services = nullptr, ReferenceTable* references = nullptr,
                         GameObject* root = nullptr);

    // One error line: "<file>: <json path>: <message>", e.g.
    // "Resources/Prefabs/Levels/Level_3.json: components[0].levelGravity: expected a number".
    void Error(std::string_view message);

    const std::string& file() const { return m_file; }
    // The JSON path of the value being read, e.g. "children[2].components[0].speed".
    const std::string& jsonPath() const { return m_path; }
    std::size_t errorCount() const { return m_errors; }
    // A muted context counts errors without printing them (a template already reported once);
    // it keeps no JSON path.
    void SetMuted(bool muted) { m_muted = muted; }
    bool muted() const { return m_muted; }
    // The object relative references start from (the file's root object; null in a scene file,
    // whose relative paths start at the scene's roots).
    GameObject* root() const { return m_root; }
    void SetRoot(GameObject* root) { m_root = root; }
    ReferenceTable* references() const { return m_references; }
    // Where asset fields (sprites, templates, clips, layers) are looked up.
    Services* services() const { return m_services; }

    class [[nodiscard]] PathScope {
    public:
        PathScope(LoadContext& ctx, std::size_t mark) : m_ctx(&ctx), m_mark(mark) {}
        PathScope(const PathScope&) = delete;
        PathScope& operator=(const PathScope&) = delete;
        ~PathScope() {
            if (m_ctx->m_path.size() != m_mark) m_ctx->m_path.resize(m_mark);
        }

    private:
        LoadContext* m_ctx;
        std::size_t m_mark;
    };
    // Enters `.key` or `[index]` of the JSON path until the scope ends.
    // A muted context keeps no path: repeated builds of a template skip that work.
    PathScope Key(std::string_view key) { return m_muted ? PathScope(*this, m_path.size()) : EnterKey(key); }
    PathScope Index(std::size_t index) {
        return m_muted ? PathScope(*this, m_path.size()) : EnterIndex(index);
    }

    // Called by reference codecs: `value` must be "@path" (or null, which leaves the reference
    // empty). Once the tree is complete, `bind` gets the object found; it returns false with
    // `error` set when that object does not fit (e.g. lacks the wanted component).
    using Binder = std::function<bool(GameObject& target, std::string& error)>;
    bool DeferReference(const nlohmann::json& value, Binder bind);
    // Once the tree is complete and every reference in it is bound, `check` gets `object`; a
    // false result is an error at the current JSON path.
    void DeferCheck(GameObject& object, Binder check);

private:
    PathScope EnterKey(std::string_view key);
    PathScope EnterIndex(std::size_t index);

    std::string m_file;
    std::string m_path;
    Services* m_services;
    ReferenceTable* m_references;
    GameObject* m_root;
    std::size_t m_errors = 0;
    bool m_muted = false;
};

// "@" references collected while a tree is built, bound once it is complete.
class ReferenceTable {
public:
    struct Pending {
        GameObject* base;  // relative paths start here
        std::string path;  // without the '@'; absolute when it starts with '/'
        std::string file;
        std::string jsonPath;
        bool muted;
        LoadContext::Binder bind;
        // A check of the built tree: it runs after every reference is bound.
        bool check = false;
    };

    void Add(Pending pending) { m_pending.push_back(std::move(pending)); }
    bool empty() const { return m_pending.empty(); }
    std::size_t size() const { return m_pending.size(); }

    // Binds every pending reference. Absolute paths look among `sceneRoots` when a whole scene is
    // being built, else in the loaded scenes of `world`. Returns the number of errors.
    std::size_t Resolve(World& world, const std::vector<GameObject*>* sceneRoots = nullptr);

private:
    std::vector<Pending> m_pending;
};

// Reads one field value. The primary template handles registered enums and records.
template <typename T, typename Enable = void>
struct FieldCodec;

struct FieldInfo {
    std::string name;
    // `object` points at the registered type itself (not a base subobject).
    std::function<bool(void* object, const nlohmann::json& value, LoadContext& ctx)> read;
};

// What a data-bound method takes, or what a binding hands to the calls it holds.
enum class CallArgument { None, Int, Float, Double, Bool, String };

struct MethodInfo {
    std::string name;
    CallArgument parameter = CallArgument::None;
    // `argument` is null for a method without parameters.
    std::function<bool(Component& target, const nlohmann::json& argument, std::string& error)> call;
};

// Hashes names as views, so a table keyed by std::string is searched with a string_view. FNV-1a:
// the names are short, and on short names the library's hash costs more than it saves.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        std::uint64_t hash = 14695981039346656037ull;
        for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return static_cast<std::size_t>(hash);
    }
};

struct TypeInfo {
    std::string name;
    std::type_index type;
    bool isComponent = false;
    std::function<std::unique_ptr<Component>()> create;
    // The component of this type on an object (derived types count), or null.
    std::function<Component*(const GameObject&)> find;
    // From a component of this type to the object its fields are read into.
    std::function<void*(Component&)> self;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<std::type_index> bases;  // registered bases whose fields and methods are inherited
    // Checks what only the complete tree shows (calls bound by paths inside the component's
    // assets); run on a file's first build once its references are bound. False with `error`
    // set is a load error of the component.
    std::function<bool(Component&, std::string& error)> check;

    explicit TypeInfo(std::type_index t) : type(t) {}
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, std::int64_t>> values;
};

template <typename T>
class TypeBuilder;

class ComponentRegistry {
public:
    static ComponentRegistry& Get();

    template <typename T>
    bool AddComponent(std::string_view name, void (*describe)(TypeBuilder<T>&));
    template <typename T>
    bool AddRecord(std::string_view name, void (*describe)(TypeBuilder<T>&));
    template <typename E>
    bool AddEnum(std::string_view name, std::initializer_list<std::pair<std::string_view, E>> values);

    const TypeInfo* FindComponent(std::string_view name) const;
    const TypeInfo* FindType(std::type_index type) const;
    // A field or method of the type or of one of its registered bases.
    const FieldInfo* FindField(const TypeInfo& type, std::string_view field) const;
    const MethodInfo* FindMethod(const TypeInfo& type, std::string_view method) const;
    // "Type.Method" names a registered method.
    bool HasMethod(std::string_view call) const;
    // The method "Type.Method" names, and its type through `type` when given; null if none.
    const MethodInfo* FindCall(std::string_view call, const TypeInfo** type = nullptr) const;
    // The registered name of a type, else its C++ name without namespaces.
    std::string NameOf(std::type_index type) const;

    // A new component of a registered type, with its registered name set; null if unknown.
    std::unique_ptr<Component> Create(std::string_view name) const;

    // Calls "Type.Method" on the first component of that type on `target`. `args` is null, one
    // value, or a list holding one value. Errors (unknown method, no such component, an argument
    // of the wrong kind) give one error line and return false.
    bool Invoke(GameObject& target, std::string_view call, const nlohmann::json& args = nullptr) const;
    // Runs a data binding: with its own `args` when it has some, else with the value the
    // binding's source hands over (`passed`, may be null) when the method takes one.
    bool InvokeBinding(GameObject& target, std::string_view call, const nlohmann::json& args,
                       const nlohmann::json* passed) const;
    // Why a binding cannot run on `target`: an unknown method, a target without the method's
    // component, or arguments that do not fit (its own `args`, else what its source passes).
    // Empty when it can.
    std::string CheckBinding(const GameObject& target, std::string_view call, const nlohmann::json& args,
                             CallArgument passed) const;

    // Used by the codecs.
    bool ReadRecord(std::type_index type, void* object, const nlohmann::json& value, LoadContext& ctx) const;
    bool ReadEnum(std::type_index type, const nlohmann::json& value, std::int64_t& out,
                  LoadContext& ctx) const;
    // Reads every key of `value` as a field of `type` into `object`.
    bool ReadFields(const TypeInfo& type, void* object, const nlohmann::json& value, LoadContext& ctx) const;

    const std::map<std::string, TypeInfo*, std::less<>>& components() const { return m_components; }

private:
    ComponentRegistry() = default;
    TypeInfo& NewType(std::type_index type, std::string_view name, bool isComponent);
    static void SetTypeName(Component& component, const std::string& name) {
        component.m_typeName = name.c_str();
    }

    std::vector<std::unique_ptr<TypeInfo>> m_types;
    std::unordered_map<std::type_index, TypeInfo*> m_byType;
    std::map<std::string, TypeInfo*, std::less<>> m_components;
    // The same by hash, viewing the names the types hold: files name a type for every component.
    std::unordered_map<std::string_view, TypeInfo*, NameHash> m_componentsByName;
    std::unordered_map<std::type_index, EnumInfo> m_enums;
};

namespace detail {
std::string ShortTypeName(std::string_view cppName);
// Method arguments: numbers convert between int and float, bools and strings must match.
bool ArgumentFromJson(const nlohmann::json& value, int& out);
bool ArgumentFromJson(const nlohmann::json& value, float& out);
bool ArgumentFromJson(const nlohmann::json& value, double& out);
bool ArgumentFromJson(const nlohmann::json& value, bool& out);
bool ArgumentFromJson(const nlohmann::json& value, std::string& out);
// "a number", "a string", ... ("nothing" for None).
const char* ArgumentKind(CallArgument argument);
// A binding's "args": null and [] are none.
inline bool HasArguments(const nlohmann::json& args) {
    return !args.is_null() && !(args.is_array() && args.empty());
}

template <typename A>
constexpr CallArgument CallArgumentOf() {
    if constexpr (std::is_same_v<A, int>) {
        return CallArgument::Int;
    } else if constexpr (std::is_same_v<A, float>) {
        return CallArgument::Float;
    } else if constexpr (std::is_same_v<A, double>) {
        return CallArgument::Double;
    } else if constexpr (std::is_same_v<A, bool>) {
        return CallArgument::Bool;
    } else {
        static_assert(std::is_same_v<A, std::string>,
                      "data-bound methods take int, float, double, bool or std::string");
        return CallArgument::String;
    }
}

template <typename... A>
struct FirstArgument {
    using type = void;
};
template <typename A0>
struct FirstArgument<A0> {
    using type = std::remove_cvref_t<A0>;
};

// Data assets (engine/store/Resources.cpp): "Resources/<path>.json" read once into a record.
// `read` gets null when the file could not be read and must then make the default value.
using DataReader = std::shared_ptr<void> (*)(const nlohmann::json* value, LoadContext& ctx);
// Defined by the resource store, which keeps data assets.
std::shared_ptr<const void> LoadDataAsset(LoadContext& ctx, std::string_view path, std::type_index type,
                                          DataReader read);
template <typename T>
std::shared_ptr<void> ReadDataAsset(const nlohmann::json* value, LoadContext& ctx) {
    auto data = std::make_shared<T>();
    if (value) FieldCodec<T>::Read(*value, *data, ctx);
    return data;
}
}  // namespace detail

template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    // A data field; `member` may belong to a base class of T.
    template <typename Owner, typename F>
    TypeBuilder& Field(std::string_view name, F Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>, "the field must belong to the registered type");
        m_info.fields.push_back(FieldInfo{
            std::string(name), [member](void* object, const nlohmann::json& value, LoadContext& ctx) {
                return FieldCodec<F>::Read(value, static_cast<T*>(object)->*member, ctx);
            }});
        return *this;
    }

    // A data field behind accessors: the value read starts from the getter's (so a record given
    // in part keeps the rest) and goes in through the setter, which may notice the change.
    template <typename Owner, typename G, typename S>
    TypeBuilder& Field(std::string_view name, G (Owner::*get)() const, void (Owner::*set)(S)) {
        static_assert(std::is_base_of_v<Owner, T>, "the field must belong to the registered type");
        using Value = std::remove_cvref_t<S>;
        m_info.fields.push_back(FieldInfo{
            std::string(name), [get, set](void* object, const nlohmann::json& value, LoadContext& ctx) {
                T& self = *static_cast<T*>(object);
                Value read = (self.*get)();
                const bool ok = FieldCodec<Value>::Read(value, read, ctx);
                (self.*set)(std::move(read));
                return ok;
            }});
        return *this;
    }

    // A method callable from data (buttons, animation events): void() or void(one of int,
    // float, double, bool, std::string).
    template <typename Owner, typename... A>
    TypeBuilder& Method(std::string_view name, void (Owner::*fn)(A...)) {
        AddMethod<Owner, A...>(name, [fn](T& self, auto&&... args) { (self.*fn)(args...); });
        return *this;
    }
    template <typename Owner, typename... A>
    TypeBuilder& Method(std::string_view name, void (Owner::*fn)(A...) const) {
        AddMethod<Owner, A...>(name, [fn](T& self, auto&&... args) { (self.*fn)(args...); });
        return *this;
    }

    // A check of the complete tree (TypeInfo::check): bool T::Check(std::string& error).
    TypeBuilder& Check(bool (T::*fn)(std::string&)) {
        m_info.check = [fn](Component& component, std::string& error) {
            return (static_cast<T&>(component).*fn)(error);
        };
        return *this;
    }

    // Fields and methods of a registered base type are inherited (looked up when used, so the
    // base may register later).
    template <typename B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        m_info.bases.emplace_back(typeid(B));
        return *this;
    }

private:
    template <typename Owner, typename... A, typename Call>
    void AddMethod(std::string_view name, Call call) {
        static_assert(std::is_base_of_v<Owner, T>, "the method must belong to the registered type");
        static_assert(std::is_base_of_v<Component, T>, "methods are for component types");
        static_assert(sizeof...(A) <= 1, "data-bound methods take at most one parameter");
        MethodInfo method;
        method.name = std::string(name);
        if constexpr (sizeof...(A) == 1) {
            method.parameter = detail::CallArgumentOf<typename detail::FirstArgument<A...>::type>();
        }
        method.call = [call](Component& target, const nlohmann::json& argument, std::string& error) {
            T& self = static_cast<T&>(target);
            if constexpr (sizeof...(A) == 0) {
                (void)argument;
                (void)error;
                call(self);
                return true;
            } else {
                using Arg = typename detail::FirstArgument<A...>::type;
                Arg value{};
                if (!detail::ArgumentFromJson(argument, value)) {
                    error = std::string("expected ") + detail::ArgumentKind(detail::CallArgumentOf<Arg>()) +
                            " argument, got " + (argument.is_null() ? std::string("none") : argument.dump());
                    return false;
                }
                call(self, value);
                return true;
            }
        };
        m_info.methods.push_back(std::move(method));
    }

    TypeInfo& m_info;
};

template <typename T>
bool ComponentRegistry::AddComponent(std::string_view name, void (*describe)(TypeBuilder<T>&)) {
    static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>);
    TypeInfo& info = NewType(typeid(T), name, true);
    info.create = [&info]() -> std::unique_ptr<Component> {
        auto component = std::make_unique<T>();
        SetTypeName(*component, info.name);
        return component;
    };
    info.find = [](const GameObject& object) -> Component* { return object.GetComponent<T>(); };
    info.self = [](Component& c) -> void* { return static_cast<T*>(&c); };
    TypeBuilder<T> builder(info);
    describe(builder);
    return true;
}

template <typename T>
bool ComponentRegistry::AddRecord(std::string_view name, void (*describe)(TypeBuilder<T>&)) {
    static_assert(std::is_default_constructible_v<T>);
    TypeInfo& info = NewType(typeid(T), name, false);
    TypeBuilder<T> builder(info);
    describe(builder);
    return true;
}

template <typename E>
bool ComponentRegistry::AddEnum(std::string_view name,
                                std::initializer_list<std::pair<std::string_view, E>> values) {
    static_assert(std::is_enum_v<E>);
    EnumInfo& info = m_enums[typeid(E)];
    info.name = detail::ShortTypeName(name);
    info.values.clear();
    for (const auto& [valueName, value] : values) {
        info.values.emplace_back(std::string(valueName), static_cast<std::int64_t>(value));
    }
    return true;
}

// --- built-in codecs

template <typename T, typename Enable>
struct FieldCodec {
    static bool Read(const nlohmann::json& value, T& out, LoadContext& ctx) {
        if constexpr (std::is_enum_v<T>) {
            std::int64_t number = 0;
            if (!ComponentRegistry::Get().ReadEnum(typeid(T), value, number, ctx)) return false;
            out = static_cast<T>(number);
            return true;
        } else {
            static_assert(std::is_class_v<T>, "no FieldCodec for this field type");
            return ComponentRegistry::Get().ReadRecord(typeid(T), &out, value, ctx);
        }
    }
};

template <>
struct FieldCodec<bool> {
    static bool Read(const nlohmann::json& value, bool& out, LoadContext& ctx);
};
template <>
struct FieldCodec<int> {
    static bool Read(const nlohmann::json& value, int& out, LoadContext& ctx);
};
template <>
struct FieldCodec<float> {
    static bool Read(const nlohmann::json& value, float& out, LoadContext& ctx);
};
template <>
struct FieldCodec<double> {
    static bool Read(const nlohmann::json& value, double& out, LoadContext& ctx);
};
template <>
struct FieldCodec<std::string> {
    static bool Read(const nlohmann::json& value, std::string& out, LoadContext& ctx);
};
// [x, y]
template <>
struct FieldCodec<glm::vec2> {
    static bool Read(const nlohmann::json& value, glm::vec2& out, LoadContext& ctx);
};
// [x, y, z], or [x, y] with z = 0
template <>
struct FieldCodec<glm::vec3> {
    static bool Read(const nlohmann::json& value, glm::vec3& out, LoadContext& ctx);
};
// [x, y, z, w]
template <>
struct FieldCodec<glm::vec4> {
    static bool Read(const nlohmann::json& value, glm::vec4& out, LoadContext& ctx);
};
// [r, g, b], [r, g, b, a] (0..1), "#RRGGBB" or "#RRGGBBAA"
template <>
struct FieldCodec<Color> {
    static bool Read(const nlohmann::json& value, Color& out, LoadContext& ctx);
};

template <typename T>
struct FieldCodec<Ref<T>> {
    static bool Read(const nlohmann::json& value, Ref<T>& out, LoadContext& ctx) {
        out.Reset();
        return ctx.DeferReference(value, [&out](GameObject& target, std::string& error) {
            if constexpr (std::is_same_v<T, GameObject>) {
                out = &target;
                return true;
            } else {
                T* component = target.GetComponent<T>();
                if (!component) {
                    error = "no " + ComponentRegistry::Get().NameOf(typeid(T)) + " on " + target.Path();
                    return false;
                }
                out = component;
                return true;
            }
        });
    }
};

template <typename T, typename A>
struct FieldCodec<std::vector<T, A>> {
    static bool Read(const nlohmann::json& value, std::vector<T, A>& out, LoadContext& ctx) {
        if (!value.is_array()) {
            ctx.Error("expected a list");
            return false;
        }
        // Elements are read in place and the vector is not resized afterwards, so references
        // inside elements can be bound later. An element that fails keeps its default.
        out.clear();
        out.resize(value.size());
        bool ok = true;
        for (std::size_t i = 0; i < value.size(); ++i) {
            auto scope = ctx.Index(i);
            if constexpr (std::is_same_v<T, bool>) {
                bool element = false;
                if (FieldCodec<bool>::Read(value[i], element, ctx)) {
                    out[i] = element;
                } else {
                    ok = false;
                }
            } else {
                ok = FieldCodec<T>::Read(value[i], out[i], ctx) && ok;
            }
        }
        return ok;
    }
};

// A data asset field: its resource path ("Data/CharacterCatalogue"), read once into T (a
// registered record) and shared. A file that cannot be read gives one error line and a default T.
template <typename T>
struct FieldCodec<std::shared_ptr<const T>> {
    static bool Read(const nlohmann::json& value, std::shared_ptr<const T>& out, LoadContext& ctx) {
        if (value.is_null()) {
            out.reset();
            return true;
        }
        if (!value.is_string()) {
            ctx.Error("expected a data asset path");
            return false;
        }
        out = std::static_pointer_cast<const T>(detail::LoadDataAsset(
            ctx, value.get_ref<const std::string&>(), typeid(T), &detail::ReadDataAsset<T>));
        return true;
    }
};

}  // namespace engine

#define TRICKSTEP_CONCAT_INNER_(a, b) a##b
#define TRICKSTEP_CONCAT_(a, b) TRICKSTEP_CONCAT_INNER_(a, b)

#define TRICKSTEP_REGISTER_TYPE_(T, adder, describe, flag)                                                \
    static void describe(::engine::TypeBuilder<T>& type);                                                 \
    [[maybe_unused]] static const bool flag = ::engine::ComponentRegistry::Get().adder<T>(#T, &describe); \
    static void describe([[maybe_unused]] ::engine::TypeBuilder<T>& type)

// Registers component type T under its class name; the braces that follow describe it through
// `type`, an engine::TypeBuilder<T>&.
#define TRICKSTEP_REGISTER_COMPONENT(T)                                                        \
    TRICKSTEP_REGISTER_TYPE_(T, AddComponent, TRICKSTEP_CONCAT_(trickstepDescribe_, __LINE__), \
                             TRICKSTEP_CONCAT_(trickstepRegistered_, __LINE__))

// Registers a plain record (a default-constructible struct) read from a JSON object.
#define TRICKSTEP_REGISTER_RECORD(T)                                                        \
    TRICKSTEP_REGISTER_TYPE_(T, AddRecord, TRICKSTEP_CONCAT_(trickstepDescribe_, __LINE__), \
                             TRICKSTEP_CONCAT_(trickstepRegistered_, __LINE__))

// Registers an enumeration, read from one of the names or from a number:
//   TRICKSTEP_REGISTER_ENUM(Facing, {{"Left", Facing::Left}, {"Right", Facing::Right}});
#define TRICKSTEP_REGISTER_ENUM(E, ...)                                              \
    [[maybe_unused]] static const bool TRICKSTEP_CONCAT_(trickstepEnum_, __LINE__) = \
        ::engine::ComponentRegistry::Get().AddEnum<E>(#E, __VA_ARGS__)
