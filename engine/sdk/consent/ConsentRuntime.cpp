#include "engine/sdk/consent/ConsentRuntime.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/sdk/consent/ConsentStore.h"

namespace engine::consent {
namespace {


}  // namespace

ConsentRuntime& ConsentRuntime::Current() {
    World& world = World::Current();
    if (ConsentRuntime* found = world.FindSubsystem<ConsentRuntime>()) return *found;
    return *static_cast<ConsentRuntime*>(
        world.AddSubsystem(std::unique_ptr<Subsystem>(new ConsentRuntime(world.time()))));
}

ConsentRuntime* ConsentRuntime::CurrentOrNull() {
    World* world = World::CurrentOrNull();
    return world ? world->FindSubsystem<ConsentRuntime>() : nullptr;
}

ConsentRuntime::~ConsentRuntime() {
    // Callbacks may hold captures whose destructors reach back here; drop them first.
    m_callbacks.Clear();
    m_formClosed = nullptr;
    m_form.reset();
}

void ConsentRuntime::Post(double delay, std::function<void()> callback) { m_callbacks.Post(delay, std::move(callback)); }

void ConsentRuntime::OpenForm(ConsentFormOverlay::Kind kind, std::function<void(ConsentChoice)> closed) {
    m_form = std::make_unique<ConsentFormOverlay>(kind, ConsentStore::Read());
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
