/*
 * Sets out static and global declarations in many shapes for a checker to sort. Mutable ones, at
 * namespace scope or inside functions, follow a flag line; constants, plain locals and g_allowed
 * do not. The function bodies mainly give the declarations a place to stand.
 */
#include "engine/core/Fixture.h"

#include <array>
#include <functional>
#include <map>

namespace fixture {
namespace {

constexpr std::array<const char*, 2> NAMES = {"a", "b"};
const std::vector<Widget*> NONE;
const std::map<std::string, std::vector<int>> TABLE = {{"x", {1, 2}}, {"y", {3}}};
// flag:
std::vector<Widget*> g_widgets;
// flag:
std::map<std::string,
         std::vector<int>>
    g_multiLine = {{"x", {1}}};
// flag:
int g_a = 0, g_b = 1;
// flag:
auto g_callback = [](int v) { return v + 1; };
// flag:
struct {
    int hits = 0;
} g_anonymous;
std::atomic<int> g_allowed{0};
const auto ADD = [](int a, int b) { return a + b; };

int Helper(int v);

}  // namespace

// flag:
std::string Registry::s_name = "registry";

Registry* Registry::Find(const std::string& name) {
    // flag:
    static std::map<std::string, Registry*> found;
    // flag:
    static thread_local std::vector<int>
        scratch;
    static const std::string SUFFIX = "_registry";
    static constexpr int STEPS = 3;
    int local = static_cast<int>(name.size());
    // Adds 0 + 1 + 2, so even an empty name leaves local at 3 and enters the block below.
    for (int i = 0; i < STEPS; ++i) local += i;
    if (local > 0) {
        // flag:
        static int calls = 0;
        ++calls;
    }
    // flag:
    static auto made = [] {
        std::vector<int> v;
        v.reserve(4);
        return v;
    }();
    const std::function<int(int)> twice = [](int v) { return v * 2; };
    // Asks count first, because operator[] would insert an entry for an unknown name.
    return found.count(name) ? found[name] : nullptr;
}

int Declared(int value) {
    return value + Helper(ADD(NAMES.size(), NONE.size())) + TABLE.size() + g_a + g_b + g_allowed;
}

int Helper(int v) {
    return v;
}

}  // namespace fixture
