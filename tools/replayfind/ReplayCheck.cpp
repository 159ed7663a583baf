/*
 * Turns plans into replay scripts and judges them by running them in the game. Text writes the
 * plain replay; Passes runs it, adding dumps when a route has to be checked too.
 */
#include "tools/replayfind/ReplayCheck.h"

#include "tools/replayfind/ReplayScript.h"
#include "tools/replayfind/Route.h"

namespace replayfind {

ReplayCheck::ReplayCheck(const GameRunner& runner, int level, std::string levelObject,
                         std::vector<glm::vec2> route)
    : m_runner(runner), m_level(level), m_levelObject(std::move(levelObject)), m_route(std::move(route)) {}

std::string ReplayCheck::Text(const Plan& plan) const {
    ReplayScript script(m_level, m_levelObject);
    script.Play(plan);
    script.Finish();
    return script.Text();
}

bool ReplayCheck::Passes(const Plan& plan) const {
    if (m_route.empty()) return m_runner.Run(Text(plan), 0).failure.empty();
    // A dump changes nothing in the game, so this run is the replay's own.
    ReplayScript script(m_level, m_levelObject);
    // One dump before the first slice and one after each, so a plan of 3 slices gives 4 positions
    // and 3 moves to test against the route.
    script.Dump(GameRunner::DumpName(0));
    for (std::size_t i = 0; i < plan.size(); ++i) {
        script.Play(plan[i]);
        script.Dump(GameRunner::DumpName(static_cast<int>(i + 1)));
    }
    script.Finish();
    const RunResult result = m_runner.Run(script.Text(), static_cast<int>(plan.size()) + 1);
    if (!result.failure.empty()) return false;
    int stage = 0;
    for (std::size_t i = 1; i < result.probes.size(); ++i)
        stage = Advance(m_route, stage, result.probes[i - 1].position, result.probes[i].position);
    // A replay that reaches the finish but leaves a waypoint unpassed fails here.
    return stage == static_cast<int>(m_route.size());
}

}  // namespace replayfind
