/*
 * Collects changed transforms for a reader that takes them in batches; each transform's m_listed
 * flag says whether it is in the list.
 */
#include "engine/core/TransformWatch.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace engine {

void TransformWatch::Watch(Transform& transform) {
    transform.m_watch = this;
    if (transform.hasChanged) List(transform);
}

void TransformWatch::TakeChanged(std::vector<Transform*>& out) {
    out.clear();
    out.swap(m_changed);
    // Clearing the flags lets the next change list the transform again.
    for (Transform* t : out) t->m_listed = false;
}

void TransformWatch::List(Transform& transform) {
    if (transform.m_listed) return;
    transform.m_listed = true;
    m_changed.push_back(&transform);
}

void TransformWatch::Forget(Transform& transform) {
    std::erase(m_changed, &transform);
    transform.m_listed = false;
}

}  // namespace engine
