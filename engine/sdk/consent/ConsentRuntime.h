#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/sdk/SdkCallbacks.h"
#include "engine/sdk/consent/ConsentFormOverlay.h"
#include "engine/sdk/consent/ConsentTypes.h"

namespace engine::consent {

class ConsentSimulation;
class ConsentStore;
struct ConsentSettings;

// The offline consent SDK of one world: the status the last update found, the queue that
// delivers every SDK callback on the main loop, and the one form that may be up. It takes its
// turn when platform events are polled (step 1 of the frame), on real time, so updates and forms
// go on while the game is paused. ConsentInformation and ConsentForm are its public face; a
// world makes its runtime on first use (world.Own<ConsentRuntime>()), on the run's stored answer
// and settings.
class ConsentRuntime final : public Subsystem {
public:
    explicit ConsentRuntime(World& world);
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

    ConsentStore& store() const { return m_store; }
    ConsentSettings& settings() const;
    World& owner() const { return m_owner; }

    // Runs an SDK callback, turning an exception into one error line.
    void Guarded(const std::function<void()>& callback) const { m_callbacks.Guarded(callback); }

private:
    void TickForm();

    World& m_owner;
    ConsentStore& m_store;
    ConsentSimulation& m_simulation;

    SdkCallbacks m_callbacks;

    std::unique_ptr<ConsentFormOverlay> m_form;
    std::function<void(ConsentChoice)> m_formClosed;
};

}  // namespace engine::consent
