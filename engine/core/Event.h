#pragma once

#include <cstdint>
#include <functional>
#include <deque>

namespace engine {

// A multicast callback list. Handlers may add or remove handlers (themselves included) while
// the event is being raised: removed ones are not called, added ones wait for the next raise.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Token Add(Handler handler) {
        const Token token = ++m_nextToken;
        m_entries.push_back({token, std::move(handler)});
        return token;
    }

    void Remove(Token token) {
        for (auto& entry : m_entries) {
            if (entry.token == token) entry.token = 0;
        }
        if (m_raising == 0) Compact();
    }

    void Clear() {
        for (auto& entry : m_entries) entry.token = 0;
        if (m_raising == 0) Compact();
    }

    void Raise(Args... args) {
        ++m_raising;
        const std::size_t count = m_entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (m_entries[i].token == 0) continue;
            // Entries live in a deque and are only erased after the raise, so the handler
            // stays valid even when it adds or removes handlers.
            m_entries[i].handler(args...);
        }
        if (--m_raising == 0) Compact();
    }

    void operator()(Args... args) { Raise(args...); }

    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto& entry : m_entries) n += entry.token != 0;
        return n;
    }

private:
    struct Entry {
        Token token;
        Handler handler;
    };

    void Compact() {
        std::erase_if(m_entries, [](const Entry& e) { return e.token == 0; });
    }

    std::deque<Entry> m_entries;
    Token m_nextToken = 0;
    int m_raising = 0;
};

}  // namespace engine
