#include "engine/physics/Physics2D.h"

#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Pose2D.h"

namespace engine {
namespace {

constexpr const char* SETTINGS_FILE = "Settings/Physics.json";
constexpr glm::vec2 DEFAULT_GRAVITY{0.0f, -9.81f};

struct Settings {
    glm::vec2 gravity = DEFAULT_GRAVITY;
    bool queriesHitTriggers = true;
    // Bit b of row a: layers a and b collide. Kept symmetric.
    std::array<std::uint32_t, Layers::COUNT> collides{};
    // Read for the services of the current world; another world's folder reads them again.
    const Services* loadedFor = nullptr;
    std::filesystem::path loadedRoot;
};

std::uint64_t g_revision = 1;

void SetDefaults(Settings& s) {
    s.gravity = DEFAULT_GRAVITY;
    s.queriesHitTriggers = true;
    s.collides.fill(0xFFFFFFFFu);
}

void ReadMatrix(Settings& s, const nlohmann::json& matrix, const Layers& layers) {
    if (!matrix.is_object()) {
        Log::Error(
            "{}: collisionMatrix: expected an object of layer name to a list of layer names; every layer "
            "collides",
            SETTINGS_FILE);
        return;
    }
    std::array<std::uint32_t, Layers::COUNT> rows;
    rows.fill(0xFFFFFFFFu);
    for (const auto& [name, list] : matrix.items()) {
        const int layer = layers.NameToLayer(name);
        if (layer < 0) {
            Log::Error("{}: collisionMatrix.{}: no layer is named \"{}\"; row ignored", SETTINGS_FILE, name,
                       name);
            continue;
        }
        if (!list.is_array()) {
            Log::Error("{}: collisionMatrix.{}: expected a list of layer names; row ignored", SETTINGS_FILE,
                       name);
            continue;
        }
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const int other =
                list[i].is_string() ? layers.NameToLayer(list[i].get_ref<const std::string&>()) : -1;
            if (other < 0) {
                Log::Error("{}: collisionMatrix.{}[{}]: expected a layer name, got {}; left out",
                           SETTINGS_FILE, name, i, list[i].dump());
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
            if (!(ab && ba)) s.collides[static_cast<std::size_t>(a)] &= ~(1u << b);
        }
    }
}

void Load(Settings& s, Services& services) {
    SetDefaults(s);
    s.loadedFor = &services;
    s.loadedRoot = services.assets().root();
    ++g_revision;
    const auto json = services.assets().ReadJson(SETTINGS_FILE);
    if (!json) return;
    if (!json->is_object()) {
        Log::Error(
            "{}: expected an object with gravity, queriesHitTriggers and collisionMatrix; using the defaults",
            SETTINGS_FILE);
        return;
    }
    for (const auto& [key, value] : json->items()) {
        if (key == "gravity") {
            if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number()) {
                s.gravity = {value[0].get<float>(), value[1].get<float>()};
            } else {
                Log::Error("{}: gravity: expected [x, y]; using (0, -9.81)", SETTINGS_FILE);
            }
        } else if (key == "queriesHitTriggers") {
            if (value.is_boolean()) {
                s.queriesHitTriggers = value.get<bool>();
            } else {
                Log::Error("{}: queriesHitTriggers: expected true or false; using true", SETTINGS_FILE);
            }
        } else if (key == "collisionMatrix") {
            ReadMatrix(s, value, services.Get<Layers>());
        } else {
            Log::Error("{}: {}: unknown setting; ignored", SETTINGS_FILE, key);
        }
    }
}

Settings& State() {
    static Settings settings = [] {
        Settings defaults;
        SetDefaults(defaults);
        return defaults;
    }();
    if (World* world = World::CurrentOrNull();
        world && (settings.loadedFor != &world->services() ||
                  settings.loadedRoot != world->services().assets().root()))
        Load(settings, world->services());
    return settings;
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < Layers::COUNT;
}

b2DistanceProxy BoxProxy(const glm::vec2& size, std::array<b2Vec2, 4>& corners) {
    const glm::vec2 h = glm::abs(size) * 0.5f;
    corners = {b2Vec2(-h.x, -h.y), b2Vec2(h.x, -h.y), b2Vec2(h.x, h.y), b2Vec2(-h.x, h.y)};
    b2DistanceProxy proxy;
    proxy.Set(corners.data(), 4, 0.0f);
    return proxy;
}

}  // namespace

Rigidbody2D* RaycastHit2D::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}
Transform* RaycastHit2D::transform() const {
    return collider ? collider->transform() : nullptr;
}

glm::vec2 Physics2D::gravity() {
    return State().gravity;
}

void Physics2D::SetGravity(const glm::vec2& gravity) {
    State().gravity = gravity;
    ++g_revision;
}

