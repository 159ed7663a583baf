/*
 * Paints enabled trigger colliders over the frame as outlines, with a fill for boxes. PollEvents
 * flips the shown flag, Render checks it and passes the frame's renderer to Draw, and each shape
 * is then split into quads. Points are taken to screen space before lines are built, so line width
 * stays in pixels at any zoom.
 */
#include "engine/render/TriggerOverlay.h"

#include <array>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace engine {

void TriggerOverlay::PollEvents() {
    if (Input(m_world).GetKeyDown(Key::F3)) m_shown = !m_shown;
}

void TriggerOverlay::Render() {
    if (!m_shown) return;
    if (Renderer* renderer = RenderSystem::FrameRenderer(m_world)) Draw(*renderer);
}

void TriggerOverlay::Draw(Renderer& renderer) {
    for (const Collider2D* collider : m_world.FindObjectsOfType<Collider2D>()) {
        if (collider->isTrigger() && collider->enabled()) DrawCollider(renderer, *collider);
    }
}

void TriggerOverlay::DrawCollider(Renderer& renderer, const Collider2D& collider) {
    const glm::mat4& world = collider.transform()->localToWorldMatrix();
    const glm::mat3 toScreen = renderer.WorldToScreenMatrix();
    auto screen = [&](glm::vec2 local) {
        const glm::vec4 w = world * glm::vec4(local, 0.0f, 1.0f);
        return glm::vec2(toScreen * glm::vec3(w.x, w.y, 1.0f));
    };
    for (int i = 0; i < collider.shapeCount(); ++i) {
        const LocalShape2D shape = collider.shape(i);
        if (shape.kind == LocalShape2D::Kind::Box) {
            const glm::vec2 lo = shape.center - shape.halfSize;
            const glm::vec2 hi = shape.center + shape.halfSize;
            // The corners go round the box: neighbours share an edge, and corners 1 and 3 both
            // adjoin corner 0, as the fill's two axes require.
            const std::array<glm::vec2, 4> corners = {screen(lo), screen({hi.x, lo.y}), screen(hi),
                                                      screen({lo.x, hi.y})};
            // The box as an affine map of the unit square onto the screen.
            const glm::mat3 square(glm::vec3(corners[1] - corners[0], 0.0f),
                                   glm::vec3(corners[3] - corners[0], 0.0f), glm::vec3(corners[0], 1.0f));
            renderer.FillQuad(square, {0.0f, 0.0f, 1.0f, 1.0f}, FILL);
            for (std::size_t k = 0; k < corners.size(); ++k)
                DrawLine(renderer, corners[k], corners[(k + 1) % 4]);
            continue;
        }
        // Other shapes are drawn as a ring of chords. Each point passes through the collider's
        // transform, so uneven scaling gives an ellipse. With 24 segments a step is 15 degrees,
        // and the last one ends back at the start.
        glm::vec2 previous = screen(shape.center + glm::vec2(shape.radius, 0.0f));
        for (int k = 1; k <= CIRCLE_SEGMENTS; ++k) {
            const float angle = glm::two_pi<float>() * static_cast<float>(k) / CIRCLE_SEGMENTS;
            const glm::vec2 next =
                screen(shape.center + shape.radius * glm::vec2(std::cos(angle), std::sin(angle)));
            DrawLine(renderer, previous, next);
            previous = next;
        }
    }
}

void TriggerOverlay::DrawLine(Renderer& renderer, glm::vec2 from, glm::vec2 to) {
    const glm::vec2 along = to - from;
    const float length = glm::length(along);
    // A line without length has no direction, and the division below would be by zero.
    if (length <= 0) return;
    // From (0, 0) to (10, 0) at 2 pixels, across is (0, 2); starting half of it back centres the
    // band on the line, from y -1 to 1.
    const glm::vec2 across = glm::vec2(-along.y, along.x) / length * LINE_PIXELS;
    const glm::mat3 band(glm::vec3(along, 0.0f), glm::vec3(across, 0.0f),
                         glm::vec3(from - across * 0.5f, 1.0f));
    renderer.FillQuad(band, {0.0f, 0.0f, 1.0f, 1.0f}, OUTLINE);
}

}  // namespace engine
