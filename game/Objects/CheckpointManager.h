#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

// The parent of a level's checkpoint flags; remembers the last one passed in the preferences
// ("LatestCheckpointIndex", shared by every level).
class CheckpointManager : public engine::Behaviour {
public:
    static inline const std::string PREF_LATEST_CHECKPOINT_INDEX = "LatestCheckpointIndex";

    // The checkpoint positions in level order. Left empty, it is filled on creation with this
    // object's transform and all its descendants in hierarchy order (this one first, index 0).
    std::vector<engine::Ref<engine::Transform>> CheckPoints;
    // Index into CheckPoints of the last checkpoint passed; 0 means none.
    int latestCheckpointIndex = 0;
    engine::Ref<engine::Transform> InitCheckpoint;

    // Stores the index of `point` in CheckPoints (-1 when it is not there).
    void SetLatestCheckpoint(engine::Transform* point);
    // Null when the stored index does not fit this level's list (another level wrote it).
    engine::Transform* GetLatestCheckPoint() const;
    bool hasPassedAnyCheckPoints() const { return latestCheckpointIndex > 0; }
    void ClearCheckpoints();

    void Awake() override;
};

}  // namespace game
