#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/replayfind/ReplayCheck.h"
#include "tools/replayfind/Slice.h"

namespace replayfind {

// One edit of a plan that makes it read more like a person played it.
struct Simplification {
    enum class Kind { DropWait, SetRun, DropJump, DropDash, DropAttack };
    Kind kind = Kind::DropJump;
    std::size_t begin = 0, end = 0;  // the slices it touches
    std::int8_t run = 0;             // for SetRun
    auto operator<=>(const Simplification&) const = default;
};

// The edits worth trying on `plan`: every wait (slices with no key at all) cut out, every stretch
// of a run direction shorter than a fifth of a second turned into the direction before or after
// it (a flicker of the keys), and every jump, dash and sword tap taken out.
std::vector<Simplification> Simplifications(const Plan& plan);
Plan Apply(Plan plan, const Simplification& edit);

// Tries the simplifications of a found plan in the game, `jobs` at a time, and keeps those after
// which the plan still passes the check as a replay (route and finish); the rest is put back. An
// edit that failed is tried again only once the others are done and have changed the plan.
class Polish {
public:
    Polish(const ReplayCheck& check, int jobs);

    Plan Run(Plan plan, std::chrono::steady_clock::time_point deadline);
    int runs() const { return m_runs; }

private:
    std::vector<bool> PassAll(const std::vector<Plan>& plans);

    const ReplayCheck& m_check;
    int m_jobs;
    int m_runs = 0;
};

}  // namespace replayfind
