#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/tween/Ease.h"

namespace engine {

class Object;
class Tweens;

// How a looping tween starts its next cycle: from the start value again, or back the other way.
enum class LoopType { Restart, Yoyo };

// A weak handle to a running tween or delayed call. Once the tween has finished or was killed,
// every call on the handle does nothing and IsActive() is false. The setters are meant for the
// frame the tween was made in, before it starts:
//     DOMove(transform(), target, 0.5f).SetEase(Ease::OutBack).OnComplete([this] { Land(); });
// A handle resolves through the manager that made it, and does nothing once that manager is gone.
// A callback may kill or complete its own tween, but must not replace itself (OnUpdate setting a
// new OnUpdate) while it runs.
class Tween {
public:
    Tween() = default;

    // Still running or waiting for its delay; false once finished, killed, or its target is gone.
    bool IsActive() const;

    Tween SetEase(Ease ease) const;
    // An unknown name logs one error and keeps the current ease.
    Tween SetEase(std::string_view name) const;
    // `loops` whole cycles (1 = play once); -1 loops forever and never completes.
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
    Tween SetDelay(float seconds) const;
    // true: runs on unscaled real time, so it keeps going while the game is paused.
    Tween SetUpdate(bool realtime) const;
    // Ties the tween to an object: it ends with it and Kill(target) finds it.
    Tween SetTarget(Object* target) const;

    // Once, when the delay is over and the start value has been read.
    Tween OnStart(std::function<void()> callback) const;
    // After each change of the value.
    Tween OnUpdate(std::function<void()> callback) const;
    // Once, after the final value was set.
    Tween OnComplete(std::function<void()> callback) const;

    // Ends the tween; with `complete` it first jumps to its final value and calls OnComplete.
    void Kill(bool complete = false) const;
    void Complete() const { Kill(true); }

    bool operator==(const Tween&) const = default;

private:
    friend class Tweens;
    Tween(std::shared_ptr<Tweens*> owner, std::uint32_t slot, std::uint64_t id)
        : m_owner(std::move(owner)), m_slot(slot), m_id(id) {}
    Tweens* owner() const { return m_owner ? *m_owner : nullptr; }
    // Runs `edit` on the live record behind this handle, if any.
    template <typename Edit>
    Tween Change(Edit&& edit) const;

    std::shared_ptr<Tweens*> m_owner;
    std::uint32_t m_slot = 0;
    std::uint64_t m_id = 0;  // 0 never names a tween
};

}  // namespace engine
