/*
 * Builds object trees from JSON templates and checks the nodes, components and bindings that come
 * out, along with the problems reported for faulty input. Template text is written below the
 * fixture's resource folder, loaded by path, compiled with its nested templates and overrides, and
 * then instantiated; fields of a behaviour are bound before its Awake runs. The component
 * registry, the template and resource caches and the loader are shared state, so classes are
 * registered once, caches are cleared when a path is rewritten, and a replaced loader is dropped
 * at tear-down. The last test hands out, takes back and destroys instances through a pool.
 */
#include "EngineFixture.h"

#include "engine/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/Template.h"
#include "engine/template/TemplateBinder.h"
#include "engine/template/TemplatePool.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// A screen behaviour as games write them: fields bound by path, a property from the template.
class TestScreen : public MonoBehaviour, public Bindable {
  public:
    Ref<Button> btnClose;
    Ref<GameObject> top;
    Ref<Text> title;
    std::vector<Ref<Transform>> floors;
    // Bound as optional: a template without this node leaves the reference empty and reports no
    // problem.
    Ref<Image> gift;
    float speed = 0;
    std::string mode;
    // Awake stores what it found, because after Instantiate returns a test could no longer tell
    // whether the binding came before or after it.
    bool boundAtAwake = false;
    int awakes = 0;

    // Paths start at the object that carries this component. BindChildren takes the direct
    // children of Floors in their order, inactive ones included. A missing node or component is
    // reported for the required bindings.
    void Bind(TemplateBinder& b) override {
        b.Bind("Top/BtnClose", btnClose).Bind("Top", top).Bind("Top/Title", title);
        b.BindChildren("Floors", floors).BindOptional("Gift", gift);
    }

  protected:
    void Awake() override {
        ++awakes;
        boundAtAwake = btnClose && title && floors.size() == 3;
    }
};

// An empty second class, used to try a component name that is already taken.
class OtherScreen : public MonoBehaviour {};

// The flag limits registration to once per process. The fixture starts the engine anew for each
// test, yet later tests still use TestScreen, so the entries have to outlast those restarts.
void RegisterTestClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    // An enum property lets the template write a name and hands the setter the number beside it:
    // "Fast" arrives as 2 and is stored as "fast", "Slow" arrives as 1 and is stored as "slow".
    ComponentRegistry::Register<TestScreen>("TestScreen")
        .Property<float>("speed", [](TestScreen& s, float v) { s.speed = v; })
        .Enum<int>("mode", [](TestScreen& s, int m) { s.mode = m == 2 ? "fast" : "slow"; },
                   {{"Slow", 1}, {"Fast", 2}});
}

// Gives each test an engine whose resource folder is its own, plus helpers to write templates
// there and build them.
class TemplateTest : public EngineTest {
  protected:
    // The base set-up starts the engine and provides root. The engine is then started again
    // because the resource folder is passed in through the options.
    void SetUp() override {
        EngineTest::SetUp();
        res = root + "/res";
        std::filesystem::create_directories(res);
        EngineOptions o;
        o.resourcesDir = res;
        Start(o);
        RegisterTestClasses();
    }
    void TearDown() override {
        // A test's loader may capture its locals by reference. They are gone once the test body
        // has returned, so the loader must be dropped before anything else loads a template.
        Template::SetLoader(nullptr);
        EngineTest::TearDown();
    }

    // The path is the one later given to Load, without its extension. Missing folders are created,
    // and the stream closes within the statement so the file is complete for the next call.
    void Write(const std::string& path, const std::string& json) {
        std::filesystem::path file = res + "/" + path + ".json";
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << json;
    }

    // Instantiates and returns the problems reported.
    std::vector<std::string> Build(const std::string& path, GameObject** out = nullptr) {
        std::vector<std::string> problems;
        // The null parent makes the result a root object. Problems are collected in the list, and
        // the object goes out through the optional pointer.
        GameObject* g = Templates::Instantiate(path, nullptr, &problems);
        if (out) *out = g;
        return problems;
    }

