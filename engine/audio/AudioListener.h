#pragma once

#include "engine/core/Component.h"

namespace engine {

// The ears of the scene. Its pause holds every source where it is (positions kept) until it
// is lifted; its volume scales every source.
class AudioListener : public Behaviour {
public:
    static void SetPause(bool paused);
    static bool pause();
    static void SetVolume(float volume);
    static float volume();

private:
    friend class AudioSystem;
    static void Reset();
};

}  // namespace engine
