/*
 * Repaints a sprite renderer with a flat material and `_color` every frame, so a colour assigned
 * after Start still takes effect.
 */
#include "game/Player/Solid.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(Solid) {
    type.Field("_color", &Solid::_color).Method("Finish", &Solid::Finish);
}

void Solid::Start() {
    myRenderer = gameObject()->GetComponent<engine::SpriteRenderer>();
    myMaterial = "FlatColor";
}

void Solid::Update() {
    ColorSprite();
}

void Solid::ColorSprite() {
    engine::SpriteRenderer* renderer = myRenderer.Get();
    if (!renderer) return;
    renderer->SetMaterial(myMaterial);
    renderer->color = _color;
}

// Deactivates rather than destroys, because Shadows::GetShadows looks for inactive objects to
// reuse.
void Solid::Finish() {
    gameObject()->SetActive(false);
}

}  // namespace game
