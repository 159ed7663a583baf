/*
 * Ties each sound id to its text name in both directions that the game needs: the registered table
 * gives the data layer names for the values, and AudioTypeName turns a value into text for log
 * messages. The two lists are separate and are kept in step by hand. A new id therefore needs an
 * enumerator in the header, a row in the table and a case in the switch, all with the same
 * spelling.
 */
#include "game/Audio/AudioType.h"

#include "engine/core/Registry.h"

namespace game {

// Each row pairs a name with its enumerator rather than with a raw number, so the numeric values
// are set in one place, the enum itself. The numbers have gaps, such as 2 to 11 and 13 to 20, so a
// row's position says nothing about its value.
TRICKSTEP_REGISTER_ENUM(AudioType, {{"None", AudioType::None},
                                    {"bg1", AudioType::bg1},
                                    {"bg2", AudioType::bg2},
                                    {"characterJump", AudioType::characterJump},
                                    {"characterDeath", AudioType::characterDeath},
                                    {"characterDash", AudioType::characterDash},
                                    {"enemyHit", AudioType::enemyHit},
                                    {"enemyShoot", AudioType::enemyShoot},
                                    {"projectileExplode", AudioType::projectileExplode},
                                    {"levelFinish", AudioType::levelFinish},
                                    {"itemCollect", AudioType::itemCollect},
                                    {"checkpointPass", AudioType::checkpointPass},
                                    {"trampoline", AudioType::trampoline},
                                    {"buttonClick", AudioType::buttonClick},
                                    {"platformFall", AudioType::platformFall},
                                    {"sawSpin", AudioType::sawSpin},
                                    {"hiddenWallReveal", AudioType::hiddenWallReveal},
                                    {"spikesEmerge", AudioType::spikesEmerge},
                                    {"trapMove", AudioType::trapMove},
                                    {"wallTrapMove", AudioType::wallTrapMove},
                                    {"spikeSlide", AudioType::spikeSlide},
                                    {"teleportStart", AudioType::teleportStart},
                                    {"teleportArrive", AudioType::teleportArrive}});

// Accepts any value, including one cast from a plain number as PlaySoundId does. The switch has no
// default, which lets compilers that check enum switches warn when a new enumerator has no case
// here.
std::string AudioTypeName(AudioType id) {
    switch (id) {
        case AudioType::None:
            return "None";
        case AudioType::bg1:
            return "bg1";
        case AudioType::bg2:
            return "bg2";
        case AudioType::characterJump:
            return "characterJump";
        case AudioType::characterDeath:
            return "characterDeath";
        case AudioType::characterDash:
            return "characterDash";
        case AudioType::enemyHit:
            return "enemyHit";
        case AudioType::enemyShoot:
            return "enemyShoot";
        case AudioType::projectileExplode:
            return "projectileExplode";
        case AudioType::levelFinish:
            return "levelFinish";
        case AudioType::itemCollect:
            return "itemCollect";
        case AudioType::checkpointPass:
            return "checkpointPass";
        case AudioType::trampoline:
            return "trampoline";
        case AudioType::buttonClick:
            return "buttonClick";
        case AudioType::platformFall:
            return "platformFall";
        case AudioType::sawSpin:
            return "sawSpin";
        case AudioType::hiddenWallReveal:
            return "hiddenWallReveal";
        case AudioType::spikesEmerge:
            return "spikesEmerge";
        case AudioType::trapMove:
            return "trapMove";
        case AudioType::wallTrapMove:
            return "wallTrapMove";
        case AudioType::spikeSlide:
            return "spikeSlide";
        case AudioType::teleportStart:
            return "teleportStart";
        case AudioType::teleportArrive:
            return "teleportArrive";
    }
    // Reached only by values without an enumerator: 10, for example, lies between bg2 and
    // characterJump and comes back as "10".
    return std::to_string(static_cast<int>(id));
}

}  // namespace game
