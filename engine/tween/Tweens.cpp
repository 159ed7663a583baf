/*
 * Advances the tweens of one world from a pool of records that handles name by slot and id.
 * AdvanceTweens passes the frame's time to Step, which uses up the delay, reads the start value,
 * counts cycles and applies the eased value, or hands a tween that is over to Finish. End marks a
 * record as over, and its slot is emptied and reused only when the outermost BusyScope closes, so
 * a Record& stays usable while callbacks run.
 */
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// Ids are unique across every manager of the process, so a handle kept past its world can never
// name a tween of the next one: process-wide for that, and atomic for worlds on two threads.
std::atomic<std::uint64_t> g_nextId{0};

template <typename T>
T Mix(const T& from, const T& to, float t) {
    return from + (to - from) * t;
}
// As a non-template match this overload wins over the template above, so colours are blended by
// Lerp.
Color Mix(const Color& from, const Color& to, float t) {
    return Lerp(from, to, t);
}

}  // namespace

Tweens::BusyScope::~BusyScope() {
    // Scopes nest when a callback calls back into the manager; only at zero does no caller up the
    // stack still use a record.
    if (--m_owner.m_busy == 0) m_owner.FreeKilled();
}

Tweens::Tweens(World&) : m_self(std::make_shared<Tweens*>(this)) {}

Tweens::~Tweens() {
    // Callbacks may hold captures whose destructors reach back here; drop them before the pool.
    for (auto& record : m_records) *record = Record{};
    *m_self = nullptr;
}

Tweens::Record& Tweens::Allocate(Object* target) {
    std::uint32_t slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(m_records.size());
        // Each record has its own allocation, so a Record& held by a running Step survives the
        // vector growing when a callback makes a tween.
        m_records.push_back(std::make_unique<Record>());
    }
    Record& r = *m_records[slot];
    r.slot = slot;
    // fetch_add returns the old count, so the first id is 1 and 0 stays free to mark an empty
    // slot.
    r.id = g_nextId.fetch_add(1, std::memory_order_relaxed) + 1;
    // AdvanceTweens skips records that carry its current pass number. A tween made between passes
    // carries the previous number and so steps in the next pass.
    r.bornPass = m_pass;
    if (target) {
        r.hasTarget = true;
        r.targetKey = target;
        r.target = target;
    }
    return r;
}

template <typename T>
Tween Tweens::Make(Object* target, Getter<T>&& getter, Setter<T>&& setter, T end, float duration) {
    Record& r = Allocate(target);
    r.values = Channel<T>{std::move(getter), std::move(setter), T{}, end};
    r.duration = duration;
    return HandleOf(r);
}

Tween Tweens::To(Object* target, Getter<float> getter, Setter<float> setter, float end, float duration) {
    return Make<float>(target, std::move(getter), std::move(setter), end, duration);
}
Tween Tweens::To(Object* target, Getter<glm::vec2> getter, Setter<glm::vec2> setter, glm::vec2 end,
                 float duration) {
    return Make<glm::vec2>(target, std::move(getter), std::move(setter), end, duration);
}
Tween Tweens::To(Object* target, Getter<glm::vec3> getter, Setter<glm::vec3> setter, glm::vec3 end,
                 float duration) {
    return Make<glm::vec3>(target, std::move(getter), std::move(setter), end, duration);
}
Tween Tweens::To(Object* target, Getter<Color> getter, Setter<Color> setter, Color end, float duration) {
    return Make<Color>(target, std::move(getter), std::move(setter), end, duration);
}

// The record keeps its empty channel, so ReadStart and Apply have no value to move; the call is
// just a duration that ends in onComplete.
Tween Tweens::DelayedCall(float seconds, std::function<void()> callback, bool realtime) {
    Record& r = Allocate(nullptr);
    r.duration = seconds;
    r.realtime = realtime;
    r.onComplete = std::move(callback);
    return HandleOf(r);
}

