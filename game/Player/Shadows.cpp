/*
 * Leaves copies of the owner's sprite behind at a rate set by `speed`. Sombras_Skill adds up time
 * and calls GetShadows, which wakes an inactive copy from the pool or instantiates a new one.
 * Dress then gives it the owner's current look.
 */
#include "game/Player/Shadows.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Player/Solid.h"
#include "game/Utilities/WorldInstance.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(Shadows) {
    type.Field("Sombra", &Shadows::Sombra).Field("speed", &Shadows::speed).Field("_color", &Shadows::_color);
}

Shadows* Shadows::Instance(engine::World& world) {
    return RegisteredIn<Shadows>(world).Get();
}

void Shadows::Awake() {
    RegisteredIn<Shadows>(world()) = this;
}

// With speed 15 and a step of 0.02 s each call adds 0.3, so the fourth call reaches 1.2, places
// one and starts again from zero.
void Shadows::Sombras_Skill() {
    cronometro += speed * world().time().deltaTime();
    if (cronometro > 1.0f) {
        GetShadows();
        cronometro = 0;
    }
}

engine::GameObject* Shadows::GetShadows() {
    // After-images destroyed with their scene cannot come back.
    std::erase_if(pool, [](const engine::Ref<engine::GameObject>& shadow) { return !shadow; });
    engine::Transform* self = transform();
    // The erase above leaves only live references, so entries are used without a null check. An
    // inactive object counts as free; Solid::Finish makes it so.
    for (const auto& entry : pool) {
        engine::GameObject* shadow = entry.Get();
        if (shadow->activeInHierarchy()) continue;
        shadow->SetActive(true);
        shadow->transform()->SetPosition(self->position());
        shadow->transform()->SetRotation(self->rotation());
        Dress(*shadow);
        return shadow;
    }
    if (!Sombra) return nullptr;
    engine::GameObject* shadow =
        engine::Instantiate(world(), *Sombra, nullptr, self->position(), self->rotation());
    if (!shadow) return nullptr;
    Dress(*shadow);
    pool.emplace_back(shadow);
    return shadow;
}

// Needed on reuse too: the sprite and facing may have changed since the copy was last shown.
void Shadows::Dress(engine::GameObject& shadow) const {
    const auto* own = gameObject()->GetComponent<engine::SpriteRenderer>();
    if (auto* renderer = shadow.GetComponent<engine::SpriteRenderer>(); renderer && own) {
        renderer->sprite = own->sprite;
        // A silhouette of a mirrored sprite must be mirrored too.
        renderer->flipX = own->flipX;
    }
    if (auto* solid = shadow.GetComponent<Solid>()) solid->_color = _color;
}

}  // namespace game
