#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Behaviour;
class GameObject;
class RoutineScheduler;
class Time;
struct RoutineTask;

// The return type of a timed routine: `Routine IEShowFog(float s) { co_await WaitForSeconds(s); }`.
// A routine does nothing until it is started with Behaviour::StartCoroutine, or awaited from
// another routine, which then runs it to its end before going on.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine(Routine&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Awaiting a routine runs it nested, inside the awaiting routine's task.
    bool await_ready() const noexcept { return !m_handle; }
    std::coroutine_handle<> await_suspend(Handle parent);
    void await_resume();

    Handle Release() {
        Handle h = m_handle;
        m_handle = nullptr;
        return h;
    }

private:
    explicit Routine(Handle handle) : m_handle(handle) {}
    Handle m_handle;
    Handle m_running;  // the nested frame while it runs, destroyed when it returns
};

// Identifies a started routine, for StopCoroutine and for awaiting its end.
struct Coroutine {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }

    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle waiting) const;
    void await_resume() const noexcept {}
};

enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, FixedUpdate, Until, Routine };

struct RoutineTask {
    RoutineScheduler* scheduler = nullptr;
    std::uint64_t id = 0;
    Behaviour* owner = nullptr;
    std::vector<Routine::Handle> stack;  // outermost first; the innermost frame is the one waiting
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::function<bool()> predicate;
    std::uint64_t awaited = 0;
    std::uint64_t registeredPass = 0;
    bool running = false;
    bool finished = false;
    bool stopped = false;

    void Wait(WaitKind kind);
};

// Awaitables. Game-time waits follow the time scale; the real-time wait does not.
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const;
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const;
    void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const;
    void await_resume() const noexcept {}
};

// Checked once a frame, in the routine pass; a predicate already true does not wait.
// GCC 12 destroys the temporaries of a co_await operand twice when the awaiter does not suspend,
// so a predicate that captures anything with a destructor (a shared_ptr, a std::function, a
// string) goes in a named awaiter: `WaitUntil loaded([op] { return op->isDone(); }); co_await loaded;`.
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle waiting);
    void await_resume() const noexcept {}
};

// Owns every running routine and resumes them at the points of the frame where their waits end.
class RoutineScheduler {
public:
    // Waits in seconds read `time`, which must outlive the scheduler.
    explicit RoutineScheduler(const Time& time) : m_time(time) {}
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    Coroutine Start(Routine routine, Behaviour* owner);
    void Stop(Coroutine coroutine);
    void StopAll(const Behaviour* owner);
    void StopAllOn(const GameObject* object);
    void Clear();

    bool IsRunning(Coroutine coroutine) const;
    std::size_t Count() const;

    void ResumeFixedUpdate();
    void ResumeFrame();
    void ResumeEndOfFrame();

    std::uint64_t pass() const { return m_pass; }
    const Time& time() const { return m_time; }

private:
    template <typename Ready>
    void ResumeWhere(Ready ready);
    void Resume(RoutineTask& task);
    void Kill(RoutineTask& task);
    void Compact();

    const Time& m_time;
    std::vector<std::unique_ptr<RoutineTask>> m_tasks;
    std::uint64_t m_nextId = 0;
    std::uint64_t m_pass = 1;
    int m_resuming = 0;
};

}  // namespace engine
