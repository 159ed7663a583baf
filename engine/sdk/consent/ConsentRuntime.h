#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/sdk/SdkCallbacks.h"
#include "engine/core/World.h"
#include "engine/sdk/consent/ConsentFormOverlay.h"
#include "engine/sdk/consent/ConsentTypes.h"

namespace engine::consent {

// The offline consent SDK of one world: the status the last update found, the queue that
// delivers every SDK callback on the main loop, and the one form that may be up. It takes its
// turn when platform events are polled (step 1 of the frame), on real time, so updates and forms
// go on while the game is paused. ConsentInformation and ConsentForm are its public face.
class ConsentRuntime final : public Subsystem {
public:
    // The runtime of the current world, made and registered with it on first use.
    static ConsentRuntime& Current();
    static ConsentRuntime* CurrentOrNull();

    ~ConsentRuntime() override;
    ConsentRuntime(const ConsentRuntime&) = delete;
    ConsentRuntime& operator=(const ConsentRuntime&) = delete;

    // Runs `callback` in a later turn, once `delay` real seconds have passed (0: the next turn).
    // One that throws is logged and the others still run.
    void Post(double delay, std::function<void()> callback);

    ConsentStatus consentStatus = ConsentStatus::Unknown;
    PrivacyOptionsRequirementStatus privacyStatus = PrivacyOptionsRequirementStatus::Unknown;

    // Puts a form up; `closed` gets the answer (None when the form was closed without one) in the
    // turn after a button was pressed, once the form's objects are on their way out.
    void OpenForm(ConsentFormOverlay::Kind kind, std::function<void(ConsentChoice)> closed);
    bool FormShowing() const { return m_form != nullptr; }
    ConsentFormOverlay* form() const { return m_form.get(); }

    void PollEvents() override;

    // Runs an SDK callback, turning an exception into one error line.
    void Guarded(const std::function<void()>& callback) const { m_callbacks.Guarded(callback); }

private:
    explicit ConsentRuntime(const Time& time) : m_callbacks("Consent", time) {}
    void TickForm();

    SdkCallbacks m_callbacks;

    std::unique_ptr<ConsentFormOverlay> m_form;
    std::function<void(ConsentChoice)> m_formClosed;
};

}  // namespace engine::consent
