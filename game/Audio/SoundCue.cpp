/*
 * Plays one configured effect through the audio manager, on call or on a repeating coroutine,
 * after checking the player's distance.
 */
#include "game/Audio/SoundCue.h"

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/Audio/AudioManager.h"
#include "game/Utilities/Constants.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(SoundCue) {
    type.Field("sound", &SoundCue::sound)
        .Field("range", &SoundCue::range)
        .Field("interval", &SoundCue::interval)
        .Method("Play", &SoundCue::Play);
}

void SoundCue::OnEnable() {
    if (interval > 0) StartCoroutine(IERepeat());
}

engine::Routine SoundCue::IERepeat() {
    // The interval is read again each round, so setting it to 0 ends the loop after the pending
    // wait and one last play.
    while (interval > 0) {
        co_await engine::WaitForSeconds(interval);
        Play();
    }
}

void SoundCue::Play() {
    if (!PlayerInRange()) return;
    if (AudioManager* audio = AudioManager::Instance(world())) audio->PlaySound(sound);
}

// Compares squared distances in x and y only: with range 5, an offset of (3, 4) gives 25 and still
// counts.
bool SoundCue::PlayerInRange() {
    if (range <= 0) return true;
    if (!m_player) m_player = world().FindWithTag(Constants::TAG_PLAYER);
    const engine::GameObject* player = m_player.Get();
    if (!player) return false;
    const glm::vec2 offset(player->transform()->position() - transform()->position());
    return glm::dot(offset, offset) <= range * range;
}

}  // namespace game
