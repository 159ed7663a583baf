/*
 * Builds trees of game objects from JSON templates and scenes. BuildPrefab and BuildScene each
 * create a reference table and a Builder, let the Builder create the objects recursively, and
 * resolve the references once the tree stands. Overrides travel down with the recursion: each
 * template instance puts its own first and those of the files around it after them, and later
 * entries win. Components and transforms mark the overrides they take, through flags shared by all
 * copies, so the file that wrote an override can report one that met nothing. Bad input is
 * reported through the LoadContext and left out while the rest is still built.
 */
#include "engine/store/ObjectLoader.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string_view>

#include "engine/core/CachedCast.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/NamedTable.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/store/Prefab.h"
#include "engine/store/Resources.h"

namespace engine {
namespace {

using nlohmann::json;

constexpr char KEY_NAME[] = "name";
constexpr char KEY_TAG[] = "tag";
constexpr char KEY_LAYER[] = "layer";
constexpr char KEY_ACTIVE[] = "active";
constexpr char KEY_POSITION[] = "position";
constexpr char KEY_ROTATION[] = "rotation";
constexpr char KEY_SCALE[] = "scale";
constexpr char KEY_COMPONENTS[] = "components";
constexpr char KEY_CHILDREN[] = "children";
constexpr char KEY_PREFAB[] = "prefab";
constexpr char KEY_OVERRIDE[] = "override";
constexpr char KEY_TYPE[] = "type";
constexpr char KEY_ENABLED[] = "enabled";
// An override keyed "Child/Transform" places a template's child: position, rotation, scale.
constexpr char TRANSFORM_OVERRIDE[] = "Transform";

// Keys are compared often; a known length lets the compiler inline the comparison.
template <std::size_t N>
bool Is(std::string_view key, const char (&literal)[N]) {
    // N counts the literal's terminating zero, so "name" has N = 5 and four bytes are compared.
    // The size test comes first, which keeps memcmp inside the key.
    return key.size() == N - 1 && std::memcmp(key.data(), literal, N - 1) == 0;
}

// Only the text of the error message; the keys really accepted are those in FindObjectKey's table
// and those Object handles itself, so a new key has to be added here as well.
constexpr const char* OBJECT_KEYS =
    "name, tag, layer, active, position, rotation, scale, components, children, prefab, override";

// Field values set on a template's component by the file that instantiates it. The paths view
// the override's key in the file's JSON, which outlives the build.
struct Override {
    std::string_view objectPath;  // relative to the root of the template it applies to
    std::string_view type;
    const json* fields = nullptr;
    LoadContext* owner = nullptr;  // the context of the file that writes it
    std::string jsonPath;          // empty in a muted file, which reports nothing
    bool* used = nullptr;          // shared by the copies handed to nested templates
};

// Matches whole path segments: "Canvas/Title" is under "Canvas", while "Canvas2" is not, because
// the character after the prefix must be a slash. An empty prefix is the root, which holds
// everything.
bool IsUnder(std::string_view path, std::string_view prefix) {
    if (prefix.empty()) return true;
    return path == prefix ||
           (path.size() > prefix.size() && path.starts_with(prefix) && path[prefix.size()] == '/');
}

std::string ChildPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

// Holds the state of a single build: the stack of open templates, the handles that keep them
// loaded, and the used flags the overrides point to. The public functions create a new one for
// each build.
class Builder {
public:
    Builder(ReferenceTable& refs, World& world)
        : m_refs(refs), m_world(world), m_resources(world.resources()) {}

    // Builds the template as a child of `parent`, or as a detached root into `root`.
    GameObject* Instance(const Prefab& prefab, GameObject* parent, std::unique_ptr<GameObject>* root,
                         const std::vector<Override>& overrides, int depth) {
        // Pushed before the build, since the cycle check, the nesting limit and the root's default
        // name all read this stack.
        m_prefabs.push_back(&prefab);
        LoadContext ctx(prefab.file(), &m_world.services(), &m_refs);
        // A template's mistakes are printed on its first build only; later instances of the same
        // template are built muted.
        ctx.SetMuted(prefab.errorsReported());
        // Paths restart at "" because overrides are relative to this template's root. The depth is
        // passed on unchanged, as the root takes the place of the object that named the template.
        GameObject* built = Object(prefab.json(), ctx, parent, root, overrides, "", depth, true);
        prefab.MarkErrorsReported();
        m_prefabs.pop_back();
        return built;
    }

