/*
 * Drives the consent flow from scene start: set the privacy button, request a consent update, show
 * the form if one is required, then let AdsManager load an ad if the SDK permits it. The steps
 * after the request sit in nested SDK callbacks, so each begins only when the one before has
 * reported. The privacy button is set again after the consent form, the options form and a reset,
 * since these can change what the SDK requires.
 */
#include "game/Manager/AdsManager/UMPManager.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/sdk/consent/ConsentForm.h"
#include "engine/sdk/consent/ConsentInformation.h"
#include "engine/ui/Button.h"
#include "game/Manager/AdsManager/AdsManager.h"
#include "game/Manager/AdsManager/PrivacyOptions.h"

namespace game {

namespace consent = engine::consent;

void UMPManager::Start() {
    // This first call uses the status the SDK already holds; the consent form's callback sets the
    // button again once the request has gone through.
    UpdatePrivacyButton();
    RequestConsent();
    // The click handlers hold a Ref and test it instead of capturing a bare `this`, so a click
    // after this manager is destroyed does nothing.
    const engine::Ref<UMPManager> self(this);
    if (_privacyButton) {
        m_privacyClick = _privacyButton->clicked.Add([self] {
            if (self) self->ShowPrivacyOptionsForm();
        });
    }
    if (_resetButton) {
        m_resetClick = _resetButton->clicked.Add([self] {
            if (self) self->ResetConsentInformation();
        });
    }
}

void UMPManager::OnDestroy() {
    Singleton<UMPManager>::OnDestroy();
    // A token of 0 means Start added no handler, for example because the button was not assigned.
    // The button is tested as well, since it may be destroyed before this manager.
    if (_privacyButton && m_privacyClick) _privacyButton->clicked.Remove(m_privacyClick);
    if (_resetButton && m_resetClick) _resetButton->clicked.Remove(m_resetClick);
}

void UMPManager::UpdatePrivacyButton() {
    privacyStatusRequired = PrivacyOptions::UpdateButton(world(), _privacyButton.Get());
}

void UMPManager::RequestConsent() {
    consent::ConsentDebugSettings debugSettings;
    if (enableUMPTest) {
        // The reset has to come before the update below, so that the test request starts without
        // stored consent. Outside test mode the debug settings go out with their defaults.
        consent::ConsentInformation::Reset(world());
        UpdatePrivacyButton();
        debugSettings.debugGeography = consent::DebugGeography::EEA;
        debugSettings.testDeviceHashedIds = {TEST_DEVICE_HASHED_ID};
    }
    consent::ConsentRequestParameters request;
    request.tagForUnderAgeOfConsent = false;
    request.consentDebugSettings = debugSettings;

    const engine::Ref<UMPManager> self(this);
    // The SDK's callbacks run in this world's frame, so the world outlives them.
    engine::World& world = this->world();
    consent::ConsentInformation::Update(world, request,
                                        [&world, self](const consent::FormError* updateError) {
                                            // A failed update ends the chain here: no form is
                                            // shown and this flow does not reach LoadAd.
                                            if (updateError) {
                                                engine::Log::Error(updateError->message);
                                                return;
                                            }
                                            consent::ConsentForm::LoadAndShowConsentFormIfRequired(
                                                world, [&world, self](const consent::FormError* formError) {
                                                    // The button is set before the error check, so it
                                                    // follows the SDK even when the form failed. Only
                                                    // this step needs the manager; if it was destroyed
                                                    // meanwhile, the ad step still runs through the
                                                    // captured world.
                                                    if (self) self->UpdatePrivacyButton();
                                                    if (formError) {
                                                        engine::Log::Error(formError->message);
                                                        return;
                                                    }
                                                    if (consent::ConsentInformation::CanRequestAds(world))
                                                        AdsManager::Instance(world)->LoadAd();
                                                });
                                        });
}

void UMPManager::ShowPrivacyOptionsForm() {
    PrivacyOptions::ShowForm(world(), [self = engine::Ref<UMPManager>(this)] {
        if (self) self->UpdatePrivacyButton();
    });
}

void UMPManager::ResetConsentInformation() {
    PrivacyOptions::Reset(world());
    UpdatePrivacyButton();
}

TRICKSTEP_REGISTER_COMPONENT(UMPManager) {
    type.Field("IsPersistence", &UMPManager::IsPersistence)
        .Field("enableUMPTest", &UMPManager::enableUMPTest)
        .Field("_privacyButton", &UMPManager::_privacyButton)
        .Field("_resetButton", &UMPManager::_resetButton)
        .Method("UpdatePrivacyButton", &UMPManager::UpdatePrivacyButton)
        .Method("ShowPrivacyOptionsForm", &UMPManager::ShowPrivacyOptionsForm)
        .Method("ResetConsentInformation", &UMPManager::ResetConsentInformation);
}

}  // namespace game