Tweens::Record* Tweens::Find(const Tween& tween) {
    if (tween.m_id == 0 || tween.m_slot >= m_records.size()) return nullptr;
    Record& r = *m_records[tween.m_slot];
    // A reused slot has a new id, so an old handle fails here. A record that is over fails too,
    // even while its slot waits to be freed.
    return r.id == tween.m_id && !r.killed ? &r : nullptr;
}

const Tweens::Record* Tweens::Find(const Tween& tween) const {
    return const_cast<Tweens*>(this)->Find(tween);
}

// Exceptions stop here, so a throwing OnUpdate neither ends its tween nor keeps Finish from
// calling OnComplete. The scope keeps the callback alive while it runs, even if it kills its own
// tween.
void Tweens::Fire(const std::function<void()>& callback, const char* which) {
    if (!callback) return;
    BusyScope busy(*this);
    try {
        callback();
    } catch (const std::exception& e) {
        Log::Error("Tween {} callback threw: {}", which, e.what());
    } catch (...) {
        Log::Error("Tween {} callback threw an unknown exception", which);
    }
}

void Tweens::ReadStart(Record& r) {
    std::visit(
        [](auto& channel) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(channel)>, std::monostate>) {
                if (channel.get) channel.from = channel.get();
            }
        },
        r.values);
}

bool Tweens::Apply(Record& r, float t) {
    // Checked right before the setter, because OnStart or the getter may have destroyed the target
    // earlier in the same step.
    if (TargetGone(r)) {
        End(r);
        return false;
    }
    std::visit(
        [t](auto& channel) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(channel)>, std::monostate>) {
                if (channel.set) channel.set(Mix(channel.from, channel.to, t));
            }
        },
        r.values);
    return true;
}

void Tweens::End(Record& r) {
    // Listing a slot twice would put it in the free list twice, and two tweens would then share
    // one record.
    if (r.killed) return;
    r.killed = true;
    m_killed.push_back(r.slot);
    if (m_busy == 0) FreeKilled();
}

void Tweens::FreeKilled() {
    // Destroying a callback may destroy captures that call back in; the list can grow meanwhile,
    // and the loop below picks up what they add.
    if (m_freeing) return;
    m_freeing = true;
    for (std::size_t i = 0; i < m_killed.size(); ++i) {
        const std::uint32_t slot = m_killed[i];
        Record cleared;
        // The slot is empty and back in the free list before the old contents are destroyed at the
        // end of the round, so a capture's destructor that makes a tween can already reuse it.
        std::swap(*m_records[slot], cleared);
        m_free.push_back(slot);
    }
    m_killed.clear();
    m_freeing = false;
}

void Tweens::Step(Record& r, float dt) {
    if (!r.started) {
        if (r.delay > dt) {
            r.delay -= dt;
            return;
        }
        // The part of the step beyond the delay counts for the tween: with 0.1 s of delay left and
        // a step of 0.25 s, it starts 0.15 s in.
        dt -= r.delay;
        r.delay = 0;
        r.started = true;
        ReadStart(r);
        Fire(r.onStart, "OnStart");
        // OnStart can kill its own tween, and going on would still move the value.
        if (r.killed) return;
    }

    r.time += dt;
    // Finishing here at once also keeps the divisions below from a zero divisor.
    bool done = r.duration <= 0;
    if (!done && r.time >= r.duration) {
        // One long step can cover several cycles: with a duration of 0.5 and a time of 1.2, whole
        // is 2, so the count rises by 2 and 0.2 s carry over.
        const double whole = std::floor(static_cast<double>(r.time) / r.duration);
        if (r.loops >= 0 && static_cast<double>(r.cycle) + whole >= r.loops) {
            done = true;
        } else {
            // Forever only needs the direction of travel, so the count stays small.
            r.cycle = r.loops < 0 ? (r.cycle + static_cast<std::int64_t>(std::fmod(whole, 2.0))) % 2
                                  : r.cycle + static_cast<std::int64_t>(whole);
            r.time = static_cast<float>(r.time - whole * r.duration);
            // Should rounding still leave a full duration, the cycle starts at 0, which keeps the
            // linear fraction below 1.
            if (r.time >= r.duration) r.time = 0;
        }
    }
    if (done) {
        Finish(r, true);
        return;
    }
    // Cycles count from 0, so odd ones run back. A quarter into cycle 1, the linear fraction 0.25
    // becomes 0.75 before easing.
    const bool backwards = r.loopType == LoopType::Yoyo && r.cycle % 2 == 1;
    const float linear = r.time / r.duration;
    if (!Apply(r, Evaluate(r.ease, backwards ? 1.0f - linear : linear))) return;
    Fire(r.onUpdate, "OnUpdate");
}

