// The frame: phase order, hooks, time and time scale, fixed steps, main-thread hand-over.
#include "EngineFixture.h"

#include "engine/MainThread.h"
#include "engine/Time.h"

#include <thread>

using V = std::vector<std::string>;

// The first frame uses up the start callbacks and the journal is cleared, so the second shows one
// ordinary frame. Two frames of 1/60 s reach 0.033 s and cross the 0.02 s fixed step once, hence a
// single FixedUpdate per recorder.
TEST_F(EngineTest, PhasesRunInTheirOrder) {
    Journal& j = journal;
    auto* r = GameObject::Create("b")->AddComponent<Recorder>(j, "b");
    auto* victim = GameObject::Create("victim")->AddComponent<Recorder>(j, "victim");
    Engine::Step(1.0 / 60);
    j.Clear();

    // Registered in a different order from the one they run in, so the result can come only from
    // the phases themselves.
    const std::pair<EnginePhase, const char*> phases[] = {
        {EnginePhase::EndOfFrame, "EndOfFrame"}, {EnginePhase::Render, "Render"},
        {EnginePhase::Delays, "Delays"},         {EnginePhase::Tweens, "Tweens"},
        {EnginePhase::Input, "Input"},
    };
    for (auto& [phase, name] : phases)
        Engine::AddPhaseHook(phase, [&j, n = name] { j.Add(n); });
    MainThread::Post([&] { j.Add("Post"); });
    // `b` was created first and updates first, so the victim is marked before its own Update. Its
    // FixedUpdate has already run by then, which is why that one is still expected.
    r->onUpdate = [&, victim] {
        Object::Destroy(victim->gameObject());
        // The lambda is local to this callback and is gone once it returns. The body therefore
        // uses its capture only before the first co_await; anything added after the wait must not
        // rely on captures.
        auto routine = [&]() -> Routine {
            j.Add("routine started");
            co_await NextFrame{};
        };
        r->StartCoroutine(routine());
    };
    Engine::Step(1.0 / 60);
    EXPECT_EQ(Only(j.events, {"Start", "FixedUpdate", "Update", "LateUpdate", "OnDestroy"}),
              (V{"b.FixedUpdate", "victim.FixedUpdate", "b.Update", "b.LateUpdate", "victim.OnDestroy"}))
        << "the victim, pending destruction since b's Update, gets no more callbacks but OnDestroy";
    // Recorder entries contain a dot and the plain names do not, so this leaves the hooks, the
    // post and the routine.
    std::erase_if(j.events, [](auto& e) { return e.find('.') != std::string::npos; });
    EXPECT_EQ(j.events, (V{"Post", "Input", "routine started", "Tweens", "Delays", "Render", "EndOfFrame"}));
}

TEST_F(EngineTest, RoutinesResumeAfterLateUpdateAndBeforeHooksAndDestroys) {
    Journal& j = journal;
    auto* r = GameObject::Create("b")->AddComponent<Recorder>(j, "b");
    // The coroutine reaches its captures through this lambda, so `body` must outlive the routine.
    // It waits before it records, so the first "routine" entry could come only when it is resumed.
    auto body = [&]() -> Routine {
        for (;;) {
            co_await NextFrame{};
            j.Add("routine");
        }
    };
    r->StartCoroutine(body());
    Engine::AddPhaseHook(EnginePhase::Tweens, [&] { j.Add("Tweens"); });
    r->onDestroy = [&] { j.Add("destroyed"); };
    Engine::Step(1.0 / 60);
    j.Clear();
    // Destroys the component, not its object, and does so between frames, so it is pending for the
    // whole next frame.
    Object::Destroy(r);
    Engine::Step(1.0 / 60);
    EXPECT_EQ(Only(j.events, {"Update", "LateUpdate"}), V{}) << "pending destruction: no more updates";
    // Drops the recorder's own "b." entries; what the hook, the routine and onDestroy wrote has no
    // such prefix.
    std::erase_if(j.events, [](auto& e) { return e.rfind("b.", 0) == 0; });
    EXPECT_EQ(j.events, (V{"Tweens", "destroyed"}))
        << "a routine of a behaviour being destroyed is not resumed";
}

