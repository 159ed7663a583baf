/*
 * Maps checkpoint transforms to list positions and keeps the position of the last one passed both
 * in memory and in the preferences. Awake fills the list if needed and reads the stored index;
 * SetLatestCheckpoint and ClearCheckpoints write both copies together.
 */
#include "game/Objects/CheckpointManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/store/Preferences.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(CheckpointManager) {
    type.Field("CheckPoints", &CheckpointManager::CheckPoints)
        .Field("latestCheckpointIndex", &CheckpointManager::latestCheckpointIndex)
        .Field("InitCheckpoint", &CheckpointManager::InitCheckpoint)
        .Method("ClearCheckpoints", &CheckpointManager::ClearCheckpoints);
}

namespace {

// Parent before children, depth first: a root with children A and B, where A has a child A1, gives
// root 0, A 1, A1 2, B 3. Reordering the hierarchy therefore changes what a stored index points
// to.
void CollectTransforms(engine::Transform& root, std::vector<engine::Ref<engine::Transform>>& out) {
    out.emplace_back(&root);
    for (int i = 0; i < root.childCount(); ++i) CollectTransforms(*root.GetChild(i), out);
}

}  // namespace

void CheckpointManager::Awake() {
    if (CheckPoints.empty()) CollectTransforms(*transform(), CheckPoints);
    latestCheckpointIndex = world().prefs().GetInt(PREF_LATEST_CHECKPOINT_INDEX, 0);
}

void CheckpointManager::SetLatestCheckpoint(engine::Transform* point) {
    int index = -1;
    for (std::size_t i = 0; i < CheckPoints.size(); ++i) {
        // The null test keeps a null `point` from matching an empty entry in the list.
        if (point && CheckPoints[i] == point) {
            index = static_cast<int>(i);
            break;
        }
    }
    latestCheckpointIndex = index;
    world().prefs().SetInt(PREF_LATEST_CHECKPOINT_INDEX, index);
}

engine::Transform* CheckpointManager::GetLatestCheckPoint() const {
    // Index 0 passes this test, so with no checkpoint passed the first entry is returned, not
    // null.
    if (latestCheckpointIndex < 0 || static_cast<std::size_t>(latestCheckpointIndex) >= CheckPoints.size()) {
        return nullptr;
    }
    return CheckPoints[static_cast<std::size_t>(latestCheckpointIndex)].Get();
}

void CheckpointManager::ClearCheckpoints() {
    latestCheckpointIndex = 0;
    world().prefs().SetInt(PREF_LATEST_CHECKPOINT_INDEX, 0);
}

}  // namespace game
