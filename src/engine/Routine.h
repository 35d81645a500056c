#pragma once
// Routines: C++20 coroutines that run over several frames on a MonoBehaviour.
//
//   Routine Blink() {
//       while (true) { SetVisible(!visible); co_await WaitForSeconds{0.5f}; }
//   }
//   StartCoroutine(Blink());
//
// StartCoroutine runs the routine at once up to its first suspension; afterwards it is resumed in
// the routine phase of the frame (after LateUpdate) once what it waits for is met, never in the
// frame in which it suspended. A routine belongs to the behaviour that started it: it is stopped
// (its frame destroyed, locals and nested routines with it) when the behaviour is destroyed or its
// object deactivated, or by StopCoroutine. An exception escaping a routine is logged with
// Debug::LogError and ends that routine; from a nested routine it is rethrown at the co_await in the
// caller first. Member-function routines are safe (the routine never outlives its behaviour);
// lambda routines must not capture anything that can die before the behaviour.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace RoutineDetail {
struct Task;
} // namespace RoutineDetail

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        RoutineDetail::Task* task = nullptr;  // set when started or awaited
        std::coroutine_handle<> continuation; // the awaiting routine, when nested
        std::exception_ptr error;

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle); }
    bool done() const { return !handle || handle.done(); }

    // `co_await Child();` runs the child at once and continues when it has finished.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const;
    };
    Awaiter operator co_await() && noexcept { return Awaiter{handle}; }
    Awaiter operator co_await() & noexcept { return Awaiter{handle}; }

    // Gives up ownership of the coroutine frame.
    Handle Release() noexcept {
        Handle h = handle;
        handle = {};
        return h;
    }

  private:
    explicit Routine(Handle h) : handle(h) {}
    Handle handle;
};

// A started routine, as returned by MonoBehaviour::StartCoroutine. Empty when the start failed.
// `co_await coroutine;` inside another routine waits until that one has ended.
class Coroutine {
  public:
    Coroutine() = default;
    uint64_t id() const { return taskId; }
    // Still suspended, waiting to be resumed (false once finished, failed or stopped).
    bool IsRunning() const;
    bool operator==(const Coroutine&) const = default;

    struct Awaiter {
        uint64_t taskId;
        bool await_ready() const noexcept;
        void await_suspend(Routine::Handle h);
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return Awaiter{taskId}; }

  private:
    friend struct RoutineAccess;
    explicit Coroutine(uint64_t id) : taskId(id) {}
    uint64_t taskId = 0;
};

// "Yield once": resumes in the routine phase of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Resumes once the scaled time (Time::time) has advanced by `seconds`, and not before the next
// frame. With Time::timeScale 0 it does not resume.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Resumes once the real time (Time::realtimeSinceStartup) has advanced by `seconds`, whatever the
// time scale, and not before the next frame.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// The predicate is checked in the routine phase of each following frame; resumes when it returns
// true (WaitUntil) or false (WaitWhile). A predicate that throws ends the routine (logged).
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