    // One object described by `j`, adopted (still detached from any scene) under `parent`, or
    // handed out through `root`. Null when `j` is not an object and is not a file's root.
    GameObject* Object(const json& j, LoadContext& ctx, GameObject* parent, std::unique_ptr<GameObject>* root,
                       const std::vector<Override>& overrides, const std::string& relPath, int depth,
                       bool fileRoot) {
        static const json empty = json::object();
        const json* desc = &j;
        if (!j.is_object()) {
            ctx.Error("expected an object");
            if (!fileRoot) return nullptr;
            // A file's root is built even from bad JSON, as an empty object, because PrefabChild
            // uses the result of Instance without a null check.
            desc = &empty;
        }
        const ObjectKeys keys = Classify(*desc);
        if (keys.prefab) {
            // When the template cannot be used, the code goes on and builds a plain object from
            // the remaining keys, so its own components and children survive.
            if (const Prefab* nested = NestedTemplate(*keys.prefab, ctx)) {
                return PrefabChild(*desc, keys, *nested, ctx, parent, root, overrides, relPath, depth,
                                   fileRoot);
            }
        }
        std::string name = keys.name && keys.name->is_string() ? keys.name->get<std::string>()
                           : fileRoot                          ? DefaultRootName()
                                                               : std::string("GameObject");
        // Its Transform and the components the file lists.
        const std::size_t components =
            1 + (keys.components && keys.components->is_array() ? keys.components->size() : 0);
        auto owned = std::make_unique<GameObject>(std::move(name), m_world, components);
        GameObject* object = owned.get();
        // Done before any component is read, since override contexts created there take the root
        // from the file that owns the override.
        if (fileRoot) ClaimRoot(ctx, object);
        // True for an object that names a template even if that template was not found, so its
        // "override" key is not reported as unknown on top of the first error.
        ApplyObjectKeys(*object, *desc, ctx, keys.prefab != nullptr);
        // A template's root is placed by the file that instantiates it (PrefabChild).
        if (!fileRoot) ApplyTransformOverrides(*object, overrides, relPath);
        if (keys.components) ReadComponents(*object, *keys.components, ctx, overrides, relPath);
        // Only ownership moves here; `object` still points to the same object, so the children can
        // be read into it.
        Attach(std::move(owned), parent, root);
        if (keys.children) ReadChildren(*object, *keys.children, ctx, overrides, relPath, depth);
        return object;
    }

