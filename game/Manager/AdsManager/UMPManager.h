#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/Utilities/Singleton.h"

namespace engine {
class Button;
}

namespace game {

// Asks the consent SDK for the user's privacy consent when its scene starts, shows the consent
// form where one is required, and has the ad service initialise the networks again once ads may
// be requested. Its scene may give it a privacy-options button (usable only where the SDK asks
// for such an entry point) and a button that forgets the stored consent.
class UMPManager : public Singleton<UMPManager> {
public:
    // The build's test device, as the SDK hashes it; named in the request in test mode.
    static constexpr const char* TEST_DEVICE_HASHED_ID = "6A1F0C3E9B2D47A88E5C1D3B7F90A2C4";

    // Test mode: forget stored consent at every start and pretend to be in the EEA.
    bool enableUMPTest = false;
    engine::Ref<engine::Button> _privacyButton;
    engine::Ref<engine::Button> _resetButton;
    // The SDK requires a privacy-options entry point.
    bool privacyStatusRequired = false;

    void UpdatePrivacyButton();
    void ShowPrivacyOptionsForm();
    void ResetConsentInformation();

    void Start() override;
    void OnDestroy() override;

private:
    void RequestConsent();

    engine::Event<>::Token m_privacyClick = 0;
    engine::Event<>::Token m_resetClick = 0;
};

}  // namespace game
