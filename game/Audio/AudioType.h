#pragma once

#include <string>

namespace game {

// Sound ids; the numbers are what scenes and level data store.
enum class AudioType {
    None = 0,
    bg1 = 1,
    bg2 = 2,
    characterJump = 11,
    characterDeath = 12,
    characterDash = 13,
    enemyHit = 20,
    // A ranged enemy shooting, its projectile bursting where it hit.
    enemyShoot = 21,
    projectileExplode = 22,
    levelFinish = 31,
    itemCollect = 32,
    checkpointPass = 33,
    trampoline = 41,
    buttonClick = 42,
    // A falling platform letting go, a saw whirring.
    platformFall = 43,
    sawSpin = 44,
    // The trap cues: a hidden wall showing itself, its spikes coming out, a move trap's piece
    // and a wall trap's wall setting off, a sliding spike starting.
    hiddenWallReveal = 51,
    spikesEmerge = 52,
    trapMove = 53,
    wallTrapMove = 54,
    spikeSlide = 55,
    // A teleport taking the player away, and the player coming out at the other end.
    teleportStart = 56,
    teleportArrive = 57,
};

// The id's name ("characterJump"), or its number for a value that has none.
std::string AudioTypeName(AudioType id);

}  // namespace game
