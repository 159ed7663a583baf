#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine {

class Renderer;

// Which band of the draw order a renderer belongs to. In data: a name from the list below or
// a number (higher draws later).
struct SortingLayer {
    int value = DEFAULT;

    static constexpr int DEFAULT = 1;
    // "Background", "Default", "Ground", "Objects", "Traps", "Player", "Effects", "Foreground".
    static int NameToValue(std::string_view name);  // -1 for an unknown name
    bool operator==(const SortingLayer&) const = default;
};

template <>
struct FieldCodec<SortingLayer> {
    static bool Read(const nlohmann::json& value, SortingLayer& out, LoadContext& ctx);
};

// Something the world draws: sprite renderers, tile maps, particle systems. Enabled ones are
// drawn every drawn frame by sorting layer, then sorting order, then creation.
class Renderable : public Behaviour {
public:
    SortingLayer sortingLayer;
    int sortingOrder = 0;

    ~Renderable() override;
    void OnEnable() override;
    void OnDisable() override;

    virtual void Draw(Renderer& renderer) = 0;
    // World-space bounds, for culling against the camera; false when there is nothing to draw.
    virtual bool WorldBounds(glm::vec2& min, glm::vec2& max) const = 0;

    std::uint64_t creationSequence() const { return m_sequence; }
    // The world's enabled renderables, in no particular order.
    static const std::vector<Renderable*>& Active(World& world);
    // Sorts `list` into draw order.
    static void SortForDrawing(std::vector<Renderable*>& list);

protected:
    Renderable();

private:
    std::uint64_t m_sequence;
    // The enabled renderables of the world it joined, and its place there, while it is one.
    std::vector<Renderable*>* m_activeIn = nullptr;
    std::size_t m_activeIndex = SIZE_MAX;
};

}  // namespace engine
