/*
 * Runs coroutines over several frames as a list of tasks kept in start order. StartCoroutine wraps
 * a routine in a Task and resumes it at once; an awaitable then calls Suspend, which notes the
 * innermost routine and its wait in the Task, and RunRoutines resumes that routine once Ready
 * agrees. Tasks end through Finish, which destroys the root frame. While a walk is in progress
 * finished tasks are only marked, and Compact removes them afterwards, so indexes and Task
 * pointers stay good. The scheduler is one static object without locking.
 */
#include "engine/Routine.h"

#include "engine/EngineInternal.h"
#include "engine/Time.h"

#include <cassert>
#include <memory>

namespace RoutineDetail {

enum class WaitKind { None, Frame, Scaled, Real, Until, While, Task };

// One started routine together with the nested routines it is awaiting; they share this Task and
// have no entries of their own.
struct Task {
    uint64_t id = 0;
    Ref<MonoBehaviour> owner;
    MonoBehaviour* ownerRaw = nullptr; // for matching only; never dereferenced once the Ref is null
    // Owned by the task and destroyed in Finish. leaf is only a position inside the chain and is
    // never destroyed by itself.
    Routine::Handle root;
    Routine::Handle leaf; // the innermost routine, the one that suspended
    WaitKind wait = WaitKind::None;
    int64_t notBeforeFrame = 0;
    double until = 0;
    std::function<bool()> predicate;
    // An id and not a pointer, since the awaited task may be freed before this one is checked.
    uint64_t waitTask = 0;
    // True while the coroutine is on the call stack, when its frame must not be destroyed.
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
};

} // namespace RoutineDetail

using RoutineDetail::Task;
using RoutineDetail::WaitKind;

// Coroutine's constructor from an id is private; this friend lets StartCoroutine reach it.
struct RoutineAccess {
    static Coroutine Make(uint64_t id) { return Coroutine(id); }
};

namespace {

struct Scheduler {
    // Held by pointer so a Task keeps its address when the vector grows; promises and running
    // calls keep raw Task pointers.
    std::vector<std::unique_ptr<Task>> tasks; // start order
    // Starts at 1 because id 0 stands for an empty Coroutine. Ids are not reused, so an old handle
    // cannot match a newer task.
    uint64_t nextId = 1;
    // A depth and not a flag: a routine resumed by RunRoutines may call StartCoroutine, and the
    // inner call must not end the outer protection.
    int walking = 0;
};

Scheduler& S() {
    static Scheduler s;
    return s;
}

// A finished task counts as gone even while it still waits in the list for Compact.
Task* FindTask(uint64_t id) {
    for (auto& t : S().tasks)
        if (t->id == id && !t->finished) return t.get();
    return nullptr;
}

void Compact() {
    auto& s = S();
    if (s.walking > 0) return;
    std::erase_if(s.tasks, [](auto& t) { return t->finished; });
}

// Ends a task: its coroutine frames are destroyed (a running one once it has suspended).
void Finish(Task* t) {
    if (t->finished) return;
    if (t->running) {
        // Resume sees the request when the coroutine next suspends and calls Finish again.
        t->stopRequested = true;
        return;
    }
    // Set before the frame is destroyed: destructors of its locals may call back into this code,
    // and a second Finish must return at once.
    t->finished = true;
    t->predicate = nullptr;
    if (t->root) {
        Routine::Handle root = t->root;
        t->root = {};
        t->leaf = {};
        root.destroy();
    }
    if (MonoBehaviour* b = t->owner.Get()) EngineAccess::RunningRoutines(b)--;
    // May free t, so a caller outside a walk must not touch t after Finish.
    Compact();
}

std::string OwnerName(const Task* t) {
    MonoBehaviour* b = t->owner.Get();
    return b && b->gameObject() ? b->gameObject()->name : std::string("?");
}

// Callers raise walking first, so t outlives anything the routine does, including stopping itself.
void Resume(Task* t) {
    t->running = true;
    // Cleared before resuming, because the resumed code stores its next wait through Suspend
    // before resume() returns.
    t->wait = WaitKind::None;
    t->predicate = nullptr;
    t->leaf.resume();
    t->running = false;
    // Only the root's error is looked at: an error in a nested routine is rethrown in its parent
    // and gets here only if no caller catches it.
    if (t->root.done()) {
        if (auto error = t->root.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Debug::LogError("Routine of '" + OwnerName(t) + "' ended by an exception: " + e.what());
            } catch (...) {
                Debug::LogError("Routine of '" + OwnerName(t) + "' ended by an unknown exception");
            }
        }
        t->stopRequested = false;
        Finish(t);
    } else if (t->stopRequested) {
        t->stopRequested = false;
        Finish(t);
    }
}

