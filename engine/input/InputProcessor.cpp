/*
 * Turns processor lists written as text into InputProcessor values and runs input values through
 * them. ParseProcessors cuts the list into items, ReadProcessor splits one item with
 * ParseNamedParameters and looks its name up in PROCESSOR_TYPES, and the reader in that row fills
 * in `a` and `b`. ApplyProcessors later feeds the output of one processor into the next, so list
 * order matters. A parse failure travels up as false with a message in `error`, and no state is
 * kept between calls.
 */
#include "engine/input/InputProcessor.h"

#include <algorithm>
#include <charconv>

#include "engine/core/NamedTable.h"

namespace engine {

namespace {

// The result is a view into the caller's text, so it lives no longer than that text. Newlines are
// not trimmed.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool ParseFloat(std::string_view text, float& out) {
    text = Trim(text);
    // std::from_chars takes a leading minus but not a plus, so "+1" has to lose its sign first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole text must be used up: "1.5x" stops at the x and fails, and empty text fails
    // through `ec`.
    return ec == std::errc() && ptr == end;
}

}  // namespace

// Leaves `out` alone when the key is missing, which lets the readers set a default first and then
// call this. With a duplicate key the first one wins.
bool NamedParameters::Get(std::string_view key, float& out) const {
    for (const auto& [k, v] : values) {
        if (k == key) {
            out = v;
            return true;
        }
    }
    return false;
}

bool ParseNamedParameters(std::string_view text, NamedParameters& out, std::string& error) {
    text = Trim(text);
    out = {};
    const std::size_t open = text.find('(');
    // Parentheses are optional: "Invert" alone is a name with no parameters.
    if (open == std::string_view::npos) {
        out.name = std::string(text);
        return !out.name.empty() || (error = "empty name", false);
    }
    if (text.back() != ')') {
        error = "missing ')' in \"" + std::string(text) + "\"";
        return false;
    }
    out.name = std::string(Trim(text.substr(0, open)));
    // The 2 stands for the two parentheses. "Clamp(min=-1,max=1)" has 19 characters with '(' at 5,
    // so the inner text is the 12 characters from 6 on.
    std::string_view inner = text.substr(open + 1, text.size() - open - 2);
    // A trailing comma ends the loop quietly, while an empty item between two commas has no '='
    // and is an error.
    while (!Trim(inner).empty()) {
        const std::size_t comma = inner.find(',');
        const std::string_view item = Trim(inner.substr(0, comma));
        inner = comma == std::string_view::npos ? std::string_view{} : inner.substr(comma + 1);
        const std::size_t eq = item.find('=');
        float value = 0;
        if (eq == std::string_view::npos || !ParseFloat(item.substr(eq + 1), value)) {
            error = "expected key=number in \"" + std::string(item) + "\"";
            return false;
        }
        out.values.emplace_back(std::string(Trim(item.substr(0, eq))), value);
    }
    return true;
}

glm::vec2 InputProcessor::Apply(glm::vec2 value) const {
    switch (kind) {
        case Kind::Scale:
            return value * a;
        case Kind::Clamp:
            return glm::clamp(value, glm::vec2(a), glm::vec2(b));
        case Kind::Invert:
            return -value;
    }
    return value;
}

glm::vec2 ApplyProcessors(const std::vector<InputProcessor>& processors, glm::vec2 value) {
    // Scale by 2 and then clamp to -1..1 turns 0.8 into 1; in the other order it gives 1.6.
    for (const auto& p : processors) value = p.Apply(value);
    return value;
}

namespace {

bool ReadScale(const NamedParameters& params, InputProcessor& p, std::string&) {
    p.a = 1;
    params.Get("factor", p.a);
    return true;
}

bool ReadClamp(const NamedParameters& params, InputProcessor& p, std::string& error) {
    // A bound left out counts as 0, so "Clamp(min=-1)" limits values to -1..0.
    p.a = 0;
    p.b = 0;
    params.Get("min", p.a);
    params.Get("max", p.b);
    // Equal bounds pass and pin the value. glm::clamp needs min to be no greater than max, so this
    // must hold before Apply runs.
    if (!(p.a > p.b)) return true;
    error = "Clamp min is above max";
    return false;
}

bool ReadInvert(const NamedParameters&, InputProcessor&, std::string&) {
    return true;
}

// The processors a list may name, with the reader of each one's parameters.
struct ProcessorType {
    std::string_view name;
    InputProcessor::Kind kind;
    bool (*read)(const NamedParameters& params, InputProcessor& p, std::string& error);
};
// A new kind needs a row here, a case in InputProcessor::Apply and a mention in ReadProcessor's
// error text.
constexpr ProcessorType PROCESSOR_TYPES[] = {
    {"Scale", InputProcessor::Kind::Scale, ReadScale},
    {"Clamp", InputProcessor::Kind::Clamp, ReadClamp},
    {"Invert", InputProcessor::Kind::Invert, ReadInvert},
};

// One entry of a list: "Clamp(min=-1,max=1)".
bool ReadProcessor(std::string_view item, InputProcessor& p, std::string& error) {
    NamedParameters params;
    if (!ParseNamedParameters(item, params, error)) return false;
    if (const ProcessorType* type = FindNamed(PROCESSOR_TYPES, params.name)) {
        p.kind = type->kind;
        if (type->read(params, p, error)) return true;
        // The reader's message does not say which item it came from, so the item's text is added
        // here.
        error += " in \"" + std::string(item) + "\"";
        return false;
    }
    error = "unknown processor \"" + params.name + "\" (expected Scale, Clamp or Invert)";
    return false;
}

}  // namespace

bool ParseProcessors(std::string_view text, std::vector<InputProcessor>& out, std::string& error) {
    out.clear();
    // Split at the commas outside parentheses.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // A made-up comma one past the end closes the last item, so it needs no code of its own
        // after the loop.
        const char c = i < text.size() ? text[i] : ',';
        if (c == '(') ++depth;
        if (c == ')') --depth;
        // In "Scale(factor=2),Clamp(min=-1,max=1)" the comma at 15 splits the list, while the one
        // after -1 is at depth 1 and stays inside its item.
        if (c != ',' || depth > 0) continue;
        const std::string_view item = Trim(text.substr(start, i - start));
        start = i + 1;
        if (item.empty()) continue;
        InputProcessor p;
        if (!ReadProcessor(item, p, error)) {
            out.clear();
            return false;
        }
        out.push_back(p);
    }
    // An unclosed '(' keeps the depth above 0, so the made-up comma never closes that item; this
    // check reports it instead of dropping it.
    if (depth != 0) {
        error = "unbalanced parentheses in \"" + std::string(text) + "\"";
        out.clear();
        return false;
    }
    return true;
}

}  // namespace engine
