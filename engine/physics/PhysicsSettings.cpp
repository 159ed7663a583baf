#include "engine/physics/PhysicsSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr glm::vec2 DEFAULT_GRAVITY{0.0f, -9.81f};

bool ValidLayer(int layer) {
    return layer >= 0 && layer < Layers::COUNT;
}

}  // namespace

PhysicsSettings::PhysicsSettings() {
    SetDefaults();
}

void PhysicsSettings::SetDefaults() {
    m_gravity = DEFAULT_GRAVITY;
    m_queriesHitTriggers = true;
    m_collides.fill(0xFFFFFFFFu);
    ++m_revision;
}

void PhysicsSettings::Reload(const nlohmann::json* json, const Layers& layers) {
    SetDefaults();
    if (!json) return;
    if (!json->is_object()) {
        Log::Error(
            "{}: expected an object with gravity, queriesHitTriggers and collisionMatrix; using the defaults",
            FILE);
        return;
    }
    for (const auto& [key, value] : json->items()) {
        if (key == "gravity") {
            if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number()) {
                m_gravity = {value[0].get<float>(), value[1].get<float>()};
            } else {
                Log::Error("{}: gravity: expected [x, y]; using (0, -9.81)", FILE);
            }
        } else if (key == "queriesHitTriggers") {
            if (value.is_boolean()) {
                m_queriesHitTriggers = value.get<bool>();
            } else {
                Log::Error("{}: queriesHitTriggers: expected true or false; using true", FILE);
            }
        } else if (key == "collisionMatrix") {
            ReadMatrix(value, layers);
        } else {
            Log::Error("{}: {}: unknown setting; ignored", FILE, key);
        }
    }
}

void PhysicsSettings::ReadMatrix(const nlohmann::json& matrix, const Layers& layers) {
    if (!matrix.is_object()) {
        Log::Error(
            "{}: collisionMatrix: expected an object of layer name to a list of layer names; every layer "
            "collides",
            FILE);
        return;
    }
    std::array<std::uint32_t, Layers::COUNT> rows;
    rows.fill(0xFFFFFFFFu);
    for (const auto& [name, list] : matrix.items()) {
        const int layer = layers.NameToLayer(name);
        if (layer < 0) {
            Log::Error("{}: collisionMatrix.{}: no layer is named \"{}\"; row ignored", FILE, name, name);
            continue;
        }
        if (!list.is_array()) {
            Log::Error("{}: collisionMatrix.{}: expected a list of layer names; row ignored", FILE, name);
            continue;
        }
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const int other =
                list[i].is_string() ? layers.NameToLayer(list[i].get_ref<const std::string&>()) : -1;
            if (other < 0) {
                Log::Error("{}: collisionMatrix.{}[{}]: expected a layer name, got {}; left out", FILE, name,
                           i, list[i].dump());
                continue;
            }
            bits |= 1u << other;
        }
        rows[static_cast<std::size_t>(layer)] = bits;
    }
    for (int a = 0; a < Layers::COUNT; ++a) {
        for (int b = 0; b < Layers::COUNT; ++b) {
            const bool ab = (rows[static_cast<std::size_t>(a)] >> b & 1u) != 0;
            const bool ba = (rows[static_cast<std::size_t>(b)] >> a & 1u) != 0;
            if (!(ab && ba)) m_collides[static_cast<std::size_t>(a)] &= ~(1u << b);
        }
    }
}

void PhysicsSettings::SetGravity(const glm::vec2& gravity) {
    m_gravity = gravity;
    ++m_revision;
}

void PhysicsSettings::SetQueriesHitTriggers(bool hit) {
    m_queriesHitTriggers = hit;
    ++m_revision;
}

bool PhysicsSettings::GetIgnoreLayerCollision(int layerA, int layerB) const {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
    return (m_collides[static_cast<std::size_t>(layerA)] >> layerB & 1u) == 0;
}

void PhysicsSettings::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
        Log::Error("IgnoreLayerCollision: layers must be 0..31, got {} and {}", layerA, layerB);
        return;
    }
    auto set = [&](int row, int column) {
        auto& bits = m_collides[static_cast<std::size_t>(row)];
        bits = ignore ? bits & ~(1u << column) : bits | 1u << column;
    };
    set(layerA, layerB);
    set(layerB, layerA);
    ++m_revision;
}

LayerMask PhysicsSettings::GetLayerCollisionMask(int layer) const {
    return ValidLayer(layer) ? LayerMask{m_collides[static_cast<std::size_t>(layer)]} : LayerMask{};
}

}  // namespace engine
