/*
 * Keeps each world's list of enabled renderables and decides the order they are drawn in. OnEnable
 * appends to the list in the world's local storage and OnDisable removes in constant time through
 * the index each renderable stores, which leaves the list unordered. SortForDrawing gives a list
 * its fixed order again. Sorting layers are read from JSON as a name or an integer.
 */
#include "engine/render/Renderable.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "engine/core/World.h"

namespace engine {
namespace {

// A name's position is its layer value, so "Default" has to stay at index 1 to match
// SortingLayer::DEFAULT.
constexpr std::array<std::string_view, 8> LAYER_NAMES = {"Background", "Default", "Ground",  "Objects",
                                                         "Traps",      "Player",  "Effects", "Foreground"};
// Process-wide, as a renderable is made before it joins a world: only the order of one world's
// renderables among themselves is read, and counting on from another world's keeps that order.
std::atomic<std::uint64_t> g_nextSequence{0};

// A world's enabled renderables.
struct Renderables {
    std::vector<Renderable*> enabled;
};

}  // namespace

int SortingLayer::NameToValue(std::string_view name) {
    for (std::size_t i = 0; i < LAYER_NAMES.size(); ++i) {
        if (LAYER_NAMES[i] == name) return static_cast<int>(i);
    }
    return -1;
}

bool FieldCodec<SortingLayer>::Read(const nlohmann::json& value, SortingLayer& out, LoadContext& ctx) {
    if (value.is_number_integer()) {
        // Taken as it is, even outside 0 to 7, so data can draw before or after the named layers.
        out.value = value.get<int>();
        return true;
    }
    if (value.is_string()) {
        const int v = SortingLayer::NameToValue(value.get<std::string>());
        if (v >= 0) {
            out.value = v;
            return true;
        }
    }
    ctx.Error(
        "expected a sorting layer (Background, Default, Ground, Objects, Traps, Player, Effects, "
        "Foreground) or a number");
    return false;
}

// Relaxed order is enough, as no other data is published through the counter.
Renderable::Renderable() : m_sequence(g_nextSequence.fetch_add(1, std::memory_order_relaxed) + 1) {}

Renderable::~Renderable() {
    // Takes a renderable destroyed while enabled out of the list, which would otherwise keep a
    // dangling pointer; does nothing once disabled.
    Renderable::OnDisable();
}

void Renderable::OnEnable() {
    if (m_activeIn) return;
    m_activeIn = &world().Local<Renderables>().enabled;
    m_activeIndex = m_activeIn->size();
    m_activeIn->push_back(this);
}

void Renderable::OnDisable() {
    if (!m_activeIn) return;
    auto& list = *m_activeIn;
    // The last entry fills the gap: removing A from [A, B, C] leaves [C, B] with C's index set to
    // 0. When this is itself the last entry, the index is written back to it, so the reset has to
    // come afterwards.
    list[m_activeIndex] = list.back();
    list[m_activeIndex]->m_activeIndex = m_activeIndex;
    list.pop_back();
    m_activeIn = nullptr;
    m_activeIndex = SIZE_MAX;
}

const std::vector<Renderable*>& Renderable::Active(World& world) {
    return world.Local<Renderables>().enabled;
}

void Renderable::SortForDrawing(std::vector<Renderable*>& list) {
    std::sort(list.begin(), list.end(), [](const Renderable* a, const Renderable* b) {
        if (a->sortingLayer.value != b->sortingLayer.value)
            return a->sortingLayer.value < b->sortingLayer.value;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // Numbers are unique, so no tie is left to std::sort, which is not stable and could swap
        // overlapping sprites between frames.
        return a->m_sequence < b->m_sequence;
    });
}

}  // namespace engine
