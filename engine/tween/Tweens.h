#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {

// The tween manager of one world. It is made on first use (Tweens::Of(world)), takes its turn
// at step 5 of the frame, and goes away with that world, so each new world starts empty.
//
// Tweens run on game time by default (time scale 0 freezes them) or on real time on request.
// A tween reads its start value when its delay is over. A tween on a target that is destroyed
// ends silently: the setter is not called again and OnComplete does not run. The default ease is
// OutQuad. Records are pooled, so a steady frame allocates nothing; callbacks are stored once,
// when they are set. Callbacks may make or kill tweens, their own included; a tween made inside
// a callback takes its first step in the next frame.
class Tweens final : public Subsystem {
public:
    template <typename T>
    using Getter = std::function<T()>;
    template <typename T>
    using Setter = std::function<void(const T&)>;

    // The manager of `world`, made and registered with it on first use.
    static Tweens& Of(World& world) { return world.Own<Tweens>(); }

    explicit Tweens(World& world);
    ~Tweens() override;
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Tweens the value behind getter/setter to `end` over `duration` seconds. `target` may be
    // null; when it is not, the tween dies with it and Kill(target) finds it.
    Tween To(Object* target, Getter<float> getter, Setter<float> setter, float end, float duration);
    Tween To(Object* target, Getter<glm::vec2> getter, Setter<glm::vec2> setter, glm::vec2 end,
             float duration);
    Tween To(Object* target, Getter<glm::vec3> getter, Setter<glm::vec3> setter, glm::vec3 end,
             float duration);
    Tween To(Object* target, Getter<Color> getter, Setter<Color> setter, Color end, float duration);

    // Calls `callback` after `seconds` of game time (or real time).
    Tween DelayedCall(float seconds, std::function<void()> callback, bool realtime = false);

    // Ends every tween on `target`; with `complete` each jumps to its end and calls OnComplete.
    // Returns how many were running.
    int Kill(const Object* target, bool complete = false);
    void Kill(Tween tween, bool complete = false);
    void KillAll(bool complete = false);

    int ActiveCount() const;
    bool IsTweening(const Object* target) const;

    void AdvanceTweens() override;

private:
    friend class Tween;

    template <typename T>
    struct Channel {
        Getter<T> get;
        Setter<T> set;
        T from{};
        T to{};
    };
    using Values =
        std::variant<std::monostate, Channel<float>, Channel<glm::vec2>, Channel<glm::vec3>, Channel<Color>>;

    struct Record {
        std::uint64_t id = 0;  // 0 while the slot is free
        std::uint32_t slot = 0;
        bool killed = false;  // over; the slot is freed once no callback is running
        bool started = false;
        bool realtime = false;
        bool hasTarget = false;
        const Object* targetKey = nullptr;
        Ref<Object> target;
        Values values;
        std::function<void()> onStart;
        std::function<void()> onUpdate;
        std::function<void()> onComplete;
        Ease ease = Ease::OutQuad;
        LoopType loopType = LoopType::Restart;
        int loops = 1;
        std::int64_t cycle = 0;
        float duration = 0;
        float delay = 0;
        float time = 0;  // into the current cycle
        std::uint64_t bornPass = 0;
    };

    // Keeps slots alive while callbacks run; the outermost scope frees what was killed.
    class BusyScope {
    public:
        explicit BusyScope(Tweens& owner) : m_owner(owner) { ++m_owner.m_busy; }
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        Tweens& m_owner;
    };

    template <typename T>
    Tween Make(Object* target, Getter<T>&& getter, Setter<T>&& setter, T end, float duration);
    Record& Allocate(Object* target);
    Record* Find(const Tween& tween);
    const Record* Find(const Tween& tween) const;
    Tween HandleOf(const Record& record) const { return Tween(m_self, record.slot, record.id); }

    void Step(Record& record, float dt);
    void ReadStart(Record& record);
    // Sets the value for the eased fraction `t`; false if the target is gone (the tween ended).
    bool Apply(Record& record, float t);
    bool TargetGone(const Record& record) const { return record.hasTarget && !record.target; }
    void Finish(Record& record, bool complete);
    void End(Record& record);
    void Fire(const std::function<void()>& callback, const char* which);
    void FreeKilled();

    // What handles reach the manager through; cleared when it goes, so a handle kept longer is
    // inert.
    std::shared_ptr<Tweens*> m_self;
    std::vector<std::unique_ptr<Record>> m_records;
    std::vector<std::uint32_t> m_free;
    std::vector<std::uint32_t> m_killed;
    std::uint64_t m_pass = 0;
    int m_busy = 0;
    bool m_freeing = false;
};

// The manager of `world`, in the style game code calls it.
inline Tween DelayedCall(World& world, float seconds, std::function<void()> callback, bool realtime = false) {
    return Tweens::Of(world).DelayedCall(seconds, std::move(callback), realtime);
}
// Safe from OnDestroy while the world is being torn down: it never makes a manager.
inline int KillTweens(World& world, const Object* target, bool complete = false) {
    Tweens* tweens = world.FindSubsystem<Tweens>();
    return tweens ? tweens->Kill(target, complete) : 0;
}

}  // namespace engine