    // Writes three templates that nest: Screen contains Dialog as Top, and Dialog contains Button
    // as BtnClose. Text and position can therefore be set at several levels, which lets the tests
    // see which level wins.
    void WriteWidgets() {
        auto atlas = std::make_shared<SpriteAtlas>(Texture::Create(64, 64), "UI/Atlas/Test");
        // The sprite measures 48 by 32 inside a 64 by 64 texture, so a native size of 48 by 32 can
        // only come from the sprite and not from the whole texture.
        atlas->Add("Star", Rect(0, 0, 48, 32));
        Resources::AddAtlas("UI/Atlas/Test", atlas);
        Write("UI/Widgets/Button", R"({
            "name": "Button", "rect": {"size": [200, 80]},
            "components": [{"type": "Image", "color": "#5CC85A"}, {"type": "Button"}],
            "children": [{
                "name": "Label", "rect": {"stretch": true},
                "components": [{"type": "Text", "text": "OK", "fontSize": 40, "alignment": "MiddleCenter"}]
            }]
        })");
        // Overrides are keyed by a path inside the nested template. This one replaces the label's
        // text and font size and leaves its alignment alone. The "_comment" key is accepted
        // without a problem report.
        Write("UI/Widgets/Dialog", R"({
            "_comment": "a title and a close button whose label this template changes",
            "children": [
                {"name": "Title", "components": [{"type": "Text", "text": "Hello"}]},
                {"template": "UI/Widgets/Button", "name": "BtnClose", "rect": {"position": [400, 800]},
                 "overrides": {"Label": {"components": [{"type": "Text", "text": "X", "fontSize": 30}]}}}
            ]
        })");
        // The override "BtnClose/Label" reaches through Dialog into Button, and the empty path
        // addresses the root of the nested template. A "rect" of false asks for a plain transform.
        // The icon lists nativeSize before its sprite, and the slider names its fill by a path
        // relative to itself.
        Write("UI/Menu/Screen", R"({
            "rect": {"stretch": true},
            "components": [{"type": "TestScreen", "speed": 2.5, "mode": "Fast"}],
            "children": [
                {"template": "UI/Widgets/Dialog", "name": "Top",
                 "overrides": {"BtnClose/Label": {"components": [{"type": "Text", "text": "Close"}]},
                               "": {"rect": {"position": [0, 700]}}}},
                {"name": "Floors", "children": [{"name": "F0"}, {"name": "F1", "active": false}, {"name": "F2"}]},
                {"name": "Timer", "components": [
                    {"type": "Slider", "value": 0.25, "maxValue": 0.5, "fillRect": "Fill", "interactable": false}],
                 "children": [{"name": "Fill", "rect": {"anchors": [0, 0, 1, 1]}}]},
                {"name": "Holder", "rect": false, "transform": {"position": [1, 2, 3], "scale": [2, 2], "rotation": 90}},
                {"name": "Icon", "components": [{"type": "Image", "nativeSize": true, "sprite": "UI/Atlas/Test#Star",
                                                 "imageType": "Sliced"}]}
            ]
        })");
    }

    std::string res;
};

