/*
 * Runs the drawing steps of a world's frame. PostLateUpdate advances the cameras, Render takes the
 * main camera's view, opens a renderer frame and draws the renderables in view, and EndOfFrame
 * closes it. The steps share m_frameOpen: while it is set FrameRenderer hands out the renderer,
 * and without it EndOfFrame does nothing.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderable.h"

namespace engine {
RenderSystem::RenderSystem(Renderer* renderer) : m_renderer(renderer) {}

RenderSystem::~RenderSystem() {
    // A system destroyed between Render and EndOfFrame still ends the frame it opened.
    if (m_frameOpen && m_renderer) m_renderer->EndFrame();
}

Renderer* RenderSystem::FrameRenderer(const World& world) {
    const RenderSystem* system = world.FindSubsystem<RenderSystem>();
    return system && system->m_frameOpen ? system->m_renderer : nullptr;
}

void RenderSystem::PostLateUpdate() {
    const float dt = world()->time().deltaTime();
    for (Camera* camera : Camera::AllCameras(*world())) {
        if (!camera->IsDestroyed()) camera->Advance(dt);
    }
}

void RenderSystem::Render() {
    if (!drawing()) return;
    Camera* camera = Camera::main(*world());
    // Set before drawing, since DrawWorld culls through this view; without a main camera a default
    // view is used.
    m_renderer->SetView(camera ? camera->View() : CameraView{});
    const Color top = camera ? camera->backgroundColor : Color::Black();
    m_renderer->BeginFrame(top, camera && camera->backgroundGradient ? camera->backgroundBottomColor : top);
    m_frameOpen = true;
    DrawWorld(*m_renderer);
    onDrawOverlay.Raise(*m_renderer);
}

void RenderSystem::DrawWorld(Renderer& renderer) {
    // Cull against the output rectangle in world units, then sort what is left.
    const glm::ivec2 out = renderer.OutputSize();
    const glm::vec3 a = renderer.ScreenToWorld({0.0f, 0.0f});
    const glm::vec3 b = renderer.ScreenToWorld(glm::vec2(out));
    // Screen y runs down and world y up, so the two corners are sorted per axis.
    const glm::vec2 viewMin = glm::min(glm::vec2(a), glm::vec2(b));
    const glm::vec2 viewMax = glm::max(glm::vec2(a), glm::vec2(b));
    m_scratch.clear();
    for (Renderable* r : Renderable::Active(*world())) {
        if (r->IsDestroyed()) continue;
        glm::vec2 lo, hi;
        if (!r->WorldBounds(lo, hi)) continue;
        if (hi.x < viewMin.x || lo.x > viewMax.x || hi.y < viewMin.y || lo.y > viewMax.y) continue;
        m_scratch.push_back(r);
    }
    Renderable::SortForDrawing(m_scratch);
    for (Renderable* r : m_scratch) r->Draw(renderer);
}

void RenderSystem::EndOfFrame() {
    if (!m_frameOpen) return;
    // Cleared before the renderer check, so a frame does not stay open when the renderer was set
    // to null meanwhile.
    m_frameOpen = false;
    if (!m_renderer) return;
    m_renderer->EndFrame();
    m_drawnLastFrame = m_renderer->drawCount();
}

}  // namespace engine
