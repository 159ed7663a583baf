/*
 * Passes privacy requests straight to the consent SDK of the given world and keeps no state, so
 * each answer reflects what the SDK holds at the moment of the call.
 */
#include "game/Manager/AdsManager/PrivacyOptions.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/sdk/consent/ConsentForm.h"
#include "engine/sdk/consent/ConsentInformation.h"
#include "engine/ui/Button.h"

namespace game::PrivacyOptions {

namespace consent = engine::consent;

bool Required(engine::World& world) {
    return consent::ConsentInformation::GetPrivacyOptionsRequirementStatus(world) ==
           consent::PrivacyOptionsRequirementStatus::Required;
}

bool UpdateButton(engine::World& world, engine::Button* button) {
    const bool required = Required(world);
    if (button) button->interactable = required;
    return required;
}

void ShowForm(engine::World& world, std::function<void()> dismissed) {
    engine::Log::Info("Showing privacy options form.");
    consent::ConsentForm::ShowPrivacyOptionsForm(
        world, [dismissed = std::move(dismissed)](const consent::FormError* error) {
            // An error is only logged and does not stop the sequence: `dismissed` runs after
            // success and failure alike. An empty function is skipped, because calling one would
            // throw std::bad_function_call.
            if (error)
                engine::Log::Error("Error showing privacy options form with error: {}", error->message);
            if (dismissed) dismissed();
        });
}

void Reset(engine::World& world) {
    consent::ConsentInformation::Reset(world);
}

}  // namespace game::PrivacyOptions
