#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/Audio/AudioType.h"

namespace engine {
class GameObject;
}

namespace game {

// A sound effect a level object plays through the audio manager (so the effects volume and the
// mute switch apply): whenever Play is called (an animation event, a call binding) and, with an
// interval, every `interval` seconds on its own. Only while the player is within `range` of it,
// so a level full of saws does not whirr from end to end.
class SoundCue : public engine::Behaviour {
public:
    AudioType sound = AudioType::None;
    // World units; 0 is anywhere.
    float range = 0;
    // Seconds between plays on its own; 0 plays only when called.
    float interval = 0;

    void Play();

    void OnEnable() override;

private:
    engine::Routine IERepeat();
    bool PlayerInRange();

    engine::Ref<engine::GameObject> m_player;
};

}  // namespace game
