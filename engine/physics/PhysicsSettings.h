#pragma once

#include <array>
#include <cstdint>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Layers.h"

namespace engine {

// The physics settings of one world, read from assets/Settings/Physics.json:
//   { "gravity": [0, -9.81],
//     "queriesHitTriggers": true,
//     "collisionMatrix": { "Projectile": ["Default", "Player", "Ground"], ... } }
// A layer named in "collisionMatrix" collides only with the layers it lists; a layer without a
// row collides with every layer. A pair collides when neither row leaves the other out. Without a
// readable file, or for a bad entry, one error line names the file and the entry, and the
// defaults stand in: gravity (0, -9.81), every layer colliding, queries hitting triggers.
//
// Changes made at run time last until Reload; the world applies them before its next step.
class PhysicsSettings {
public:
    static constexpr const char* FILE = "Settings/Physics.json";

    // The defaults, until Reload reads the file.
    PhysicsSettings();

    // Reads the file again, dropping run-time changes. `json` is the parsed file, or nothing when
    // it could not be read (its reader already said why); `layers` names the layers.
    void Reload(const nlohmann::json* json, const Layers& layers);

    glm::vec2 gravity() const { return m_gravity; }
    void SetGravity(const glm::vec2& gravity);
    bool queriesHitTriggers() const { return m_queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    // The layers that `layer` collides with.
    LayerMask GetLayerCollisionMask(int layer) const;
    // Bumped by every change.
    std::uint64_t revision() const { return m_revision; }

private:
    void SetDefaults();
    void ReadMatrix(const nlohmann::json& matrix, const Layers& layers);

    glm::vec2 m_gravity;
    bool m_queriesHitTriggers = true;
    // Bit b of row a: layers a and b collide. Kept symmetric.
    std::array<std::uint32_t, Layers::COUNT> m_collides{};
    std::uint64_t m_revision = 1;
};

}  // namespace engine
