#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class PlayerContext;
class PlayerLife;

// The safety net around a closed level: a character that still gets out of the wide view's box
// by more than `margin` dies as on a deadly contact, with a warning naming the level, instead of
// falling for ever. It watches only while its context has a level loaded.
class LevelBoundsGuard : public engine::Behaviour {
public:
    static constexpr float DEFAULT_MARGIN = 2.0f;

    // Looked up on the same object on creation when empty.
    engine::Ref<PlayerLife> playerLife;
    // Units beyond the view's box before the character counts as gone.
    float margin = DEFAULT_MARGIN;

    // The level the player plays, handed on by the PlayerController at every spawn.
    void SetContext(std::shared_ptr<PlayerContext> context) { m_context = std::move(context); }

    void Awake() override;
    void FixedUpdate() override;

private:
    std::shared_ptr<PlayerContext> m_context;
    // One warning per time out: in god mode the death is refused and the character stays out.
    bool m_reported = false;
};

}  // namespace game
