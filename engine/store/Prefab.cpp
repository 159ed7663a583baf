/*
 * Turns parsed template JSON into live objects and reads template references from fields. Parse
 * makes a Prefab from text, and Build passes it to ObjectLoader, which returns a detached tree.
 * The Instantiate overloads build that tree, place it if a pose was given, and hand its ownership
 * to the world through Adopt. The handle overloads only add a null check before the same path.
 */
#include "engine/store/Prefab.h"

#include "engine/core/AssetPaths.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/store/ObjectLoader.h"
#include "engine/store/Resources.h"

namespace engine {

Prefab::Prefab(std::string path, std::string file, nlohmann::json root)
    : m_path(std::move(path)), m_file(std::move(file)), m_root(std::move(root)) {
    // Without a string "name" the last path part serves: "Prefabs/Objects/Coin" gives "Coin", and
    // a path without a slash is used whole.
    const auto name = m_root.is_object() ? m_root.find("name") : m_root.end();
    if (name != m_root.end() && name->is_string()) {
        m_name = name->get<std::string>();
    } else {
        const std::size_t slash = m_path.rfind('/');
        m_name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
    }
}

std::shared_ptr<const Prefab> Prefab::Parse(std::string_view text, std::string path) {
    // The file name is built before path is moved from below.
    std::string file = path + ".json";
    auto json = AssetPaths::ParseJson(text, file);
    if (!json) return nullptr;
    return std::make_shared<Prefab>(std::move(path), std::move(file), std::move(*json));
}

Prefab::Pose Prefab::rootPose(Resources& resources) const {
    Pose pose;
    // A root that is itself an instance starts from its template's pose.
    const auto base = m_root.is_object() ? m_root.find("prefab") : m_root.end();
    // The base pose is taken first so that this root's own fields can replace parts of it. A
    // template naming itself is not followed, as that would recurse without end.
    if (base != m_root.end() && base->is_string() && base->get_ref<const std::string&>() != m_path) {
        if (PrefabHandle nested = resources.Find(base->get<std::string>()))
            pose = nested->rootPose(resources);
    }
    if (!m_root.is_object()) return pose;
    // Muted, so bad values print nothing here; the template's errors are reported by its first
    // build.
    LoadContext quiet(m_file);
    quiet.SetMuted(true);
    if (const auto p = m_root.find("position"); p != m_root.end())
        FieldCodec<glm::vec3>::Read(*p, pose.position, quiet);
    if (const auto r = m_root.find("rotation"); r != m_root.end()) {
        glm::vec3 degrees(0.0f);
        // A single number turns about z: 90 is read as the Euler angles (0, 0, 90).
        if (r->is_number()) {
            pose.rotation = Transform::EulerToQuat({0, 0, r->get<float>()});
        } else if (FieldCodec<glm::vec3>::Read(*r, degrees, quiet)) {
            pose.rotation = Transform::EulerToQuat(degrees);
        }
    }
    if (const auto s = m_root.find("scale"); s != m_root.end()) {
        glm::vec2 flat(1.0f);
        // Two numbers set z to 1 even when the base template had another depth: [2, 3] over (1, 1,
        // 5) gives (2, 3, 1).
        if (s->is_array() && s->size() == 2 && FieldCodec<glm::vec2>::Read(*s, flat, quiet)) {
            pose.scale = {flat, 1.0f};
        } else {
            FieldCodec<glm::vec3>::Read(*s, pose.scale, quiet);
        }
    }
    return pose;
}

std::unique_ptr<GameObject> Prefab::Build(World& world) const {
    return ObjectLoader::BuildPrefab(*this, world);
}

GameObject* Instantiate(World& world, const Prefab& prefab, Transform* parent) {
    // The tree is owned here until Adopt takes it over; the pointer returned to the caller does
    // not own it.
    std::unique_ptr<GameObject> root = prefab.Build(world);
    if (!root) return nullptr;
    return world.Adopt(std::move(root), parent);
}

GameObject* Instantiate(World& world, const Prefab& prefab, Transform* parent, const glm::vec3& position,
                        const glm::quat& rotation) {
    std::unique_ptr<GameObject> root = prefab.Build(world);
    if (!root) return nullptr;
    // Placed before it is adopted, so Awake already sees the final pose.
    Transform* t = root->transform();
    if (parent) {
        // The tree is still detached, so the world pose is converted by hand into the parent's
        // space. If the parent is turned 90 degrees about z and 90 is wanted, the local rotation
        // is the identity. Scale stays the template's own.
        t->SetLocalPosition(parent->InverseTransformPoint(position));
        t->SetLocalRotation(glm::inverse(parent->rotation()) * rotation);
    } else {
        t->SetLocalPosition(position);
        t->SetLocalRotation(rotation);
    }
    return world.Adopt(std::move(root), parent);
}

GameObject* Instantiate(World& world, const PrefabHandle& prefab, Transform* parent) {
    if (!prefab) {
        Log::Error("Instantiate: the template is missing");
        return nullptr;
    }
    return Instantiate(world, *prefab, parent);
}

GameObject* Instantiate(World& world, const PrefabHandle& prefab, Transform* parent,
                        const glm::vec3& position, const glm::quat& rotation) {
    if (!prefab) {
        Log::Error("Instantiate: the template is missing");
        return nullptr;
    }
    return Instantiate(world, *prefab, parent, position, rotation);
}

bool FieldCodec<PrefabHandle>::Read(const nlohmann::json& value, PrefabHandle& out, LoadContext& ctx) {
    // An explicit null is valid and clears the field.
    if (value.is_null()) {
        out.reset();
        return true;
    }
    if (!value.is_string()) {
        ctx.Error("expected a template path such as \"Prefabs/Objects/Coin\"");
        return false;
    }
    if (!ctx.services()) {
        ctx.Error("templates cannot be named here");
        return false;
    }
    // The result is stored before it is checked, so an unknown path leaves the field empty, while
    // the earlier errors leave it untouched.
    out = ctx.services()->Get<Resources>().Find(value.get_ref<const std::string&>());
    if (!out) {
        ctx.Error("no template " + value.get<std::string>() + " (" +
                  Resources::FileOf(value.get<std::string>()) + ")");
        return false;
    }
    return true;
}

}  // namespace engine