bool Physics2D::queriesHitTriggers() {
    return State().queriesHitTriggers;
}

void Physics2D::SetQueriesHitTriggers(bool hit) {
    State().queriesHitTriggers = hit;
    ++g_revision;
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
    return (State().collides[static_cast<std::size_t>(layerA)] >> layerB & 1u) == 0;
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
        Log::Error("IgnoreLayerCollision: layers must be 0..31, got {} and {}", layerA, layerB);
        return;
    }
    Settings& s = State();
    auto set = [&](int row, int column) {
        auto& bits = s.collides[static_cast<std::size_t>(row)];
        bits = ignore ? bits & ~(1u << column) : bits | 1u << column;
    };
    set(layerA, layerB);
    set(layerB, layerA);
    ++g_revision;
}

LayerMask Physics2D::GetLayerCollisionMask(int layer) {
    return ValidLayer(layer) ? LayerMask{State().collides[static_cast<std::size_t>(layer)]} : LayerMask{};
}

void Physics2D::ReloadSettings() {
    if (World* world = World::CurrentOrNull()) Load(State(), world->services());
}

std::uint64_t Physics2D::settingsRevision() {
    State();
    return g_revision;
}

RaycastHit2D Physics2D::Raycast(const glm::vec2& origin, const glm::vec2& direction, float distance,
                                LayerMask layerMask) {
    PhysicsWorld* physics = PhysicsWorld::Current();
    return physics ? physics->Raycast(origin, direction, distance, layerMask) : RaycastHit2D{};
}

RaycastHit2D Physics2D::BoxCast(const glm::vec2& origin, const glm::vec2& size, float angle,
                                const glm::vec2& direction, float distance, LayerMask layerMask) {
    PhysicsWorld* physics = PhysicsWorld::Current();
    if (!physics) return {};
    std::array<b2Vec2, 4> corners;
    const b2DistanceProxy box = BoxProxy(size, corners);
    return physics->Cast(box, origin, glm::radians(angle), direction, distance, layerMask);
}

RaycastHit2D Physics2D::CircleCast(const glm::vec2& origin, float radius, const glm::vec2& direction,
                                   float distance, LayerMask layerMask) {
    PhysicsWorld* physics = PhysicsWorld::Current();
    if (!physics) return {};
    const b2Vec2 center(0.0f, 0.0f);
    b2DistanceProxy circle;
    circle.Set(&center, 1, std::abs(radius));
    return physics->Cast(circle, origin, 0.0f, direction, distance, layerMask);
}

Collider2D* Physics2D::OverlapCircle(const glm::vec2& point, float radius, LayerMask layerMask) {
    PhysicsWorld* physics = PhysicsWorld::Current();
    if (!physics) return nullptr;
    const b2Vec2 center(0.0f, 0.0f);
    b2DistanceProxy circle;
    circle.Set(&center, 1, std::abs(radius));
    return physics->Overlap(circle, point, 0.0f, layerMask, nullptr);
}

Collider2D* Physics2D::OverlapBox(const glm::vec2& point, const glm::vec2& size, float angle,
                                  LayerMask layerMask) {
    PhysicsWorld* physics = PhysicsWorld::Current();
    if (!physics) return nullptr;
    std::array<b2Vec2, 4> corners;
    const b2DistanceProxy box = BoxProxy(size, corners);
    return physics->Overlap(box, point, glm::radians(angle), layerMask, nullptr);
}

Collider2D* Physics2D::OverlapPoint(const glm::vec2& point, LayerMask layerMask) {
    PhysicsWorld* physics = PhysicsWorld::Current();
    return physics ? physics->OverlapPoint(point, layerMask) : nullptr;
}

int Physics2D::OverlapCircleAll(const glm::vec2& point, float radius, std::vector<Collider2D*>& results,
                                LayerMask layerMask) {
    results.clear();
    PhysicsWorld* physics = PhysicsWorld::Current();
    if (!physics) return 0;
    const b2Vec2 center(0.0f, 0.0f);
    b2DistanceProxy circle;
    circle.Set(&center, 1, std::abs(radius));
    physics->Overlap(circle, point, 0.0f, layerMask, &results);
    return static_cast<int>(results.size());
}

int Physics2D::OverlapBoxAll(const glm::vec2& point, const glm::vec2& size, float angle,
                             std::vector<Collider2D*>& results, LayerMask layerMask) {
    results.clear();
    PhysicsWorld* physics = PhysicsWorld::Current();
    if (!physics) return 0;
    std::array<b2Vec2, 4> corners;
    const b2DistanceProxy box = BoxProxy(size, corners);
    physics->Overlap(box, point, glm::radians(angle), layerMask, &results);
    return static_cast<int>(results.size());
}

}  // namespace engine
