#include "engine/input/PlayerInput.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputHandlers.h"
#include "engine/input/InputSystem.h"

namespace engine {

TRICKSTEP_REGISTER_COMPONENT(PlayerInput) {
    type.Field("actions", &PlayerInput::actions)
        .Field("defaultMap", &PlayerInput::defaultMap)
        .Field("defaultControlScheme", &PlayerInput::defaultControlScheme)
        .Field("events", &PlayerInput::events)
        .Method("SwitchCurrentActionMap", &PlayerInput::SwitchCurrentActionMapByName)
        .Method("ActivateInput", &PlayerInput::ActivateInput)
        .Method("DeactivateInput", &PlayerInput::DeactivateInput);
}

bool FieldCodec<PlayerInputEvent>::Read(const nlohmann::json& value, PlayerInputEvent& out,
                                        LoadContext& ctx) {
    if (!value.is_object()) {
        ctx.Error("expected { \"action\": \"Move\", \"target\": \"@path\", \"call\": \"Type.Method\" }");
        return false;
    }
    bool ok = true;
    for (const auto& [key, item] : value.items()) {
        auto scope = ctx.Key(key);
        if (key == "action") {
            if (!item.is_string() || item.get_ref<const std::string&>().empty()) {
                ctx.Error("expected an action name");
                ok = false;
                continue;
            }
            out.action = item.get<std::string>();
        } else if (key == "target") {
            ok = FieldCodec<Ref<GameObject>>::Read(item, out.target, ctx) && ok;
        } else if (key == "call") {
            if (!item.is_string()) {
                ctx.Error("expected \"Type.Method\"");
                ok = false;
                continue;
            }
            const std::string& call = item.get_ref<const std::string&>();
            if (!InputHandlers::Find(call) && !ComponentRegistry::Get().HasMethod(call)) {
                ctx.Error("no input handler or registered method " + call);
                ok = false;
                continue;
            }
            out.call = call;
        } else if (key == "args") {
            out.args = item;
        } else {
            ctx.Error("unknown key of an input event (expected action, target, call, args)");
            ok = false;
        }
    }
    if (!value.contains("action") || !value.contains("target") || !value.contains("call")) {
        ctx.Error("an input event needs \"action\", \"target\" and \"call\"");
        ok = false;
    }
    return ok;
}

PlayerInput::PlayerInput() = default;
PlayerInput::~PlayerInput() = default;

InputActionAsset* PlayerInput::actionsAsset() {
    if (!m_loaded) {
        m_loaded = true;
        m_asset = InputActionAsset::LoadResource(actions);
        Bind();
    }
    return m_asset.get();
}

void PlayerInput::SetActionsAsset(std::unique_ptr<InputActionAsset> asset) {
    const bool wasEnabled = m_current && m_current->enabled();
    if (m_current) m_current->Disable();
    m_current = nullptr;
    m_asset = std::move(asset);
    m_loaded = true;
    Bind();
    if (wasEnabled || (isActiveAndEnabled() && m_active)) {
        if (m_current) m_current->Enable();
    }
}

void PlayerInput::Bind() {
    m_current = nullptr;
    m_eventActions.assign(events.size(), nullptr);
    m_reported.assign(events.size(), false);
    if (!m_asset) return;
    const std::string where = gameObject() ? gameObject()->Path() : std::string("PlayerInput");
    for (const auto& map : m_asset->maps()) {
        map->actionTriggered.Add([this](const InputAction::CallbackContext& c) { Dispatch(c); });
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].action.empty() || events[i].call.empty()) continue;  // reported when read
        m_eventActions[i] = m_asset->FindAction(events[i].action);
        if (!m_eventActions[i]) {
            Log::Error("PlayerInput on {}: events[{}]: no action \"{}\" in {}", where, i, events[i].action,
                       m_asset->file());
        }
    }
    if (!defaultControlScheme.empty()) SwitchControlScheme(defaultControlScheme);
    if (defaultMap.empty()) {
        if (!m_asset->maps().empty()) m_current = m_asset->maps().front().get();
    } else {
        m_current = m_asset->FindActionMap(defaultMap);
        if (!m_current) {
            Log::Error("PlayerInput on {}: no action map \"{}\" in {}", where, defaultMap, m_asset->file());
        }
    }
}

void PlayerInput::Awake() {
    actionsAsset();
}

void PlayerInput::OnEnable() {
    actionsAsset();
    if (m_active && m_current) m_current->Enable();
    // The asset's own "UI" map drives UI navigation, and only while it is the current map: a
    // pad's d-pad and south button run and jump in play instead of pressing HUD buttons.
    InputSystem* input = InputSystem::Current();
    if (InputActionMap* ui = m_asset ? m_asset->FindActionMap("UI") : nullptr; input && ui) {
        input->SetUiActionMap(ui, false);
    }
}

