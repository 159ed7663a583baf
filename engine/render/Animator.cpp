/*
 * Plays an animator controller's states: each LateUpdate advances the clip time, fires the events
 * passed, writes the curves to their targets and then tries one transition. OnEnable binds the
 * controller and resets parameters, so the parameter setters work only after it. Entering a state
 * resolves its curve targets into arrays that run parallel to the clip's curves. Events and curve
 * calls can run game code that changes the state or destroys the object, so the entry counter and
 * the destroyed flag are checked after them.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {

// Bounds how many times a looping clip's events are replayed in one long step.
constexpr int MAX_PASSES_PER_STEP = 64;

const AnimationKey* StepKey(const std::vector<AnimationKey>& keys, float t) {
    // Keys must be non-empty and sorted by time. Before the first key its value is used; after
    // that, the last key at or before t holds.
    const AnimationKey* found = &keys.front();
    for (const AnimationKey& k : keys) {
        if (k.time > t) break;
        found = &k;
    }
    return found;
}

glm::vec4 Linear(const std::vector<AnimationKey>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    // Keys at times 1 and 3 with values 0 and 10 give 2.5 at t = 1.5. Two keys at the same time
    // make a jump: the earlier value holds at that time, and the later one starts the next
    // segment. Outside the keys the end values hold.
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const AnimationKey& a = keys[i - 1];
            const AnimationKey& b = keys[i];
            const float span = b.time - a.time;
            const float k = span > 0 ? (t - a.time) / span : 1.0f;
            return a.value + (b.value - a.value) * k;
        }
    }
    return keys.back().value;
}

}  // namespace

int Animator::Parameter(std::string_view name, AnimatorParameterType type) const {
    if (!m_bound) return -1;
    const int index = m_bound->FindParameter(name);
    // A parameter of another type counts as not found, so SetBool cannot write a float.
    if (index < 0 || m_bound->parameters[static_cast<std::size_t>(index)].type != type) return -1;
    return index;
}

void Animator::OnEnable() {
    m_bound = controller.get();
    // Without this, EnterState below would treat the state from before the disable as a clip being
    // cut and write its end pose.
    m_state = -1;
    if (!m_bound) return;
    m_values.clear();
    for (const AnimatorParameter& p : m_bound->parameters) m_values.push_back(p.defaultValue);
    std::size_t most = 0;
    for (const AnimationClip& clip : m_bound->clips) {
        most = std::max(most, clip.curves.size());
        for (const AnimationCurve& curve : clip.curves) {
            if (!curve.path.empty() && !gameObject()->FindChild(curve.path)) {
                // Only a warning: Apply skips curves whose target is missing.
                Log::Warning("Animator on {}: clip {} animates \"{}\", which is not there",
                             gameObject()->Path(), clip.name, curve.path);
            }
        }
    }
    // Room for the clip with the most curves, so later state changes do not reallocate these
    // arrays.
    m_targets.reserve(most);
    m_called.reserve(most);
    EnterState(m_bound->defaultState);
    StartPartWay();
    Apply();
}

void Animator::StartPartWay() {
    const int clip = m_bound->states[static_cast<std::size_t>(m_state)].clip;
    if (cycleOffset <= 0 || clip < 0) return;
    // Events before the starting point are skipped, as if that part of the clip had played.
    m_time = m_totalTime =
        std::fmod(cycleOffset, 1.0f) * m_bound->clips[static_cast<std::size_t>(clip)].length;
    // A whole offset lands on 0, and events at time 0 must still fire then.
    m_fresh = m_time == 0;
}

void Animator::LateUpdate() {
    const float dt = useUnscaledTime ? world().time().unscaledDeltaTime() : world().time().deltaTime();
    // This speed multiplies with the state's own speed and its speed parameter, which Advance
    // applies.
    Advance(dt * speed);
}

void Animator::EnterState(int state) {
    // Has to come first, as it needs the old state, time and targets that the lines below replace.
    FinishCutClip();
    m_state = state;
    m_time = 0;
    m_totalTime = 0;
    // Changes even when the same state is entered again, which comparing state numbers would miss.
    ++m_entries;
    m_fresh = true;
    Bind();
}

void Animator::FinishCutClip() {
    if (!m_bound || m_state < 0) return;
    const AnimatorState& current = m_bound->states[static_cast<std::size_t>(m_state)];
    if (current.clip < 0) return;
    const AnimationClip& clip = m_bound->clips[static_cast<std::size_t>(current.clip)];
    // A clip that plays once and is left early is put at its last pose, so a fade cut half way
    // does not leave its target half faded. Its remaining events are not fired; looping clips stay
    // as they are.
    if (clip.loop || m_time >= clip.length) return;
    m_time = clip.length;
    Apply();
}

void Animator::Bind() {
    m_targets.clear();
    m_called.clear();
    m_renderers.clear();
    // Zero makes RendererOf look the renderers up again for the new targets.
    m_renderersVersion = 0;
    const AnimatorState& state = m_bound->states[static_cast<std::size_t>(m_state)];
    if (state.clip < 0) return;
    for (const AnimationCurve& curve : m_bound->clips[static_cast<std::size_t>(state.clip)].curves) {
        m_targets.emplace_back(curve.path.empty() ? gameObject() : gameObject()->FindChild(curve.path));
        // NaN differs from every number, so a call curve makes its first call whatever its value
        // is.
        m_called.push_back(std::numeric_limits<float>::quiet_NaN());
        m_renderers.push_back(nullptr);
    }
}

SpriteRenderer* Animator::RendererOf(std::size_t curve) {
    const World* world = gameObject()->worldOrNull();
    const std::uint64_t version = world ? world->hierarchyVersion() : 0;
    // One change of the hierarchy refreshes the whole array, as components may have come or gone
    // on any target. Without a world there is no version to trust, so each call looks them up.
    if (m_renderersVersion != version || version == 0) {
        m_renderersVersion = version;
        for (std::size_t i = 0; i < m_renderers.size(); ++i) {
            GameObject* target = m_targets[i].Get();
            m_renderers[i] = target ? target->GetComponent<SpriteRenderer>() : nullptr;
        }
    }
    return m_renderers[curve];
}

void Animator::Apply() {
    if (!m_bound || m_state < 0) return;
    const AnimatorState& state = m_bound->states[static_cast<std::size_t>(m_state)];
    if (state.clip < 0) return;
    const AnimationClip& clip = m_bound->clips[static_cast<std::size_t>(state.clip)];
    // The second bound guards against a target array shorter than the clip's curves.
    for (std::size_t i = 0; i < clip.curves.size() && i < m_targets.size(); ++i) {
        GameObject* target = m_targets[i].Get();
        if (!target) continue;
        const AnimationCurve& curve = clip.curves[i];
        Transform* t = target->transform();
        switch (curve.property) {
            case AnimatedProperty::Sprite:
                if (auto* sr = RendererOf(i)) sr->sprite = StepKey(curve.keys, m_time)->sprite;
                break;
            case AnimatedProperty::LocalPosition: {
                const glm::vec3 v(Linear(curve.keys, m_time));
                // A value that has not changed is not written, so a still curve leaves the
                // transform alone.
                if (t->localPosition() != v) t->SetLocalPosition(v);
                break;
            }
            case AnimatedProperty::LocalScale: {
                const glm::vec3 v(Linear(curve.keys, m_time));
                if (t->localScale() != v) t->SetLocalScale(v);
                break;
            }
            case AnimatedProperty::LocalEulerAngles:
                // Each angle is interpolated as a plain number: from 350 to 10 it passes through
                // 180 and not through 0.
                t->SetLocalEulerAngles(glm::vec3(Linear(curve.keys, m_time)));
                break;
            case AnimatedProperty::Alpha:
                if (auto* sr = RendererOf(i)) sr->color.a = Linear(curve.keys, m_time).x;
                break;
            case AnimatedProperty::Color:
                if (auto* sr = RendererOf(i)) {
                    const glm::vec4 c = Linear(curve.keys, m_time);
                    sr->color = {c.r, c.g, c.b, c.a};
                }
                break;
            case AnimatedProperty::Call: {
                const float v = Linear(curve.keys, m_time).x;
                if (v != m_called[i]) {
                    // Stored before the call, because the call may enter another state and rebuild
                    // this array.
                    m_called[i] = v;
                    ComponentRegistry::Get().Invoke(*target, curve.call, v);
                }
                break;
            }
            case AnimatedProperty::Active: {
                // On/off curves step from key to key and are not blended; above 0.5 is on.
                const bool on = StepKey(curve.keys, m_time)->value.x > 0.5f;
                if (target->activeSelf() != on) target->SetActive(on);
                break;
            }
        }
        // A call or a deactivation above may have ended or switched off this object, so the
        // remaining curves are left alone.
        if (IsDestroyed() || !gameObject()->activeInHierarchy()) return;
    }
}

void Animator::FireEvents(const AnimationClip& clip, float from, float to) {
    if (clip.events.empty()) return;
    const std::uint64_t entries = m_entries;
    for (const AnimationEvent& e : clip.events) {
        // The range leaves out its start and includes its end, so neighbouring steps neither
        // repeat nor miss an event: from 0.2 to 0.4 fires one at 0.4 but not one at 0.2.
        if (e.time <= from || e.time > to) continue;
        GameObject* target = e.path.empty() ? gameObject() : gameObject()->FindChild(e.path);
        if (!target) {
            Log::Error("Animator on {}: event {} of clip {} has no object \"{}\"", gameObject()->Path(),
                       e.call, clip.name, e.path);
            continue;
        }
        ComponentRegistry::Get().Invoke(*target, e.call, e.args);
        // The call may have moved the state machine on, or ended this object.
        if (IsDestroyed() || m_entries != entries || !isActiveAndEnabled()) return;
    }
}

void Animator::Advance(float dt) {
    if (!m_bound || m_state < 0) return;
    const AnimatorState& state = m_bound->states[static_cast<std::size_t>(m_state)];
    float rate = state.speed;
    if (state.speedParameter >= 0) rate *= m_values[static_cast<std::size_t>(state.speedParameter)];
    // Negative rates stop the clip; it never plays backwards.
    const float step = std::max(0.0f, dt * rate);
    const std::uint64_t entries = m_entries;
    // The first step in a state starts below zero, so that events at time 0 fall inside the range.
    float from = m_fresh ? -1.0f : m_time;
    m_fresh = false;
    m_time += step;
    m_totalTime += step;
    if (state.clip >= 0) {
        const AnimationClip& clip = m_bound->clips[static_cast<std::size_t>(state.clip)];
        if (clip.loop) {
            // After a very long step the whole passes are dropped along with their events, keeping
            // only the position in the clip. At a length of 0.5 this begins at 32 seconds.
            if (m_time >= clip.length * MAX_PASSES_PER_STEP) m_time = std::fmod(m_time, clip.length);
            // Going from 0.9 to 2.3 in a clip of length 1 fires the events after 0.9, then those
            // of one full pass, and leaves 0.3 for the call after the loop.
            while (m_time >= clip.length) {
                FireEvents(clip, from, clip.length);
                if (m_entries != entries || IsDestroyed()) return;
                m_time -= clip.length;
                from = -1.0f;
            }
        } else {
            // The clip holds its last pose, while the total time runs on for exit times.
            m_time = std::min(m_time, clip.length);
        }
        FireEvents(clip, from, m_time);
        if (m_entries != entries || IsDestroyed()) return;
        Apply();
        if (IsDestroyed()) return;
    }
    // Tried after the clip has moved, so exit times see this step's time and the new state's first
    // pose is applied in the same step.
    if (TryTransition()) Apply();
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const float v = m_values[static_cast<std::size_t>(c.parameter)];
        switch (c.kind) {
            case AnimatorCondition::Kind::Trigger:
                if (v == 0) return false;
                break;
            case AnimatorCondition::Kind::BoolIs:
                if ((v != 0) != c.flag) return false;
                break;
            case AnimatorCondition::Kind::Greater:
                // Written as a negation so that NaN fails the condition. All conditions must hold,
                // and an empty list does.
                if (!(v > c.threshold)) return false;
                break;
            case AnimatorCondition::Kind::Less:
                if (!(v < c.threshold)) return false;
                break;
        }
    }
    return true;
}

void Animator::ConsumeTriggers(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions) {
        // Bools and floats keep their values; only triggers are used up.
        if (c.kind == AnimatorCondition::Kind::Trigger) m_values[static_cast<std::size_t>(c.parameter)] = 0;
    }
}

bool Animator::TryTransition() {
    if (m_bound->transitions.empty()) return false;
    // Transitions from any state (from is -1) go before those of the current state; within a pass
    // the first match in list order wins.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& t : m_bound->transitions) {
            if (pass == 0 ? t.from != -1 : t.from != m_state) continue;
            // Exit times count clip lengths and are not wrapped: 0.9 on a 2 second clip waits for
            // 1.8 seconds, and 1.5 on a loop means half way through the second pass.
            if (t.hasExitTime && normalizedTime() < t.exitTime) continue;
            if (!ConditionsHold(t)) continue;
            if (t.from == -1 && t.to == m_state && !t.canTransitionToSelf) {
                // Asking for the state it is already in is done: the trigger must not linger and
                // fire later, after some other state was entered.
                ConsumeTriggers(t);
                continue;
            }
            // Triggers are cleared before the state is entered, since entering can run calls from
            // the old clip's last pose. Triggers this transition did not test stay set.
            for (const AnimatorCondition& c : t.conditions) {
                if (c.kind == AnimatorCondition::Kind::Trigger)
                    m_values[static_cast<std::size_t>(c.parameter)] = 0;
            }
            EnterState(t.to);
            return true;
        }
    }
    return false;
}

void Animator::SetTrigger(std::string_view name) {
    const int p = Parameter(name, AnimatorParameterType::Trigger);
    if (p < 0) {
        if (m_bound) Log::Warning("Animator on {}: no trigger named \"{}\"", gameObject()->Path(), name);
        return;
    }
    // Stays set until a transition uses it, ResetTrigger clears it or the component is enabled
    // again.
    m_values[static_cast<std::size_t>(p)] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
    const int p = Parameter(name, AnimatorParameterType::Trigger);
    if (p >= 0) m_values[static_cast<std::size_t>(p)] = 0;
}

void Animator::SetBool(std::string_view name, bool value) {
    const int p = Parameter(name, AnimatorParameterType::Bool);
    if (p < 0) {
        if (m_bound) Log::Warning("Animator on {}: no bool named \"{}\"", gameObject()->Path(), name);
        return;
    }
    // Parameters of every type share one float array, with bools held as 1 and 0.
    m_values[static_cast<std::size_t>(p)] = value ? 1.0f : 0.0f;
}

void Animator::SetFloat(std::string_view name, float value) {
    const int p = Parameter(name, AnimatorParameterType::Float);
    if (p < 0) {
        if (m_bound) Log::Warning("Animator on {}: no float named \"{}\"", gameObject()->Path(), name);
        return;
    }
    m_values[static_cast<std::size_t>(p)] = value;
}

bool Animator::GetBool(std::string_view name) const {
    const int p = Parameter(name, AnimatorParameterType::Bool);
    return p >= 0 && m_values[static_cast<std::size_t>(p)] != 0;
}

float Animator::GetFloat(std::string_view name) const {
    const int p = Parameter(name, AnimatorParameterType::Float);
    return p >= 0 ? m_values[static_cast<std::size_t>(p)] : 0.0f;
}

bool Animator::HasParameter(std::string_view name) const {
    // Matches the name whatever the type, unlike the getters and setters.
    return m_bound && m_bound->FindParameter(name) >= 0;
}

void Animator::Play(std::string_view state) {
    if (!m_bound) return;
    const int s = m_bound->FindState(state);
    if (s < 0) {
        Log::Error("Animator on {}: no state named \"{}\"", gameObject()->Path(), state);
        return;
    }
    // Takes no notice of transitions or conditions, and restarts the state if it is already
    // playing. Its pose shows at once, but events at time 0 wait for the next Advance.
    EnterState(s);
    Apply();
}

const std::string& Animator::currentStateName() const {
    // Static, so the returned reference stays valid when there is no state.
    static const std::string none;
    if (!m_bound || m_state < 0) return none;
    return m_bound->states[static_cast<std::size_t>(m_state)].name;
}

float Animator::normalizedTime() const {
    if (!m_bound || m_state < 0) return 0;
    const AnimatorState& state = m_bound->states[static_cast<std::size_t>(m_state)];
    // A state without a clip has no length to divide by, so its exit times are in seconds.
    if (state.clip < 0) return m_totalTime;
    return m_totalTime / m_bound->clips[static_cast<std::size_t>(state.clip)].length;
}

TRICKSTEP_REGISTER_COMPONENT(Animator) {
    type.Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("useUnscaledTime", &Animator::useUnscaledTime)
        .Field("cycleOffset", &Animator::cycleOffset)
        .Method("SetTrigger", &Animator::SetTriggerByName)
        .Method("ResetTrigger", &Animator::ResetTriggerByName)
        .Method("Play", &Animator::PlayByName)
        .Check(&Animator::CheckBindings);
}

bool Animator::CheckBindings(std::string& error) {
    // Reads the controller field and not the bound one, so it can run before the component is
    // enabled.
    if (!controller) return true;
    const ComponentRegistry& registry = ComponentRegistry::Get();
    auto check = [&](const AnimationClip& clip, const std::string& path, const std::string& call,
                     const nlohmann::json& args, CallArgument passed) {
        const GameObject* target = path.empty() ? gameObject() : gameObject()->FindChild(path);
        const std::string problem = target ? registry.CheckBinding(*target, call, args, passed)
                                           : call + ": no object \"" + path + "\"";
        if (problem.empty()) return;
        // Problems are joined with semicolons, so one check reports them all.
        error += (error.empty() ? "" : "; ") + controller->file + " clip " + clip.name + ": " + problem;
    };
    for (const AnimationClip& clip : controller->clips) {
        for (const AnimationCurve& curve : clip.curves) {
            // Curve calls are checked as receiving one float, which is what Apply passes; events
            // are checked with their own arguments.
            if (curve.property == AnimatedProperty::Call)
                check(clip, curve.path, curve.call, nullptr, CallArgument::Float);
        }
        for (const AnimationEvent& event : clip.events)
            check(clip, event.path, event.call, event.args, CallArgument::None);
    }
    return error.empty();
}

}  // namespace engine
