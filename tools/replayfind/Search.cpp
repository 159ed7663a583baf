/*
 * Finds a plan that finishes the level by growing a tree of game states from random key presses.
 * Run gets the root from Start, then repeats: Choose picks a promising state, MakeJob draws slices
 * to follow it, Launch plays the whole plan from the level's start in the background, and Take
 * adds a node per surviving slice and offers it to its place. A completed node with the route done
 * goes to TryAsReplay, which sets the solution. The tree belongs to the calling thread, and its
 * nodes are named by index.
 */
#include "tools/replayfind/Search.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include <fmt/format.h>

#include "tools/replayfind/ReplayScript.h"
#include "tools/replayfind/Route.h"

namespace replayfind {

namespace {

// Places: cells of this size, per waypoint passed and per vertical motion (rising, level, falling).
constexpr float PLACE_CELL = 0.5f;
constexpr float RISING_OR_FALLING = 1.0f;
// Progress: passing a waypoint outweighs any distance; a place with no known way on counts as
// far behind every place with one.
constexpr double STAGE_WEIGHT = 1000.0;
// Kept under STAGE_WEIGHT: one waypoint on, with no way and 30 units off, scores 1000 - 530 = 470,
// still above the 0 of standing on the first target.
constexpr double NO_WAY = 500.0;
// Picking: each pick costs a place this much progress, and a little noise breaks ties; some
// picks go to the least-tried of a few random places so the search keeps looking around.
constexpr double PICK_COST = 0.5;
constexpr double PICK_NOISE = 0.5;
constexpr double EXPLORE_SHARE = 0.2;
constexpr int EXPLORE_SAMPLE = 8;
// Runs: a few seconds of input after the place's own plan, sometimes after a wait.
constexpr int MIN_RUN_SLICES = 6, MAX_RUN_SLICES = 30;
constexpr double WAIT_CHANCE = 0.2;
constexpr int MIN_WAIT_SLICES = 3, MAX_WAIT_SLICES = 75;
constexpr double KEEP_RUN_CHANCE = 0.5;
constexpr double TURN_CHANCE = 0.2;
constexpr double PREFERRED_RUN_CHANCE = 0.5;
constexpr double JUMP_CHANCE = 0.12;
constexpr int JUMP_GAP_SLICES = 2;
constexpr double DASH_CHANCE = 0.04;
constexpr int DASH_GAP_SLICES = 15;
// The sword, on levels with enemies: a swing lasts about a fifth of a second.
constexpr double ATTACK_CHANCE = 0.12;
constexpr int ATTACK_GAP_SLICES = 4;
// Levels are played in 20 to 90 seconds; a plan longer than this is not worth following.
constexpr long MAX_PLAN_SLICES = 180L * 60 / SLICE_FRAMES;
// A character put back at the spawn from farther than a slice's move away died there.
constexpr float RESPAWN_NEAR = 0.3f;
constexpr float RESPAWN_JUMP = 3.0f;
constexpr std::chrono::seconds REPORT_EVERY{10};

// Packs the motion into the low 8 bits, then 16 bits each for the y and x cells, then the stage.
// Floor puts x = -0.3 in cell -1, and the mask cuts that to 0xFFFF so that its sign bits do not
// spill into the stage.
std::uint64_t PlaceKey(int stage, const Probe& probe) {
    const auto cx = static_cast<std::int64_t>(std::floor(probe.position.x / PLACE_CELL));
    const auto cy = static_cast<std::int64_t>(std::floor(probe.position.y / PLACE_CELL));
    const int motion = probe.velocity.y > RISING_OR_FALLING    ? 2
                       : probe.velocity.y < -RISING_OR_FALLING ? 0
                                                               : 1;
    return (static_cast<std::uint64_t>(stage) << 40) | (static_cast<std::uint64_t>(cx & 0xFFFF) << 24) |
           (static_cast<std::uint64_t>(cy & 0xFFFF) << 8) | static_cast<std::uint64_t>(motion);
}

}  // namespace

// The seed is read from m_settings, as settings has been moved from by then, so m_settings must be
// declared ahead of m_random.
Search::Search(SearchSettings settings, const LevelMap& map, const GameRunner& runner,
               const ReplayCheck& check)
    : m_settings(std::move(settings)),
      m_map(map),
      m_runner(runner),
      m_check(check),
      m_random(m_settings.seed) {
    for (const glm::vec2 waypoint : m_settings.route)
        m_fields.emplace_back(map, map.OpenCellsNear(waypoint, WAYPOINT_RADIUS));
    // The finish comes last, so m_fields[stage] leads to the next target at each stage, including
    // the one with no waypoints left.
    m_fields.emplace_back(map, map.finishCells());
}

double Search::Progress(int stage, glm::vec2 position) const {
    const float distance = m_fields[static_cast<std::size_t>(stage)].At(position);
    const glm::vec2 target = stage < static_cast<int>(m_settings.route.size())
                                 ? m_settings.route[static_cast<std::size_t>(stage)]
                                 : m_map.finishCenter();
    // Without a finite path the straight line still ranks such places, so nearer ones score
    // better.
    const double left = std::isfinite(distance) ? distance : NO_WAY + glm::distance(position, target);
    return stage * STAGE_WEIGHT - left;
}

std::string Search::Describe(const Node& node) const {
    const int stage = node.stage;
    const double left = stage * STAGE_WEIGHT - node.progress;
    const std::string target = stage < static_cast<int>(m_settings.route.size())
                                   ? fmt::format("waypoint {} of {}", stage + 1, m_settings.route.size())
                                   : std::string("the finish");
    const std::string distance =
        left >= NO_WAY ? "with no known way to " + target : fmt::format("{:.1f} units from {}", left, target);
    return fmt::format("closest at ({:.1f}, {:.1f}), {}", node.probe.position.x, node.probe.position.y,
                       distance);
}

Plan Search::PlanTo(int node) const {
    std::vector<int> chain;
    // Stops at node 0, the start, which has no slices and whose parent is not read.
    for (int n = node; n > 0; n = m_nodes[static_cast<std::size_t>(n)].parent) chain.push_back(n);
    Plan plan;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const auto& slices = m_nodes[static_cast<std::size_t>(*it)].slices;
        plan.insert(plan.end(), slices.begin(), slices.end());
    }
    return plan;
}

