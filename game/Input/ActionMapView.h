#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "engine/input/InputAction.h"
#include "engine/input/InputActionMap.h"

namespace game {

// One map of the action asset seen through a callback interface: each action of the map
// delivers its started, performed and canceled phases to one method of every registered
// receiver. Actions the asset lacks are null and deliver nothing.
template <typename Receiver, std::size_t N>
class ActionMapView {
public:
    using Context = engine::InputAction::CallbackContext;
    using Method = void (Receiver::*)(const Context&);

    engine::InputActionMap* Get() const { return m_map; }
    void Enable() {
        if (m_map) m_map->Enable();
    }
    void Disable() {
        if (m_map) m_map->Disable();
    }
    bool enabled() const { return m_map && m_map->enabled(); }

    // Ignores null and a receiver already registered.
    void AddCallbacks(Receiver* receiver) {
        if (!receiver || Find(receiver) != m_receivers.end()) return;
        Registration& entry = m_receivers.emplace_back();
        entry.receiver = receiver;
        for (std::size_t i = 0; i < N; ++i) {
            engine::InputAction* action = m_actions[i];
            if (!action) continue;
            const Method method = m_methods[i];
            auto deliver = [receiver, method](const Context& context) { (receiver->*method)(context); };
            entry.tokens[i] = {action->started.Add(deliver), action->performed.Add(deliver),
                               action->canceled.Add(deliver)};
        }
    }
    void RemoveCallbacks(Receiver* receiver) {
        auto it = Find(receiver);
        if (it == m_receivers.end()) return;
        Unsubscribe(*it);
        m_receivers.erase(it);
    }
    // Drops every receiver, then registers this one.
    void SetCallbacks(Receiver* receiver) {
        for (Registration& entry : m_receivers) Unsubscribe(entry);
        m_receivers.clear();
        AddCallbacks(receiver);
    }
    std::size_t receiverCount() const { return m_receivers.size(); }

protected:
    engine::InputAction* action(std::size_t index) const { return m_actions[index]; }

    void Bind(engine::InputActionMap* map, const std::array<engine::InputAction*, N>& actions,
              const std::array<Method, N>& methods) {
        m_map = map;
        m_actions = actions;
        m_methods = methods;
    }
    // The asset is going away: its events go with it.
    void Unbind() {
        for (Registration& entry : m_receivers) Unsubscribe(entry);
        m_receivers.clear();
        m_map = nullptr;
        m_actions.fill(nullptr);
    }

private:
    struct Registration {
        Receiver* receiver = nullptr;
        std::array<std::array<engine::Event<const Context&>::Token, 3>, N> tokens{};
    };

    typename std::vector<Registration>::iterator Find(Receiver* receiver) {
        return std::find_if(m_receivers.begin(), m_receivers.end(),
                            [receiver](const Registration& r) { return r.receiver == receiver; });
    }
    void Unsubscribe(Registration& entry) {
        for (std::size_t i = 0; i < N; ++i) {
            engine::InputAction* action = m_actions[i];
            if (!action) continue;
            action->started.Remove(entry.tokens[i][0]);
            action->performed.Remove(entry.tokens[i][1]);
            action->canceled.Remove(entry.tokens[i][2]);
        }
    }

    engine::InputActionMap* m_map = nullptr;
    std::array<engine::InputAction*, N> m_actions{};
    std::array<Method, N> m_methods{};
    std::vector<Registration> m_receivers;
};

}  // namespace game
