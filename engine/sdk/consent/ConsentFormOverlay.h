#pragma once

#include "engine/core/Ref.h"
#include "engine/sdk/consent/ConsentTypes.h"

namespace engine {
class Button;
class GameObject;
class World;
}  // namespace engine

namespace engine::consent {

// The two forms of the offline consent SDK, drawn on a canvas above every other one in the
// persistent scene: a backdrop that swallows the pointer, a panel with the question and the
// Accept / Decline buttons (the privacy options form adds Close, which keeps the answer as it
// is). Built from ordinary UI objects, so headless runs and scripts see and click them:
// /ConsentForm/Panel/Accept, /PrivacyOptionsForm/Panel/Close.
class ConsentFormOverlay {
public:
    enum class Kind { Consent, PrivacyOptions };

    static constexpr const char* CONSENT_OBJECT_NAME = "ConsentForm";
    static constexpr const char* PRIVACY_OBJECT_NAME = "PrivacyOptionsForm";
    static constexpr int SORTING_ORDER = 32500;

    // Builds the objects in `world` at once; `current` is the stored answer the privacy form names.
    ConsentFormOverlay(World& world, Kind kind, ConsentChoice current);
    ~ConsentFormOverlay();
    ConsentFormOverlay(const ConsentFormOverlay&) = delete;
    ConsentFormOverlay& operator=(const ConsentFormOverlay&) = delete;

    // After a turn of the UI: true once a button was pressed (or the form's objects are gone);
    // `choice` is the answer given, None for Close.
    bool Answered(ConsentChoice& choice) const;

    GameObject* root() const { return m_root.Get(); }

private:
    Ref<GameObject> m_root;
    Ref<Button> m_accept;
    Ref<Button> m_decline;
    Ref<Button> m_close;
    // Set from inside the UI's event raise; acted on in the SDK's own turn.
    bool m_pressed = false;
    ConsentChoice m_choice = ConsentChoice::None;
};

}  // namespace engine::consent
