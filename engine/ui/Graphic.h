#pragma once

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class Renderer;

// Something drawn in a canvas, in the order of the object tree (later siblings on top). A
// graphic with raycastTarget is what the pointer hits; a transparent one still does.
class Graphic : public UIBehaviour {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    // The multiplier a selectable's colour transition puts on top of `color`.
    const Color& tint() const { return m_tint; }
    void SetTint(const Color& tint) { m_tint = tint; }
    // color x tint, with the alpha of the canvas groups above multiplied in.
    Color DrawColor(float groupAlpha) const;

    // Draws the graphic in its RectTransform's box. Called by the canvas, clip already set.
    virtual void Draw(Renderer& renderer, const Color& drawColor) = 0;
    // A drawn frame passed it over because a mask hides it entirely (a list entry scrolled out of
    // sight); what it keeps only for drawing may go.
    virtual void Culled() {}
    // True for a cut-out: inside a mask it shows only where the mask does not, so the canvas draws
    // it around the mask's box instead of within it.
    virtual bool DrawsOutsideMask() const { return false; }

    UIRole role() const override { return UIRole::Graphic; }

private:
    Color m_tint = Color::White();
};

}  // namespace engine
