#pragma once

#include <cstdint>

namespace engine {

// The clocks of one world's main loop. The world writes them; everything in it reads them
// through world().time().
class Time {
public:
    static constexpr float FIXED_DELTA_TIME = 0.02f;
    static constexpr float MAX_DELTA_TIME = 0.1f;

    // Scaled and capped frame time; inside FixedUpdate it is the fixed step.
    float deltaTime() const { return m_inFixedStep ? FIXED_DELTA_TIME : m_deltaTime; }
    float unscaledDeltaTime() const { return m_unscaledDeltaTime; }
    // The game clock: the sum of scaled frame times.
    double time() const { return m_time; }
    double fixedTime() const { return m_fixedTime; }
    double unscaledTime() const { return m_unscaledTime; }
    double realtimeSinceStartup() const { return m_realtime; }
    static float fixedDeltaTime() { return FIXED_DELTA_TIME; }
    float timeScale() const { return m_timeScale; }
    void SetTimeScale(float scale) { m_timeScale = scale < 0 ? 0 : scale; }
    std::uint64_t frameCount() const { return m_frameCount; }
    bool inFixedStep() const { return m_inFixedStep; }

private:
    friend class World;

    float m_deltaTime = 0;
    float m_unscaledDeltaTime = 0;
    double m_time = 0;
    double m_fixedTime = 0;
    double m_unscaledTime = 0;
    double m_realtime = 0;
    float m_timeScale = 1;
    std::uint64_t m_frameCount = 0;
    bool m_inFixedStep = false;
};

}  // namespace engine
