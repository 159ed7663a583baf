#include "tools/replayfind/ReplayScript.h"

#include <cmath>

namespace replayfind {

using nlohmann::ordered_json;

namespace {

constexpr int LOAD_TIMEOUT_S = 5;
// The level reached grows a second after the finish is touched (the level-complete popup).
constexpr double COMPLETE_DELAY_S = 1;
constexpr double COMPLETE_SLACK_S = 4;
constexpr double FRAME_S = 1.0 / 60.0;

const char* RunKey(std::int8_t run) {
    return run < 0 ? "a" : "d";
}

// Compact JSON with a space after every ':' and ',', the style of the hand-written replays.
void Write(const ordered_json& value, std::string& out) {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) out += ", ";
            first = false;
            out += ordered_json(key).dump() + ": ";
            Write(item, out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i) out += ", ";
            Write(value[i], out);
        }
        out += ']';
    } else {
        out += value.dump();
    }
}

}  // namespace

ReplayScript::ReplayScript(int level, const std::string& levelObject) : m_level(level) {
    Add({{"set_pref", {{"LEVEL_SELECTED", level}, {"LEVEL_REACHED", level}}}});
    Add({{"load_scene", "PlayScene"}});
    Add({{"until", {{"active", levelObject}}}, {"timeout_s", LOAD_TIMEOUT_S}});
    Add({{"until", {{"player", {{"canMove", true}}}}}, {"timeout_s", LOAD_TIMEOUT_S}});
}

void ReplayScript::Add(ordered_json step) {
    m_steps.push_back(std::move(step));
}

void ReplayScript::FlushWait() {
    if (m_wait > 0) Add({{"frames", m_wait}});
    m_wait = 0;
}

void ReplayScript::Key(const char* key, bool down) {
    FlushWait();
    Add({{"key", key}, {"down", down}});
}

void ReplayScript::Play(const Slice& slice) {
    if (slice.run != m_run) {
        if (m_run != 0) Key(RunKey(m_run), false);
        if (slice.run != 0) Key(RunKey(slice.run), true);
        m_run = slice.run;
    }
    long left = SLICE_FRAMES;
    if (slice.jump || slice.dash || slice.attack) {
        if (slice.jump) Key("space", true);
        if (slice.dash) Key("leftShift", true);
        if (slice.attack) Key("k", true);
        m_wait = TAP_FRAMES;
        if (slice.jump) Key("space", false);
        if (slice.dash) Key("leftShift", false);
        if (slice.attack) Key("k", false);
        left -= TAP_FRAMES;
    }
    m_wait += left;
}

void ReplayScript::Play(const Plan& plan) {
    for (const Slice& slice : plan) Play(slice);
}

void ReplayScript::Dump(const std::string& file) {
    FlushWait();
    Add({{"dump", file}});
}

void ReplayScript::Finish() {
    // The held keys carry on through the wait for the level reached exactly as they did through
    // the slices, and a touched finish holds the character, so the tail needs no key steps.
    const double timeout = std::ceil(m_wait * FRAME_S + COMPLETE_DELAY_S + COMPLETE_SLACK_S);
    m_wait = 0;
    Add({{"until", {{"pref", {{"LEVEL_REACHED", m_level + 1}}}}}, {"timeout_s", timeout}});
    if (m_run != 0) Key(RunKey(m_run), false);
    m_run = 0;
    Add({{"expect", {{"scene", "PlayScene"}, {"pref", {{"LEVEL_REACHED", m_level + 1}}}}}});
}

std::string ReplayScript::Text() const {
    std::string out = "{ \"steps\": [\n";
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        out += "  ";
        Write(m_steps[i], out);
        out += i + 1 < m_steps.size() ? ",\n" : "\n";
    }
    return out + "] }\n";
}

}  // namespace replayfind
