#pragma once

#include <array>
#include <functional>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteSheet.h"
#include "engine/store/Prefab.h"
#include "game/Utilities/RewardType.h"

namespace engine {
class GameObject;
class Transform;
class World;
}  // namespace engine

namespace game {

// Twenty currency pieces burst out from a point and fly one by one into a target (the HUD coin
// counter); callers credit the coins in `onFinish`, so the balance changes as the coins arrive.
// Each Show makes a fresh effect from "Prefabs/FX Currency" under the "Canvas Popup 4" layer;
// the pieces come from the object pool and go back to it as they land. Everything runs on game
// time, so a paused game holds the flight.
//
// Positions are canvas units from the centre of the canvas (y up), the space the canvas lays
// the effect out in: PointOf() turns any transform into such a point.
class FxCurrency : public engine::Behaviour {
public:
    static constexpr const char* PREFAB_PATH = "Prefabs/FX Currency";
    static constexpr int PIECE_COUNT = 20;

    // Piece templates, set in the effect template.
    engine::PrefabHandle preGold;
    engine::PrefabHandle preGem;
    engine::PrefabHandle preXp;
    engine::PrefabHandle preStamina;
    engine::PrefabHandle material;
    // Where SetMaterialSprite finds the sprite material pieces show.
    engine::SpriteSheet materialAtlas;
    // What material pieces of `world` show.
    static engine::Sprite& materialSprite(engine::World& world);

    glm::vec3 _vectorShow{0.0f};
    double _value = 0;
    RewardType _type = RewardType::Gold;
    // Local scale of gold pieces.
    float scale = 1.0f;
    std::function<void()> _onFinish;
    std::function<void()> _onCollideFx;
    int _count = 0;
    double _max = PIECE_COUNT;

    // Starts an effect and returns it. `onFinish` runs once, when the last piece lands; at once
    // (inside Show) when `value` is not above 0 or the effect cannot be made; and, so coins are
    // never lost, when the effect is destroyed before its last piece lands (a scene change:
    // anything the callback reaches may be going too). `onCollideFx` runs as each piece lands.
    static FxCurrency* Show(engine::World& world, glm::vec3 start, double value,
                            std::function<void()> onFinish, std::function<void()> onCollideFx,
                            engine::Transform* target, RewardType type = RewardType::Gold);
    // The effect most recently made in `world`.
    static FxCurrency* Instance(engine::World& world);
    // Material pieces show the sprite of that name in the world's latest effect's materialAtlas;
    // before any effect was made there is no atlas to look in, and nothing changes (a warning
    // says so).
    static void SetMaterialSprite(engine::World& world, std::string_view spriteName);

    // Where a transform is, in the effect's space: a laid-out UI box by its centre on screen,
    // anything else by its world position.
    static glm::vec3 PointOf(const engine::Transform& transform);

    void OnDestroy() override;

private:
    struct Flight {
        engine::Ref<engine::GameObject> piece;
        glm::vec3 from{0.0f};
        float t = 0;
    };

    engine::PrefabHandle PieceTemplate() const;
    engine::Routine IERun();
    void Launch(engine::GameObject& piece, int n);
    void Fly(int n);
    void Follow(int n, float t);
    void Land(int n);
    // Places a child of the effect at a point.
    void SetPoint(engine::Transform& child, const glm::vec3& point) const;
    glm::vec3 PointOfChild(const engine::Transform& child) const;
    glm::vec3 TargetPoint();

    engine::Ref<engine::Transform> m_target;
    glm::vec3 m_lastTarget{0.0f};
    std::array<Flight, PIECE_COUNT> m_flights;
};

}  // namespace game