    // The root objects of a file in the scene form, into `roots`: those of the template it names
    // in "prefab" (with its "override"s and `overrides` from the files around it), then its own
    // "children". Overrides are keyed from the roots: "Canvas/Title/Text".
    void SceneRoots(const json& scene, LoadContext& ctx, const std::vector<Override>& overrides,
                    std::vector<std::unique_ptr<GameObject>>& roots) {
        // BuildScene has already checked the outermost file; this covers the templates reached
        // through the recursion below.
        if (!scene.is_object()) {
            ctx.Error("expected a scene object { \"name\": ..., \"children\": [...] }");
            return;
        }
        const auto prefab = scene.find(KEY_PREFAB);
        // Handled ahead of the loop because the JSON object iterates its keys in sorted order,
        // where "children" precedes "prefab"; the template's roots have to come first in the list.
        if (prefab != scene.end()) {
            const auto override = scene.find(KEY_OVERRIDE);
            if (const Prefab* base = NestedTemplate(*prefab, ctx)) {
                std::vector<Override> own =
                    override != scene.end() ? ReadOverrides(*override, ctx) : std::vector<Override>();
                // Own overrides first, those from outside last, so the outermost file wins. The
                // copies share their used flags with `own`, which is what ReportUnused looks at
                // afterwards.
                std::vector<Override> all = own;
                all.insert(all.end(), overrides.begin(), overrides.end());
                m_prefabs.push_back(base);
                // A file in the scene form can have several roots, so its context is given none.
                LoadContext baseCtx(base->file(), &m_world.services(), &m_refs, nullptr);
                baseCtx.SetMuted(base->errorsReported());
                SceneRoots(base->json(), baseCtx, all, roots);
                base->MarkErrorsReported();
                m_prefabs.pop_back();
                ReportUnused(own, *base, ctx);
            }
        }
        for (const auto& [key, value] : scene.items()) {
            auto scope = ctx.Key(key);
            if (Is(key, KEY_NAME)) {
                if (!value.is_string()) ctx.Error("expected the scene's name");
            } else if (Is(key, KEY_CHILDREN)) {
                if (!value.is_array()) {
                    ctx.Error("expected a list of the scene's root objects");
                    continue;
                }
                for (std::size_t i = 0; i < value.size(); ++i) {
                    auto index = ctx.Index(i);
                    std::unique_ptr<GameObject> root;
                    // A root's path matters only to the overrides aimed into it.
                    const std::string path = overrides.empty() ? std::string() : ChildName(value[i]);
                    // This file's children receive only the overrides from outside; its own are
                    // aimed at the template it names. They are not file roots, so a Transform
                    // override can place them here directly.
                    Object(value[i], ctx, nullptr, &root, overrides, path, 1, false);
                    // Stays null when the entry was not an object, which has been reported by
                    // then.
                    if (root) roots.push_back(std::move(root));
                }
            } else if (!Is(key, KEY_PREFAB) && !(Is(key, KEY_OVERRIDE) && prefab != scene.end())) {
                // An "override" without a "prefab" ends up here too, as it has nothing to apply
                // to.
                ctx.Error("unknown key of a scene (expected name, prefab, override, children)");
            }
        }
    }

private:
    // The keys that shape the build, found in one pass over the object.
    struct ObjectKeys {
        const json* name = nullptr;
        const json* prefab = nullptr;
        const json* override = nullptr;
        const json* components = nullptr;
        const json* children = nullptr;
    };
    // The pointers view `desc`, so it must outlive the result. A key that is present with the
    // wrong type is kept, leaving the error to the code that reads it.
    static ObjectKeys Classify(const json& desc) {
        ObjectKeys keys;
        for (auto it = desc.begin(); it != desc.end(); ++it) {
            const std::string& key = it.key();
            if (Is(key, KEY_NAME)) {
                keys.name = &*it;
            } else if (Is(key, KEY_PREFAB)) {
                keys.prefab = &*it;
            } else if (Is(key, KEY_OVERRIDE)) {
                keys.override = &*it;
            } else if (Is(key, KEY_COMPONENTS)) {
                keys.components = &*it;
            } else if (Is(key, KEY_CHILDREN)) {
                keys.children = &*it;
            }
        }
        return keys;
    }

