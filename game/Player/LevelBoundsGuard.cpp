/*
 * Compares the player's position with the level's view box in each physics step and kills the
 * character once per trip outside. The flag m_reported is set on the way out and cleared on the
 * way back in, so a refused death is neither retried nor logged again while the character stays
 * out.
 */
#include "game/Player/LevelBoundsGuard.h"

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "game/Level/LevelArea.h"
#include "game/Level/LevelManagerNew.h"
#include "game/Player/PlayerContext.h"
#include "game/Player/PlayerLife.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(LevelBoundsGuard) {
    type.Field("playerLife", &LevelBoundsGuard::playerLife).Field("margin", &LevelBoundsGuard::margin);
}

void LevelBoundsGuard::Awake() {
    if (!playerLife) playerLife = GetComponent<PlayerLife>();
}

void LevelBoundsGuard::FixedUpdate() {
    PlayerLife* life = playerLife.Get();
    const LevelManagerNew* descriptor = m_context ? m_context->level() : nullptr;
    if (!life || !descriptor || life->IsDying()) return;
    const engine::GameObject* level = descriptor->gameObject();

    // The templates are laid out around their root, wherever the loop placed it.
    const glm::vec2 origin(level->transform()->position());
    const glm::vec2 at(transform()->position());
    // The tests are strict, so a position exactly on the widened edge is still inside. With the
    // level's root at x = 100 and a margin of 2, the right edge lies at 102 + VIEW_MAX.x.
    const bool out = glm::any(glm::lessThan(at, origin + LevelArea::VIEW_MIN - margin)) ||
                     glm::any(glm::greaterThan(at, origin + LevelArea::VIEW_MAX + margin));
    if (!out) {
        m_reported = false;
        return;
    }
    if (m_reported) return;
    m_reported = true;
    engine::Log::Warning("=== The player left {} at ({:.1f}, {:.1f}), outside the view", level->name, at.x,
                         at.y);
    life->Die();
}

}  // namespace game