void Tweens::Finish(Record& r, bool complete) {
    if (r.killed) return;
    // A gone target ends silently, and its getter must not run either.
    if (!complete || TargetGone(r)) {
        End(r);
        return;
    }
    // Keeps the record in its slot past End, since both callbacks below are still read from it.
    BusyScope busy(*this);
    // A yoyo that plays an even number of cycles ends where it began.
    const bool endsAtStart = r.loopType == LoopType::Yoyo && r.loops > 0 && r.loops % 2 == 0;
    // A tween completed during its delay has not read its start value yet, and a yoyo that ends
    // there needs it.
    if (!r.started) {
        r.started = true;
        ReadStart(r);
    }
    if (!Apply(r, endsAtStart ? 0.0f : 1.0f)) return;
    // Marked over before the callbacks, so a Kill or Complete from inside them cannot run it twice.
    End(r);
    Fire(r.onUpdate, "OnUpdate");
    Fire(r.onComplete, "OnComplete");
}

void Tweens::AdvanceTweens() {
    BusyScope busy(*this);
    ++m_pass;
    const float scaled = world()->time().deltaTime();
    const float real = world()->time().unscaledDeltaTime();
    // By index, and nothing is freed while busy: tweens made by callbacks carry this pass and
    // wait for the next one.
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        Record& r = *m_records[i];
        if (r.id == 0 || r.killed || r.bornPass == m_pass) continue;
        if (TargetGone(r)) {
            End(r);
            continue;
        }
        const float dt = r.realtime ? real : scaled;
        // With no time passing, a tween neither starts nor updates, so even one of zero duration
        // waits.
        if (dt <= 0) continue;
        // Fire already holds back what callbacks throw. Ending the tween here stops a failing
        // getter or setter from throwing again next frame, and the other tweens still get their
        // step.
        try {
            Step(r, dt);
        } catch (const std::exception& e) {
            Log::Error("A tween's getter or setter threw: {}; the tween ends", e.what());
            End(r);
        } catch (...) {
            Log::Error("A tween's getter or setter threw; the tween ends");
            End(r);
        }
    }
}

int Tweens::Kill(const Object* target, bool complete) {
    if (!target) return 0;
    BusyScope busy(*this);
    int count = 0;
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        Record& r = *m_records[i];
        // The key is compared as an address and not followed, so the match does not depend on the
        // reference still resolving.
        if (r.id == 0 || r.killed || !r.hasTarget || r.targetKey != target) continue;
        ++count;
        Finish(r, complete);
    }
    return count;
}

void Tweens::Kill(Tween tween, bool complete) {
    if (Record* r = Find(tween)) {
        BusyScope busy(*this);
        Finish(*r, complete);
    }
}

void Tweens::KillAll(bool complete) {
    BusyScope busy(*this);
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        Record& r = *m_records[i];
        if (r.id != 0 && !r.killed) Finish(r, complete);
    }
}

// Tweens waiting for their delay and delayed calls count too; those whose target is gone do not,
// even before a pass has ended them.
int Tweens::ActiveCount() const {
    return static_cast<int>(std::count_if(m_records.begin(), m_records.end(), [this](const auto& r) {
        return r->id != 0 && !r->killed && !TargetGone(*r);
    }));
}

bool Tweens::IsTweening(const Object* target) const {
    return target && std::any_of(m_records.begin(), m_records.end(), [&](const auto& r) {
               return r->id != 0 && !r->killed && r->targetKey == target && !TargetGone(*r);
           });
}

}  // namespace engine