TEST_F(TemplateTest, InstantiatesNestedTemplatesWithOverridesAndBindsBeforeAwake) {
    WriteWidgets();
    GameObject* screen = nullptr;
    std::vector<std::string> problems = Build("UI/Menu/Screen", &screen);
    ASSERT_NE(screen, nullptr);
    // The streamed part is evaluated just when the check fails, and then the list has a first
    // entry.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(screen->name, "Screen"); // the last segment of the path when the root has no name
    EXPECT_TRUE(screen->activeSelf());
    // Nested templates count with all their nodes: the root, Top with Title, BtnClose and Label,
    // Floors with three children, Timer with Fill, Holder and Icon make 13.
    EXPECT_EQ(Template::Load("UI/Menu/Screen")->nodeCount(), 13);

    // The nested button: its own look, the dialog's fontSize override, the screen's text override.
    GameObject* label = screen->Find("Top/BtnClose/Label");
    ASSERT_NE(label, nullptr);
    auto* text = label->GetComponent<Text>();
    EXPECT_EQ(text->text(), "Close");
    EXPECT_EQ(text->fontSize(), 30);
    // Overrides merge property by property. The text goes from "OK" to "X" to "Close", the font
    // size goes from 40 to 30, and the alignment is still the one written in the button template.
    EXPECT_EQ(text->alignment(), TextAnchor::MiddleCenter);
    auto* button = RectTransform::Of(screen->Find("Top/BtnClose"));
    // The size comes from the button template and the position from the dialog; setting one part
    // of the rectangle keeps the other.
    EXPECT_EQ(button->sizeDelta(), (Vector2{200, 80}));
    EXPECT_EQ(button->anchoredPosition(), (Vector2{400, 800}));
    Color green = screen->Find("Top/BtnClose")->GetComponent<Image>()->color();
    EXPECT_NEAR(green.r, 0x5C / 255.f, 1e-6);
    EXPECT_NEAR(green.g, 0xC8 / 255.f, 1e-6);
    // A colour written with six digits has no alpha part and is opaque.
    EXPECT_EQ(green.a, 1);
    EXPECT_EQ(RectTransform::Of(screen->Find("Top"))->anchoredPosition(), (Vector2{0, 700}));
    EXPECT_EQ(screen->Find("Top/Title")->GetComponent<Text>()->text(), "Hello");
    EXPECT_EQ(screen->Find("Top")->transform()->childCount(), 2);

    // Behaviour: properties set, fields bound before Awake, Awake once.
    auto* behaviour = screen->GetComponent<TestScreen>();
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->speed, 2.5f);
    EXPECT_EQ(behaviour->mode, "fast");
    EXPECT_TRUE(behaviour->boundAtAwake);
    EXPECT_EQ(behaviour->awakes, 1);
    // The references must lead into this instance, not to the template or to another copy.
    EXPECT_EQ(behaviour->btnClose.Get(), screen->Find("Top/BtnClose")->GetComponent<Button>());
    EXPECT_EQ(behaviour->top.Get(), screen->Find("Top"));
    ASSERT_EQ(behaviour->floors.size(), 3u);
    EXPECT_EQ(behaviour->floors[1]->gameObject()->name, "F1");
    // F1 is inactive and is bound all the same, so the indexes in floors match the child order.
    EXPECT_FALSE(behaviour->floors[1]->gameObject()->activeSelf());
    EXPECT_FALSE(behaviour->gift);

    // References and late properties: the slider's fill is its child; its value after its range.
    auto* slider = screen->Find("Timer")->GetComponent<Slider>();
    EXPECT_EQ(slider->fillRect(), RectTransform::Of(screen->Find("Timer/Fill")));
    EXPECT_EQ(slider->value(), 0.25f);
    EXPECT_FALSE(slider->interactable());

    // A sprite from an atlas, and the native size taken after it whatever the order written.
    auto* icon = screen->Find("Icon")->GetComponent<Image>();
    ASSERT_NE(icon->sprite(), nullptr);
    EXPECT_EQ(icon->sprite()->name(), "Star");
    EXPECT_EQ(icon->type(), Image::Type::Sliced);
    EXPECT_EQ(RectTransform::Of(icon->gameObject())->sizeDelta(), (Vector2{48, 32}));

    // A plain transform node.
    Transform* holder = screen->Find("Holder")->transform();
    // Of gives null for an object with a plain transform, which is how the test tells the two
    // kinds apart.
    EXPECT_EQ(RectTransform::Of(holder->gameObject()), nullptr);
    EXPECT_EQ(holder->localPosition(), (Vector3{1, 2, 3}));
    // The template wrote two scale numbers, so z keeps its value of 1. A single rotation number
    // turns about z.
    EXPECT_EQ(holder->localScale(), (Vector3{2, 2, 1}));
    EXPECT_EQ(holder->localEulerAngles().z, 90);

    // A second instance is independent of the first.
    GameObject* again = Templates::Instantiate("UI/Menu/Screen");
    again->Find("Top/Title")->GetComponent<Text>()->SetText("changed");
    EXPECT_EQ(screen->Find("Top/Title")->GetComponent<Text>()->text(), "Hello");
}