void Suspend(Routine::Handle h, WaitKind kind, double until = 0, std::function<bool()> predicate = nullptr,
             uint64_t waitTask = 0) {
    Task* t = h.promise().task;
    assert(t && "a routine suspended that was neither started nor awaited by a started routine");
    if (!t) {
        Debug::LogError("A routine suspended that was neither started nor awaited by a started routine; "
                        "it stays suspended");
        return;
    }
    // May be a nested routine; resuming it directly avoids going through its parents.
    t->leaf = h;
    t->wait = kind;
    // A wait begun in frame 10 is first looked at in frame 11, even with 0 seconds to wait.
    t->notBeforeFrame = EngineDetail::Time().frameCount + 1;
    t->until = until;
    t->predicate = std::move(predicate);
    t->waitTask = waitTask;
}

// Evaluates a wait predicate; a throwing predicate ends the task.
bool Check(Task* t, bool expected) {
    try {
        return t->predicate() == expected;
    } catch (const std::exception& e) {
        Debug::LogError("Routine of '" + OwnerName(t) + "': wait condition threw: " + e.what());
    } catch (...) {
        Debug::LogError("Routine of '" + OwnerName(t) + "': wait condition threw an unknown exception");
    }
    Finish(t);
    return false;
}

// Times are compared with a little slack so that 60 frames of 1/60 s satisfy a 1 s wait.
constexpr double TIME_SLACK = 1e-7;

bool Ready(Task* t) {
    auto& ts = EngineDetail::Time();
    // Tested before the switch so that predicates are not called in the frame of the suspension.
    if (ts.frameCount < t->notBeforeFrame) return false;
    switch (t->wait) {
    case WaitKind::None:
    case WaitKind::Frame:
        return true;
    case WaitKind::Scaled:
        // A 0.5 s wait begun at time 2.0 has until = 2.5 and is met from about 2.4999999.
        return ts.time + TIME_SLACK >= t->until;
    case WaitKind::Real:
        return ts.realtime + TIME_SLACK >= t->until;
    case WaitKind::Until:
        return Check(t, true);
    case WaitKind::While:
        return Check(t, false);
    case WaitKind::Task:
        // Any end counts, including a stop or an exception. If the awaited task stands earlier in
        // the list and ends in this walk, the waiter resumes in the same frame; if later, in the
        // next.
        return FindTask(t->waitTask) == nullptr;
    }
    return false;
}

} // namespace

// ---- Routine ----

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle) handle.destroy();
        handle = o.handle;
        o.handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle) handle.destroy();
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    // Control passes straight to the awaiting routine without nesting calls. A root has no
    // continuation, so the no-op handle returns control to Resume. The finished frame stays
    // suspended, which lets await_resume still read its error.
    if (auto parent = h.promise().continuation) return parent;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
    // The child shares the parent's task, so whatever it awaits suspends the whole chain.
    // Returning the child starts it at once.
    child.promise().task = parent.promise().task;
    child.promise().continuation = parent;
    return child;
}

