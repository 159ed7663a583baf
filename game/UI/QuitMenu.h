#pragma once

#include "engine/core/Component.h"

namespace game {

// Holds the quit button's binding. Phones leave an app from the system, so the game itself does
// not quit: the button has no effect.
class QuitMenu : public engine::Behaviour {
public:
    void Quit();
};

}  // namespace game
