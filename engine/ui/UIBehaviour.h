#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class RectTransform;

// Base of the UI components: each lives on an object with a RectTransform (added when missing)
// and tells it about itself, so the layout pass finds graphics, groups and masks without
// searching components every frame. Subclasses that override Awake or OnDestroy call these.
class UIBehaviour : public Behaviour {
public:
    // Before Awake (an object never active yet) this is whatever RectTransform the object has.
    RectTransform* rectTransform() const;

    void Awake() override;
    void OnDestroy() override;

private:
    Ref<RectTransform> m_rect;
};

}  // namespace engine
