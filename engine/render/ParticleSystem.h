#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/render/Renderable.h"
#include "engine/render/Sprite.h"

namespace engine {

enum class ParticleSpace { Local, World };

// `count` particles at `time` seconds into each cycle of the system.
struct ParticleBurst {
    float time = 0;
    int count = 10;
};

// Short-lived sprites thrown out of a point: dust, sparks, confetti. Particles come from a pool of
// `maxParticles` made once; nothing is allocated while the system runs. Ranges are [min, max]
// picked per particle from the system's own seeded generator, so runs reproduce.
class ParticleSystem : public Renderable {
public:
    Sprite sprite;  // the "Particle" sprite when empty
    float duration = 1;
    bool loop = true;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    glm::vec2 startLifetime{1.0f, 1.0f};
    glm::vec2 startSpeed{2.0f, 4.0f};
    glm::vec2 startSize{0.2f, 0.3f};
    glm::vec2 angularVelocity{0.0f, 0.0f};  // degrees per second
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0);  // colour at the end of a particle's life
    float endSize = 1;                             // size at the end of life, times its start size
    float gravityModifier = 0;                     // times 9.81 units/s² downwards
    float rateOverTime = 10;                       // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    float direction = 90;  // degrees from +x, in the system's own frame
    float spread = 360;    // degrees of the cone around `direction`
    float radius = 0;      // particles start anywhere within this circle
    int maxParticles = 100;
    ParticleSpace simulationSpace = ParticleSpace::Local;
    int seed = 0;  // 0: a seed from the system's creation order

    void Awake() override;
    void Update() override;

    void Play();
    // Stops emitting; particles already out live their lives.
    void Stop();
    // Removes every particle at once.
    void Clear();
    void Emit(int count);
    // Emitting, or particles still out after a cycle that was not stopped.
    bool isPlaying() const { return m_emitting || (!m_stopped && m_alive > 0); }
    bool isEmitting() const { return m_emitting; }
    int particleCount() const { return m_alive; }
    std::size_t poolCapacity() const { return m_pool.capacity(); }
    // Advances by `dt` seconds (Update does it with the frame time).
    void Simulate(float dt);

    void Draw(Renderer& renderer) override;
    bool WorldBounds(glm::vec2& min, glm::vec2& max) const override;

private:
    struct Particle {
        glm::vec2 position;
        glm::vec2 velocity;
        float age;
        float lifetime;
        float size;
        float rotation;
        float spin;
    };

    float NextFloat();
    float Pick(glm::vec2 range) { return range.x + (range.y - range.x) * NextFloat(); }
    void Spawn();

    std::vector<Particle> m_pool;
    int m_alive = 0;
    float m_time = 0;
    float m_emitDebt = 0;
    std::size_t m_nextBurst = 0;
    bool m_emitting = false;
    bool m_stopped = true;
    bool m_pendingFirstFrame = false;
    std::uint32_t m_rng = 1;
};

}  // namespace engine
