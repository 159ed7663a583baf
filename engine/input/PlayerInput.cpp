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
        .Method("DeactivateInput", &PlayerInput::DeactivateInput)
        .Check(&PlayerInput::CheckBindings);
}

namespace {

// Binds an event's target once the tree is complete and checks its call against it there.
bool ReadTarget(const nlohmann::json& value, PlayerInputEvent& event, LoadContext& ctx) {
    event.target.Reset();
    return ctx.DeferReference(value, [&event](GameObject& target, std::string& error) {
        event.target = &target;
        if (event.call.empty()) return true;  // reported as it was read
        if (const InputHandlers::Entry* handler = InputHandlers::Find(event.call)) {
            const TypeInfo* type = ComponentRegistry::Get().FindComponent(handler->typeName);
            if (type && type->find(target)) return true;
            error = event.call + ": " + target.Path() + " has no " + handler->typeName;
            return false;
        }
        // A method without args is handed the action's first axis.
        error = ComponentRegistry::Get().CheckBinding(target, event.call, event.args, CallArgument::Float);
        return error.empty();
    });
}

}  // namespace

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
            ok = ReadTarget(item, out, ctx) && ok;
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
    if (!m_loaded) Report(LoadActions());
    return m_asset.get();
}

std::string PlayerInput::LoadActions() {
    m_loaded = true;
    m_asset = InputActionAsset::LoadResource(world().services().assets(), actions);
    return Bind();
}

void PlayerInput::Report(const std::string& unboundEvents) const {
    if (unboundEvents.empty()) return;
    Log::Error("PlayerInput on {}: {}", gameObject() ? gameObject()->Path() : std::string("PlayerInput"),
               unboundEvents);
}

bool PlayerInput::CheckBindings(std::string& error) {
    // Loaded now, an event naming an action the asset lacks is an error of the file, also for an
    // object that is not active yet.
    if (!m_loaded) error = LoadActions();
    return error.empty();
}

void PlayerInput::SetActionsAsset(std::unique_ptr<InputActionAsset> asset) {
    const bool wasEnabled = m_current && m_current->enabled();
    if (m_current) m_current->Disable();
    m_current = nullptr;
    m_asset = std::move(asset);
    m_loaded = true;
    Report(Bind());
    if (wasEnabled || (isActiveAndEnabled() && m_active)) {
        if (m_current) m_current->Enable();
    }
}

InputSystem* PlayerInput::BindToInput() {
    InputSystem* input = gameObject()->worldOrNull() ? world().FindSubsystem<InputSystem>() : nullptr;
    if (input && m_asset) m_asset->BindTo(*input);
    return input;
}

std::string PlayerInput::Bind() {
    BindToInput();
    m_current = nullptr;
    m_eventActions.assign(events.size(), nullptr);
    m_reported.assign(events.size(), false);
    if (!m_asset) return {};
    for (const auto& map : m_asset->maps()) {
        map->actionTriggered.Add([this](const InputAction::CallbackContext& c) { Dispatch(c); });
    }
    std::string unbound;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].action.empty() || events[i].call.empty()) continue;  // reported when read
        m_eventActions[i] = m_asset->FindAction(events[i].action);
        if (!m_eventActions[i]) {
            unbound += (unbound.empty() ? "" : "; ") + std::string("events[") + std::to_string(i) +
                       "]: no action \"" + events[i].action + "\" in " + m_asset->file();
        }
    }
    if (!defaultControlScheme.empty()) SwitchControlScheme(defaultControlScheme);
    if (defaultMap.empty()) {
        if (!m_asset->maps().empty()) m_current = m_asset->maps().front().get();
    } else {
        m_current = m_asset->FindActionMap(defaultMap);
        if (!m_current) {
            unbound += (unbound.empty() ? "" : "; ") + std::string("no action map \"") + defaultMap +
                       "\" in " + m_asset->file();
        }
    }
    return unbound;
}

void PlayerInput::Awake() {
    actionsAsset();
}

void PlayerInput::OnEnable() {
    actionsAsset();
    InputSystem* input = BindToInput();
    if (m_active && m_current) m_current->Enable();
    // The asset's own "UI" map drives UI navigation, and only while it is the current map: a
    // pad's d-pad and south button run and jump in play instead of pressing HUD buttons.
    if (InputActionMap* ui = m_asset ? m_asset->FindActionMap("UI") : nullptr; input && ui) {
        input->SetUiActionMap(ui, false);
    }
}

// The UI map stays handed in while the object is only inactive (a teleport hides the player for
// its flight): its maps are off, so the keys that ran the character move no HUD selection
// meanwhile. The asset going with the component gives the UI back to the built-in map.
void PlayerInput::OnDisable() {
    if (m_current) m_current->Disable();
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
        world().Guard(*this, event.call.c_str(), [&] { ok = handler->handler(*target, context); });
        if (!ok) reportOnce(target->Path() + " has no " + handler->typeName);
        return;
    }
    if (!context.performed()) return;
    const nlohmann::json axis(context.value.x);
    ComponentRegistry::Get().InvokeBinding(*target, event.call, event.args, &axis);
}

}  // namespace engine
