#include "tools/replayfind/Polish.h"

#include <deque>
#include <future>

namespace replayfind {

namespace {

constexpr std::size_t STEADY_SLICES = 3;

}  // namespace

std::vector<Simplification> Simplifications(const Plan& plan) {
    std::vector<Simplification> edits;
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
    }
    return edits;
}

Plan Apply(Plan plan, const Simplification& edit) {
    for (std::size_t i = edit.begin; i < edit.end && i < plan.size(); ++i) {
        switch (edit.kind) {
            case Simplification::Kind::DropJump:
                plan[i].jump = false;
                break;
            case Simplification::Kind::DropDash:
                plan[i].dash = false;
                break;
            case Simplification::Kind::SetRun:
                plan[i].run = edit.run;
                break;
        }
    }
    return plan;
}

Polish::Polish(const ReplayCheck& check, int jobs) : m_check(check), m_jobs(jobs) {}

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
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<Simplification> edits = Simplifications(plan);
        if (edits.empty()) break;
        std::vector<Plan> tries;
        for (const Simplification& edit : edits) tries.push_back(Apply(plan, edit));
        const std::vector<bool> passed = PassAll(tries);
        // Edits that pass alone usually pass together; when they do not, the first one is kept
        // and the others are tried again on the new plan.
        Plan together = plan;
        int passing = 0;
        std::size_t first = edits.size();
        for (std::size_t i = 0; i < edits.size(); ++i) {
            if (!passed[i]) continue;
            if (first == edits.size()) first = i;
            together = Apply(together, edits[i]);
            ++passing;
        }
        if (passing == 0) break;
        if (passing > 1 && PassAll({together}).front()) {
            plan = together;
        } else {
            plan = tries[first];
        }
    }
    return plan;
}

}  // namespace replayfind
