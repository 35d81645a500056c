// Routines: waits, nesting, ownership (stopped with their behaviour) and error handling.
#include "EngineFixture.h"

#include "engine/Scene.h"
#include "engine/Time.h"

#include <stdexcept>

namespace {

// Counts live instances, to prove that a stopped routine's locals are destroyed.
struct Tracker {
    // Shared by all instances, so it outlives a single test and has to be reset. Only the default
    // constructor adds to it while each destructor subtracts, so keep a Tracker as a plain local:
    // a copy would unbalance the count.
    static inline int alive = 0;
    Tracker() { ++alive; }
    ~Tracker() { --alive; }
};

class Runner : public MonoBehaviour {
  public:
    std::vector<std::string> log;
    // The move hands the routine over to StartCoroutine; the caller keeps only the Coroutine
    // handle, which can be asked later whether it is still running.
    Coroutine Run(Routine r) { return StartCoroutine(std::move(r)); }

    Routine Frames(int n) {
        // Lives in the coroutine's frame across every wait, so the count drops when the body ends
        // or when a suspended frame is destroyed.
        Tracker t;
        for (int i = 0; i < n; ++i) {
            log.push_back("frame " + std::to_string(Time::frameCount()));
            co_await NextFrame{};
        }
        log.push_back("done " + std::to_string(Time::frameCount()));
    }
    Routine Scaled(float s) {
        co_await WaitForSeconds{s};
        log.push_back("scaled " + std::to_string(Time::frameCount()));
    }
    Routine Real(float s) {
        co_await WaitForSecondsRealtime{s};
        log.push_back("real " + std::to_string(Time::frameCount()));
    }
    // The name is taken by value because the coroutine's frame must own it: it is read again after
    // the waits, when a caller's temporary string could be gone.
    Routine Child(std::string name, int frames) {
        log.push_back(name + " begins");
        for (int i = 0; i < frames; ++i)
            co_await NextFrame{};
        log.push_back(name + " ends");
    }
    Routine Parent() {
        log.push_back("parent begins");
        co_await Child("child", 2);
        log.push_back("parent after child " + std::to_string(Time::frameCount()));
        co_await Child("instant", 0); // finishes without suspending
        log.push_back("parent ends");
    }
    // With 0 the loop is skipped and the throw comes before any suspension, though the co_await in
    // the body still makes this a coroutine.
    Routine Throws(int framesFirst) {
        Tracker t;
        for (int i = 0; i < framesFirst; ++i)
            co_await NextFrame{};
        throw std::runtime_error("broken start-up step");
    }
    Routine CatchesChild() {
        try {
            co_await Throws(1);
        } catch (const std::exception& e) {
            log.push_back(std::string("caught ") + e.what());
        }
        // Placed after the handler because C++ forbids co_await inside a catch block. It also
        // shows that a routine can suspend again after catching.
        co_await NextFrame{};
        log.push_back("went on");
    }
    Routine FailsThroughChild() {
        co_await Throws(1);
        log.push_back("never here");
    }
};

} // namespace

class RoutineTest : public EngineTest {
  public:
    void SetUp() override {
        EngineTest::SetUp();
        // A failed test may leave a wrong count behind in the static, so each test starts from
        // zero.
        Tracker::alive = 0;
        holder = GameObject::Create("holder");
        runner = holder->AddComponent<Runner>();
    }
    // Public because the table of actions in a later test reaches these members through a
    // RoutineTest reference, which protected access would not allow from the derived test class.
    GameObject* holder = nullptr;
    Runner* runner = nullptr;
    Coroutine last;
};

TEST_F(RoutineTest, NextFrameResumesOncePerFrameAfterLateUpdate) {
    Engine::Step(1.0 / 60); // frame 1
    Coroutine c = runner->Run(runner->Frames(2));
    EXPECT_EQ(runner->log, (std::vector<std::string>{"frame 1"})) << "runs at once up to its first wait";
    EXPECT_TRUE(c.IsRunning());
    Engine::RunFrames(3);
    // Started in frame 1, the routine resumes in frame 2 for its second pass and in frame 3 to
    // leave the loop. The third stepped frame, 4, must add nothing.
    EXPECT_EQ(runner->log, (std::vector<std::string>{"frame 1", "frame 2", "done 3"}));
    EXPECT_FALSE(c.IsRunning());
    EXPECT_EQ(Tracker::alive, 0);
}

