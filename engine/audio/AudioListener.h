#pragma once

#include "engine/core/Component.h"

namespace engine {

// The ears of the scene. Its pause holds every source of its world where it is (positions kept)
// until it is lifted; its volume scales every source of its world. A new world starts unpaused
// at full volume.
class AudioListener : public Behaviour {
public:
    static void SetPause(World& world, bool paused);
    static bool pause(World& world);
    static void SetVolume(World& world, float volume);
    static float volume(World& world);
};

}  // namespace engine
