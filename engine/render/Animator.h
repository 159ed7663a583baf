#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/AnimatorController.h"

namespace engine {

class SpriteRenderer;

// Plays an AnimatorController on its object. Each LateUpdate it advances the current state's
// clip (firing clip events whose time was passed, once per pass), applies the clip's curves,
// then takes at most one transition whose conditions hold: "Any" transitions first, then the
// current state's, in file order. A transition on a trigger consumes it, so one SetTrigger
// takes its transition once; a trigger whose "Any" transition leads to the state already
// playing is consumed too (firing "run" every frame while running is harmless). A one-shot clip
// left before its end is finished first: its curves take their end values (a sword the swing
// drew is put away when a jump cuts the swing short), its remaining events do not fire. Enabling
// the animator starts over in the default state.
class Animator final : public Behaviour {
public:
    AnimatorControllerRef controller;
    float speed = 1;
    bool useUnscaledTime = false;  // keeps animating while the game is paused
    // Where in its clip the default state starts, as a fraction of the clip (0..1): copies of
    // one looping object out of step with each other.
    float cycleOffset = 0;

    void OnEnable() override;
    void LateUpdate() override;

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Jumps to a state at once (its clip from the start).
    void Play(std::string_view state);
    // Advances by `dt` seconds of animation time (LateUpdate does it with the frame time).
    void Advance(float dt);

    const std::string& currentStateName() const;
    bool IsInState(std::string_view state) const { return currentStateName() == state; }
    // Time in the current state divided by its clip's length (1 = one pass).
    float normalizedTime() const;

    // Run as the file that holds it loads: every clip event and call curve of the controller
    // reaches a component that takes its call.
    bool CheckBindings(std::string& error);

    // Registered for data: void(std::string) members.
    void SetTriggerByName(const std::string& name) { SetTrigger(name); }
    void ResetTriggerByName(const std::string& name) { ResetTrigger(name); }
    void PlayByName(const std::string& name) { Play(name); }

private:
    int Parameter(std::string_view name, AnimatorParameterType type) const;
    void EnterState(int state);
    // Applies the current one-shot clip at its end when it has not got there.
    void FinishCutClip();
    void StartPartWay();
    void Bind();
    void Apply();
    // The sprite renderer of curve `curve`'s target, found again when the hierarchy changes.
    SpriteRenderer* RendererOf(std::size_t curve);
    bool ConditionsHold(const AnimatorTransition& t) const;
    bool TryTransition();
    void ConsumeTriggers(const AnimatorTransition& t);
    void FireEvents(const AnimationClip& clip, float from, float to);

    const AnimatorController* m_bound = nullptr;
    std::vector<float> m_values;               // by parameter; triggers and bools are 0 or 1
    std::vector<Ref<GameObject>> m_targets;    // by curve of the current clip
    std::vector<float> m_called;               // by curve: the value a call curve last passed on
    std::vector<SpriteRenderer*> m_renderers;  // by curve: its target's, at m_renderersVersion
    std::uint64_t m_renderersVersion = 0;
    std::uint64_t m_entries = 0;  // bumped by every state entry
    bool m_fresh = false;         // the state was just entered: events at time 0 are still due
    int m_state = -1;
    float m_time = 0;       // seconds into the current pass of the clip
    float m_totalTime = 0;  // seconds in the state
};

}  // namespace engine
