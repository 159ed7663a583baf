/*
 * Both forms take the same path: wait out the simulated latency in the runtime's queue, check the
 * status there, open an overlay, then store the answer and report the dismissal. State is shared
 * through the world's ConsentRuntime, so an information update has to finish first; until then
 * both calls end in an error. Later ad requests depend on what is written here.
 */
#include "engine/sdk/consent/ConsentForm.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/sdk/consent/ConsentRuntime.h"
#include "engine/sdk/consent/ConsentSimulation.h"
#include "engine/sdk/consent/ConsentStore.h"

namespace engine::consent {
namespace {

using Callback = std::function<void(const FormError*)>;

// An empty callback is allowed, and a null error means the flow ended normally.
void Report(const Callback& callback, const FormError* error) {
    if (callback) callback(error);
}

// The error lives on this stack frame, so a callback that needs it later must copy it rather than
// keep the pointer.
void Fail(const Callback& callback, int code, const char* message) {
    const FormError error{code, message};
    Report(callback, &error);
}

}  // namespace

void ConsentForm::LoadAndShowConsentFormIfRequired(World& world, Callback onDismissed) {
    ConsentRuntime& runtime = world.Own<ConsentRuntime>();
    // The checks run inside the posted callback, so they judge the status of that later turn, not
    // of the moment of the call.
    runtime.Post(runtime.settings().latency, [&runtime, onDismissed] {
        if (runtime.consentStatus == ConsentStatus::Unknown) {
            Fail(onDismissed, ERROR_CODE_NOT_UPDATED, "Consent information has not been updated");
            return;
        }
        // NotRequired and Obtained both count as success without a form.
        if (runtime.consentStatus != ConsentStatus::Required) {
            Report(onDismissed, nullptr);
            return;
        }
        // OpenForm replaces the current form and its handler, so without this check the first
        // caller would never hear of its dismissal.
        if (runtime.FormShowing()) {
            Fail(onDismissed, ERROR_CODE_FORM_SHOWING, "A consent form is already showing");
            return;
        }
        Log::Info("Consent: showing the consent form");
        runtime.OpenForm(ConsentFormOverlay::Kind::Consent, [&runtime, onDismissed](ConsentChoice choice) {
            // None arrives here when the form's objects vanished unanswered; the status then stays
            // Required and the form can be asked for again.
            if (choice != ConsentChoice::None) {
                runtime.store().Write(choice);
                runtime.consentStatus = ConsentStatus::Obtained;
                Log::Info("Consent: the user {} the consent form", ConsentStore::ChoiceName(choice));
            }
            // Declining is reported as null too, so callers learn whether ads are allowed from
            // CanRequestAds, not from the error.
            Report(onDismissed, nullptr);
        });
    });
}

void ConsentForm::ShowPrivacyOptionsForm(World& world, Callback onDismissed) {
    ConsentRuntime& runtime = world.Own<ConsentRuntime>();
    runtime.Post(runtime.settings().latency, [&runtime, onDismissed] {
        // An Unknown status, before any update, fails here as well.
        if (runtime.privacyStatus != PrivacyOptionsRequirementStatus::Required) {
            Fail(onDismissed, ERROR_CODE_NOT_REQUIRED, "Privacy options form is not required");
            return;
        }
        if (runtime.FormShowing()) {
            Fail(onDismissed, ERROR_CODE_FORM_SHOWING, "A consent form is already showing");
            return;
        }
        runtime.OpenForm(ConsentFormOverlay::Kind::PrivacyOptions, [&runtime,
                                                                    onDismissed](ConsentChoice choice) {
            if (choice != ConsentChoice::None) {
                runtime.store().Write(choice);
                // The status may still be Required if the user came here without answering the
                // consent form; an answer given here settles both.
                runtime.consentStatus = ConsentStatus::Obtained;
                Log::Info("Consent: the user {} in the privacy options", ConsentStore::ChoiceName(choice));
            }
            Report(onDismissed, nullptr);
        });
    });
}

}  // namespace engine::consent
