/*
 * Runs delayed callbacks and one consent form for the current World, as a subsystem made on first
 * use. PollEvents drives both: it first closes an answered form and reports the choice, then runs
 * the callbacks that are due. Handlers may post callbacks or open another form from inside a call,
 * so state is taken out of the members before a handler runs.
 */
#include "engine/platform/consent/ConsentRuntime.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/consent/ConsentStore.h"

namespace engine::consent {
namespace {

// Slack for rounding, so a callback due a hair after now does not wait another turn.
constexpr double DUE_EPSILON = 1e-6;

}  // namespace

ConsentRuntime& ConsentRuntime::Current() {
    World& world = World::Current();
    if (ConsentRuntime* found = world.FindSubsystem<ConsentRuntime>()) return *found;
    return *static_cast<ConsentRuntime*>(
        world.AddSubsystem(std::unique_ptr<Subsystem>(new ConsentRuntime())));
}

ConsentRuntime* ConsentRuntime::CurrentOrNull() {
    // Unlike Current(), this never creates the subsystem.
    World* world = World::CurrentOrNull();
    return world ? world->FindSubsystem<ConsentRuntime>() : nullptr;
}

ConsentRuntime::~ConsentRuntime() {
    // Callbacks may hold captures whose destructors reach back here; drop them first.
    m_pending.clear();
    m_formClosed = nullptr;
    m_form.reset();
}

void ConsentRuntime::Post(double delay, std::function<void()> callback) {
    // A negative delay counts as none. The order number breaks ties between equal due times and
    // marks what was posted in an earlier turn.
    m_pending.push_back(
        {Time::realtimeSinceStartup() + (delay > 0 ? delay : 0), m_nextOrder++, std::move(callback)});
}

void ConsentRuntime::OpenForm(ConsentFormOverlay::Kind kind, std::function<void(ConsentChoice)> closed) {
    m_form = std::make_unique<ConsentFormOverlay>(kind, ConsentStore::Read());
    m_formClosed = std::move(closed);
}

void ConsentRuntime::PollEvents() {
    // Runs before the callback limit is taken, so what the form's handler posts without delay
    // still runs in this turn.
    TickForm();
    RunDueCallbacks(Time::realtimeSinceStartup());
}

void ConsentRuntime::Guarded(const std::function<void()>& callback) {
    // An exception is logged and swallowed, so one failing callback does not keep the others from
    // running.
    try {
        callback();
    } catch (const std::exception& e) {
        Log::Error("Consent SDK callback threw: {}", e.what());
    } catch (...) {
        Log::Error("Consent SDK callback threw an unknown exception");
    }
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

void ConsentRuntime::RunDueCallbacks(double now) {
    // Only what was posted before this turn: a callback posting with no delay runs next turn.
    const std::uint64_t limit = m_nextOrder;
    while (true) {
        // The size stands for nothing found. The list is searched afresh each time because a
        // callback may have added to it; the earliest due time wins, even if it was posted later.
        std::size_t best = m_pending.size();
        for (std::size_t i = 0; i < m_pending.size(); ++i) {
            const Pending& p = m_pending[i];
            if (p.order >= limit || p.due > now + DUE_EPSILON) continue;
            if (best == m_pending.size() || p.due < m_pending[best].due ||
                (p.due == m_pending[best].due && p.order < m_pending[best].order)) {
                best = i;
            }
        }
        if (best == m_pending.size()) return;
        // Moved out and erased before the call, since a callback that posts can reallocate the
        // list.
        std::function<void()> callback = std::move(m_pending[best].callback);
        m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(best));
        Guarded(callback);
    }
}

}  // namespace engine::consent