TEST_F(TemplateTest, BadTemplatesAreReportedByNameAndStillBuilt) {
    WriteWidgets();
    // A and B contain each other, so following the references without a check for cycles would not
    // end.
    Write("UI/Bad/A", R"({"children": [{"template": "UI/Bad/B"}]})");
    Write("UI/Bad/B", R"({"children": [{"template": "UI/Bad/A"}]})");
    // The expected text is a fragment, so a case pins down the node, property or path it cares
    // about and not the whole message. In the 'Case/L' message the root carries the last segment
    // of its path.
    struct Case {
        std::string name, json, expected;
    } cases[] = {
        {"type", R"({"components": [{"type": "Nope"}]})", "node 'Case': unknown component type 'Nope'"},
        {"property", R"({"components": [{"type": "Image", "colour": "#FFFFFF"}]})",
         "Image.colour: unknown property 'colour' of Image"},
        {"value", R"({"children": [{"name": "L", "components": [{"type": "Text", "fontSize": "big"}]}]})",
         "node 'Case/L': Text.fontSize: expected a whole number"},
        {"colour", R"({"components": [{"type": "Image", "color": "#12345"}]})",
         "Image.color: expected a colour"},
        {"sprite", R"({"components": [{"type": "Image", "sprite": "UI/Atlas/None#X"}]})",
         "Image.sprite: sprite 'UI/Atlas/None#X' not found"},
        {"key", R"({"chidren": []})", "unknown key 'chidren'"},
        {"nested", R"({"children": [{"template": "UI/Missing"}]})",
         "nested template 'UI/Missing' is missing"},
        {"cycle", R"({"children": [{"template": "UI/Bad/A"}]})", "'UI/Bad/A' refers back to itself"},
        {"override",
         R"({"children": [{"template": "UI/Widgets/Button", "overrides": {"Icon": {"active": false}}}]})",
         "override path 'Icon' not found in 'UI/Widgets/Button'"},
        {"reference", R"({"components": [{"type": "ScrollRect", "content": "Viewport/Content"}]})",
         "property 'content' refers to 'Viewport/Content', which does not exist"},
        {"binding", R"({"components": [{"type": "TestScreen"}], "children": [{"name": "Top"}]})",
         "Template 'UI/Bad/Case': TestScreen on 'Case' binds 'Top/BtnClose': no such node"},
        {"bound type",
         R"({"components": [{"type": "TestScreen"}], "children": [{"name": "Top", "children": [{"name": "BtnClose"}]}]})",
         "binds 'Top/BtnClose': the node has no Button"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases reuse one path. Both the compiled template and its text are cached, so without
        // clearing the two caches a later case would run the JSON of an earlier one.
        Template::UnloadAll();
        Resources::UnloadAll();
        Write("UI/Bad/Case", c.json);
        auto t = Template::Load("UI/Bad/Case");
        ASSERT_NE(t, nullptr);
        // Starts the list with what compiling found and lets Instantiate add to it. Binding
        // failures need a built instance, so neither stage alone covers the table.
        std::vector<std::string> problems = t->compileProblems();
        GameObject* g = t->Instantiate(static_cast<Transform*>(nullptr), &problems);
        // A faulty part is reported and the rest is still built, so the object exists in all of
        // these cases.
        ASSERT_NE(g, nullptr);
        bool found = false;
        for (auto& p : problems)
            found |= p.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << (problems.empty() ? std::string("no problem reported") : problems.front());
        EXPECT_TRUE(Logged(LogLevel::Error, c.expected));
    }

    // A text that is not a template gives no template, logged with the resource's name.
    Write("UI/Bad/Broken", "{\"children\": [");
    EXPECT_EQ(Template::Load("UI/Bad/Broken"), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Error, "Template 'UI/Bad/Broken' does not parse"));
    EXPECT_EQ(Templates::Instantiate("UI/Nowhere"), nullptr);
    // The text is valid JSON, but its root is an array and not an object, so it gives no template.
    EXPECT_EQ(Template::Parse("[1, 2]", "inline"), nullptr);
}

