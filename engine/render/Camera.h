#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace engine {

// The camera's shake: smooth pseudo-random jitter of its position. With the same seed and the
// same frame times it repeats exactly, so headless runs reproduce.
struct CameraNoise {
    float amplitudeGain = 0;  // strength of the shake; 0 keeps the camera still
    float frequencyGain = 1;  // speed of the shake
    float amplitude = 0.06f;  // profile: world units of jitter at gain 1
    float frequency = 8.0f;   // profile: wobbles per second at gain 1
    int seed = 1;
};

// An orthographic camera looking down -z. Its transform gives its position; a follow target pulls
// that position along with damping; the noise stage adds a shake on top without moving the
// transform, so the shake never drifts.
class Camera final : public Behaviour {
public:
    float orthographicSize = 5;  // half the visible height, in world units
    Color backgroundColor{0.45f, 0.68f, 0.86f, 1};
    // With the gradient on, the background fades from backgroundColor at the top to this.
    bool backgroundGradient = false;
    Color backgroundBottomColor{0.83f, 0.94f, 0.98f, 1};

    Ref<Transform> follow;               // followed when set
    glm::vec2 followOffset{0.0f, 0.0f};  // framing: where the target sits from the centre
    float damping = 0.3f;                // seconds for the distance to fall to 1/e; 0 snaps
    CameraNoise noise;

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

    // The world's camera tagged "MainCamera", else its first enabled one; null without any.
    static Camera* main(World& world);
    // The world's enabled cameras, in the order they were enabled.
    static const std::vector<Camera*>& AllCameras(World& world);

    // Moves toward the follow target and advances the noise by `dt` game seconds; the render
    // system calls it after LateUpdate.
    void Advance(float dt);
    // Jumps onto the follow target at once (a level start).
    void SnapToTarget();
    void Follow(Transform* target) { follow = target; }
    void SetNoise(float amplitudeGain, float frequencyGain = 1) {
        noise.amplitudeGain = amplitudeGain;
        noise.frequencyGain = frequencyGain;
    }

    glm::vec2 noiseOffset() const { return m_noiseOffset; }
    // What the camera shows this frame: its position plus the shake.
    CameraView View() const;

    // Through the viewport of the renderer drawing its world's frame, or a 1280x720 one without
    // one (headless, or between frames).
    glm::vec2 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec2& screen) const;
    // The world rectangle in view, at the given viewport (for culling and placement).
    void VisibleRect(const RectI& viewport, glm::vec2& min, glm::vec2& max) const;

    static RectI DefaultViewport();

private:
    float Noise(float t, std::uint32_t axis) const;

    // The enabled cameras of the world it joined, while it is one of them.
    std::vector<Camera*>* m_enabledIn = nullptr;
    glm::vec2 m_noiseOffset{0.0f};
    double m_noiseTime = 0;
};

}  // namespace engine
