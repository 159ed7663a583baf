#pragma once

#include <vector>

namespace engine {

class Transform;

// The watched transforms that moved, or whose object changed layer, since they were last handed
// over: what a system mirroring poses elsewhere (the physics) must look at again, instead of
// looking at everything it mirrors every step. A transform is listed once until handed over, and
// leaves the list when it goes first. The watch must outlive the transforms it watches.
class TransformWatch {
public:
    TransformWatch() = default;
    TransformWatch(const TransformWatch&) = delete;
    TransformWatch& operator=(const TransformWatch&) = delete;

    // From now on `transform` is listed when it changes; at once when it changed since the
    // last time its `hasChanged` was cleared.
    void Watch(Transform& transform);
    // Moves the listed transforms into `out` (cleared first) and starts a new list.
    void TakeChanged(std::vector<Transform*>& out);

private:
    friend class Transform;
    void List(Transform& transform);
    void Forget(Transform& transform);

    std::vector<Transform*> m_changed;
};

}  // namespace engine
