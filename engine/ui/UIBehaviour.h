#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class RectTransform;

// The slot a UI component fills on its RectTransform; the first component of each kind wins.
enum class UIRole { None, Graphic, Selectable, CanvasGroup, Mask, LayoutGroup, Canvas, Count };

// Base of the UI components: each lives on an object with a RectTransform (added when missing)
// and tells it about itself, so the layout pass finds graphics, groups and masks without
// searching components every frame. Subclasses that override Awake or OnDestroy call these.
class UIBehaviour : public Behaviour {
public:
    // Before Awake (an object never active yet) this is whatever RectTransform the object has.
    RectTransform* rectTransform() const;

    void Awake() override;
    void OnDestroy() override;

    // The slot this kind of component takes on its RectTransform.
    virtual UIRole role() const { return UIRole::None; }

private:
    Ref<RectTransform> m_rect;
};

}  // namespace engine
