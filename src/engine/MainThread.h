#pragma once
// Hand-over from other threads to the main loop. Post is thread-safe; posted work runs on the main
// thread at the start of the next frame, in posting order. Work posted while the queue is being run
// waits for the frame after. Engine::Init and Shutdown drop work that never ran.
#include <functional>

namespace MainThread {

void Post(std::function<void()> work);
// True on the thread that called Engine::Init.
bool IsMainThread();
// Pending posts (for tests and diagnostics).
int PendingCount();

} // namespace MainThread
