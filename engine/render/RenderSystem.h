#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace engine {

class Renderable;

// The world's turn at the camera and the picture. After LateUpdate it moves every enabled camera
// (follow, then noise); then, on a frame that is drawn, it paints the main camera's view of every
// enabled renderable in draw order and raises onDrawOverlay (screen-space UI draws there or in a
// Subsystem added after this one). The frame stays open for drawing until EndOfFrame, which
// paints it (after the frame's destroys: the frame's list keeps what it draws alive); the app
// presents or takes a screenshot after World::Frame returns.
//
// Without a renderer, or with drawing switched off (headless), nothing is painted.
class RenderSystem final : public Subsystem {
public:
    explicit RenderSystem(Renderer* renderer = nullptr);
    ~RenderSystem() override;

    // The renderer drawing the world's open frame: from the render system's Render until its
    // EndOfFrame, else null (a headless frame that nobody looks at draws nothing).
    static Renderer* FrameRenderer(const World& world);

    void SetRenderer(Renderer* renderer) { m_renderer = renderer; }
    Renderer* renderer() const { return m_renderer; }
    // Headless runs draw only the frame a screenshot is taken of.
    void SetDrawing(bool drawing) { m_drawing = drawing; }
    bool drawing() const { return m_drawing && m_renderer; }

    void PostLateUpdate() override;
    void Render() override;
    void EndOfFrame() override;

    // Draws the world now (what Render does on a drawn frame).
    void DrawWorld(Renderer& renderer);

    // Screen-space drawing after the world, while the frame is open.
    Event<Renderer&> onDrawOverlay;
    // Quads in the picture last painted.
    int drawnLastFrame() const { return m_drawnLastFrame; }

private:
    Renderer* m_renderer;
    bool m_drawing = true;
    bool m_frameOpen = false;
    int m_drawnLastFrame = 0;
    std::vector<Renderable*> m_scratch;
};

}  // namespace engine