// Plays the level's opening with no slices to learn the starting state. It must come before
// Choose, which needs at least one place to draw from.
bool Search::Start() {
    ReplayScript script(m_settings.level, "/Level/" + m_map.rootName());
    script.Dump(GameRunner::DumpName(0));
    const RunResult result = m_runner.Run(script.Text(), 1);
    ++m_runs;
    if (!result.failure.empty()) {
        m_failure = "the level did not start in the game: " + result.failure;
        return false;
    }
    Node root;
    root.probe = result.probes.front();
    root.progress = Progress(0, root.probe.position);
    m_nodes.push_back(root);
    Offer(0);
    return true;
}

void Search::Offer(int node) {
    const Node& offered = m_nodes[static_cast<std::size_t>(node)];
    const std::uint64_t key = PlaceKey(offered.stage, offered.probe);
    const auto found = m_placeOf.find(key);
    if (found == m_placeOf.end()) {
        m_placeOf.emplace(key, static_cast<int>(m_places.size()));
        m_places.push_back({node, 0});
        return;
    }
    Place& place = m_places[static_cast<std::size_t>(found->second)];
    // The node reached at the earlier frame represents the place; on a tie the old one stays. The
    // pick count carries over, and the replaced node remains in the tree because others may
    // descend from it.
    if (offered.probe.frame < m_nodes[static_cast<std::size_t>(place.node)].probe.frame) place.node = node;
}