TEST_F(RoutineTest, WaitForSecondsFollowsScaledTimeAndRealtimeIgnoresIt) {
    struct Case {
        const char* name;
        float timeScale;
        bool scaledResumes, realResumes;
    };
    // Over 1.5 s of real time a scale of 0.25 yields only 0.375 s of scaled time, short of the 1 s
    // wait, and a scale of 0 yields none.
    const Case cases[] = {
        {"normal", 1, true, true}, {"paused", 0, false, true}, {"slow", 0.25f, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner->log.clear();
        Time::SetTimeScale(c.timeScale);
        runner->Run(runner->Scaled(1));
        runner->Run(runner->Real(1));
        Engine::RunFrames(90); // 1.5 s
        auto has = [&](const char* prefix) {
            for (auto& l : runner->log)
                if (l.rfind(prefix, 0) == 0) return true;
            return false;
        };
        EXPECT_EQ(has("scaled"), c.scaledResumes);
        EXPECT_EQ(has("real"), c.realResumes);
        // In the paused and slow cases the scaled wait is still pending here and must not carry
        // over into the next case.
        runner->StopAllCoroutines();
    }
    Time::SetTimeScale(1);
}

TEST_F(RoutineTest, OneSecondAtSixtyFramesResumesOnTheSixtiethFrame) {
    runner->Run(runner->Scaled(1));
    runner->Run(runner->Real(1));
    Engine::RunFrames(59);
    // After 59 frames only 59/60 s has passed, so neither wait may have ended.
    EXPECT_TRUE(runner->log.empty());
    Engine::Step(1.0 / 60);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"scaled 60", "real 60"}));
}

TEST_F(RoutineTest, ALongFrameSatisfiesAWaitAtOnceButNeverInTheSameFrame) {
    runner->Run(runner->Scaled(0));
    Engine::Step(3600);
    // A zero wait still suspends: had it gone straight on, the entry would read "scaled 0", as no
    // frame had been stepped yet.
    EXPECT_EQ(runner->log, (std::vector<std::string>{"scaled 1"}));
    runner->log.clear();
    runner->Run(runner->Real(1800));
    Engine::Step(3600);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"real 2"}));
}

TEST_F(RoutineTest, WaitUntilAndWaitWhileCheckEachFrame) {
    bool flag = false;
    int checks = 0;
    // A lambda coroutine reads its captures through the closure object, not from its own frame.
    // The closure therefore needs a name and must outlive the routine; calling a temporary lambda
    // would leave dangling captures.
    auto until = [&]() -> Routine {
        co_await WaitUntil{[&] {
            ++checks;
            return flag;
        }};
        runner->log.push_back("until");
    };
    auto whileBusy = [&]() -> Routine {
        co_await WaitWhile{[&] { return !flag; }};
        runner->log.push_back("while");
    };
    runner->Run(until());
    runner->Run(whileBusy());
    Engine::RunFrames(5);
    // One check per stepped frame and none at the start, which would have made it 6.
    EXPECT_EQ(checks, 5);
    EXPECT_TRUE(runner->log.empty());
    flag = true;
    Engine::Step(1.0 / 60);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"until", "while"}));
}

TEST_F(RoutineTest, NestedRoutinesRunInlineAndResumeTheirCaller) {
    Engine::Step(1.0 / 60); // frame 1
    runner->Run(runner->Parent());
    EXPECT_EQ(runner->log, (std::vector<std::string>{"parent begins", "child begins"}));
    Engine::RunFrames(3);
    // The child's two waits end in frame 3, and the parent goes on in that same frame. The second
    // child never suspends, so everything up to "parent ends" also happens in frame 3.
    EXPECT_EQ(runner->log,
              (std::vector<std::string>{"parent begins", "child begins", "child ends", "parent after child 3",
                                        "instant begins", "instant ends", "parent ends"}));
}

TEST_F(RoutineTest, AwaitingAStartedCoroutineWaitsForItsEnd) {
    Coroutine worker = runner->Run(runner->Frames(3));
    auto waiter = [&]() -> Routine {
        co_await worker;
        runner->log.push_back("worker finished");
    };
    runner->Run(waiter());
    Engine::RunFrames(5);
    auto& log = runner->log;
    auto done = std::find_if(log.begin(), log.end(), [](auto& s) { return s.rfind("done", 0) == 0; });
    auto after = std::find(log.begin(), log.end(), "worker finished");
    ASSERT_NE(after, log.end());
    // Needs no separate check that "done" was found: a missing entry gives end(), which is not
    // less than a valid position, so this fails as well.
    EXPECT_LT(done, after);
}

TEST_F(RoutineTest, AnExceptionIsLoggedAndEndsOnlyThatRoutine) {
    Coroutine failing = runner->Run(runner->Throws(2));
    Coroutine other = runner->Run(runner->Frames(5));
    Engine::RunFrames(3);
    EXPECT_FALSE(failing.IsRunning());
    EXPECT_TRUE(other.IsRunning());
    EXPECT_TRUE(Logged(LogLevel::Error, "Routine of 'holder' ended by an exception: broken start-up step"));
    // Throws(2) fails in frame 2, while Frames(5) would run until frame 5, so after three frames
    // one Tracker is left.
    EXPECT_EQ(Tracker::alive, 1) << "the failed routine's locals are gone; the other's remain";

    // Thrown before the first wait, inside StartCoroutine itself.
    logs.clear();
    // The exception does not escape from the call; the returned handle simply reports a routine
    // that has already ended.
    EXPECT_FALSE(runner->Run(runner->Throws(0)).IsRunning());
    EXPECT_TRUE(Logged(LogLevel::Error, "broken start-up step"));
}

