/*
 * Keeps Quit bindable by name; its empty body does nothing.
 */
#include "game/UI/QuitMenu.h"

#include "engine/core/Registry.h"

namespace game {

void QuitMenu::Quit() {}

TRICKSTEP_REGISTER_COMPONENT(QuitMenu) {
    type.Method("Quit", &QuitMenu::Quit);
}

}  // namespace game