int Search::Choose() {
    auto usable = [&](const Place& place) {
        return m_nodes[static_cast<std::size_t>(place.node)].depth < MAX_PLAN_SLICES;
    };
    std::uniform_int_distribution<std::size_t> any(0, m_places.size() - 1);
    int chosen = -1;
    if (std::bernoulli_distribution(EXPLORE_SHARE)(m_random)) {
        for (int i = 0; i < EXPLORE_SAMPLE; ++i) {
            const int candidate = static_cast<int>(any(m_random));
            const Place& place = m_places[static_cast<std::size_t>(candidate)];
            if (!usable(place)) continue;
            if (chosen < 0 || place.picks < m_places[static_cast<std::size_t>(chosen)].picks)
                chosen = candidate;
        }
    }
    if (chosen < 0) {
        // Taking the highest score after adding this noise picks a place with a chance
        // proportional to exp(score / 0.5), so one that is 1 unit ahead is about 7.4 times as
        // likely as the other.
        std::extreme_value_distribution<double> noise(0.0, PICK_NOISE);
        double best = -std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < m_places.size(); ++i) {
            const Place& place = m_places[i];
            if (!usable(place)) continue;
            const double score = m_nodes[static_cast<std::size_t>(place.node)].progress -
                                 PICK_COST * place.picks + noise(m_random);
            if (score > best) {
                best = score;
                chosen = static_cast<int>(i);
            }
        }
    }
    // With no place under the length limit, fall back on the one the start opened.
    if (chosen < 0) chosen = 0;
    // Counted at the choice and not at the result, so jobs started together already tend to spread
    // over different places.
    ++m_places[static_cast<std::size_t>(chosen)].picks;
    return m_places[static_cast<std::size_t>(chosen)].node;
}

// Compares the way left from 1 unit to each side: 7 on the left and 5 on the right gives 1. Equal
// values, two infinite ones among them, give no preference.
int Search::PreferredRun(const Node& node) const {
    const DistanceField& field = m_fields[static_cast<std::size_t>(node.stage)];
    const float left = field.At(node.probe.position - glm::vec2(1.0f, 0.0f));
    const float right = field.At(node.probe.position + glm::vec2(1.0f, 0.0f));
    if (left < right) return -1;
    if (right < left) return 1;
    return 0;
}

Search::Job Search::MakeJob(int base) {
    const Node& node = m_nodes[static_cast<std::size_t>(base)];
    const int preferred = PreferredRun(node);
    auto chance = [&](double p) { return std::bernoulli_distribution(p)(m_random); };
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); };
    // A preferred direction comes up 1/2 + 1/2 * 1/3 = 2/3 of the time and the other two 1/6 each,
    // so detours stay possible.
    auto draw = [&]() -> std::int8_t {
        if (preferred != 0 && chance(PREFERRED_RUN_CHANCE)) return static_cast<std::int8_t>(preferred);
        return static_cast<std::int8_t>(between(-1, 1));
    };

    Job job;
    job.base = base;
    job.waitSlices = chance(WAIT_CHANCE) ? between(MIN_WAIT_SLICES, MAX_WAIT_SLICES) : 0;
    const std::int8_t lastRun = node.slices.empty() ? 0 : node.slices.back().run;
    std::int8_t run = job.waitSlices == 0 && chance(KEEP_RUN_CHANCE) ? lastRun : draw();
    // Starting at the gap allows an action in the first slice. After a jump the count runs 0, 1,
    // 2, so two slices pass before the next can come.
    int sinceJump = JUMP_GAP_SLICES, sinceDash = DASH_GAP_SLICES, sinceAttack = ATTACK_GAP_SLICES;
    const int length = between(MIN_RUN_SLICES, MAX_RUN_SLICES);
    for (int i = 0; i < length; ++i) {
        if (i > 0 && chance(TURN_CHANCE)) run = draw();
        Slice slice{run, false, false, false};
        slice.jump = sinceJump >= JUMP_GAP_SLICES && chance(JUMP_CHANCE);
        sinceJump = slice.jump ? 0 : sinceJump + 1;
        slice.dash = sinceDash >= DASH_GAP_SLICES && chance(DASH_CHANCE);
        sinceDash = slice.dash ? 0 : sinceDash + 1;
        if (m_map.hasEnemies()) {
            slice.attack = sinceAttack >= ATTACK_GAP_SLICES && chance(ATTACK_CHANCE);
            sinceAttack = slice.attack ? 0 : sinceAttack + 1;
        }
        job.slices.push_back(slice);
    }
    return job;
}

// Dumps cover the new slices alone and are numbered from 0, so probe i in Take belongs to
// job.slices[i]; the plan so far and the wait give none.
void Search::Launch(Job& job) {
    ReplayScript script(m_settings.level, "/Level/" + m_map.rootName());
    script.Play(PlanTo(job.base));
    for (int i = 0; i < job.waitSlices; ++i) script.Play(Slice{});
    for (std::size_t i = 0; i < job.slices.size(); ++i) {
        script.Play(job.slices[i]);
        script.Dump(GameRunner::DumpName(static_cast<int>(i)));
    }
    const int dumps = static_cast<int>(job.slices.size());
    // The text is built here and copied into the task, which thus reads neither the script nor the
    // tree while Take changes it.
    job.result = std::async(std::launch::async,
                            [this, text = script.Text(), dumps] { return m_runner.Run(text, dumps); });
}

