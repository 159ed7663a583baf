/*
 * Runs routines as C++20 coroutines, with one RoutineTask for each started routine. Start runs a
 * routine to its first wait; the awaiter's await_suspend notes on the task what it waits for, and
 * control returns to Resume. Later passes test those notes and continue the innermost frame. An
 * awaited routine is pushed onto the same task's stack, and its end hands control back to the
 * frame below.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    auto& promise = finished.promise();
    RoutineTask* task = promise.task;
    // A nested routine's end jumps straight into its parent, bypassing the scheduler. If the task
    // was stopped or has failed, noop_coroutine returns control to Resume instead, which destroys
    // the frames still on the stack.
    if (promise.continuation && task && !task->stopped && !task->finished) return promise.continuation;
    if (task) task->finished = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    std::string where = "a routine";
    if (task && task->owner && task->owner->gameObject()) where = task->owner->gameObject()->Path();
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("Routine on {} threw: {}", where, e.what());
    } catch (...) {
        Log::Error("Routine on {} threw an unknown exception", where);
    }
    // Set before the final suspend point, so a throw in a nested routine ends the whole task and
    // its parents are not resumed.
    if (task) task->finished = true;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_handle) m_handle.destroy();
        m_handle = other.m_handle;
        other.m_handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    // Only a routine that was never started is ours; started frames belong to their task.
    if (m_handle) m_handle.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) {
    // The task's stack owns the frame from here on, so the Routine destructor will not destroy it
    // as well. m_running only remembers the handle for await_resume.
    Handle child = Release();
    m_running = child;
    RoutineTask* task = parent.promise().task;
    child.promise().task = task;
    child.promise().continuation = parent;
    task->stack.push_back(child);
    return child;
}

void Routine::await_resume() {
    if (!m_running) return;
    RoutineTask* task = m_running.promise().task;
    if (!task->stack.empty() && task->stack.back() == m_running) task->stack.pop_back();
    m_running.destroy();
    m_running = nullptr;
}

void RoutineTask::Wait(WaitKind kind) {
    wait = kind;
    // ResumeWhere raises the pass number, then skips tasks registered in that same pass. A routine
    // started during pass 5 registers 5 and is first tested in pass 6.
    registeredPass = scheduler->pass();
}

bool Coroutine::await_ready() const noexcept {
    // Resolved through the waiting task's scheduler in await_suspend; a zero id never waits.
    return id == 0;
}

void Coroutine::await_suspend(Routine::Handle waiting) const {
    RoutineTask* task = waiting.promise().task;
    task->awaited = id;
    task->Wait(WaitKind::Routine);
}

void WaitForSeconds::await_suspend(Routine::Handle waiting) const {
    RoutineTask* task = waiting.promise().task;
    // At time 10.0 a wait of 2 seconds sets until to 12.0, and the first ResumeFrame at or past
    // that resumes it. Zero seconds still suspends until a later frame pass.
    task->until = task->scheduler->time().time() + seconds;
    task->Wait(WaitKind::Seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle waiting) const {
    RoutineTask* task = waiting.promise().task;
    task->until = task->scheduler->time().realtimeSinceStartup() + seconds;
    task->Wait(WaitKind::SecondsRealtime);
}

void NextFrame::await_suspend(Routine::Handle waiting) const { waiting.promise().task->Wait(WaitKind::NextFrame); }

void WaitForEndOfFrame::await_suspend(Routine::Handle waiting) const {
    waiting.promise().task->Wait(WaitKind::EndOfFrame);
}

void WaitForFixedUpdate::await_suspend(Routine::Handle waiting) const {
    waiting.promise().task->Wait(WaitKind::FixedUpdate);
}

void WaitUntil::await_suspend(Routine::Handle waiting) {
    RoutineTask* task = waiting.promise().task;
    task->predicate = std::move(predicate);
    task->Wait(WaitKind::Until);
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

Coroutine RoutineScheduler::Start(Routine routine, Behaviour* owner) {
    Routine::Handle handle = routine.Release();
    if (!handle) return {};
    auto task = std::make_unique<RoutineTask>();
    task->scheduler = this;
    task->id = ++m_nextId;
    task->owner = owner;
    task->stack.push_back(handle);
    handle.promise().task = task.get();
    // The task is on the heap, so this reference survives m_tasks growing when the routine starts
    // others.
    RoutineTask& started = *task;
    m_tasks.push_back(std::move(task));
    const Coroutine result{started.id};
    Resume(started);
    return result;
}

void RoutineScheduler::Resume(RoutineTask& task) {
    task.wait = WaitKind::None;
    task.running = true;
    task.stack.back().resume();
    task.running = false;
    if (task.finished || task.stopped) Kill(task);
}

void RoutineScheduler::Kill(RoutineTask& task) {
    // A coroutine may only be destroyed while suspended. A routine that stops itself is therefore
    // just flagged; it runs on until it hands control back, and Resume then calls Kill again.
    if (task.running) {
        task.stopped = true;
        return;
    }
    while (!task.stack.empty()) {
        // Innermost first, since a nested frame may refer to objects in its parent's frame.
        Routine::Handle frame = task.stack.back();
        task.stack.pop_back();
        frame.destroy();
    }
    task.predicate = nullptr;
    task.finished = true;
    task.wait = WaitKind::None;
}

void RoutineScheduler::Stop(Coroutine coroutine) {
    for (auto& task : m_tasks) {
        if (task->id == coroutine.id && !task->finished) Kill(*task);
    }
    Compact();
}

void RoutineScheduler::StopAll(const Behaviour* owner) {
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        if (m_tasks[i]->owner == owner && !m_tasks[i]->finished) Kill(*m_tasks[i]);
    }
    Compact();
}

void RoutineScheduler::StopAllOn(const GameObject* object) {
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        RoutineTask& task = *m_tasks[i];
        // Owners of unfinished tasks are dereferenced here, so a Behaviour's routines must be
        // stopped before it is destroyed.
        if (!task.finished && task.owner && task.owner->gameObject() == object) Kill(task);
    }
    Compact();
}

void RoutineScheduler::Clear() {
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        if (!m_tasks[i]->finished) Kill(*m_tasks[i]);
    }
    Compact();
}

bool RoutineScheduler::IsRunning(Coroutine coroutine) const {
    for (const auto& task : m_tasks) {
        if (task->id == coroutine.id) return !task->finished;
    }
    return false;
}

std::size_t RoutineScheduler::Count() const {
    return static_cast<std::size_t>(
        std::count_if(m_tasks.begin(), m_tasks.end(), [](const auto& t) { return !t->finished; }));
}

template <typename Ready>
void RoutineScheduler::ResumeWhere(Ready ready) {
    ++m_pass;
    // Holds off Compact, so a routine that stops others during the pass cannot shift the indices
    // or free this task.
    ++m_resuming;
    // By index: routines started while resuming are appended and wait for the next pass.
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        RoutineTask& task = *m_tasks[i];
        if (task.finished || task.running || task.wait == WaitKind::None) continue;
        if (task.registeredPass >= m_pass) continue;
        if (ready(task)) Resume(task);
    }
    --m_resuming;
    Compact();
}

void RoutineScheduler::ResumeFixedUpdate() {
    ResumeWhere([](const RoutineTask& task) { return task.wait == WaitKind::FixedUpdate; });
}

void RoutineScheduler::ResumeFrame() {
    ResumeWhere([this](const RoutineTask& task) {
        switch (task.wait) {
            case WaitKind::NextFrame: return true;
            case WaitKind::Seconds:
                return m_time.time() >= task.until;
            case WaitKind::SecondsRealtime:
                return m_time.realtimeSinceStartup() >= task.until;
            case WaitKind::Until: return task.predicate && task.predicate();
            // If the awaited task sits earlier in m_tasks and ends in this pass, its waiter
            // resumes in the same pass; if later, at the next frame pass. An id no longer listed
            // counts as ended.
            case WaitKind::Routine: return !IsRunning(Coroutine{task.awaited});
            default: return false;
        }
    });
}

void RoutineScheduler::ResumeEndOfFrame() {
    ResumeWhere([](const RoutineTask& task) { return task.wait == WaitKind::EndOfFrame; });
}

void RoutineScheduler::Compact() {
    if (m_resuming > 0) return;
    std::erase_if(m_tasks, [](const auto& task) { return task->finished && !task->running; });
}

}  // namespace engine
