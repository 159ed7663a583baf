#pragma once

#include "engine/core/Component.h"

namespace game {

// Sends the scene that holds it straight on to the menu, before its first frame.
class GoToNextScene : public engine::Behaviour {
public:
    void Start() override;
};

}  // namespace game
