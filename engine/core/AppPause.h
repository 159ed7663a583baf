#pragma once

#include <cstdint>

namespace engine {

class World;

// Why the app is in the background. Reasons overlap (the window loses focus while a full-screen
// ad is up), so the app stays paused until every one has ended: the world hears
// ApplicationPause(true) when the first begins and ApplicationPause(false) when the last ends.
class AppPause {
public:
    enum class Reason : std::uint8_t {
        Unfocused = 1 << 0,     // the window lost focus or was minimised
        FullScreenAd = 1 << 1,  // an ad covers the game
    };

    // Begins (`on`) or ends one reason; beginning one that holds, or ending one that does not,
    // changes nothing.
    static void Set(World& world, Reason reason, bool on);
    static bool Paused(World& world);
};

}  // namespace engine
