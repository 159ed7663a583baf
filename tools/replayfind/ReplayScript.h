#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/replayfind/Slice.h"

namespace replayfind {

// Writes a scenario script that plays a level: the replay format of assets/Replays/ (load the
// level, wait until the character takes input, key steps timed in frames, then wait for the level
// reached and expect it), or the same start followed by slices and dumps for the search.
class ReplayScript {
public:
    // `levelObject` is the path the level's root takes in the play scene ("/Level/Level_3").
    ReplayScript(int level, const std::string& levelObject);

    // The key changes at the start of the slice, taps let go after TAP_FRAMES, then the wait.
    void Play(const Slice& slice);
    void Play(const Plan& plan);
    // Writes the game's state to `file` (relative to the game's working folder) at this point.
    void Dump(const std::string& file);
    // Ends as a replay: the wait after the last key change becomes an `until` on the level
    // reached (the finish was touched in it), the held keys are let go, and `expect` checks it.
    void Finish();

    // One step per line, as the replays in the assets are written.
    std::string Text() const;

private:
    void Add(nlohmann::ordered_json step);
    void Key(const char* key, bool down);
    void FlushWait();

    int m_level;
    std::vector<nlohmann::ordered_json> m_steps;
    std::int8_t m_run = 0;
    long m_wait = 0;
};

}  // namespace replayfind
