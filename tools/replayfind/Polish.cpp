/*
 * Makes a passing plan simpler by trying small edits in the game and keeping those that still
 * pass. Each round of Run lists the edits with Simplifications, tests them singly on copies of the
 * plan through PassAll, then tests growing combinations of the winners and adopts the largest that
 * passes. Rounds go on until nothing new is left to try or the deadline has gone by.
 */
#include "tools/replayfind/Polish.h"

#include <algorithm>
#include <deque>
#include <future>
#include <set>

namespace replayfind {

namespace {

// A run direction held for fewer slices than this counts as a flicker.
constexpr std::size_t STEADY_SLICES = 3;

}  // namespace

// Edits hold slice numbers of this very plan, so they no longer fit once slices have been cut from
// it. They may overlap.
std::vector<Simplification> Simplifications(const Plan& plan) {
    std::vector<Simplification> edits;
    for (std::size_t i = 0; i < plan.size();) {
        std::size_t end = i;
        while (end < plan.size() && plan[end] == Slice{}) ++end;
        if (end > i) edits.push_back({Simplification::Kind::DropWait, i, end, 0});
        i = std::max(end, i + 1);
    }
    std::vector<std::pair<std::size_t, std::size_t>> stretches;
    for (std::size_t i = 0; i < plan.size();) {
        std::size_t end = i + 1;
        while (end < plan.size() && plan[end].run == plan[i].run) ++end;
        stretches.emplace_back(i, end);
        i = end;
    }
    for (std::size_t s = 0; s < stretches.size(); ++s) {
        const auto [begin, end] = stretches[s];
        if (end - begin >= STEADY_SLICES) continue;
        // At either end of the plan the missing neighbour is replaced by the stretch's own
        // direction, which the tests below turn into no edit. For 1 1 1 0 1 1 1 both neighbours
        // are 1 and one edit results; for 1 1 1 0 -1 -1 -1 there are two.
        const std::int8_t before = s > 0 ? plan[stretches[s - 1].first].run : plan[begin].run;
        const std::int8_t after =
            s + 1 < stretches.size() ? plan[stretches[s + 1].first].run : plan[begin].run;
        if (before != plan[begin].run) edits.push_back({Simplification::Kind::SetRun, begin, end, before});
        if (after != plan[begin].run && after != before)
            edits.push_back({Simplification::Kind::SetRun, begin, end, after});
    }
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (plan[i].jump) edits.push_back({Simplification::Kind::DropJump, i, i + 1, 0});
        if (plan[i].dash) edits.push_back({Simplification::Kind::DropDash, i, i + 1, 0});
        if (plan[i].attack) edits.push_back({Simplification::Kind::DropAttack, i, i + 1, 0});
    }
    return edits;
}

// Works on its own copy. Ranges past the end are clamped, and DropWait is the one kind that
// changes the length.
Plan Apply(Plan plan, const Simplification& edit) {
    const std::size_t end = std::min(edit.end, plan.size());
    if (edit.kind == Simplification::Kind::DropWait) {
        plan.erase(plan.begin() + static_cast<std::ptrdiff_t>(std::min(edit.begin, end)),
                   plan.begin() + static_cast<std::ptrdiff_t>(end));
        return plan;
    }
    for (std::size_t i = edit.begin; i < end; ++i) {
        if (edit.kind == Simplification::Kind::DropJump) plan[i].jump = false;
        if (edit.kind == Simplification::Kind::DropDash) plan[i].dash = false;
        if (edit.kind == Simplification::Kind::DropAttack) plan[i].attack = false;
        if (edit.kind == Simplification::Kind::SetRun) plan[i].run = edit.run;
    }
    return plan;
}

Polish::Polish(const ReplayCheck& check, int jobs) : m_check(check), m_jobs(jobs) {}

// Keeps up to m_jobs checks running, which must be at least 1, and waits for the oldest first. All
// futures are collected before returning, so the references the tasks hold into plans stay valid.
// Results are stored by the calling thread, as neighbouring vector<bool> bits share storage.
std::vector<bool> Polish::PassAll(const std::vector<Plan>& plans) {
    std::vector<bool> passed(plans.size(), false);
    std::deque<std::pair<std::size_t, std::future<bool>>> running;
    std::size_t next = 0;
    while (next < plans.size() || !running.empty()) {
        while (next < plans.size() && static_cast<int>(running.size()) < m_jobs) {
            running.emplace_back(next, std::async(std::launch::async, [this, &plan = plans[next]] {
                                     return m_check.Passes(plan);
                                 }));
            ++next;
        }
        passed[running.front().first] = running.front().second.get();
        ++m_runs;
        running.pop_front();
    }
    return passed;
}

Plan Polish::Run(Plan plan, std::chrono::steady_clock::time_point deadline) {
    std::set<Simplification> failed;
    bool changedSinceFailures = false;
    while (std::chrono::steady_clock::now() < deadline) {
        std::vector<Simplification> edits;
        for (const Simplification& edit : Simplifications(plan)) {
            if (!failed.contains(edit)) edits.push_back(edit);
        }
        if (edits.empty()) {
            // A failure holds for the plan it was tried on, so after a change the failed edits get
            // another round; without a change there is nothing new to learn and the loop ends.
            if (failed.empty() || !changedSinceFailures) break;
            failed.clear();
            changedSinceFailures = false;
            continue;
        }
        std::vector<Plan> tries;
        for (const Simplification& edit : edits) tries.push_back(Apply(plan, edit));
        const std::vector<bool> passed = PassAll(tries);
        // Edits that pass alone mostly pass together: the passing ones are stacked up from the
        // end of the plan backwards (so a cut wait moves none of the slices still to be edited),
        // skipping any that touch the slices of one already stacked; every stack is tried at
        // once, and the tallest that passes is kept.
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < edits.size(); ++i) {
            if (passed[i]) {
                order.push_back(i);
            } else {
                failed.insert(edits[i]);
            }
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return edits[a].begin > edits[b].begin; });
        std::vector<Plan> stacks;
        std::size_t untouchedBelow = plan.size();
        for (std::size_t i : order) {
            // With winners [12,13), [10,14) and [3,4), the first sets the limit to 12, the second
            // ends at 14 and is skipped, and the third is stacked. Skipped edits are not marked
            // failed, so the next round can try them.
            if (edits[i].end > untouchedBelow) continue;
            stacks.push_back(Apply(stacks.empty() ? plan : stacks.back(), edits[i]));
            untouchedBelow = edits[i].begin;
        }
        if (stacks.empty()) continue;
        // The first stack is a single edit that has just passed, so testing starts at the second
        // and tallest falls back to 0.
        const std::vector<bool> stacked =
            stacks.size() > 1 ? PassAll({stacks.begin() + 1, stacks.end()}) : std::vector<bool>{};
        std::size_t tallest = 0;
        for (std::size_t i = stacked.size(); i-- > 0;) {
            if (stacked[i]) {
                tallest = i + 1;
                break;
            }
        }
        const std::size_t length = plan.size();
        plan = stacks[tallest];
        changedSinceFailures = true;
        // A cut wait moves the slices after it, so what failed before names other slices now.
        if (plan.size() != length) failed.clear();
    }
    return plan;
}

}  // namespace replayfind