TEST_F(TemplateTest, RegistryAndLoader) {
    // A class registered twice under one name keeps the first.
    ComponentRegistry::Register<OtherScreen>("TestScreen").Property<float>("speed", [](OtherScreen&, float) {
    });
    EXPECT_TRUE(Logged(LogLevel::Error, "'TestScreen' is already registered for another class"));
    auto t = Template::Parse(R"({"components": [{"type": "TestScreen", "speed": 1}],
                                  "children": [{"name": "Top", "children": [{"name": "Title"}]}]})",
                             "inline");
    ASSERT_NE(t, nullptr);
    std::vector<std::string> problems;
    GameObject* g = t->Instantiate(static_cast<Transform*>(nullptr), &problems);
    // The name still creates the first class, and "speed" still goes to that class's setter.
    EXPECT_NE(g->GetComponent<TestScreen>(), nullptr);
    EXPECT_EQ(g->GetComponent<OtherScreen>(), nullptr);
    // Top itself is found, and the missing optional Gift does not count.
    EXPECT_EQ(problems.size(), 3u); // no Top/BtnClose, no Text on Top/Title, no Floors
    // These names are available without any registration by the test.
    for (auto name :
         {"Image", "Text", "Button", "Slider", "ScrollRect", "GridLayoutGroup", "Canvas", "CanvasGroup"})
        EXPECT_NE(ComponentRegistry::Find(name), nullptr) << name;

    // A replaced loader (language-aware loading) serves nested references too.
    std::map<std::string, std::string> texts = {
        {"L/Root",
         R"({"children": [{"template": "L/Leaf", "name": "A"}, {"template": "L/Leaf", "name": "B"}]})"},
        {"L/Leaf", R"({"components": [{"type": "Text", "text": "leaf"}]})"}};
    // The loader receives the full path of a root or nested template, and nullopt means that there
    // is none. It refers to texts instead of copying it, so the map must live as long as the
    // loader is used.
    Template::SetLoader([&](std::string_view path) -> std::optional<std::string> {
        auto it = texts.find(std::string(path));
        if (it == texts.end()) return std::nullopt;
        return it->second;
    });
    GameObject* root = Templates::Instantiate("L/Root");
    ASSERT_NE(root, nullptr);
    // Leaf is used twice under different names; finding the text in B shows that the second
    // reference was resolved too.
    EXPECT_EQ(root->Find("B")->GetComponent<Text>()->text(), "leaf");
}

TEST_F(TemplateTest, PoolReusesInstances) {
    Write("UI/Tip", R"({"components": [{"type": "Text", "text": "tip"}]})");
    GameObject* home = RectTransform::CreateObject("Home");
    GameObject* layer = RectTransform::CreateObject("Layer");
    // The home object takes in released instances and is also the parent used when Get is called
    // without one.
    TemplatePool pool(Template::Load("UI/Tip"), home->transform());

    GameObject* a = pool.Get(layer->transform());
    GameObject* b = pool.Get();
    EXPECT_NE(a, b);
    EXPECT_EQ(a->parent(), layer);
    EXPECT_EQ(b->parent(), home);
    EXPECT_EQ(pool.inUseCount(), 2);

    // Marks the instance so that a reused one can be told from a freshly built one.
    a->GetComponent<Text>()->SetText("used");
    // Release hides the instance, moves it back below home and counts it as idle.
    EXPECT_TRUE(pool.Release(a));
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->parent(), home);
    EXPECT_EQ(pool.idleCount(), 1);
    // A second release is turned down, as is an object the pool did not hand out. Otherwise one
    // instance could be listed as idle twice and given to two users.
    EXPECT_FALSE(pool.Release(a)); // not handed out any more
    EXPECT_FALSE(pool.Release(layer));

    GameObject* c = pool.Get(layer->transform());
    // Get activates the instance and gives it the new parent but does not restore the template's
    // values. A user of the pool has to set whatever the last user may have changed.
    EXPECT_EQ(c, a); // reused as it was left
    EXPECT_TRUE(c->activeSelf());
    EXPECT_EQ(c->GetComponent<Text>()->text(), "used");

    // An idle instance destroyed by other code is skipped and counted.
    pool.Release(c);
    // Destroy takes effect later, and no frame runs in between. The pool must therefore treat an
    // object that is waiting for destruction as gone already.
    Object::Destroy(c);
    int stale = 0;
    GameObject* d = pool.Get(nullptr, &stale);
    EXPECT_EQ(stale, 1);
    EXPECT_NE(d, nullptr);
    EXPECT_TRUE(d->activeInHierarchy());

    // With true the instance is destroyed instead of being kept idle. The frame that follows
    // carries out the pending destructions of b and c.
    EXPECT_TRUE(pool.Release(b, true));
    Engine::RunFrames(1);
    EXPECT_EQ(home->transform()->childCount(), 1); // d
    // d is still handed out at this point. It disappears as well, so Clear(true) covers instances
    // in use and not just the idle ones.
    pool.Clear(true);
    Engine::RunFrames(1);
    EXPECT_EQ(home->transform()->childCount(), 0);
    EXPECT_EQ(pool.idleCount() + pool.inUseCount(), 0);
}

} // namespace