    // The last segment of the innermost open template's path: "Prefabs/Objects/Spike" gives
    // "Spike", and a path without a slash is used whole.
    std::string DefaultRootName() const {
        if (m_prefabs.empty()) return "GameObject";
        const std::string& path = m_prefabs.back()->path();
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    // Contexts whose file root is a template instance learn their root when that is created.
    void ClaimRoot(LoadContext& ctx, GameObject* object) {
        ctx.SetRoot(object);
        // If file A's root is an instance of B and B's root an instance of C, both A and B wait
        // here, and the one object created for C's root becomes the root of all three.
        for (LoadContext* waiting : m_rootless) waiting->SetRoot(object);
        m_rootless.clear();
    }

    // `root` may be null only when there is a parent; children pass null, while detached roots
    // pass a place to put the object.
    void Attach(std::unique_ptr<GameObject> owned, GameObject* parent, std::unique_ptr<GameObject>* root) {
        if (parent) {
            m_world.Adopt(std::move(owned), parent->transform());
        } else {
            *root = std::move(owned);
        }
    }

    // Returns null after reporting when the value is not a string, the nesting limit is reached,
    // the template is not found, or it is already being built.
    const Prefab* NestedTemplate(const json& value, LoadContext& ctx) {
        auto scope = ctx.Key("prefab");
        if (!value.is_string()) {
            ctx.Error("expected a template path such as \"Prefabs/Objects/Spike\"");
            return nullptr;
        }
        const auto& path = value.get_ref<const std::string&>();
        if (static_cast<int>(m_prefabs.size()) >= ObjectLoader::MAX_PREFAB_NESTING) {
            ctx.Error("templates nested too deeply; " + path + " is left out");
            return nullptr;
        }
        PrefabHandle nested = m_resources.Find(path);
        if (!nested) {
            ctx.Error("no template " + path + " (" + Resources::FileOf(path) + ")");
            return nullptr;
        }
        // With A open and B open inside it, naming A again in B is refused here; without this the
        // recursion would go on until the nesting limit.
        for (const Prefab* open : m_prefabs) {
            if (open->path() == nested->path()) {
                ctx.Error("the template " + path + " contains itself");
                return nullptr;
            }
        }
        // The caller gets a bare pointer, and overrides hold views into the template's JSON, so
        // the handle is kept for as long as the Builder lives.
        m_keepAlive.push_back(nested);
        return nested.get();
    }

    GameObject* PrefabChild(const json& desc, const ObjectKeys& keys, const Prefab& nested, LoadContext& ctx,
                            GameObject* parent, std::unique_ptr<GameObject>* root,
                            const std::vector<Override>& overrides, const std::string& relPath, int depth,
                            bool fileRoot) {
        // The instance's own overrides first; those from the files around it win over them.
        std::vector<Override> own =
            keys.override ? ReadOverrides(*keys.override, ctx) : std::vector<Override>();
        std::vector<Override> all = own;
        for (const Override& o : overrides) {
            if (!IsUnder(o.objectPath, relPath)) continue;
            // Rewrites the path to start at the instance. Entering the child "Arm", an override at
            // "Arm/Hand" becomes "Hand" and one at "Arm" itself becomes empty; the extra 1 skips
            // the slash. The copy still points to the same used flag.
            Override forwarded = o;
            forwarded.objectPath = relPath.empty() ? o.objectPath
                                   : o.objectPath.size() == relPath.size()
                                       ? std::string_view()
                                       : o.objectPath.substr(relPath.size() + 1);
            all.push_back(std::move(forwarded));
        }
        // This file's root does not exist yet; it is the nested template's root, which ClaimRoot
        // hands to this context when it is created.
        if (fileRoot) m_rootless.push_back(&ctx);
        GameObject* object = Instance(nested, parent, root, all, depth);
        // ClaimRoot has normally emptied the list by now; this makes sure no pointer to a finished
        // context stays behind.
        std::erase(m_rootless, &ctx);
        // The instance's keys are applied over what the template set, and the Transform overrides
        // over those. With x = 1 in the template, 2 in the instance's "position" and 3 in an
        // override from outside, the object ends at 3.
        ApplyObjectKeys(*object, desc, ctx, true);
        ApplyTransformOverrides(*object, all, "");
        // Checked before the extra components and children are read, so only what the template
        // itself built counts as a match.
        ReportUnused(own, nested, ctx);
        // Components and children added by the instance get an empty override list, as overrides
        // are aimed at the template's content.
        if (keys.components) ReadComponents(*object, *keys.components, ctx, {}, relPath);
        if (keys.children) ReadChildren(*object, *keys.children, ctx, {}, relPath, depth);
        return object;
    }

    // A file's overrides that met no component of the template it instantiates.
    static void ReportUnused(const std::vector<Override>& own, const Prefab& nested, LoadContext& ctx) {
        for (const Override& o : own) {
            // A copy forwarded into a deeply nested template sets the same flag, so a match at any
            // level counts.
            if (*o.used) continue;
            auto scope = ctx.Key("override");
            const std::string type(o.type);
            const std::string objectPath(o.objectPath);
            // Rebuilds the key as the file wrote it, so the error points at the right entry.
            auto key = ctx.Key(objectPath.empty() ? type : objectPath + "/" + type);
            ctx.Error("the template " + nested.path() + " has no " + type +
                      (objectPath.empty() ? std::string() : " on " + objectPath));
        }
    }

    // A bad entry is reported and dropped while the others are kept. Each entry that is kept gets
    // its own flag, which starts as unused.
    std::vector<Override> ReadOverrides(const json& value, LoadContext& ctx) {
        std::vector<Override> result;
        const json* it = &value;
        auto scope = ctx.Key("override");
        if (!it->is_object()) {
            ctx.Error("expected an object of component fields keyed by type name");
            return result;
        }
        result.reserve(it->size());
        for (auto entry = it->begin(); entry != it->end(); ++entry) {
            const std::string_view key = entry.key();
            const json& fields = *entry;
            auto keyScope = ctx.Key(key);
            const std::size_t slash = key.rfind('/');
            Override o;
            // The last slash divides path from type: "Canvas/Title/Text" aims at the Text of
            // "Canvas/Title", and a bare "Text" at the one on the root.
            o.objectPath = slash == std::string_view::npos ? std::string_view() : key.substr(0, slash);
            o.type = slash == std::string_view::npos ? key : key.substr(slash + 1);
            if (!Is(o.type, TRANSFORM_OVERRIDE) && !ComponentRegistry::Get().FindComponent(o.type)) {
                ctx.Error("unknown component type \"" + std::string(o.type) + "\"");
                continue;
            }
            if (!fields.is_object()) {
                ctx.Error("expected an object of " + std::string(o.type) + " fields");
                continue;
            }
            o.fields = &fields;
            // A plain pointer, valid because the context belongs to a caller that is still running
            // while the override is applied.
            o.owner = &ctx;
            // Taken while the scopes for "override" and this key are open, so later errors can
            // name the full position even though the override is applied elsewhere.
            o.jsonPath = ctx.jsonPath();
            o.used = &m_usedFlags.emplace_back(false);
            result.push_back(std::move(o));
        }
        return result;
    }

    // Applies the simple keys only; Object and PrefabChild deal with components, children and the
    // template. An "override" on an object that names no template is reported as an unknown key.
    void ApplyObjectKeys(GameObject& object, const json& desc, LoadContext& ctx, bool instance) {
        for (auto it = desc.begin(); it != desc.end(); ++it) {
            const std::string& key = it.key();
            if (Is(key, KEY_COMPONENTS) || Is(key, KEY_CHILDREN) || Is(key, KEY_PREFAB)) continue;
            if (instance && Is(key, KEY_OVERRIDE)) continue;
            auto scope = ctx.Key(key);
            const ObjectKeyReader* reader = FindObjectKey(key);
            if (!reader) {
                ctx.Error(std::string("unknown key (expected ") + OBJECT_KEYS + ")");
                continue;
            }
            (this->*reader->read)(object, *it, ctx);
        }
    }

    // The overrides aimed at the object's transform, in order, so the outermost file wins.
    void ApplyTransformOverrides(GameObject& object, const std::vector<Override>& overrides,
                                 const std::string& relPath) {
        for (const Override& o : overrides) {
            if (!Is(o.type, TRANSFORM_OVERRIDE) || o.objectPath != relPath) continue;
            // The first object at a path takes it, as the first component of a type does; an
            // instance's root takes it again after each file's own keys, so the outermost wins.
            if (*o.used && !relPath.empty()) continue;
            *o.used = true;
            // Errors are charged to the file that wrote the override, with its own mute state,
            // rather than to the template being built.
            LoadContext octx(o.owner->file(), &m_world.services(), &m_refs, o.owner->root());
            octx.SetMuted(o.owner->muted());
            auto scope = octx.Key(o.jsonPath);
            for (const auto& [key, value] : o.fields->items()) {
                auto keyScope = octx.Key(key);
                if (Is(key, KEY_POSITION)) {
                    ReadPosition(object, value, octx);
                } else if (Is(key, KEY_ROTATION)) {
                    ReadRotation(object, value, octx);
                } else if (Is(key, KEY_SCALE)) {
                    ReadScale(object, value, octx);
                } else {
                    octx.Error("unknown field of Transform (expected position, rotation, scale)");
                }
            }
        }
    }

    // The readers of an object's own keys.
    struct ObjectKeyReader {
        std::string_view name;
        void (Builder::*read)(GameObject& object, const json& value, LoadContext& ctx);
    };
    static const ObjectKeyReader* FindObjectKey(const std::string& key) {
        static constexpr ObjectKeyReader READERS[] = {
            {KEY_NAME, &Builder::ReadName},         {KEY_TAG, &Builder::ReadTag},
            {KEY_LAYER, &Builder::ReadLayer},       {KEY_ACTIVE, &Builder::ReadActive},
            {KEY_POSITION, &Builder::ReadPosition}, {KEY_ROTATION, &Builder::ReadRotation},
            {KEY_SCALE, &Builder::ReadScale},
        };
        return FindNamed(READERS, key);
    }

    void ReadName(GameObject& object, const json& value, LoadContext& ctx) {
        FieldCodec<std::string>::Read(value, object.name, ctx);
    }

    void ReadTag(GameObject& object, const json& value, LoadContext& ctx) {
        FieldCodec<std::string>::Read(value, object.tag, ctx);
    }

    // A value that cannot be read leaves the object as it was, which for an instance means as its
    // template set it. Position, rotation and scale do the same.
    void ReadActive(GameObject& object, const json& value, LoadContext& ctx) {
        bool active = true;
        if (FieldCodec<bool>::Read(value, active, ctx)) object.SetActive(active);
    }

    void ReadPosition(GameObject& object, const json& value, LoadContext& ctx) {
        glm::vec3 position(0.0f);
        if (FieldCodec<glm::vec3>::Read(value, position, ctx)) object.transform()->SetLocalPosition(position);
    }

    // Euler degrees [x, y, z], or one number for z.
    void ReadRotation(GameObject& object, const json& value, LoadContext& ctx) {
        glm::vec3 degrees(0.0f);
        // A bare 90 becomes (0, 0, 90), the usual turn of a flat object.
        if (value.is_number()) {
            object.transform()->SetLocalEulerAngles({0, 0, value.get<float>()});
        } else if (FieldCodec<glm::vec3>::Read(value, degrees, ctx)) {
            object.transform()->SetLocalEulerAngles(degrees);
        }
    }

    // [x, y] keeps z at 1.
    void ReadScale(GameObject& object, const json& value, LoadContext& ctx) {
        glm::vec3 scale(1.0f);
        // [2, 3] becomes (2, 3, 1). An array of another length goes to the three-component reader
        // below.
        if (value.is_array() && value.size() == 2) {
            glm::vec2 flat(1.0f);
            if (FieldCodec<glm::vec2>::Read(value, flat, ctx))
                object.transform()->SetLocalScale({flat, 1.0f});
        } else if (FieldCodec<glm::vec3>::Read(value, scale, ctx)) {
            object.transform()->SetLocalScale(scale);
        }
    }

    void ReadLayer(GameObject& object, const json& value, LoadContext& ctx) {
        if (value.is_string()) {
            // Most objects of a file share a few layers.
            const auto& name = value.get_ref<const std::string&>();
            // Remembers one lookup, including a failed one; a negative result is kept, and the
            // error is still reported for each object that uses the name.
            if (name != m_lastLayerName) {
                m_lastLayerName = name;
                m_lastLayer = m_world.services().Get<Layers>().NameToLayer(name);
            }
            const int layer = m_lastLayer;
            if (layer >= 0) {
                object.SetLayer(layer);
                return;
            }
            ctx.Error("no layer is named " + value.dump());
            return;
        }
        // The range is tested in 64 bits before narrowing to int; otherwise 4294967296 could wrap
        // round to layer 0.
        if (value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
            value.get<std::int64_t>() < Layers::COUNT) {
            object.SetLayer(value.get<int>());
            return;
        }
        ctx.Error("expected a layer name or a number 0..31");
    }

    void ReadComponents(GameObject& object, const json& list, LoadContext& ctx,
                        const std::vector<Override>& overrides, const std::string& relPath) {
        const json* it = &list;
        auto scope = ctx.Key(KEY_COMPONENTS);
        if (!it->is_array()) {
            ctx.Error("expected a list of components");
            return;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            auto index = ctx.Index(i);
            ReadComponent(object, (*it)[i], ctx, overrides, relPath);
        }
    }

    void ReadComponent(GameObject& object, const json& desc, LoadContext& ctx,
                       const std::vector<Override>& overrides, const std::string& relPath) {
        const ComponentRegistry& registry = ComponentRegistry::Get();
        if (!desc.is_object()) {
            ctx.Error("expected a component { \"type\": ... }");
            return;
        }
        const json* typeKey = nullptr;
        for (auto it = desc.begin(); it != desc.end(); ++it) {
            // Searched for in a pass of its own, because the component must exist before its
            // fields can be read and keys such as "enabled" come earlier in the iteration.
            if (Is(it.key(), KEY_TYPE)) typeKey = &*it;
        }
        const TypeInfo* type = nullptr;
        {
            // The inner block closes this scope, so the field errors further down are not reported
            // under "type".
            auto scope = ctx.Key(KEY_TYPE);
            if (!typeKey || !typeKey->is_string()) {
                ctx.Error("expected a component type name");
                return;
            }
            type = registry.FindComponent(typeKey->get_ref<const std::string&>());
            if (!type) {
                ctx.Error("unknown component type \"" + typeKey->get<std::string>() + "\"");
                return;
            }
        }
        Component* component = object.AddComponent(type->create());
        // The pointer the field readers write through, obtained from the type's own conversion
        // instead of a cast here.
        void* self = type->self(*component);

        // The first component of a type takes the overrides aimed at it.
        std::vector<const Override*> applied;
        // Gathers the matching overrides of all surrounding files, innermost first. Marking them
        // used means that a second Text on the same object finds none left and keeps the values
        // from its file.
        for (const Override& o : overrides) {
            if (!*o.used && o.type == type->name && o.objectPath == relPath) {
                *o.used = true;
                applied.push_back(&o);
            }
        }
        // Tells whether a later override sets the same field, so each field is read once, from the
        // outermost source. If the template says 1, the first override 2 and the second 3, only 3
        // is read, and a mistake in a replaced value is not reported.
        auto overriddenAfter = [&](std::size_t from, const std::string& key) {
            for (std::size_t k = from; k < applied.size(); ++k) {
                if (applied[k]->fields->contains(key)) return true;
            }
            return false;
        };
        for (auto it = desc.begin(); it != desc.end(); ++it) {
            if (Is(it.key(), KEY_TYPE) || (!applied.empty() && overriddenAfter(0, it.key()))) continue;
            ReadField(*type, *component, self, it.key(), *it, ctx);
        }
        for (std::size_t k = 0; k < applied.size(); ++k) {
            const Override& o = *applied[k];
            // As with Transform overrides, errors and the root come from the file that wrote the
            // values.
            LoadContext octx(o.owner->file(), &m_world.services(), &m_refs, o.owner->root());
            octx.SetMuted(o.owner->muted());
            auto scope = octx.Key(o.jsonPath);
            for (const auto& [key, value] : o.fields->items()) {
                if (overriddenAfter(k + 1, key)) continue;
                ReadField(*type, *component, self, key, value, octx);
            }
        }
        // Later builds of a template print nothing, so they skip the check too.
        if (type->check && !ctx.muted()) {
            // The lambda captures pointers to the component and to the registered check, not
            // copies, so both must still exist when it runs.
            ctx.DeferCheck(object, [component, check = &type->check](GameObject&, std::string& error) {
                return (*check)(*component, error);
            });
        }
    }

    void ReadField(const TypeInfo& type, Component& component, void* self, const std::string& key,
                   const json& value, LoadContext& ctx) {
        auto scope = ctx.Key(key);
        if (Is(key, KEY_ENABLED)) {
            // A component that is not a Behaviour falls through to the ordinary lookup, where
            // "enabled" is accepted only if the type has a field of that name.
            if (auto* behaviour = CachedCast<Behaviour>(&component)) {
                bool enabled = true;
                if (FieldCodec<bool>::Read(value, enabled, ctx)) behaviour->SetEnabled(enabled);
                return;
            }
        }
        const FieldInfo* field = ComponentRegistry::Get().FindField(type, key);
        if (!field) {
            ctx.Error("unknown field of " + type.name);
            return;
        }
        field->read(self, value, ctx);
    }

    void ReadChildren(GameObject& object, const json& list, LoadContext& ctx,
                      const std::vector<Override>& overrides, const std::string& relPath, int depth) {
        const json* it = &list;
        auto scope = ctx.Key(KEY_CHILDREN);
        if (!it->is_array()) {
            ctx.Error("expected a list of objects");
            return;
        }
        // Depth is counted from the outermost root across template borders, so the limit covers
        // the finished tree; the deepest object allowed is at MAX_DEPTH - 1.
        if (depth + 1 >= ObjectLoader::MAX_DEPTH) {
            ctx.Error("objects nested too deeply; these children are left out");
            return;
        }
        // An instance may already have children from its template, so these are counted in.
        object.ReserveChildren(object.childCount() + it->size());
        for (std::size_t i = 0; i < it->size(); ++i) {
            auto index = ctx.Index(i);
            const json& child = (*it)[i];
            // A child's path matters only to the overrides aimed into it.
            Object(child, ctx, &object, nullptr, overrides,
                   overrides.empty() ? std::string() : ChildPath(relPath, ChildName(child)), depth + 1,
                   false);
        }
    }

    // The name a child will have, for matching overrides aimed at it.
    std::string ChildName(const json& child) {
        if (!child.is_object()) return {};
        const ObjectKeys keys = Classify(child);
        if (keys.name && keys.name->is_string()) return keys.name->get<std::string>();
        if (keys.prefab && keys.prefab->is_string()) {
            if (PrefabHandle nested = m_resources.Find(keys.prefab->get<std::string>()))
                return nested->name();
        }
        return "GameObject";
    }

    ReferenceTable& m_refs;
    World& m_world;
    Resources& m_resources;
    std::vector<const Prefab*> m_prefabs;  // the templates being built, outermost first
    std::vector<PrefabHandle> m_keepAlive;
    // Contexts of files whose root is itself a template instance, waiting for that object to be
    // created.
    std::vector<LoadContext*> m_rootless;
    std::deque<bool> m_usedFlags;  // one per override read; a deque keeps them in place
    std::string m_lastLayerName;
    int m_lastLayer = -1;
};

}  // namespace

std::unique_ptr<GameObject> ObjectLoader::BuildPrefab(const Prefab& prefab, World& world) {
    ReferenceTable refs;
    std::unique_ptr<GameObject> root;
    // No parent is passed, so the finished tree comes back detached, through `root`.
    Builder(refs, world).Instance(prefab, nullptr, &root, {}, 0);
    // Resolved only now, when the whole tree exists, so that the order in which objects were built
    // does not matter.
    refs.Resolve(world);
    return root;
}

bool ObjectLoader::BuildScene(const nlohmann::json& scene, const std::string& file,
                              std::vector<std::unique_ptr<GameObject>>& roots, World& world) {
    LoadContext ctx(file);
    if (!scene.is_object()) {
        ctx.Error("expected a scene object { \"name\": ..., \"children\": [...] }");
        // The only failure that returns false; other mistakes are reported and the scene is
        // returned with whatever could be built.
        return false;
    }
    ReferenceTable refs;
    LoadContext sceneCtx(file, &world.services(), &refs, nullptr);
    Builder(refs, world).SceneRoots(scene, sceneCtx, {}, roots);
    std::vector<GameObject*> rootList;
    // Covers everything in `roots`, including any objects the caller had already put there.
    for (const auto& r : roots) rootList.push_back(r.get());
    refs.Resolve(world, &rootList);
    return true;
}

}  // namespace engine
