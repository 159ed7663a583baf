#include "game/Manager/AdsManager/PrivacyOptions.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/sdk/consent/ConsentForm.h"
#include "engine/sdk/consent/ConsentInformation.h"
#include "engine/ui/Button.h"

namespace game::PrivacyOptions {

namespace consent = engine::consent;

bool Required() {
    return consent::ConsentInformation::GetPrivacyOptionsRequirementStatus() ==
           consent::PrivacyOptionsRequirementStatus::Required;
}

bool UpdateButton(engine::Button* button) {
    const bool required = Required();
    if (button) button->interactable = required;
    return required;
}

void ShowForm(std::function<void()> dismissed) {
    engine::Log::Info("Showing privacy options form.");
    consent::ConsentForm::ShowPrivacyOptionsForm(
        [dismissed = std::move(dismissed)](const consent::FormError* error) {
            if (error)
                engine::Log::Error("Error showing privacy options form with error: {}", error->message);
            if (dismissed) dismissed();
        });
}

void Reset() {
    consent::ConsentInformation::Reset();
}

}  // namespace game::PrivacyOptions
