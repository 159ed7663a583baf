#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Services;
}

namespace replayfind {

// A level as the search sees it, read once from its template in a world of its own: where the
// character starts, which places its box fits in (open, solid or deadly), and which places touch
// the finish. Cells are CELL units square and cover the play camera's wide view; a cell stands for
// the character's box centred on it.
class LevelMap {
public:
    static constexpr float CELL = 0.25f;
    enum class Ground : std::uint8_t { Open, Solid, Deadly };

    // Loads Prefabs/Levels/Level_N from the assets folder in use; empty, with `error`, when the
    // template does not load or lacks its descriptor, spawn point or finish.
    // The level as the templates of `services`' assets folder build it.
    static std::optional<LevelMap> Load(engine::Services& services, int level, std::string& error);

    // The template's root object, as it appears under the play scene's level container.
    const std::string& rootName() const { return m_rootName; }
    glm::vec2 spawn() const { return m_spawn; }
    glm::vec2 finishCenter() const { return m_finishCenter; }
    const std::vector<int>& finishCells() const { return m_finishCells; }
    // Something tagged "Enemy" is in the level, so the sword is worth swinging.
    bool hasEnemies() const { return m_hasEnemies; }

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The cell holding `point`, or -1 outside the map.
    int CellAt(glm::vec2 point) const;
    glm::vec2 CenterOf(int cell) const;
    Ground GroundAt(int cell) const { return m_ground[cell]; }
    // Open cells within `radius` of `point`.
    std::vector<int> OpenCellsNear(glm::vec2 point, float radius) const;
    // A jump from the ground below (or beside) can reach this cell: a ground jump and an air
    // jump rise about 3.8 units. Everywhere on a level whose jump flips gravity.
    bool WithinJump(int cell) const { return m_withinJump[cell] != 0; }

private:
    void MeasureJumpReach(bool gravityFlips);

    std::string m_rootName;
    glm::vec2 m_spawn{0.0f};
    glm::vec2 m_finishCenter{0.0f};
    int m_width = 0, m_height = 0;
    std::vector<Ground> m_ground;
    std::vector<std::uint8_t> m_withinJump;
    std::vector<int> m_finishCells;
    bool m_hasEnemies = false;
};

}  // namespace replayfind
