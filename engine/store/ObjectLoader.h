#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"

namespace engine {

class Prefab;
class World;

// Builds object trees from the scene/prefab JSON form:
//
//   { "name": "Level_3", "tag": "Untagged", "layer": "Default", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//     "components": [{ "type": "LevelManagerNew", "PlayerSpawnTransform": "@Spawn" }],
//     "children": [{ "name": "Spawn", "position": [-10, -6, 0] },
//                  { "prefab": "Prefabs/Objects/Spike", "name": "Spike A",
//                    "override": { "SpikeTrap": { "speed": 2 }, "Blade/Rotator": { "rpm": 30 } } }] }
//
// - position/scale take [x, y] or [x, y, z]; rotation is Euler degrees [x, y, z] (or one number
//   for z); layer is a layer name or number; a component may say "enabled": false.
// - A child with "prefab" is an instance of that template. Its own name, tag, layer, active,
//   position, rotation and scale replace the template root's; its "components" and "children"
//   are added; "override" sets fields of the template's components, keyed by type name (on the
//   template root) or "Child/Path/Type". References in an override are relative to the file that
//   writes it.
// - "@Spawn" is a path relative to the file's root object ("@" alone is the root), "@/A/B" an
//   absolute path in the scene.
// Every fault gives one error line with the file and JSON path and is skipped: an unknown type
// leaves the component out, an unknown field or a bad value leaves the field at its default, an
// unresolved reference leaves it empty, a child that is not an object is left out, a missing or
// looping template leaves a plain object.
class ObjectLoader {
public:
    // The tree of a template, detached, references bound (absolute ones in the loaded scenes).
    static std::unique_ptr<GameObject> BuildPrefab(const Prefab& prefab, World& world);

    // The root objects of a scene file: the "children" of its top object, whose "name" names the
    // scene. A top object with "prefab" starts from the roots of that template (written in the
    // same scene form), with "override" keyed from its roots ("Canvas/Title/Text"); its own
    // children come after. Absolute references resolve among these roots. Returns false (nothing
    // built) when the top is not an object.
    static bool BuildScene(const nlohmann::json& scene, const std::string& file,
                           std::vector<std::unique_ptr<GameObject>>& roots, World& world);

    static constexpr int MAX_DEPTH = 64;           // nested children
    static constexpr int MAX_PREFAB_NESTING = 16;  // templates inside templates
};

}  // namespace engine
