#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider2D;
class Text;
}  // namespace engine

namespace game {

// On the player: picks up the cherries it touches and keeps their count in the preferences
// ("Foods"), written at each pickup.
class ItemCollector : public engine::Behaviour {
public:
    static inline const std::string PREF_FOODS = "Foods";
    static inline const std::string TAG_CHERRY = "Cherry";

    int cherries = 0;
    engine::Ref<engine::Text> cherriesText;

    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace game
