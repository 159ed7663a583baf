/*
 * Links a UI component to its object's RectTransform, attaching in Awake and detaching in
 * OnDestroy.
 */
#include "engine/ui/UIBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* UIBehaviour::rectTransform() const {
    if (RectTransform* rect = m_rect.Get()) return rect;
    return gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
}

void UIBehaviour::Awake() {
    m_rect = RectTransform::Of(*gameObject());
    m_rect->Attach(*this);
}

void UIBehaviour::OnDestroy() {
    // The reference can be empty by now, so it is checked first.
    if (RectTransform* rect = m_rect.Get()) rect->Detach(*this);
    m_rect.Reset();
}

}  // namespace engine
