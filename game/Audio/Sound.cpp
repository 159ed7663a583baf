/*
 * Registers the sound entry and the sound list as records, exposing their configurable fields by
 * name.
 */
#include "game/Audio/Sound.h"

#include "engine/audio/AudioClips.h"
#include "engine/core/Registry.h"

namespace game {

// The source field is left out because the audio manager fills it at start.
TRICKSTEP_REGISTER_RECORD(Sound) {
    type.Field("name", &Sound::name)
        .Field("clip", &Sound::clip)
        .Field("volume", &Sound::volume)
        .Field("pitch", &Sound::pitch)
        .Field("loop", &Sound::loop)
        .Field("repeat", &Sound::repeat);
}

TRICKSTEP_REGISTER_RECORD(SoundList) {
    type.Field("effectSounds", &SoundList::effectSounds).Field("bgSounds", &SoundList::bgSounds);
}

}  // namespace game
