#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/store/Prefab.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

// The dash's after-image trail: flat-coloured copies of the character's current sprite left
// behind at a steady rate, reused from a pool once they have finished showing.
class Shadows : public engine::Behaviour {
public:
    // The trail on the world's player, set on creation.
    static Shadows* Instance(engine::World& world);

    // One after-image (a sprite renderer and a Solid that finishes it).
    engine::PrefabHandle Sombra;
    // Every after-image made, in creation order.
    std::vector<engine::Ref<engine::GameObject>> pool;
    float cronometro = 0;
    // After-images per second.
    float speed = 0;
    engine::Color _color{0, 0, 0, 0};

    // One call per physics step of a dash: places an after-image each time the rate adds up to one.
    void Sombras_Skill();
    // Places one after-image where the character is and returns it (null without a template).
    engine::GameObject* GetShadows();

    void Awake() override;

private:
    void Dress(engine::GameObject& shadow) const;
};

}  // namespace game
