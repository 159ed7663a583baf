#pragma once

#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

// One after-image of the dash: its sprite drawn as a silhouette in `_color`. Its template ends
// the display by calling Finish(), which hands it back to the trail's pool.
class Solid : public engine::Behaviour {
public:
    engine::Ref<engine::SpriteRenderer> myRenderer;
    std::string myMaterial;
    engine::Color _color{0, 0, 0, 0};

    void ColorSprite();
    void Finish();

    void Start() override;
    void Update() override;
};

}  // namespace game
