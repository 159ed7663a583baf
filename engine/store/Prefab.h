#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"

namespace engine {

class Resources;
class Transform;
class World;

// A parsed template: one object tree in the scene/prefab JSON form, kept as JSON and built
// again for every instance. Errors in it (unknown types and fields, wrong JSON types,
// unresolved references) are reported the first time it is built, not again for each instance.
class Prefab {
public:
    // `path` is the resource path ("Prefabs/Player"); `file` names it in error lines.
    Prefab(std::string path, std::string file, nlohmann::json root);

    // A template from JSON text (tests, tools); bad JSON gives one error line and null.
    static std::shared_ptr<const Prefab> Parse(std::string_view text, std::string path);

    const std::string& path() const { return m_path; }
    const std::string& file() const { return m_file; }
    const nlohmann::json& json() const { return m_root; }
    // The root object's name: its "name", else the last part of the path.
    const std::string& name() const { return m_name; }

    // The local position, rotation and scale its root object is built with (a root that is an
    // instance of another template starts from that one's, found in `resources`).
    struct Pose {
        glm::vec3 position{0.0f};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 scale{1.0f};
    };
    Pose rootPose(Resources& resources) const;

    // Builds the tree detached from any scene (nothing runs yet), references bound.
    // Absolute references ("@/Canvas/...") are looked up in the loaded scenes of `world`, whose
    // services hold the assets it names.
    std::unique_ptr<GameObject> Build(World& world) const;

    // Set once the first build has printed the template's errors; later builds stay quiet.
    bool errorsReported() const { return m_reported; }
    void MarkErrorsReported() const { m_reported = true; }

private:
    std::string m_path;
    std::string m_file;
    std::string m_name;
    nlohmann::json m_root;
    mutable bool m_reported = false;
};

using PrefabHandle = std::shared_ptr<const Prefab>;

// An instance in `world` under `parent` (or at the root of the active scene) keeping the
// template's own local position, rotation and scale. Awake and OnEnable of an active instance run
// before it returns.
GameObject* Instantiate(World& world, const Prefab& prefab, Transform* parent = nullptr);
// An instance placed at a world position and rotation.
GameObject* Instantiate(World& world, const Prefab& prefab, Transform* parent, const glm::vec3& position,
                        const glm::quat& rotation = glm::quat(1, 0, 0, 0));
// The same for a handle; a null handle gives one error line and null.
GameObject* Instantiate(World& world, const PrefabHandle& prefab, Transform* parent = nullptr);
GameObject* Instantiate(World& world, const PrefabHandle& prefab, Transform* parent,
                        const glm::vec3& position, const glm::quat& rotation = glm::quat(1, 0, 0, 0));

// A template field: its resource path ("Prefabs/Objects/Coin"), loaded through Resources.
template <>
struct FieldCodec<PrefabHandle> {
    static bool Read(const nlohmann::json& value, PrefabHandle& out, LoadContext& ctx);
};

}  // namespace engine
