// Transforms: world values through the parent chain, re-parenting, sibling order, paths.
#include "EngineFixture.h"

#include "engine/Scene.h"
#include "engine/Transform.h"

namespace {

// Allows for float rounding in the matrix and angle steps. The label is printed with a failure
// because one test calls this for several values.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

// Returns the child names in sibling order, so a whole arrangement can be compared in one check.
std::vector<std::string> ChildNames(Transform* t) {
    std::vector<std::string> out;
    for (int i = 0; i < t->childCount(); ++i)
        out.push_back(t->GetChild(i)->gameObject()->name);
    return out;
}

} // namespace

TEST_F(EngineTest, WorldPositionComposesTranslationRotationAndScale) {
    Transform* a = GameObject::Create("a")->transform();
    Transform* b = GameObject::Create("b", a->gameObject())->transform();
    Transform* c = GameObject::Create("c", b->gameObject())->transform();
    // The local values are set after the objects were linked, so the world values read below must
    // reflect later changes on a parent.
    a->SetLocalPosition({100, 0});
    a->SetLocalEulerAngles({0, 0, 90});
    a->SetLocalScale({2, 2, 1});
    b->SetLocalPosition({10, 0});
    c->SetLocalPosition({0, 5});
    // b: 100 + rot90(2 * (10, 0)) = (100, 20); c: a.TransformPoint((10, 5)) = 100 + rot90((20, 10)) = (90,
    // 20)
    ExpectNear(b->position(), {100, 20, 0}, "b");
    ExpectNear(c->position(), {90, 20, 0}, "c");
    // Just a is rotated and scaled; c takes its 90 degrees and its scale of 2 through b.
    EXPECT_NEAR(c->eulerAngles().z, 90, 1e-4);
    ExpectNear(c->lossyScale(), {2, 2, 1}, "scale");
    ExpectNear(c->InverseTransformPoint(c->position()), {0, 0, 0}, "inverse of own position");

    // The setter works back through the chain. From a, the world origin is (-100, 0), turned back
    // to (0, 100) and halved to (0, 50); less b's offset of 10, the local position of c is (-10,
    // 50).
    c->SetPosition({0, 0});
    ExpectNear(c->position(), {0, 0, 0}, "set world position");
    c->SetEulerAngles({0, 0, 30});
    // The parent chain adds 90 degrees, so a world angle of 30 needs a local 30 - 90 = -60. The
    // angle stays signed and is not wrapped to 300.
    EXPECT_NEAR(c->localEulerAngles().z, -60, 1e-4);

    // A zero scale on the chain maps to the origin instead of dividing by zero.
    a->SetLocalScale({0, 0, 1});
    // Undoing the scale would divide by a's zero x and y and give infinite or undefined numbers;
    // the check accepts any finite result.
    Vector3 p = c->InverseTransformPoint({5, 5});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(EngineTest, SetParentKeepsWorldOrLocalValues) {
    struct Case {
        bool worldStays;
        Vector3 expectLocal, expectWorld;
    };
    // Keeping the world position (10, 0) under a parent at (50, 50) with scale 2 gives a local
    // ((10 - 50) / 2, (0 - 50) / 2) = (-20, -25). Keeping the local (10, 0) gives a world (50 + 2
    // * 10, 50) = (70, 50).
    for (Case c : {Case{true, {-20, -25, 0}, {10, 0, 0}}, Case{false, {10, 0, 0}, {70, 50, 0}}}) {
        SCOPED_TRACE(c.worldStays);
        Transform* parent = GameObject::Create("parent")->transform();
        parent->SetLocalPosition({50, 50});
        parent->SetLocalScale({2, 2, 2});
        Transform* t = GameObject::Create("t")->transform();
        t->SetLocalPosition({10, 0});
        t->SetLocalScale({4, 4, 4});
        t->SetParent(parent, c.worldStays);
        ExpectNear(t->localPosition(), c.expectLocal, "local");
        ExpectNear(t->position(), c.expectWorld, "world");
        // The world scale stays 4 in the first case. In the second the local 4 is multiplied by
        // the parent's 2.
        ExpectNear(t->lossyScale(), c.worldStays ? Vector3{4, 4, 4} : Vector3{8, 8, 8}, "scale");
        EXPECT_EQ(t->parent(), parent);
        // An object with a parent is no longer listed among the scene's roots; detaching it puts
        // it back there.
        EXPECT_EQ(SceneManager::GetActiveScene().FindRoot("t"), nullptr);
        t->SetParent(nullptr);
        EXPECT_NE(SceneManager::GetActiveScene().FindRoot("t"), nullptr);
        ExpectNear(t->position(), c.expectWorld, "back at the root, world kept");
        // The next pass uses the same names. A "t" left over at the root would make its FindRoot
        // check fail, so both objects are removed at once.
        Object::DestroyImmediate(parent->gameObject());
        Object::DestroyImmediate(t->gameObject());
    }
}

TEST_F(EngineTest, ReparentingChangesActivityAndRefusesCycles) {
    Journal& j = journal;
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b", a);
    b->AddComponent<Recorder>(j, "b");
    // Adding the component may already have written events; from here on the journal shows just
    // the effect of re-parenting.
    j.Clear();
    // The new parent is inactive, so b becomes inactive in the hierarchy although its own flag has
    // not changed. The callback therefore has to reach descendants of the moved object.
    a->transform()->SetParent(off->transform());
    EXPECT_EQ(j.events, (std::vector<std::string>{"b.OnDisable"}));
    a->transform()->SetParent(nullptr);
    EXPECT_EQ(j.events, (std::vector<std::string>{"b.OnDisable", "b.OnEnable"}));

    // b is a child of a, so this would close a loop, and a walk up the parents would not end. The
    // refused calls leave both links as they were.
    a->transform()->SetParent(b->transform());
    EXPECT_TRUE(Logged(LogLevel::Error, "cannot become a child of itself or of its descendant"));
    a->transform()->SetParent(a->transform());
    EXPECT_EQ(b->parent(), a);
    EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(EngineTest, SiblingOrderAndPaths) {
    GameObject* root = GameObject::Create("root");
    for (const char* n : {"a", "b", "c", "d"})
        GameObject::Create(n, root);
    Transform* t = root->transform();
    using V = std::vector<std::string>;
    EXPECT_EQ(ChildNames(t), (V{"a", "b", "c", "d"}));
    // The order goes from a b c d to b c d a, then to d b c a. Index 99 is limited to the last
    // place, which gives d b a c.
    t->Find("a")->SetAsLastSibling();
    t->Find("d")->SetAsFirstSibling();
    t->Find("c")->SetSiblingIndex(99); // clamped
    EXPECT_EQ(ChildNames(t), (V{"d", "b", "a", "c"}));
    EXPECT_EQ(t->Find("b")->GetSiblingIndex(), 1);
    // Valid indexes are 0 to 3. One past the end gives null and an error in the log.
    EXPECT_EQ(t->GetChild(4), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Error, "GetChild: index 4 out of range"));

    // The inner call runs first, so mid exists below b before leaf is attached to it.
    GameObject* deep = GameObject::Create("leaf", GameObject::Create("mid", root->Find("b")));
    deep->SetActive(false);
    EXPECT_EQ(root->Find("b/mid/leaf"), deep) << "inactive objects are found too";
    // A trailing slash adds no further step. A missing segment in the middle of a path gives null,
    // and an empty path gives the object itself.
    EXPECT_EQ(root->Find("b/mid/"), deep->parent());
    EXPECT_EQ(root->Find("b/nope/leaf"), nullptr);
    EXPECT_EQ(root->Find(""), root);

    GameObject* second = GameObject::Create("second");
    EXPECT_EQ(second->transform()->GetSiblingIndex(), 1) << "roots are ordered in their scene";
    second->transform()->SetAsFirstSibling();
    EXPECT_EQ(SceneManager::GetActiveScene().GetRootGameObjects().front(), second);
}

TEST_F(EngineTest, ADerivedTransformIsNotifiedOfTreeChanges) {
    // Counts the notifications apart, so that one arriving for the wrong kind of change shows up.
    class Watched : public Transform {
      public:
        int parentChanges = 0, childChanges = 0, localChanges = 0;

      protected:
        void OnTransformParentChanged() override { ++parentChanges; }
        void OnTransformChildrenChanged() override { ++childChanges; }
        void OnLocalTransformChanged() override { ++localChanges; }
    };
    auto owned = std::make_unique<Watched>();
    // The object takes over ownership in the next statement. This plain pointer stays valid for as
    // long as go exists.
    Watched* w = owned.get();
    GameObject* go = GameObject::Create("rect", nullptr, std::move(owned));
    EXPECT_EQ(go->transform(), w);
    GameObject* child = GameObject::Create("child", go);
    GameObject* other = GameObject::Create("other");
    child->transform()->SetParent(other->transform());
    // With false the local values are kept, so this counts as a parent change and adds nothing to
    // localChanges.
    go->transform()->SetParent(other->transform(), false);
    w->SetLocalPosition({1, 2});
    // Creating and destroying temp adds two child changes to the two from child, which makes four.
    Object::DestroyImmediate(GameObject::Create("temp", go));
    EXPECT_EQ(w->childChanges, 4) << "child created, moved away; temp created, destroyed";
    EXPECT_EQ(w->parentChanges, 1);
    EXPECT_EQ(w->localChanges, 1);
}