void Routine::Awaiter::await_resume() const {
    if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

// ---- awaitables ----

bool Coroutine::IsRunning() const {
    return taskId != 0 && FindTask(taskId) != nullptr;
}
bool Coroutine::Awaiter::await_ready() const noexcept {
    return taskId == 0 || FindTask(taskId) == nullptr;
}
void Coroutine::Awaiter::await_suspend(Routine::Handle h) {
    Suspend(h, WaitKind::Task, 0, nullptr, taskId);
}

void NextFrame::await_suspend(Routine::Handle h) {
    Suspend(h, WaitKind::Frame);
}

void WaitForSeconds::await_suspend(Routine::Handle h) {
    // The deadline is fixed here; a later change of time scale alters only how fast time
    // approaches it.
    Suspend(h, WaitKind::Scaled, EngineDetail::Time().time + seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) {
    Suspend(h, WaitKind::Real, EngineDetail::Time().realtime + seconds);
}

void WaitUntil::await_suspend(Routine::Handle h) {
    Suspend(h, WaitKind::Until, 0, predicate);
}
void WaitWhile::await_suspend(Routine::Handle h) {
    Suspend(h, WaitKind::While, 0, predicate);
}

// ---- MonoBehaviour's routine API ----

Coroutine MonoBehaviour::StartCoroutine(Routine routine) {
    GameObject* g = gameObject();
    if (!routine.valid()) {
        Debug::LogError("StartCoroutine on '" + (g ? g->name : std::string("?")) + "': empty routine");
        return {};
    }
    if (!g || !g->activeInHierarchy() || IsPendingDestroy() || wasDestroyed) {
        Debug::LogError("StartCoroutine: '" + (g ? g->name : std::string("?")) +
                        "' is inactive or being destroyed; the routine does not run");
        return {}; // `routine` destroys the coroutine frame
    }
    auto& s = S();
    auto task = std::make_unique<Task>();
    Task* t = task.get();
    t->id = s.nextId++;
    t->owner = this;
    t->ownerRaw = this;
    // The task takes over the frame; otherwise the destructor of routine would destroy it a second
    // time.
    t->root = routine.Release();
    t->leaf = t->root;
    t->root.promise().task = t;
    s.tasks.push_back(std::move(task));
    // Counted before the first run, as Finish takes it back and StopRoutinesOf returns early when
    // the count is zero.
    runningRoutines++;
    // Copied now because Compact below may free the task if the routine ended in its first run.
    uint64_t id = t->id;
    // Runs until its first suspension, like any later resumption.
    s.walking++;
    Resume(t);
    s.walking--;
    Compact();
    return RoutineAccess::Make(id);
}

// An empty or ended coroutine, or one started by another behaviour, is ignored.
void MonoBehaviour::StopCoroutine(Coroutine coroutine) {
    Task* t = FindTask(coroutine.id());
    if (t && t->ownerRaw == this && t->owner.Get() == this) Finish(t);
}

void MonoBehaviour::StopAllCoroutines() {
    EngineDetail::StopRoutinesOf(this);
}

// ---- engine side ----

namespace EngineDetail {

void RunRoutines() {
    auto& s = S();
    s.walking++;
    // Routines started during this walk are appended and not visited: they already ran up to their
    // first suspension, and no wait is met in the frame in which it began.
    size_t count = s.tasks.size();
    // Uses an index, not iterators, since a resumed routine may start others and make the vector
    // reallocate.
    for (size_t i = 0; i < count; ++i) {
        Task* t = s.tasks[i].get();
        if (t->finished || t->running) continue;
        MonoBehaviour* owner = t->owner.Get();
        if (!owner) {
            Finish(t);
            continue;
        }
        // Its routines are left suspended here, neither resumed nor ended.
        if (owner->IsPendingDestroy()) continue;
        if (Ready(t) && !t->finished) Resume(t);
    }
    s.walking--;
    Compact();
}

void StopRoutinesOf(MonoBehaviour* b) {
    if (EngineAccess::RunningRoutines(b) <= 0) return;
    auto& s = S();
    s.walking++;
    for (size_t i = 0; i < s.tasks.size(); ++i) {
        Task* t = s.tasks[i].get();
        if (!t->finished && t->ownerRaw == b) {
            if (t->running) {
                t->stopRequested = true;
            } else {
                // Counted here, as the owner's Ref may already read null inside its destructor.
                EngineAccess::RunningRoutines(b)--;
                // With the owner cleared, Finish does not lower the count again: two routines go
                // to 1 after the first, not to 0.
                t->owner = nullptr;
                Finish(t);
            }
        }
    }
    s.walking--;
    Compact();
}

void ResetRoutines() {
    auto& s = S();
    for (auto& t : s.tasks) {
        t->running = false;
        t->owner = nullptr;
        Finish(t.get());
    }
    s.tasks.clear();
}

} // namespace EngineDetail
