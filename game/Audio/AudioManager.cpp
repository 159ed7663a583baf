/*
 * Gives every configured sound its own audio source and then plays by looking entries up in two
 * lists, effects and music. Start merges the lists, loads the volumes, creates the sources and
 * starts a track, in that order, since each step uses the one before. From then on
 * currBgMusicIndex points into bgSounds, with -1 for no track, and Update watches that track's
 * source to start another when it ends. Volume changes are written to the preferences and pushed
 * to the existing sources, while muting pauses the world's listener and leaves the volumes alone.
 */
#include "game/Audio/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/device/Random.h"
#include "engine/store/Preferences.h"
#include "engine/store/SceneManager.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(AudioManager) {
    type.Field("IsPersistence", &AudioManager::IsPersistence)
        .Field("effectSounds", &AudioManager::effectSounds)
        .Field("bgSounds", &AudioManager::bgSounds)
        .Field("sounds", &AudioManager::sounds)
        .Field("updateBgMusicOnSceneChange", &AudioManager::updateBgMusicOnSceneChange)
        .Method("PlaySound", &AudioManager::PlaySoundId)
        .Method("musicVolumeChanged", &AudioManager::musicVolumeChanged)
        .Method("effectVolumeChanged", &AudioManager::effectVolumeChanged)
        .Method("ToggleMuteState", &AudioManager::ToggleMuteState)
        .Method("SetAudioListener", &AudioManager::SetAudioListener);
}

namespace {

// Volumes come from sliders (0..1); anything else read from the store is brought back in range.
float VolumeOrDefault(float value) {
    // NaN and infinities become full volume, since clamp cannot repair a NaN; finite values are
    // clamped, so 1.7 gives 1 and -0.2 gives 0.
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 1.0f;
}

}  // namespace

void AudioManager::Start() {
    // The asset's entries go after the object's own, so when both define the same name, the
    // first-match lookups below find the object's entry.
    if (sounds) {
        effectSounds.insert(effectSounds.end(), sounds->effectSounds.begin(), sounds->effectSounds.end());
        bgSounds.insert(bgSounds.end(), sounds->bgSounds.begin(), sounds->bgSounds.end());
    }
    mVol = VolumeOrDefault(world().prefs().GetFloat(PREF_MUSIC_VOLUME, 1.0f));
    eVol = VolumeOrDefault(world().prefs().GetFloat(PREF_EFFECTS_VOLUME, 1.0f));
    // A track that cannot sound would be picked again every frame: it is left out (the data
    // reader already reported the missing clip).
    std::erase_if(bgSounds, [](const Sound& s) { return !s.clip || s.clip->frameCount() == 0; });
    // Sources are created after the unplayable tracks are erased, so none is made for a dropped
    // track, and after the volumes are loaded, because they are multiplied in here.
    AddSources(effectSounds, eVol);
    AddSources(bgSounds, mVol);
    if (updateBgMusicOnSceneChange) {
        if ((m_sceneManager = world().FindSubsystem<engine::SceneManager>())) {
            m_sceneToken = m_sceneManager->activeSceneChanged.Add(
                [this](const engine::SceneInfo&, const engine::SceneInfo&) {
                    PlayMusic(true, AudioType::None);
                });
        }
    }
    PlayMusic(true, AudioType::None);
    SetMuteState();
}

// Iterates by reference because the new source is stored back into the entry; a copy would leave
// sound.source empty and the sound silent. The entry's own volume stays unscaled, so later changes
// can be computed from it: an entry at 0.5 with a category volume of 0.8 gives a source at 0.4.
void AudioManager::AddSources(std::vector<Sound>& list, float volume) {
    for (Sound& sound : list) {
        engine::AudioSource* source = gameObject()->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        source->clip = sound.clip;
        source->repeat = sound.repeat;
        source->volume = sound.volume * volume;
        source->pitch = sound.pitch;
        source->loop = sound.loop;
        sound.source = source;
    }
}

void AudioManager::Update() {
    // A track that failed to start is not retried here, which keeps a world without audio from
    // picking a new track every frame.
    if (currBgMusicIndex == -1 || !m_musicStarted) return;
    engine::AudioSource* source = bgSounds[static_cast<std::size_t>(currBgMusicIndex)].source.Get();
    if (!source || !source->isPlaying()) PlayMusic(true, AudioType::None);
}

