#pragma once

#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "tools/replayfind/DistanceField.h"
#include "tools/replayfind/GameRunner.h"
#include "tools/replayfind/LevelMap.h"
#include "tools/replayfind/ReplayCheck.h"
#include "tools/replayfind/Slice.h"

namespace replayfind {

struct SearchSettings {
    int level = 0;
    // Waypoints to pass in order before the finish.
    std::vector<glm::vec2> route;
    std::chrono::seconds timeLimit{300};
    int jobs = 1;
    unsigned seed = 1;
};

// Looks for a plan that takes the character from the spawn to the finish by playing the real
// game. It keeps an archive of places reached (a coarse cell of position and vertical motion, per
// waypoint passed), each with the earliest plan that got there. Every run replays the plan of
// one place and goes on with a few seconds of random but steady input, writing a dump after every
// slice; each dump that is not a death becomes a place of its own. Places are picked by progress
// (the distance still to go along the route) less a cost for every time they were picked, so a
// place that leads nowhere loses its turn to ones behind it. Waits of up to several seconds let a
// run time a moving platform or a trap. Runs go out `jobs` at a time and are taken back in the
// order they were sent, so a seed gives the same search for the same number of jobs.
class Search {
public:
    Search(SearchSettings settings, const LevelMap& map, const GameRunner& runner, const ReplayCheck& check);

    // Searches until a plan passes the route, touches the finish and passes the check when
    // played as a replay, or the time runs out (empty). Progress lines go to `log`.
    std::optional<Plan> Run(std::ostream& log);

    int runs() const { return m_runs; }
    // Why the search stopped without a plan: the time ran out (with the closest approach), or
    // the game failed.
    const std::string& failure() const { return m_failure; }

private:
    struct Node {
        int parent = -1;
        std::vector<Slice> slices;  // from the parent's place to here
        Probe probe;
        int stage = 0;  // waypoints passed
        double progress = 0.0;
        long depth = 0;  // slices from the start
    };
    struct Place {
        int node = 0;
        int picks = 0;
    };
    struct Job {
        int base = 0;
        int waitSlices = 0;
        std::vector<Slice> slices;
        std::future<RunResult> result;
    };

    bool Start();
    int Choose();
    Job MakeJob(int base);
    void Launch(Job& job);
    // Takes a run back into the archive; false when the game failed.
    bool Take(const Job& job, const RunResult& result);
    void Offer(int node);
    bool TryAsReplay(int node);
    Plan PlanTo(int node) const;
    double Progress(int stage, glm::vec2 position) const;
    int PreferredRun(const Node& node) const;
    std::string Describe(const Node& node) const;

    SearchSettings m_settings;
    const LevelMap& m_map;
    const GameRunner& m_runner;
    const ReplayCheck& m_check;
    std::vector<DistanceField> m_fields;  // one per waypoint, then the finish
    std::mt19937 m_random;
    std::vector<Node> m_nodes;
    std::vector<Place> m_places;
    std::unordered_map<std::uint64_t, int> m_placeOf;
    int m_best = 0;
    int m_runs = 0;
    std::optional<Plan> m_solution;
    std::string m_failure;
};

}  // namespace replayfind