TEST_F(EngineTest, HooksAddedOrRemovedDuringAPhaseTakeEffectSafely) {
    Journal& j = journal;
    // Captured by reference because the ids are known only after AddPhaseHook returns; the hook
    // reads them later, when it runs.
    int second = 0;
    int added = 0;
    int first = Engine::AddPhaseHook(EnginePhase::Delays, [&] {
        j.Add("first");
        Engine::RemovePhaseHook(second); // removes a later hook of the same phase
        Engine::RemovePhaseHook(first);  // and itself, while running
        Engine::AddPhaseHook(EnginePhase::Delays, [&] {
            j.Add("added");
            ++added;
        });
    });
    second = Engine::AddPhaseHook(EnginePhase::Delays, [&] { j.Add("second"); });
    Engine::Step(1.0 / 60);
    // "second" was removed before its turn, and the hook added during the phase has to wait for
    // the next frame.
    EXPECT_EQ(j.events, (V{"first"}));
    Engine::Step(1.0 / 60);
    // The first hook ran once and removed itself, so the second frame adds only "added".
    EXPECT_EQ(j.events, (V{"first", "added"}));
    Engine::RemovePhaseHook(12345); // unknown: ignored
}

TEST_F(EngineTest, AThrowingHookIsLoggedAndTheOthersRun) {
    int ran = 0;
    // Registered first, so the counting hook runs only if the exception is caught per hook and not
    // around the whole phase.
    Engine::AddPhaseHook(EnginePhase::Render, [] { throw std::runtime_error("no texture"); });
    Engine::AddPhaseHook(EnginePhase::Render, [&] { ++ran; });
    Engine::Step(1.0 / 60);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(Logged(LogLevel::Error, "no texture"));
}

TEST_F(EngineTest, TimeScaleScalesTimeButNotRealTime) {
    struct Case {
        float scale;
        double expectTime;
    };
    // 60 frames of 1/60 s make one real second, so a scale of 2 gives 2.0 s of game time. A
    // negative scale acts as 0: time does not run backwards.
    for (Case c : {Case{1, 1.0}, Case{0, 0.0}, Case{2, 2.0}, Case{-3, 0.0}}) {
        SCOPED_TRACE(c.scale);
        // Starts the engine anew so that clocks and frame count begin at zero; without it the
        // second case would see 120 frames.
        Start();
        Time::SetTimeScale(c.scale);
        // A value no case expects, so an Update that never ran would be noticed.
        float lastDelta = -1;
        auto* r = GameObject::Create("t")->AddComponent<Recorder>(journal, "t");
        r->onUpdate = [&] { lastDelta = Time::deltaTime(); };
        Engine::RunFrames(60);
        EXPECT_NEAR(Time::time(), c.expectTime, 1e-6);
        EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-9);
        EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0, 1e-9);
        EXPECT_NEAR(lastDelta, c.expectTime / 60, 1e-6);
        EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 60, 1e-6);
        EXPECT_EQ(Time::frameCount(), 60);
    }
}

TEST_F(EngineTest, FixedStepsCatchUpWithScaledTime) {
    class Fixed : public MonoBehaviour {
      public:
        int steps = 0;
        std::vector<float> deltas;

      protected:
        void FixedUpdate() override {
            ++steps;
            deltas.push_back(Time::deltaTime());
        }
    };
    auto* f = GameObject::Create("f")->AddComponent<Fixed>();
    Engine::Step(0.05); // Start frame; fixed steps begin with it
    // 0.05 + 9 x 0.05 = 0.5 s, which is 25 fixed steps. Frames and steps do not line up, so some
    // frames run two and others three.
    Engine::RunFrames(9, 0.05);
    EXPECT_EQ(f->steps, 25) << "0.5 s / 0.02 s";
    EXPECT_NEAR(Time::fixedTime(), 0.5, 1e-6);
    for (float d : f->deltas)
        EXPECT_FLOAT_EQ(d, 0.02f) << "deltaTime is the fixed step inside FixedUpdate";

    Time::SetTimeScale(0);
    Engine::RunFrames(10, 0.05);
    EXPECT_EQ(f->steps, 25) << "no fixed steps while the time is stopped";
    Time::SetTimeScale(1);

    f->steps = 0;
    // 10 s would need 500 steps of 0.02 s; only 8 run and the rest are dropped. Without the bound,
    // one long frame would cause an even longer one.
    Engine::Step(10); // a long frame: bounded catch-up, then the fixed clock skips ahead
    EXPECT_EQ(f->steps, 8);
    EXPECT_NEAR(Time::fixedTime(), Time::time(), 1e-6);
}

