/*
 * Hands functions from any thread to the main thread through one queue. A single mutex guards both
 * the queue and the recorded main thread id, and a drain runs the waiting work in posting order.
 */
#include "engine/MainThread.h"

#include "engine/EngineInternal.h"

#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> work;
    std::thread::id mainThread = std::this_thread::get_id();
};

Queue& Q() {
    static Queue q;
    return q;
}

} // namespace

namespace MainThread {

void Post(std::function<void()> work) {
    // An empty function would throw when called, so it is dropped here.
    if (!work) return;
    auto& q = Q();
    std::lock_guard lock(q.mutex);
    q.work.push_back(std::move(work));
}

bool IsMainThread() {
    auto& q = Q();
    std::lock_guard lock(q.mutex);
    return std::this_thread::get_id() == q.mainThread;
}

int PendingCount() {
    auto& q = Q();
    std::lock_guard lock(q.mutex);
    return static_cast<int>(q.work.size());
}

} // namespace MainThread

namespace EngineDetail {

void MainThreadReset() {
    auto& q = Q();
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(q.mutex);
        dropped.swap(q.work);
        q.mainThread = std::this_thread::get_id();
    }
    // Destroyed outside the lock: a captured object's destructor may post.
}

void MainThreadDrain() {
    auto& q = Q();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        // Swapped out so the work runs without the lock: a running post may call Post without
        // deadlocking, and what it adds waits for the next drain.
        batch.swap(q.work);
    }
    for (auto& work : batch)
        Guarded("Main-thread post", nullptr, work);
}

} // namespace EngineDetail