void AudioManager::OnDestroy() {
    Singleton<AudioManager>::OnDestroy();
    // The stored scene manager is used only once it proves to be the world's current one, as it
    // may be gone by now. A token of 0 means Start made no subscription.
    if (m_sceneToken != 0 && world().FindSubsystem<engine::SceneManager>() == m_sceneManager) {
        m_sceneManager->activeSceneChanged.Remove(m_sceneToken);
    }
    m_sceneToken = 0;
}

void AudioManager::PlaySound(AudioType audioName) {
    for (Sound& sound : effectSounds) {
        if (sound.name != audioName) continue;
        if (engine::AudioSource* source = sound.source.Get()) source->Play();
        return;
    }
    engine::Log::Warning("Unable to play sound {}", AudioTypeName(audioName));
}

// The cast accepts any number; one that no entry carries ends in PlaySound's warning.
void AudioManager::PlaySoundId(int audioName) {
    PlaySound(static_cast<AudioType>(audioName));
}

void AudioManager::StopSound(AudioType audioName) {
    for (Sound& sound : effectSounds) {
        if (sound.name != audioName) continue;
        if (engine::AudioSource* source = sound.source.Get()) source->Stop();
        return;
    }
    engine::Log::Warning("Sound: {} not found", AudioTypeName(audioName));
}

// Stops the current track before choosing, then resolves an index: with tracks bg1 and bg2, a
// non-random request for bg2 gives 1, and a name not in the list leaves -1 and falls through to
// the random pick. That pick does not exclude the track just stopped, so the same one may play
// again.
void AudioManager::PlayMusic(bool random, AudioType audioName) {
    if (bgSounds.empty()) return;
    if (currBgMusicIndex != -1) StopMusic();
    const int count = static_cast<int>(bgSounds.size());
    int index = -1;
    if (!random && audioName != AudioType::None) {
        for (int i = 0; i < count && index == -1; ++i) {
            if (bgSounds[static_cast<std::size_t>(i)].name == audioName) index = i;
        }
    }
    if (index == -1) index = world().random().Range(0, count);
    currBgMusicIndex = index;
    engine::AudioSource* source = bgSounds[static_cast<std::size_t>(index)].source.Get();
    if (source) source->Play();
    // Without an audio system nothing can play; the next track waits for the next call.
    m_musicStarted = source && source->isPlaying();
}

void AudioManager::StopMusic() {
    if (currBgMusicIndex >= 0 && currBgMusicIndex < static_cast<int>(bgSounds.size())) {
        if (engine::AudioSource* source = bgSounds[static_cast<std::size_t>(currBgMusicIndex)].source.Get())
            source->Stop();
    }
    currBgMusicIndex = -1;
}

// A non-finite value is ignored, so it reaches neither the preferences nor the sources. Each
// source is recomputed from its entry's base volume: a slider at 0.5 and a base of 0.6 give 0.3,
// and repeated changes do not accumulate.
void AudioManager::musicVolumeChanged(float val) {
    if (!std::isfinite(val)) return;
    mVol = std::clamp(val, 0.0f, 1.0f);
    world().prefs().SetFloat(PREF_MUSIC_VOLUME, mVol);
    for (Sound& sound : bgSounds) {
        if (engine::AudioSource* source = sound.source.Get()) source->volume = mVol * sound.volume;
    }
}

void AudioManager::effectVolumeChanged(float val) {
    if (!std::isfinite(val)) return;
    eVol = std::clamp(val, 0.0f, 1.0f);
    world().prefs().SetFloat(PREF_EFFECTS_VOLUME, eVol);
    for (Sound& sound : effectSounds) {
        if (engine::AudioSource* source = sound.source.Get()) source->volume = eVol * sound.volume;
    }
}

void AudioManager::ToggleMuteState() {
    isMuted = !isMuted;
    world().prefs().SetInt(PREF_MUTED, isMuted ? 1 : 0);
    engine::AudioListener::SetPause(world(), isMuted);
}

void AudioManager::SetMuteState() {
    // Only a stored 1 counts as muted; a missing key or another number means sound is on.
    isMuted = world().prefs().GetInt(PREF_MUTED, 0) == 1;
    engine::AudioListener::SetPause(world(), isMuted);
}

// Applies the current flag again without toggling it or touching the preferences.
void AudioManager::SetAudioListener() {
    engine::AudioListener::SetPause(world(), isMuted);
}

AudioType AudioManager::getCurrBgSongName() const {
    if (currBgMusicIndex < 0 || currBgMusicIndex >= static_cast<int>(bgSounds.size())) return AudioType::None;
    return bgSounds[static_cast<std::size_t>(currBgMusicIndex)].name;
}

}  // namespace game
