/*
 * Searches the children depth first and detaches the tagged player it meets, without looking
 * inside the player.
 */
#include "game/Objects/ReleasePlayer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/Utilities/Constants.h"

namespace game {

void ReleasePlayer(engine::GameObject& piece) {
    engine::Transform* root = piece.transform();
    for (int i = 0; i < root->childCount(); ++i) {
        engine::GameObject* child = root->GetChild(i)->gameObject();
        if (child->CompareTag(Constants::TAG_PLAYER)) {
            // Return follows at once because detaching changes the child list this loop is
            // indexing.
            child->transform()->SetParent(nullptr, true);
            return;
        }
        ReleasePlayer(*child);
    }
}

}  // namespace game
