#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/Audio/AudioType.h"
#include "game/Audio/Sound.h"
#include "game/Utilities/Singleton.h"

namespace engine {
class SceneManager;
}

namespace game {

// Plays the game's sound effects by id and keeps background music going: a random track, and
// another random one whenever it ends (or, with updateBgMusicOnSceneChange, when the active
// scene changes). Music and effect volumes and the mute flag live in the preferences.
//
// The sounds are the object's own lists followed by those of the `sounds` data asset; each
// gets one audio source on this object at start, so playing a sound allocates nothing.
class AudioManager : public Singleton<AudioManager> {
public:
    static constexpr const char* PREF_MUTED = "Muted";
    static constexpr const char* PREF_MUSIC_VOLUME = "MusicVolume";
    static constexpr const char* PREF_EFFECTS_VOLUME = "EffectsVolume";

    std::vector<Sound> effectSounds;
    std::vector<Sound> bgSounds;
    std::shared_ptr<const SoundList> sounds;
    bool updateBgMusicOnSceneChange = false;
    int currBgMusicIndex = -1;
    float mVol = 1.0f;
    float eVol = 1.0f;
    bool isMuted = false;

    // From its start; a sound still playing restarts (one voice per sound).
    void PlaySound(AudioType audioName);
    // The same by number, for scene data.
    void PlaySoundId(int audioName);
    void StopSound(AudioType audioName);
    // A random track when `random` or `audioName` is None, else the first track of that name
    // (a random one if no track has it).
    void PlayMusic(bool random, AudioType audioName);
    void StopMusic();
    void musicVolumeChanged(float val);
    void effectVolumeChanged(float val);
    void ToggleMuteState();
    void SetMuteState();
    void SetAudioListener();
    // None while no track plays.
    AudioType getCurrBgSongName() const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void AddSources(std::vector<Sound>& list, float volume);

    engine::SceneManager* m_sceneManager = nullptr;
    std::uint64_t m_sceneToken = 0;
    // The current track really started, so its end starts the next one.
    bool m_musicStarted = false;
};

}  // namespace game
