#include "engine/core/TypeMap.h"

namespace engine {

TypeMap::~TypeMap() {
    while (!m_slots.empty()) {
        // Out of the list before it goes, so nothing its destructor asks for finds it.
        const Slot last = m_slots.back();
        m_slots.pop_back();
        last.destroy(last.object);
    }
}

void TypeMap::Put(Slot slot) {
    for (Slot& existing : m_slots) {
        if (existing.key != slot.key) continue;
        void* old = existing.object;
        auto destroy = existing.destroy;
        existing = slot;
        destroy(old);
        return;
    }
    m_slots.push_back(slot);
}

}  // namespace engine
