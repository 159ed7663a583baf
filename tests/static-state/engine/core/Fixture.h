// What scripts/check-static-state must reject (the declaration after each "flag:" line) and what
// it must let through, in the formats the engine's code takes.
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace fixture {

class Widget;

class Registry {
public:
    // flag:
    static inline std::vector<Widget*> s_widgets;
    // flag:
    static inline thread_local int
        s_perThread = 0;
    // flag:
    static
        std::string s_name;
    static constexpr int LIMIT = 4;
    static inline const std::string LABEL = "label";
    static Registry* Find(const std::string& name);
    static int Count() { return 3; }
    template <typename T>
    static constexpr char KEY = 0;
    std::vector<int> perObject{1, 2};
    mutable int cache = 0;
};

struct Inline {
    // flag:
    template <typename T> static inline T s_last{};
};

inline constexpr int MAX = 8;
inline const char* const NAME = "fixture";
// flag:
inline const char* g_label = "mutable pointer";
// flag:
inline std::atomic<int> g_count{0};
int Declared(int value = 1);

}  // namespace fixture
