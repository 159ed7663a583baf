#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace app {

// Runs a scenario script: a JSON list of steps, each taking effect at the start of a frame.
// Tick() is called once before every frame; it runs steps until one has to wait. Steps act on
// the world attached last (a restart attaches the next session's).
class ScriptRunner {
public:
    enum class Status { Running, Finished, Failed };

    // A step kind: `check` validates the payload at load (returns an error text or empty);
    // `start` runs when the step is reached; `poll` (optional) keeps the step waiting while it
    // returns true, and fails the run with exit code 3 when it sets `failure`.
    struct StepKind {
        std::function<std::string(const nlohmann::json& step)> check;
        std::function<void(const nlohmann::json& step)> start;
        std::function<bool(const nlohmann::json& step, std::string& failure)> poll;
    };
    // A condition of `expect` and `until`: `check` validates at load, `evaluate` answers empty
    // when it holds, else what differed.
    struct Condition {
        std::function<std::string(const nlohmann::json& value)> check;
        std::function<std::string(const nlohmann::json& value)> evaluate;
    };

    ScriptRunner();

    // Reads and validates the whole script. On failure the message names the file and the step
    // index, and the run must end with exit code 2.
    bool Load(const std::string& path, std::string& error);
    bool LoadText(const std::string& text, const std::string& name, std::string& error);

    Status Tick();
    int exitCode() const { return m_exitCode; }
    const std::string& failure() const { return m_failure; }

    void AddStep(const std::string& name, StepKind kind) { m_kinds[name] = std::move(kind); }
    void AddCondition(const std::string& name, Condition condition) {
        m_conditions[name] = std::move(condition);
    }
    // A top-level entry of what `dump` writes (the scene, the user record, the player...); a
    // second section of the same name replaces the first.
    void AddDumpSection(const std::string& name, std::function<nlohmann::json()> section);

    // The world steps act on; it must outlive its use here.
    void Attach(engine::World& world) { m_world = &world; }
    engine::World& world() const { return *m_world; }

    // Every dump section, by name.
    nlohmann::json Dump() const;

    // Frame count and real time when the current step started.
    std::uint64_t stepFrame() const { return m_stepFrame; }
    double stepRealtime() const { return m_stepRealtime; }

    // Validates an `expect`-style object at load; empty when valid.
    std::string CheckConditions(const nlohmann::json& conditions) const;
    // Evaluates an `expect`-style object now; empty when everything holds.
    std::string Evaluate(const nlohmann::json& conditions) const;

private:
    std::string Validate(const nlohmann::json& step) const;
    std::string NameOf(const nlohmann::json& step) const;
    void Fail(std::size_t index, const std::string& what, int code);

    std::string m_file;
    std::vector<nlohmann::json> m_steps;
    std::map<std::string, StepKind> m_kinds;
    std::map<std::string, Condition> m_conditions;
    std::map<std::string, std::function<nlohmann::json()>> m_dumpSections;
    engine::World* m_world = nullptr;
    std::size_t m_current = 0;
    bool m_started = false;
    std::uint64_t m_stepFrame = 0;
    double m_stepRealtime = 0;
    int m_exitCode = 0;
    std::string m_failure;
};

}  // namespace app