TEST_F(EngineTest, NegativeOrInvalidFrameTimesCountAsZero) {
    Engine::Step(-1);
    // NaN compares false with everything, so a plain "less than zero" check would let it into the
    // clocks for good.
    Engine::Step(std::nan(""));
    Engine::Step(std::numeric_limits<double>::infinity());
    // The frames still run and are counted; only their duration becomes zero.
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_EQ(Time::realtimeSinceStartup(), 0);
}

TEST_F(EngineTest, RunUntilStopsWhenTheConditionHoldsOrTheBudgetIsSpent) {
    EXPECT_TRUE(Engine::RunUntil([] { return Time::frameCount() == 10; }));
    EXPECT_EQ(Time::frameCount(), 10);
    // The budget is in seconds: 1.0 s at 1/60 s per frame is 60 frames, from 10 to 70.
    // RunUntilFrames counts frames instead, giving 75.
    EXPECT_FALSE(Engine::RunUntil([] { return false; }, 1.0));
    EXPECT_EQ(Time::frameCount(), 70);
    EXPECT_FALSE(Engine::RunUntilFrames([] { return false; }, 5));
    EXPECT_EQ(Time::frameCount(), 75);
}

TEST_F(EngineTest, StepIsNotReentrant) {
    auto* r = GameObject::Create("a")->AddComponent<Recorder>(journal, "a");
    Engine::Step(1.0 / 60);
    r->onUpdate = [] { Engine::Step(1.0 / 60); };
    Engine::Step(1.0 / 60);
    // One frame before the callback was set and one after; the nested call is refused and not
    // counted.
    EXPECT_EQ(Time::frameCount(), 2);
    EXPECT_TRUE(Logged(LogLevel::Error, "from inside a frame"));
}

TEST_F(EngineTest, PostsFromAnotherThreadRunOnTheMainThreadNextFrame) {
    std::vector<int> order;
    std::thread::id ranOn;
    std::thread host([&] {
        // `i` is captured by value because the loop has moved on by the time the work runs;
        // `order` and `ranOn` outlive it and are shared by reference.
        for (int i = 0; i < 100; ++i)
            MainThread::Post([&, i] {
                order.push_back(i);
                ranOn = std::this_thread::get_id();
            });
        EXPECT_FALSE(MainThread::IsMainThread());
    });
    // Joined before the checks, so the thread is done posting and the pending count is exact.
    host.join();
    EXPECT_TRUE(order.empty()) << "nothing runs on the posting thread or before the frame";
    EXPECT_EQ(MainThread::PendingCount(), 100);
    // Work posted by posted work waits for the frame after.
    MainThread::Post([&] { MainThread::Post([&] { order.push_back(1000); }); });
    Engine::Step(1.0 / 60);
    // 101 items ran, but the last only queued another one, so `order` still holds 100.
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    Engine::Step(1.0 / 60);
    EXPECT_EQ(order.back(), 1000);
}

TEST_F(EngineTest, ConcurrentPostsAreAllDelivered) {
    std::atomic<bool> stop{false};
    // A plain int is enough: the posting threads only queue the increments, which run inside Step
    // on the main thread.
    int delivered = 0;
    std::vector<std::thread> hosts;
    for (int t = 0; t < 4; ++t)
        hosts.emplace_back([&] {
            // 4 threads with 500 posts each make the 2000 expected, posted while the main thread
            // is running frames.
            for (int i = 0; i < 500; ++i)
                MainThread::Post([&] { ++delivered; });
        });
    while (!stop) {
        Engine::Step(1.0 / 60);
        if (delivered == 2000) stop = true;
        // A lost post would otherwise keep the loop going forever; with the limit the test fails
        // on the count instead.
        if (Time::frameCount() > 100000) break;
    }
    for (auto& h : hosts)
        h.join();
    // Runs whatever was still queued if the loop ended at the frame limit. After the joins nothing
    // more can arrive.
    Engine::Step(1.0 / 60);
    EXPECT_EQ(delivered, 2000);
}

TEST_F(EngineTest, InitDropsPostsThatNeverRan) {
    bool ran = false;
    MainThread::Post([&] { ran = true; });
    // Starts the engine again with the work still queued, so work from an earlier run cannot leak
    // into the next one.
    Start();
    Engine::Step(1.0 / 60);
    EXPECT_FALSE(ran);
}
