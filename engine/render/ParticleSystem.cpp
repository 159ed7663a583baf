/*
 * Emits, moves and draws short-lived sprites from a fixed pool. Awake has to run first: it
 * reserves the pool, seeds the random generator and sorts the bursts. Each Update passes a time
 * step to Simulate, which spawns particles by rate and by burst, then ages and moves the live
 * ones. These fill the first m_alive slots of m_pool without gaps, and Draw and WorldBounds read
 * just that range.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {
namespace {
constexpr float GRAVITY = 9.81f;
constexpr float DEG = std::numbers::pi_v<float> / 180.0f;
constexpr int MAX_POOL = 10000;
}  // namespace

void ParticleSystem::Awake() {
    if (!sprite) sprite = world().sprites().Find("Particle");
    maxParticles = std::clamp(maxParticles, 0, MAX_POOL);
    // Spawn never grows the pool past this capacity, so emitting allocates nothing and moves no
    // particle in memory.
    m_pool.reserve(static_cast<std::size_t>(maxParticles));
    std::uint32_t s =
        seed != 0 ? static_cast<std::uint32_t>(seed) : static_cast<std::uint32_t>(creationSequence());
    // Spread nearby seeds apart; xorshift must never start at zero.
    s = (s ^ 0x9E3779B9u) * 0x85EBCA6Bu;
    m_rng = s != 0 ? s : 1;
    // Simulate walks the bursts with a single index, so they must be in time order; bursts at
    // equal times keep the order they were given in.
    std::stable_sort(bursts.begin(), bursts.end(),
                     [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    if (playOnAwake) Play();
}

// A xorshift step. The upper 24 bits fit a float exactly, so the result is at least 0 and never
// rounds up to 1. Every call advances the sequence, so an added or reordered call changes what a
// given seed produces.
float ParticleSystem::NextFloat() {
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    return static_cast<float>(m_rng >> 8) / static_cast<float>(1u << 24);
}

// Restarts the emission clock but leaves live particles alone; Clear removes those.
void ParticleSystem::Play() {
    m_emitting = true;
    m_stopped = false;
    m_time = 0;
    m_emitDebt = 0;
    m_nextBurst = 0;
    m_pendingFirstFrame = true;
}

// Ends emission only: Simulate goes on moving the live particles until they expire. A run that
// finishes by itself clears m_emitting but not m_stopped.
void ParticleSystem::Stop() {
    m_emitting = false;
    m_stopped = true;
}

void ParticleSystem::Clear() {
    m_alive = 0;
}

// Works whether or not the system is playing. Particles beyond the pool's limit are dropped, and a
// negative count emits nothing.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Spawn() {
    // maxParticles may be changed after Awake; lowering it takes effect here, while raising it
    // cannot exceed the reserved capacity.
    const int limit = std::min(maxParticles, static_cast<int>(m_pool.capacity()));
    if (m_alive >= limit) return;
    if (m_alive >= static_cast<int>(m_pool.size())) m_pool.push_back({});  // within the reserved pool
    Particle& p = m_pool[static_cast<std::size_t>(m_alive++)];
    // The spread is centred on the direction: 90 with a spread of 30 gives angles from 75 to 105
    // degrees.
    const float angle = (direction + (NextFloat() - 0.5f) * spread) * DEG;
    glm::vec2 dir(std::cos(angle), std::sin(angle));
    // The square root spreads the points evenly over the disc; without it they would crowd the
    // centre. A draw of 0.25 gives half the radius, which encloses a quarter of the area.
    const float r = radius * std::sqrt(NextFloat());
    const float a = NextFloat() * 2.0f * std::numbers::pi_v<float>;
    glm::vec2 offset(r * std::cos(a), r * std::sin(a));
    const float speed = Pick(startSpeed);
    // World particles are converted once, at birth, so they stay behind when the emitter moves.
    // The direction is normalised again to keep the transform's scale out of the speed; if it has
    // collapsed to zero length, the untransformed direction is used.
    if (simulationSpace == ParticleSpace::World) {
        const glm::vec3 world = transform()->TransformPoint(glm::vec3(offset, 0.0f));
        const glm::vec3 worldDir = transform()->TransformDirection(glm::vec3(dir, 0.0f));
        offset = glm::vec2(world);
        const float len = glm::length(glm::vec2(worldDir));
        dir = len > 0 ? glm::vec2(worldDir) / len : dir;
    }
    p.position = offset;
    p.velocity = dir * speed;
    p.age = 0;
    // The floor keeps the division by lifetime in Draw from being by zero.
    p.lifetime = std::max(Pick(startLifetime), 1e-3f);
    p.size = Pick(startSize);
    p.rotation = NextFloat() * 360.0f;
    p.spin = Pick(angularVelocity);
}

void ParticleSystem::Update() {
    Simulate(useUnscaledTime ? world().time().unscaledDeltaTime() : world().time().deltaTime());
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    if (m_emitting) {
        // The fraction left over carries to later steps. At 10 per second and steps of 0.016, 0.16
        // is added each time, so the seventh step reaches 1.12, emits one and keeps 0.12.
        m_emitDebt += rateOverTime * dt;
        const int count = static_cast<int>(m_emitDebt);
        m_emitDebt -= static_cast<float>(count);
        Emit(count);
        // The lower end of this step's burst window. It is -1 on the first step after Play and
        // after each wrap, so a burst at time 0 falls inside.
        float before = m_pendingFirstFrame ? -1.0f : m_time;
        m_pendingFirstFrame = false;
        m_time += dt;
        // Bursts whose time fell inside this step, then whole cycles for a looping system.
        for (;;) {
            // With duration 1, bursts at 0 and 0.95 and a step from 0.9 to 1.2, the second burst
            // fires, the time wraps to 0.2 and the first fires again. A burst later than the
            // duration never fires.
            while (m_nextBurst < bursts.size() && bursts[m_nextBurst].time <= std::min(m_time, duration) &&
                   bursts[m_nextBurst].time > before - 1e-6f) {
                Emit(bursts[m_nextBurst].count);
                ++m_nextBurst;
            }
            if (m_time < duration) break;
            if (!loop) {
                m_emitting = false;
                break;
            }
            m_time -= duration;
            m_nextBurst = 0;
            before = -1.0f;
            // Subtracting a zero duration makes no progress, so the loop would never end.
            if (duration <= 0) break;
        }
    }
    // Applied in the simulation space, so for local particles down is the object's own -y.
    const glm::vec2 pull(0.0f, -GRAVITY * gravityModifier * dt);
    for (int i = 0; i < m_alive;) {
        Particle& p = m_pool[static_cast<std::size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last live particle takes the freed slot, and i is not advanced so that this one
            // is simulated too. Slot order, and with it drawing order, can therefore change.
            p = m_pool[static_cast<std::size_t>(--m_alive)];
            continue;
        }
        p.velocity += pull;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        ++i;
    }
}

void ParticleSystem::Draw(Renderer& renderer) {
    const SpriteInfo* info = sprite.info();
    if (!info || m_alive == 0) return;
    // A particle's size is its width; the height follows from the picture's proportions.
    const float aspect = static_cast<float>(info->height) / static_cast<float>(info->width);
    const glm::mat3 toScreen = renderer.WorldToScreenMatrix();
    const glm::mat4& local = transform()->drawMatrix();
    DrawStyle style;
    for (int i = 0; i < m_alive; ++i) {
        const Particle& p = m_pool[static_cast<std::size_t>(i)];
        const float t = p.age / p.lifetime;
        style.color = Lerp(startColor, endColor, t);
        if (style.color.a <= 0) continue;
        // endSize is a factor reached at the end of life: size 2 with endSize 0.5 is 1.5 halfway
        // through.
        const float size = p.size * (1.0f + (endSize - 1.0f) * t);
        // Only the position goes through the transform; its rotation and scale do not turn or
        // resize the particle's picture.
        const glm::vec2 at = simulationSpace == ParticleSpace::World
                                 ? p.position
                                 : glm::vec2(local * glm::vec4(p.position, 0.0f, 1.0f));
        const float c = std::cos(p.rotation * DEG), s = std::sin(p.rotation * DEG);
        glm::mat3 model(1.0f);
        model[0] = {c, s, 0};
        model[1] = {-s, c, 0};
        model[2] = {at.x, at.y, 1};
        const float h = size * aspect;
        // World y points up, so the rectangle starts at the top edge and has a negative height.
        renderer.DrawSprite(sprite, toScreen * model, {-size * 0.5f, h * 0.5f, size, -h}, style);
    }
}

// Returns false, with min and max untouched, when nothing is alive.
bool ParticleSystem::WorldBounds(glm::vec2& min, glm::vec2& max) const {
    if (m_alive == 0) return false;
    const glm::mat4& local = transform()->drawMatrix();
    min = glm::vec2(1e30f);
    max = glm::vec2(-1e30f);
    for (int i = 0; i < m_alive; ++i) {
        const Particle& p = m_pool[static_cast<std::size_t>(i)];
        const glm::vec2 at = simulationSpace == ParticleSpace::World
                                 ? p.position
                                 : glm::vec2(local * glm::vec4(p.position, 0.0f, 1.0f));
        // A full size on each side rather than half leaves room for rotation: a square's corner is
        // about 0.71 sizes from its centre. The larger of 1 and endSize covers growing and
        // shrinking particles.
        const float half = p.size * std::max(1.0f, endSize);
        min = glm::min(min, at - half);
        max = glm::max(max, at + half);
    }
    return true;
}

TRICKSTEP_REGISTER_ENUM(ParticleSpace, {{"Local", ParticleSpace::Local}, {"World", ParticleSpace::World}});

TRICKSTEP_REGISTER_RECORD(ParticleBurst) {
    type.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count);
}

// Play, Stop, Clear and Emit are registered by name, so they can be called through the registry as
// well as from code.
TRICKSTEP_REGISTER_COMPONENT(ParticleSystem) {
    type.Field("sprite", &ParticleSystem::sprite)
        .Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::loop)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("angularVelocity", &ParticleSystem::angularVelocity)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("endSize", &ParticleSystem::endSize)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("direction", &ParticleSystem::direction)
        .Field("spread", &ParticleSystem::spread)
        .Field("radius", &ParticleSystem::radius)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("seed", &ParticleSystem::seed)
        .Field("sortingLayer", &ParticleSystem::sortingLayer)
        .Field("sortingOrder", &ParticleSystem::sortingOrder)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop)
        .Method("Clear", &ParticleSystem::Clear)
        .Method("Emit", &ParticleSystem::Emit);
}

}  // namespace engine
