#include "engine/sdk/consent/ConsentRuntime.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/sdk/consent/ConsentSimulation.h"
#include "engine/sdk/consent/ConsentStore.h"

namespace engine::consent {

ConsentRuntime::ConsentRuntime(World& world)
    : m_owner(world),
      m_store(world.services().Get<ConsentStore>()),
      m_simulation(world.services().Get<ConsentSimulation>()),
      m_callbacks("Consent", world.time()) {}

ConsentSettings& ConsentRuntime::settings() const {
    return m_simulation.settings();
}

ConsentRuntime::~ConsentRuntime() {
    // Callbacks may hold captures whose destructors reach back here; drop them first.
    m_callbacks.Clear();
    m_formClosed = nullptr;
    m_form.reset();
}

void ConsentRuntime::Post(double delay, std::function<void()> callback) {
    m_callbacks.Post(delay, std::move(callback));
}

void ConsentRuntime::OpenForm(ConsentFormOverlay::Kind kind, std::function<void(ConsentChoice)> closed) {
    m_form = std::make_unique<ConsentFormOverlay>(m_owner, kind, m_store.Read());
    m_formClosed = std::move(closed);
}

void ConsentRuntime::PollEvents() {
    TickForm();
    m_callbacks.RunDue();
}

void ConsentRuntime::TickForm() {
    ConsentChoice choice = ConsentChoice::None;
    if (!m_form || !m_form->Answered(choice)) return;
    // Cleared before anyone hears of it, so the handler may put the next form up at once.
    std::unique_ptr<ConsentFormOverlay> form = std::move(m_form);
    std::function<void(ConsentChoice)> closed = std::move(m_formClosed);
    m_formClosed = nullptr;
    form.reset();
    if (closed) Guarded([&] { closed(choice); });
}

}  // namespace engine::consent
