#pragma once

#include <functional>

#include "engine/sdk/consent/ConsentTypes.h"

namespace engine {
class World;
}

namespace engine::consent {

// The forms of the offline consent SDK of a world (ConsentFormOverlay draws them). The callbacks
// arrive on the main loop once the form is dismissed, or at once (a turn later) when none is
// shown.
class ConsentForm {
public:
    // Shows the consent form when the last update found consent Required; the answer is stored.
    // Errors: the consent information was never updated, or another form is up.
    static void LoadAndShowConsentFormIfRequired(World& world,
                                                 std::function<void(const FormError*)> onDismissed);
    // Shows the privacy options form, where the user may change the stored answer. Errors: the
    // entry point is not Required, or another form is up.
    static void ShowPrivacyOptionsForm(World& world, std::function<void(const FormError*)> onDismissed);
};

}  // namespace engine::consent
