// Object lifecycle: callback order, activation, deferred destruction, weak handles, scenes.
#include "EngineFixture.h"

#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"

using V = std::vector<std::string>;

namespace {

// Passed to Only when a test cares about state changes. Without Update and LateUpdate the expected
// lists do not depend on how many frames ran.
const V NO_UPDATES = {"Awake", "OnEnable", "Start", "OnDisable", "OnDestroy"};

} // namespace

TEST_F(EngineTest, CallbacksFollowTheLifecycleOrder) {
    Journal& j = journal;
    GameObject* go = GameObject::Create("a");
    // Held as a Ref, because the test asks about the behaviour after it has been destroyed, when a
    // plain pointer would dangle.
    Ref<Recorder> r = go->AddComponent<Recorder>(j, "a");
    EXPECT_EQ(j.events, (V{"a.Awake", "a.OnEnable"})) << "Awake and OnEnable run inside AddComponent";

    // Start was not in the journal after AddComponent. The first frame delivers it, ahead of the
    // first Update.
    Engine::Step(1.0 / 60);
    EXPECT_EQ(Only(j.events, {"Awake", "OnEnable", "Start", "Update", "LateUpdate"}),
              (V{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
    j.Clear();

    // No frame runs between the two calls, yet both changes must be journaled: switching off and
    // on again does not cancel out to nothing.
    go->SetActive(false);
    go->SetActive(true);
    Engine::Step(1.0 / 60);
    EXPECT_EQ(Only(j.events, {"Awake", "OnEnable", "Start", "OnDisable", "Update"}),
              (V{"a.OnDisable", "a.OnEnable", "a.Update"}))
        << "reactivation neither awakes nor starts again";
    j.Clear();

    // Destroy only marks the object. The callbacks and the release come with the next Step, which
    // is why the Ref is checked once before and once after it.
    Object::Destroy(go);
    EXPECT_TRUE(r) << "a destroyed object lives until the end of the frame";
    EXPECT_TRUE(r->IsPendingDestroy());
    Engine::Step(1.0 / 60);
    EXPECT_EQ(Only(j.events, {"Update", "OnDisable", "OnDestroy"}), (V{"a.OnDisable", "a.OnDestroy"}))
        << "no Update once destruction is pending";
    EXPECT_FALSE(r);
    EXPECT_EQ(r.Get(), nullptr);
}

TEST_F(EngineTest, ActivationOfInactiveAndDisabledBehaviours) {
    // The three flags describe the state at the moment of AddComponent. Awake needs only an object
    // that is active in the hierarchy, while OnEnable also needs the behaviour to be enabled. With
    // parentActive and enabled both false nothing runs at first, and switching everything on gives
    // Awake, OnEnable, Start.
    struct Case {
        const char* name;
        bool parentActive, selfActive, enabled;
        V afterAdd;    // callbacks inside AddComponent
        V afterEnable; // callbacks once everything is switched on and a frame ran
    };
    const Case cases[] = {
        {"active", true, true, true, {"b.Awake", "b.OnEnable"}, {"b.Start"}},
        {"disabled behaviour is awoken, not enabled",
         true,
         true,
         false,
         {"b.Awake"},
         {"b.OnEnable", "b.Start"}},
        {"inactive object", true, false, true, {}, {"b.Awake", "b.OnEnable", "b.Start"}},
        {"inactive parent", false, true, true, {}, {"b.Awake", "b.OnEnable", "b.Start"}},
        {"inactive and disabled", false, true, false, {}, {"b.Awake", "b.OnEnable", "b.Start"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal j; // objects die at the end of each case
        GameObject* parent = GameObject::Create("p");
        parent->SetActive(c.parentActive);
        GameObject* go = GameObject::Create("b", parent);
        go->SetActive(c.selfActive);
        auto* b = go->AddComponent<Recorder>(j, "b", c.enabled);
        EXPECT_EQ(j.events, c.afterAdd);
        EXPECT_EQ(b->isActiveAndEnabled(), c.parentActive && c.selfActive && c.enabled);
        j.Clear();

        // All three switches are thrown in every case, even where they are already on, and a
        // repeated switch must add no callback: the "active" case journals only b.Start here. In
        // the "disabled behaviour" case it is SetEnabled that brings OnEnable, and the frame then
        // brings Start.
        parent->SetActive(true);
        go->SetActive(true);
        b->SetEnabled(true);
        Engine::Step(1.0 / 60);
        EXPECT_EQ(Only(j.events, NO_UPDATES), c.afterEnable);
        // The recorder writes into j, which dies with this loop pass. Destroying the parent at
        // once, and b with it, keeps later callbacks from writing to a journal that is gone.
        Object::DestroyImmediate(parent);
    }
}

TEST_F(EngineTest, BehaviourAddedDuringAFrameStartsOnTheNextFrame) {
    Journal& j = journal;
    GameObject* go = GameObject::Create("a");
    auto* a = go->AddComponent<Recorder>(j, "a");
    // One plain frame first, so that a's own Start is over before the hook is installed and the
    // journal cleared.
    Engine::Step(1.0 / 60);
    a->onUpdate = [&] {
        // The hook runs in every later frame too. It adds a recorder only while there is exactly
        // one, so the next frame does not add a third.
        if (!go->GetComponents<Recorder>().empty() && go->GetComponents<Recorder>().size() == 1)
            go->AddComponent<Recorder>(j, "late");
    };
    j.Clear();
    Engine::Step(1.0 / 60);
    // The new behaviour awakes inside a's Update, in the middle of the frame, but gets neither
    // Start nor Update in that frame.
    EXPECT_EQ(Only(j.events, {"Awake", "OnEnable", "Start", "Update"}),
              (V{"a.Update", "late.Awake", "late.OnEnable"}));
    j.Clear();
    Engine::Step(1.0 / 60);
    // late.Start comes before a.Update although a is the older behaviour: pending Starts run
    // before the frame's first Update.
    EXPECT_EQ(Only(j.events, {"Start", "Update"}), (V{"late.Start", "a.Update", "late.Update"}));
}

TEST_F(EngineTest, CallbacksRunInTreeOrderWhenAHierarchyActivates) {
    Journal& j = journal;
    GameObject* root = GameObject::Create("root");
    // The root is switched off before anything is added to the tree, so no recorder awakes early
    // and the single SetActive(true) below has to bring up all three.
    root->SetActive(false);
    GameObject* child = GameObject::Create("child", root);
    GameObject* grandchild = GameObject::Create("grandchild", child);
    root->AddComponent<Recorder>(j, "root");
    auto* c = child->AddComponent<Recorder>(j, "child");
    grandchild->AddComponent<Recorder>(j, "grandchild");
    bool sawGrandchildActive = false;
    // The child's OnEnable runs before grandchild.Awake, so a flag that was set only when the walk
    // reached each object would still read false here.
    c->onEnable = [&] { sawGrandchildActive = grandchild->activeInHierarchy(); };
    root->SetActive(true);
    // Each object gets Awake and OnEnable together before the walk goes down to its child. It is
    // not one pass of Awakes followed by one pass of OnEnables.
    EXPECT_EQ(j.events, (V{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable", "grandchild.Awake",
                           "grandchild.OnEnable"}));
    EXPECT_TRUE(sawGrandchildActive) << "activity flags are final before the first callback runs";
    j.Clear();
    child->SetActive(false);
    EXPECT_EQ(j.events, (V{"child.OnDisable", "grandchild.OnDisable"}));
    EXPECT_FALSE(child->activeSelf());
    EXPECT_FALSE(grandchild->activeInHierarchy());
    // Switching off an ancestor leaves the grandchild's own flag alone. Only activeInHierarchy
    // changes, so the grandchild can come back with its ancestor.
    EXPECT_TRUE(grandchild->activeSelf());
}

TEST_F(EngineTest, CallbacksThatChangeTheirOwnStateStayBalanced) {
    Journal& j = journal;
    GameObject* go = GameObject::Create("a");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>(j, "a");
    // OnEnable turns itself off again: exactly one OnDisable must follow, and no Update.
    r->onEnable = [&] { r->SetEnabled(false); };
    go->SetActive(true);
    // The hook calls SetEnabled(false) while OnEnable is still running. OnDisable must follow,
    // because the OnEnable it pairs with has already been delivered.
    EXPECT_EQ(j.events, (V{"a.Awake", "a.OnEnable", "a.OnDisable"}));
    r->onEnable = nullptr;
    j.Clear();
    // Awake deactivating its object: no OnEnable at all.
    GameObject* other = GameObject::Create("b");
    other->SetActive(false);
    auto* s = other->AddComponent<Recorder>(j, "b");
    s->onAwake = [&] { other->SetActive(false); };
    other->SetActive(true);
    // There is no OnDisable either: it is owed only after an OnEnable, and b never got that far.
    EXPECT_EQ(j.events, (V{"b.Awake"}));
    // This one frame checks both objects: a is left disabled by its hook and b is left inactive,
    // so neither may update.
    Engine::Step(1.0 / 60);
    EXPECT_EQ(Only(j.events, {"Update"}), V{});
}

TEST_F(EngineTest, DestroyingAParentDestroysItsChildrenAtTheEndOfTheFrame) {
    Journal& j = journal;
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent);
    parent->AddComponent<Recorder>(j, "parent");
    Ref<Recorder> c = child->AddComponent<Recorder>(j, "child");
    // The object, its behaviour and its transform are tracked by separate handles, since each of
    // them must outlive the Destroy call and read null after the frame.
    Ref<GameObject> childRef = child;
    Ref<Transform> childTransform = child->transform();
    Engine::Step(1.0 / 60);
    j.Clear();

    Object::Destroy(parent);
    EXPECT_TRUE(childRef && c && childTransform);
    EXPECT_TRUE(child->IsPendingDestroy()) << "a child is pending with its parent";
    // A pending child is still attached. The tree keeps its shape until the end of the frame.
    EXPECT_EQ(parent->transform()->childCount(), 1);
    Engine::Step(1.0 / 60);
    // Destruction walks the tree twice, parent first each time: every OnDisable in the subtree
    // comes before the first OnDestroy.
    EXPECT_EQ(Only(j.events, NO_UPDATES),
              (V{"parent.OnDisable", "child.OnDisable", "parent.OnDestroy", "child.OnDestroy"}));
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(c);
    EXPECT_FALSE(childTransform);
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0);
}

TEST_F(EngineTest, DestroyDuringAnotherBehavioursUpdateIsSafe) {
    Journal& j = journal;
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c");
    auto* ra = a->AddComponent<Recorder>(j, "a");
    b->AddComponent<Recorder>(j, "b");
    auto* rc = c->AddComponent<Recorder>(j, "c");
    // The hook of a runs again in the following frame, when b and c no longer exist. The handles
    // then read null and both calls are skipped; raw pointers would dangle.
    Ref<GameObject> refB = b, refC = c;
    Engine::Step(1.0 / 60);
    // a kills b at once (b must not update afterwards) and asks for c's end (c still updates).
    ra->onUpdate = [&] {
        if (refB) Object::DestroyImmediate(refB.Get());
        if (refC) Object::Destroy(refC.Get());
    };
    rc->onUpdate = [&] { Object::Destroy(rc); }; // destroying itself twice over is harmless
    j.Clear();
    Engine::Step(1.0 / 60);
    // b is destroyed inside a's Update, so its OnDestroy comes right after that entry, while c's
    // waits for the end of the frame. Neither gets an Update: being pending is enough to be passed
    // over.
    EXPECT_EQ(Only(j.events, {"Update", "OnDestroy"}), (V{"a.Update", "b.OnDestroy", "c.OnDestroy"}));
    EXPECT_FALSE(refB);
    EXPECT_FALSE(refC);
    j.Clear();
    Engine::Step(1.0 / 60);
    EXPECT_EQ(Only(j.events, {"Update"}), (V{"a.Update"}));
}

TEST_F(EngineTest, DestroyingAComponentKeepsItsObject) {
    Journal& j = journal;
    GameObject* go = GameObject::Create("a");
    Ref<Recorder> r = go->AddComponent<Recorder>(j, "r");
    // A transform cannot be removed by itself. The call is refused with an error, and the object
    // still has its transform after the frame.
    Object::Destroy(go->transform());
    EXPECT_TRUE(Logged(LogLevel::Error, "Transform cannot be destroyed"));
    Object::Destroy(r.Get());
    Engine::Step(1.0 / 60);
    EXPECT_FALSE(r);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_NE(go->transform(), nullptr);
    // Start is missing on purpose: the recorder was already pending when its first frame began.
    // OnDisable and OnDestroy still come, as they pair with the OnEnable and Awake that did run.
    EXPECT_EQ(Only(j.events, NO_UPDATES), (V{"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(EngineTest, NeverAwokenBehaviourGetsNoOnDestroy) {
    Journal& j = journal;
    GameObject* go = GameObject::Create("a");
    go->SetActive(false);
    go->AddComponent<Recorder>(j, "a");
    Object::Destroy(go);
    Engine::Step(1.0 / 60);
    // OnDestroy pairs with Awake. The object was inactive from before AddComponent until its end,
    // so the recorder never awoke and the journal stays empty.
    EXPECT_TRUE(j.events.empty());
}

TEST_F(EngineTest, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    Journal& j = journal;
    auto* a = GameObject::Create("thrower")->AddComponent<Recorder>(j, "a");
    GameObject::Create("b")->AddComponent<Recorder>(j, "b");
    Engine::Step(1.0 / 60);
    // Installed after a quiet frame, so the exception is thrown in exactly one known Update.
    a->onUpdate = [] { throw std::runtime_error("boom"); };
    j.Clear();
    Engine::Step(1.0 / 60);
    // a.Update is listed because the recorder journals the call before it runs the hook. b.Update
    // shows that the behaviours after the thrower still get their turn.
    EXPECT_EQ(Only(j.events, {"Update"}), (V{"a.Update", "b.Update"}));
    // The message names the callback and the game object, "thrower", not the recorder's journal
    // label "a".
    EXPECT_TRUE(Logged(LogLevel::Error, "Update of 'thrower' threw: boom"));
}

TEST_F(EngineTest, RefsReadNullAfterShutdownAndNeverAliasANewRun) {
    Journal& j = journal;
    Ref<GameObject> old = GameObject::Create("old");
    Ref<Recorder> oldBehaviour = old->AddComponent<Recorder>(j, "old");
    // Shutdown destroys what is still alive, OnDestroy included, with no frame in between.
    Engine::Shutdown();
    EXPECT_EQ(Only(j.events, {"OnDestroy"}), (V{"old.OnDestroy"}));
    EXPECT_FALSE(old);
    Start();
    // New objects reuse the freed slots; the old handles must still read null.
    Ref<GameObject> fresh = GameObject::Create("fresh");
    fresh->AddComponent<Recorder>(j, "fresh");
    EXPECT_FALSE(old);
    EXPECT_FALSE(oldBehaviour);
    EXPECT_TRUE(fresh);
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 1);
    EXPECT_FALSE(old == fresh);
    EXPECT_TRUE(Ref<GameObject>() == old) << "two dead handles compare equal (both null)";
}

TEST_F(EngineTest, GetComponentFindsDerivedTypesAndSearchesChildren) {
    Journal& j = journal;
    GameObject* root = GameObject::Create("root");
    GameObject* hidden = GameObject::Create("hidden", root);
    // The inactive object is created first, so it comes ahead of "shown" in the search. A search
    // that ignored activity would return inHidden in the first lookup below.
    hidden->SetActive(false);
    auto* inHidden = hidden->AddComponent<Recorder>(j, "h");
    GameObject* shown = GameObject::Create("shown", root);
    auto* inShown = shown->AddComponent<Recorder>(j, "s");
    // GetComponent looks at the object itself only. Recorders on the children do not count.
    EXPECT_EQ(root->GetComponent<Recorder>(), nullptr);
    // Asking for the base type finds the derived recorder. Inactive objects are skipped unless
    // true is passed, as in the next two checks.
    EXPECT_EQ(root->GetComponentInChildren<MonoBehaviour>(), inShown);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), inHidden);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
    EXPECT_EQ(shown->GetComponent<Transform>(), shown->transform());
    EXPECT_EQ(inShown->GetComponent<Recorder>(), inShown);
}

// ---- scenes ----

TEST_F(EngineTest, SceneLoadKeepsPersistentObjectsAndRebuildsTheRest) {
    Journal& j = journal;
    int builtB = 0;
    SceneManager::RegisterScene("A",
                                [&](Scene&) { GameObject::Create("inA")->AddComponent<Recorder>(j, "inA"); });
    SceneManager::RegisterScene("B", [&](Scene& s) {
        ++builtB;
        // The new scene is already the active one when its builder runs, so objects the builder
        // creates without a parent become roots of that scene.
        EXPECT_EQ(&s, &SceneManager::GetActiveScene());
        GameObject::Create("inB");
    });
    // LoadScene only files the request, and the following Step carries it out. The ASSERT stops
    // the test if that failed, since everything after it builds on scene A.
    SceneManager::LoadScene("A");
    Engine::Step(1.0 / 60);
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "A");

    GameObject* keeper = GameObject::Create("keeper");
    GameObject* keeperChild = GameObject::Create("child", keeper);
    keeper->AddComponent<Recorder>(j, "keeper");
    Object::DontDestroyOnLoad(keeperChild); // a child: its root is made persistent, with a warning
    EXPECT_TRUE(Logged(LogLevel::Warning, "is not a root"));
    EXPECT_EQ(keeper->scene(), &SceneManager::GetDontDestroyOnLoadScene());
    EXPECT_EQ(keeperChild->scene(), keeper->scene());

    SceneManager::LoadScene("B");
    EXPECT_NE(SceneManager::GetActiveScene().FindRoot("inA"), nullptr)
        << "the load waits for the frame boundary";
    Engine::Step(1.0 / 60);
    EXPECT_EQ(builtB, 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "B");
    // The scene that holds persistent objects is not counted, although keeper lives in it.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_NE(SceneManager::GetActiveScene().FindRoot("inB"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().FindRoot("inA"), nullptr);
    // The journal has not been cleared since the test began, so this also shows that keeper was
    // not destroyed by the load.
    EXPECT_EQ(Only(j.events, {"OnDestroy"}), (V{"inA.OnDestroy"}));
    EXPECT_EQ(SceneManager::GetDontDestroyOnLoadScene().FindRoot("keeper"), keeper);

    Engine::Step(1.0 / 60);
    EXPECT_FALSE(Only(j.events, {"Update"}).empty()) << "the persistent behaviour keeps updating";

    SceneManager::LoadScene("Nowhere");
    Engine::Step(1.0 / 60);
    EXPECT_TRUE(Logged(LogLevel::Error, "no scene named 'Nowhere'"));
    // A load that names an unknown scene tears nothing down: the current scene stays active.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "B");
}

TEST_F(EngineTest, AThrowingSceneBuilderIsLoggedAndLeavesTheNewScene) {
    SceneManager::RegisterScene("Bad", [](Scene&) {
        GameObject::Create("half");
        throw std::runtime_error("template missing");
    });
    SceneManager::LoadScene("Bad");
    // The builder's exception must not escape from Step.
    Engine::Step(1.0 / 60);
    EXPECT_TRUE(Logged(LogLevel::Error, "template missing"));
    // Nothing is rolled back: the new scene is active and keeps the object made before the throw.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Bad");
    EXPECT_NE(SceneManager::GetActiveScene().FindRoot("half"), nullptr);
}

// ---- application events ----

TEST_F(EngineTest, PauseAndQuitReachEveryAwokenBehaviourOnActiveObjects) {
    Journal& j = journal;
    GameObject::Create("a")->AddComponent<Recorder>(j, "a");
    auto* disabled = GameObject::Create("d")->AddComponent<Recorder>(j, "d");
    // Disabled only after AddComponent, so d has awoken. The object "i" is switched off before its
    // recorder is added, so that one never awakes.
    disabled->SetEnabled(false);
    GameObject* inactive = GameObject::Create("i");
    inactive->SetActive(false);
    inactive->AddComponent<Recorder>(j, "i");
    Object::DontDestroyOnLoad(GameObject::Create("p"));
    SceneManager::GetDontDestroyOnLoadScene().FindRoot("p")->AddComponent<Recorder>(j, "p");
    j.Clear();

    Engine::SetApplicationPaused(true);
    Engine::SetApplicationPaused(true); // repeated: ignored
    Engine::SetApplicationPaused(false);
    // Pause and Resume need an awoken behaviour on an active object, not an enabled one: d is
    // listed and i is not. The active scene comes first, then the persistent one.
    EXPECT_EQ(j.events, (V{"a.Pause", "d.Pause", "p.Pause", "a.Resume", "d.Resume", "p.Resume"}));
    j.Clear();

    auto* quitter = GameObject::Create("q")->AddComponent<Recorder>(j, "q");
    Engine::Step(1.0 / 60);
    quitter->onUpdate = [] { Engine::Quit(); };
    j.Clear();
    Engine::Step(1.0 / 60);
    EXPECT_FALSE(Engine::IsRunning());
    // The frame in which Quit was asked for finishes first.
    auto events = Only(j.events, {"LateUpdate", "Quit"});
    auto late = std::find(events.begin(), events.end(), "q.LateUpdate");
    auto quit = std::find(events.begin(), events.end(), "a.Quit");
    // find returns end() for an event that is absent, so a missing q.LateUpdate fails here, and a
    // missing a.Quit is caught by the next check.
    EXPECT_LT(late, quit);
    // q was created after p but comes before it, because the persistent scene is served last.
    EXPECT_EQ(Only(j.events, {"Quit"}), (V{"a.Quit", "d.Quit", "q.Quit", "p.Quit"}));
    int64_t frames = Time::frameCount();
    Engine::Step(1.0 / 60);
    EXPECT_EQ(Time::frameCount(), frames) << "no frames after quit";
}