void PlayerInput::OnDisable() {
    if (m_current) m_current->Disable();
    InputSystem* input = InputSystem::Current();
    if (input && m_asset && input->uiActionMap() && &input->uiActionMap()->asset() == m_asset.get()) {
        input->SetUiActionMap(nullptr);
    }
}

bool PlayerInput::SwitchCurrentActionMap(std::string_view mapName) {
    InputActionAsset* asset = actionsAsset();
    InputActionMap* next = asset ? asset->FindActionMap(mapName) : nullptr;
    if (!next) {
        Log::Error("PlayerInput on {}: no action map \"{}\" in {}", gameObject() ? gameObject()->Path() : "",
                   mapName, asset ? asset->file() : actions);
        return false;
    }
    if (next == m_current) return true;
    InputActionMap* old = m_current;
    m_current = next;
    // The old map's cancellations still reach the handlers (a held move stops), then it is silent.
    if (old) old->Disable();
    if (m_active && isActiveAndEnabled() && m_current == next) next->Enable();
    return true;
}

InputAction* PlayerInput::FindAction(std::string_view name) const {
    if (!m_asset) return nullptr;
    if (m_current && name.find('/') == std::string_view::npos) {
        if (InputAction* action = m_current->FindAction(name)) return action;
    }
    return m_asset->FindAction(name);
}

bool PlayerInput::SwitchControlScheme(std::string_view scheme) {
    InputActionAsset* asset = actionsAsset();
    if (!asset) return false;
    if (scheme.empty()) {
        m_scheme.clear();
        asset->SetBindingMask("");
        return true;
    }
    const int index = asset->FindControlSchemeIndex(scheme);
    if (index < 0) {
        Log::Error("PlayerInput on {}: no control scheme \"{}\" in {}",
                   gameObject() ? gameObject()->Path() : "", scheme, asset->file());
        return false;
    }
    m_scheme = std::string(scheme);
    asset->SetBindingMask(asset->controlSchemes()[index].bindingGroup);
    return true;
}

void PlayerInput::ActivateInput() {
    m_active = true;
    if (m_current && isActiveAndEnabled()) m_current->Enable();
}

void PlayerInput::DeactivateInput() {
    m_active = false;
    if (m_current) m_current->Disable();
}

bool PlayerInput::inputIsActive() const {
    return m_active && m_current && m_current->enabled();
}

void PlayerInput::Dispatch(const InputAction::CallbackContext& context) {
    onActionTriggered.Raise(context);
    // An object going away cancels what was held as its map shuts down; its handlers, on the
    // same object or torn down with it, are not called.
    if (gameObject()->IsDestroyed()) return;
    // Handlers may switch maps or change the events list; walk a stable count by index.
    const std::size_t count = m_eventActions.size();
    for (std::size_t i = 0; i < count && i < m_eventActions.size() && i < events.size(); ++i) {
        if (m_eventActions[i] == context.action) CallEvent(i, context);
    }
}

void PlayerInput::CallEvent(std::size_t index, const InputAction::CallbackContext& context) {
    const PlayerInputEvent& event = events[index];
    GameObject* target = event.target.Get();
    auto reportOnce = [&](const std::string& message) {
        if (m_reported[index]) return;
        m_reported[index] = true;
        Log::Error("PlayerInput on {}: events[{}] ({}): {}", gameObject()->Path(), index, event.call,
                   message);
    };
    if (!target) {
        reportOnce("its target no longer exists");
        return;
    }
    if (const InputHandlers::Entry* handler = InputHandlers::Find(event.call)) {
        bool ok = false;
        World* world = World::CurrentOrNull();
        auto run = [&] { ok = handler->handler(*target, context); };
        if (world) {
            world->Guard(*this, event.call.c_str(), run);
        } else {
            run();
        }
        if (!ok) reportOnce(target->Path() + " has no " + handler->typeName);
        return;
    }
    if (!context.performed()) return;
    const ComponentRegistry& registry = ComponentRegistry::Get();
    const std::size_t dot = event.call.find('.');
    const TypeInfo* type = registry.FindComponent(std::string_view(event.call).substr(0, dot));
    const MethodInfo* method =
        type ? registry.FindMethod(*type, std::string_view(event.call).substr(dot + 1)) : nullptr;
    const bool hasArgs = !event.args.is_null() && !(event.args.is_array() && event.args.empty());
    static const nlohmann::json none;
    if (hasArgs || !method || method->parameterCount == 0) {
        registry.Invoke(*target, event.call, hasArgs ? event.args : none);
    } else {
        registry.Invoke(*target, event.call, nlohmann::json(context.value.x));
    }
}

}  // namespace engine
