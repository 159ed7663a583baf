#include "game/Objects/ItemCollector.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/store/Preferences.h"
#include "engine/ui/Text.h"
#include "game/Audio/AudioManager.h"
#include "game/Utilities/SaturatingAdd.h"

namespace game {

TRICKSTEP_REGISTER_COMPONENT(ItemCollector) {
    type.Field("cherries", &ItemCollector::cherries).Field("cherriesText", &ItemCollector::cherriesText);
}

void ItemCollector::Start() {
    cherries = world().prefs().GetInt(PREF_FOODS, cherries);
}

void ItemCollector::OnTriggerEnter2D(engine::Collider2D& other) {
    engine::GameObject* cherry = other.gameObject();
    // A cherry already taken this step (touched twice) counts once.
    if (!cherry->CompareTag(TAG_CHERRY) || cherry->IsDestroyed()) return;
    if (AudioManager* audio = AudioManager::Instance(world())) audio->PlaySound(AudioType::itemCollect);
    engine::Destroy(cherry);
    // Counted on from the stored fruit, not the copy read at the start: the fruit trade of the
    // same scene spends from the key, and the copy plus one would hand the spent fruit back.
    cherries = SaturatingAdd(world().prefs().GetInt(PREF_FOODS, cherries), 1);
    world().prefs().SetInt(PREF_FOODS, cherries);
}

}  // namespace game
