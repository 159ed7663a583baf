#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/World.h"

namespace engine {

class Collider2D;
class Renderer;

// A developer's view of what play leaves invisible: F3 switches on and off an outline (and a
// faint fill) of every enabled trigger collider, drawn over the world and under the UI. Add it
// after the RenderSystem and before the UI. It draws only on frames that are drawn, and looks
// the colliders up only while it is shown.
class TriggerOverlay final : public Subsystem {
public:
    static constexpr float LINE_PIXELS = 2.0f;
    static constexpr int CIRCLE_SEGMENTS = 24;
    static inline const Color OUTLINE = Color{0.2f, 1.0f, 0.9f, 0.95f};
    static inline const Color FILL = Color{0.2f, 1.0f, 0.9f, 0.18f};

    explicit TriggerOverlay(World& world) : m_world(world) {}

    bool shown() const { return m_shown; }
    void SetShown(bool shown) { m_shown = shown; }

    void PollEvents() override;
    void Render() override;

    // Draws the outlines of the world's trigger colliders through the renderer's camera view.
    void Draw(Renderer& renderer);

private:
    void DrawCollider(Renderer& renderer, const Collider2D& collider);
    void DrawLine(Renderer& renderer, glm::vec2 from, glm::vec2 to);

    World& m_world;
    bool m_shown = false;
};

}  // namespace engine
