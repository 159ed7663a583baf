/*
 * Keeps a per-world list of enabled cameras and turns a camera's transform into the view that
 * drawing and coordinate conversion use. OnEnable and OnDisable maintain the list, which main and
 * AllCameras read. Once a frame Advance moves the transform toward the follow target and works out
 * a shake offset from Noise. View adds that offset to the position, so WorldToScreenPoint,
 * ScreenToWorldPoint and VisibleRect include the shake while the transform stays free of it.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace {

// A world's enabled cameras.
struct Cameras {
    std::vector<Camera*> enabled;
};

// Cameras keep the address of this vector in m_enabledIn, so it must stay in place while one of
// them is enabled.
std::vector<Camera*>& EnabledCameras(World& world) {
    return world.Local<Cameras>().enabled;
}

// Mixes the bits so that neighbouring inputs give unrelated results. The shifts and odd
// multipliers are reversible, so two different inputs never collide; the products wrap, as
// unsigned arithmetic allows.
std::uint32_t Hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

}  // namespace

void Camera::OnEnable() {
    if (m_enabledIn) return;
    m_enabledIn = &EnabledCameras(world());
    m_enabledIn->push_back(this);
}

void Camera::OnDisable() {
    if (m_enabledIn) std::erase(*m_enabledIn, this);
    m_enabledIn = nullptr;
}

// Takes the camera off the list even if it is destroyed while enabled, so no dangling pointer
// stays there. After an earlier OnDisable this does nothing, as m_enabledIn is null.
Camera::~Camera() {
    Camera::OnDisable();
}

// This is the live list, not a copy: enabling or disabling a camera while iterating over it
// invalidates the iteration.
const std::vector<Camera*>& Camera::AllCameras(World& world) {
    return EnabledCameras(world);
}

Camera* Camera::main(World& world) {
    const auto& list = EnabledCameras(world);
    for (Camera* c : list) {
        if (!c->IsDestroyed() && c->gameObject()->CompareTag("MainCamera")) return c;
    }
    for (Camera* c : list) {
        if (!c->IsDestroyed()) return c;
    }
    return nullptr;
}

// One-dimensional gradient noise: a seeded slope at every integer, blended with a quintic fade.
// Smooth, zero at the integers, and within about [-0.5, 0.5]; doubled to reach roughly [-1, 1].
float Camera::Noise(float t, std::uint32_t axis) const {
    const float cell = std::floor(t);
    const float f = t - cell;
    const auto i = static_cast<std::int32_t>(cell);
    auto slope = [&](std::int32_t k) {
        const std::uint32_t h = Hash(static_cast<std::uint32_t>(k) * 0x9E3779B1u ^
                                     Hash(static_cast<std::uint32_t>(noise.seed) + axis * 0x85EBCA77u));
        // The low 16 bits, 0 to 65535, map onto slopes from -1 to 1.
        return static_cast<float>(h & 0xFFFF) / 32767.5f - 1.0f;
    };
    const float a = slope(i) * f;
    const float b = slope(i + 1) * (f - 1.0f);
    const float fade = f * f * f * (f * (f * 6 - 15) + 10);
    // With slopes 1 and -1 and f = 0.5, a and b are both 0.5, so the result is the peak, 1.
    return 2.0f * (a + (b - a) * fade);
}

void Camera::Advance(float dt) {
    Transform* self = transform();
    if (Transform* target = follow.Get()) {
        const glm::vec3 pos = self->position();
        const glm::vec2 goal = glm::vec2(target->position()) + followOffset;
        // The exponential makes the pull independent of the frame rate: two steps of dt/2 close
        // the same share of the distance as one of dt. With damping 0.3 and dt 0.3, k is about
        // 0.63.
        const float k = damping <= 0 ? 1.0f : 1.0f - std::exp(-std::max(dt, 0.0f) / damping);
        const glm::vec2 next = glm::vec2(pos) + (goal - glm::vec2(pos)) * k;
        if (next != glm::vec2(pos)) self->SetPosition({next.x, next.y, pos.z});
    }
    if (noise.amplitudeGain != 0) {
        m_noiseTime += static_cast<double>(std::max(dt, 0.0f)) * noise.frequency * noise.frequencyGain;
        // Wrapping before the cast keeps the float's steps at 1/256 or finer, however long the
        // shake has run.
        const float t = static_cast<float>(std::fmod(m_noiseTime, 65536.0));
        const float scale = noise.amplitude * noise.amplitudeGain;
        // The half-cell shift keeps the two axes from both crossing zero at the same integer
        // times.
        m_noiseOffset = {Noise(t, 0) * scale, Noise(t + 0.5f, 1) * scale};
    } else {
        m_noiseOffset = glm::vec2(0.0f);
    }
}

void Camera::SnapToTarget() {
    if (Transform* target = follow.Get()) {
        const glm::vec3 pos = transform()->position();
        const glm::vec2 goal = glm::vec2(target->position()) + followOffset;
        transform()->SetPosition({goal.x, goal.y, pos.z});
    }
}

CameraView Camera::View() const {
    return {glm::vec2(transform()->position()) + m_noiseOffset, orthographicSize};
}

RectI Camera::DefaultViewport() {
    return Renderer::LetterboxViewport(1280, 720);
}

glm::vec2 Camera::WorldToScreenPoint(const glm::vec3& point) const {
    const Renderer* r = RenderSystem::FrameRenderer(world());
    return Renderer::WorldToScreen(View(), r ? r->Viewport() : DefaultViewport(), point);
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec2& screen) const {
    const Renderer* r = RenderSystem::FrameRenderer(world());
    return Renderer::ScreenToWorld(View(), r ? r->Viewport() : DefaultViewport(), screen);
}

void Camera::VisibleRect(const RectI& viewport, glm::vec2& min, glm::vec2& max) const {
    const CameraView view = View();
    const float halfH = view.orthographicSize;
    // Size 5 in a 1280x720 viewport gives a half width of about 8.89. A viewport without height is
    // treated as square.
    const float halfW = viewport.h > 0 ? halfH * viewport.w / static_cast<float>(viewport.h) : halfH;
    min = view.center - glm::vec2(halfW, halfH);
    max = view.center + glm::vec2(halfW, halfH);
}

TRICKSTEP_REGISTER_RECORD(CameraNoise) {
    type.Field("amplitudeGain", &CameraNoise::amplitudeGain)
        .Field("frequencyGain", &CameraNoise::frequencyGain)
        .Field("amplitude", &CameraNoise::amplitude)
        .Field("frequency", &CameraNoise::frequency)
        .Field("seed", &CameraNoise::seed);
}

TRICKSTEP_REGISTER_COMPONENT(Camera) {
    type.Field("orthographicSize", &Camera::orthographicSize)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("backgroundGradient", &Camera::backgroundGradient)
        .Field("backgroundBottomColor", &Camera::backgroundBottomColor)
        .Field("follow", &Camera::follow)
        .Field("followOffset", &Camera::followOffset)
        .Field("damping", &Camera::damping)
        .Field("noise", &Camera::noise)
        .Method("SnapToTarget", &Camera::SnapToTarget);
}

}  // namespace engine
