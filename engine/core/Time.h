#pragma once

#include <cstdint>

namespace engine {

// The clocks of the main loop. World writes them; everything else reads them.
class Time {
public:
    static constexpr float FIXED_DELTA_TIME = 0.02f;
    static constexpr float MAX_DELTA_TIME = 0.1f;

    // Scaled and capped frame time; inside FixedUpdate it is the fixed step.
    static float deltaTime() { return s_inFixedStep ? FIXED_DELTA_TIME : s_deltaTime; }
    static float unscaledDeltaTime() { return s_unscaledDeltaTime; }
    // The game clock: the sum of scaled frame times.
    static double time() { return s_time; }
    static double fixedTime() { return s_fixedTime; }
    static double unscaledTime() { return s_unscaledTime; }
    static double realtimeSinceStartup() { return s_realtime; }
    static float fixedDeltaTime() { return FIXED_DELTA_TIME; }
    static float timeScale() { return s_timeScale; }
    static void SetTimeScale(float scale) { s_timeScale = scale < 0 ? 0 : scale; }
    static std::uint64_t frameCount() { return s_frameCount; }
    static bool inFixedStep() { return s_inFixedStep; }

private:
    friend class World;
    static void Reset() {
        s_deltaTime = s_unscaledDeltaTime = 0;
        s_time = s_fixedTime = s_unscaledTime = s_realtime = 0;
        s_timeScale = 1;
        s_frameCount = 0;
        s_inFixedStep = false;
    }

    static inline float s_deltaTime = 0;
    static inline float s_unscaledDeltaTime = 0;
    static inline double s_time = 0;
    static inline double s_fixedTime = 0;
    static inline double s_unscaledTime = 0;
    static inline double s_realtime = 0;
    static inline float s_timeScale = 1;
    static inline std::uint64_t s_frameCount = 0;
    static inline bool s_inFixedStep = false;
};

}  // namespace engine
