/*
 * Loads a JSON list of steps, validates all of it and then plays it one Tick at a time. LoadText
 * sends each step through Validate, which finds its kind and runs that kind's check, so Tick can
 * look the kind up again without handling bad input. Apart from the built-in `expect`, step kinds
 * and conditions come from callers and have to be registered before a script that names them is
 * loaded. Evaluate and Dump call the registered functions on demand.
 */
#include "app/ScriptRunner.h"

#include <fstream>
#include <sstream>

#include "engine/core/JsonText.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace app {

using nlohmann::json;

namespace {
// Keys a step may carry besides its own name.
bool IsModifier(const std::string& key) {
    // Validate passes over these keys, so a step kind registered under one of them could not be
    // named by a script.
    return key == "timeout_s" || key == "down" || key == "value";
}
}  // namespace

ScriptRunner::ScriptRunner() {
    // `expect` is judged once: its poll returns false whatever Evaluate finds, so it does not
    // wait, and a non-empty failure ends the run. The lambdas hold `this`, so the runner has to
    // stay at one address.
    AddStep("expect", {[this](const json& step) { return CheckConditions(step["expect"]); }, nullptr,
                       [this](const json& step, std::string& failure) {
                           failure = Evaluate(step["expect"]);
                           return false;
                       }});
}

void ScriptRunner::AddDumpSection(const std::string& name, std::function<json()> section) {
    m_dumpSections[name] = std::move(section);
}

json ScriptRunner::Dump() const {
    json state = json::object();
    for (const auto& [name, section] : m_dumpSections) state[name] = section();
    return state;
}

std::string ScriptRunner::CheckConditions(const json& body) const {
    if (!body.is_object() || body.empty()) return "needs an object of conditions";
    for (const auto& [key, value] : body.items()) {
        auto it = m_conditions.find(key);
        if (it == m_conditions.end()) return "unknown condition '" + key + "'";
        if (std::string e = it->second.check(value); !e.empty()) return key + ": " + e;
    }
    return {};
}

std::string ScriptRunner::Evaluate(const json& conditions) const {
    std::string differences;
    for (const auto& [key, value] : conditions.items()) {
        auto it = m_conditions.find(key);
        // Differences are gathered instead of stopping at the first, so one failed run shows them
        // all, as in "scene: is 'A', expected 'B'; active: 'C' is inactive".
        std::string problem = it == m_conditions.end() ? "unknown condition" : it->second.evaluate(value);
        if (problem.empty()) continue;
        if (!differences.empty()) differences += "; ";
        differences += key + ": " + problem;
    }
    return differences;
}

bool ScriptRunner::Load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "script " + path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return LoadText(text.str(), path, error);
}

bool ScriptRunner::LoadText(const std::string& text, const std::string& name, std::string& error) {
    m_file = name;
    std::string problem;
    const std::optional<json> parsed = engine::JsonText::Parse(text, problem);
    if (!parsed) {
        error = "script " + name + ": not valid JSON: " + problem;
        return false;
    }
    const json& doc = *parsed;
    if (!doc.is_object() || !doc.contains("steps") || !doc["steps"].is_array()) {
        error = "script " + name + ": expected an object with a \"steps\" list";
        return false;
    }
    m_steps.clear();
    for (std::size_t i = 0; i < doc["steps"].size(); ++i) {
        const json& step = doc["steps"][i];
        // Indices count from 0 here and in Fail, so "step 2" is the third in the list.
        if (std::string problem = Validate(step); !problem.empty()) {
            error = "script " + name + ": step " + std::to_string(i) + ": " + problem;
            return false;
        }
        m_steps.push_back(step);
    }
    m_current = 0;
    m_started = false;
    return true;
}

// A loaded step has exactly one key that is no modifier, so the first such key is the name:
// {"timeout_s": 5, "until": {...}} gives "until".
std::string ScriptRunner::NameOf(const json& step) const {
    for (const auto& [key, value] : step.items()) {
        if (!IsModifier(key)) return key;
    }
    return {};
}

std::string ScriptRunner::Validate(const json& step) const {
    if (!step.is_object()) return "expected an object";
    std::string name;
    for (const auto& [key, value] : step.items()) {
        if (IsModifier(key)) continue;
        if (!name.empty()) return "holds two steps, '" + name + "' and '" + key + "'";
        name = key;
    }
    if (name.empty()) return "names no step";
    auto it = m_kinds.find(name);
    if (it == m_kinds.end()) return "unknown step '" + name + "'";
    return it->second.check ? it->second.check(step) : std::string();
}

void ScriptRunner::Fail(std::size_t index, const std::string& what, int code) {
    m_exitCode = code;
    m_failure =
        "script " + m_file + ": step " + std::to_string(index) + " (" + NameOf(m_steps[index]) + "): " + what;
}

ScriptRunner::Status ScriptRunner::Tick() {
    // A failure is final: later calls answer Failed without running a step.
    if (m_exitCode != 0) return Status::Failed;
    while (m_current < m_steps.size()) {
        // Both references point into members, so a step's functions must not load another script
        // or replace their own kind while they run.
        const json& step = m_steps[m_current];
        const StepKind& kind = m_kinds.at(NameOf(step));
        if (!m_started) {
            m_started = true;
            m_stepFrame = m_world->time().frameCount();
            m_stepRealtime = m_world->time().realtimeSinceStartup();
            if (kind.start) kind.start(step);
        }
        if (kind.poll) {
            std::string failure;
            const bool waiting = kind.poll(step, failure);
            // Looked at before `waiting`, because a poll may set a failure and still return true,
            // as a timed-out `until` does.
            if (!failure.empty()) {
                Fail(m_current, failure, 3);
                return Status::Failed;
            }
            if (waiting) return Status::Running;
        }
        // The loop goes straight on, so several steps that do not wait all run before the same
        // frame.
        ++m_current;
        m_started = false;
    }
    return Status::Finished;
}

}  // namespace app