TEST_F(RoutineTest, AnExceptionFromANestedRoutineReachesItsCaller) {
    runner->Run(runner->CatchesChild());
    Coroutine failing = runner->Run(runner->FailsThroughChild());
    Engine::RunFrames(4);
    // Both children throw in frame 1. The catching routine then waits once more and logs its last
    // entry in frame 2.
    EXPECT_EQ(runner->log, (std::vector<std::string>{"caught broken start-up step", "went on"}));
    EXPECT_FALSE(failing.IsRunning());
    EXPECT_EQ(ErrorCount(), 1) << "the caught one is not logged; the uncaught one once";
    EXPECT_EQ(Tracker::alive, 0);
}

TEST_F(RoutineTest, RoutinesStopWithTheirObjectButNotWhenOnlyDisabled) {
    struct Case {
        const char* name;
        std::function<void(RoutineTest&)> act;
        bool keepsRunning;
    };
    const Case cases[] = {
        {"behaviour disabled", [](RoutineTest& t) { t.runner->SetEnabled(false); }, true},
        {"object deactivated", [](RoutineTest& t) { t.holder->SetActive(false); }, false},
        {"parent deactivated",
         [](RoutineTest& t) {
             // The holder itself is not switched off here; only its new parent is, so the stop has
             // to reach routines further down the hierarchy.
             GameObject* p = GameObject::Create("parent");
             t.holder->transform()->SetParent(p->transform());
             p->SetActive(false);
         },
         false},
        {"object destroyed", [](RoutineTest& t) { Object::Destroy(t.holder); }, false},
        {"behaviour destroyed", [](RoutineTest& t) { Object::Destroy(t.runner); }, false},
        {"StopCoroutine", [](RoutineTest& t) { t.runner->StopCoroutine(t.last); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A thousand waits far outlast the two steps of a case, so only the action can end the
        // routine.
        last = runner->Run(runner->Frames(1000));
        Engine::Step(1.0 / 60);
        ASSERT_EQ(Tracker::alive, 1);
        c.act(*this);
        Engine::Step(1.0 / 60);
        // Asked through the handle, because the runner may have been destroyed by the action.
        EXPECT_EQ(last.IsRunning(), c.keepsRunning);
        EXPECT_EQ(Tracker::alive, c.keepsRunning ? 1 : 0) << "a stopped routine's frame is destroyed";
        // Fresh holder for the next case.
        for (GameObject* g : SceneManager::GetActiveScene().GetRootGameObjects())
            Object::DestroyImmediate(g);
        holder = GameObject::Create("holder");
        runner = holder->AddComponent<Runner>();
        Tracker::alive = 0;
    }
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectFailsAndFreesTheRoutine) {
    holder->SetActive(false);
    Coroutine c = runner->Run(runner->Frames(3));
    // An id of 0 marks a start that failed.
    EXPECT_EQ(c.id(), 0u);
    EXPECT_FALSE(c.IsRunning());
    EXPECT_EQ(Tracker::alive, 0);
    // Calling Frames only creates the routine. The empty log shows that its body was never
    // entered.
    EXPECT_TRUE(runner->log.empty());
    EXPECT_TRUE(Logged(LogLevel::Error, "inactive"));
}

TEST_F(RoutineTest, ARoutineStartedInAwakeRunsToItsFirstWaitAtOnce) {
    class Starter : public MonoBehaviour {
      public:
        int steps = 0;

      protected:
        void Awake() override { StartCoroutine(Body()); }
        Routine Body() {
            ++steps;
            co_await NextFrame{};
            ++steps;
        }
    };
    auto* s = GameObject::Create("s")->AddComponent<Starter>();
    // Already 1 without a step: Awake runs within AddComponent, and the body runs within
    // StartCoroutine up to its wait.
    EXPECT_EQ(s->steps, 1);
    Engine::Step(1.0 / 60);
    EXPECT_EQ(s->steps, 2);
}

TEST_F(RoutineTest, StopAllCoroutinesFromInsideARoutineEndsItAfterItSuspends) {
    auto selfStopping = [&]() -> Routine {
        Tracker t;
        // The body is executing at this point, so its frame cannot be destroyed yet. It runs on to
        // the co_await and is torn down there, before Run returns, which is why the Tracker count
        // is 0 without a step.
        runner->StopAllCoroutines();
        runner->log.push_back("still running until the wait");
        co_await NextFrame{};
        runner->log.push_back("never");
    };
    Coroutine c = runner->Run(selfStopping());
    EXPECT_FALSE(c.IsRunning());
    EXPECT_EQ(Tracker::alive, 0);
    Engine::RunFrames(2);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"still running until the wait"}));
}