// False means the search cannot go on; a death is normal and returns true, with the nodes before
// it kept.
bool Search::Take(const Job& job, const RunResult& result) {
    if (!result.failure.empty()) {
        m_failure = "a search run failed in the game: " + result.failure;
        return false;
    }
    int parent = job.base;
    for (std::size_t i = 0; i < result.probes.size(); ++i) {
        // This reference holds until the push_back below, which may move the nodes, so it is
        // fetched afresh each time round.
        const Node& from = m_nodes[static_cast<std::size_t>(parent)];
        const Probe& probe = result.probes[i];
        const bool putBack = glm::distance(probe.position, m_map.spawn()) < RESPAWN_NEAR &&
                             glm::distance(from.probe.position, probe.position) > RESPAWN_JUMP;
        if (probe.lives < from.probe.lives || putBack) break;
        Node node;
        node.parent = parent;
        // The wait goes into the first new node so that PlanTo plays it again: after a wait of 5
        // that node holds 6 slices and adds 6 to the depth.
        if (i == 0) node.slices.assign(static_cast<std::size_t>(job.waitSlices), Slice{});
        node.slices.push_back(job.slices[i]);
        node.probe = probe;
        node.stage = Advance(m_settings.route, from.stage, from.probe.position, probe.position);
        node.depth = from.depth + static_cast<long>(node.slices.size());
        node.progress = Progress(node.stage, probe.position);
        m_nodes.push_back(std::move(node));
        const int id = static_cast<int>(m_nodes.size()) - 1;
        if (m_nodes.back().progress > m_nodes[static_cast<std::size_t>(m_best)].progress) m_best = id;
        // A finish touched before the last waypoint ends the run like a death.
        if (probe.completed) {
            if (m_nodes.back().stage == static_cast<int>(m_settings.route.size()) && TryAsReplay(id))
                return true;
            break;
        }
        // Completed states do not come this far, so the search does not build on them.
        Offer(id);
        parent = id;
    }
    return true;
}

// Needed because the search run had no closing steps and dumped just part of the way. If the check
// fails, the search goes on.
bool Search::TryAsReplay(int node) {
    const Plan plan = PlanTo(node);
    ++m_runs;
    if (!m_check.Passes(plan)) return false;
    m_solution = plan;
    return true;
}

std::optional<Plan> Search::Run(std::ostream& log) {
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + m_settings.timeLimit;
    if (!Start()) return std::nullopt;
    std::deque<Job> running;
    auto nextReport = start + REPORT_EVERY;
    while (!m_solution) {
        // Read once per round: past the deadline no new runs start, but those already out are
        // still taken, and the loop ends when none is left.
        const auto now = std::chrono::steady_clock::now();
        while (static_cast<int>(running.size()) < m_settings.jobs && now < deadline) {
            running.push_back(MakeJob(Choose()));
            Launch(running.back());
        }
        if (running.empty()) break;
        // Taken in launch order, so which run happens to end first does not change the nodes that
        // later choices see.
        const RunResult result = running.front().result.get();
        ++m_runs;
        if (!Take(running.front(), result)) return std::nullopt;
        running.pop_front();
        if (now >= nextReport) {
            nextReport += REPORT_EVERY;
            const auto elapsed = std::chrono::duration<double>(now - start).count();
            log << fmt::format("replayfind: {:.0f} s, {} runs, {} places, {}\n", elapsed, m_runs,
                               m_places.size(), Describe(m_nodes[static_cast<std::size_t>(m_best)]));
            log.flush();
        }
    }
    // Runs still out finish on their own; their futures wait for them as they go.
    if (!m_solution) {
        m_failure = fmt::format("no replay found within {} s ({} runs); {}", m_settings.timeLimit.count(),
                                m_runs, Describe(m_nodes[static_cast<std::size_t>(m_best)]));
    }
    return m_solution;
}

}  // namespace replayfind
