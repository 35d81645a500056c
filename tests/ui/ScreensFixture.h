#pragma once
// The screen tests' helpers: a recording screen behaviour ("ScreensProbe") and the menu scene
// started the way the game starts it.
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/Template.h"
#include "engine/ui/Canvas.h"
#include "screens/startup/ModMenu.h"
#include "support/ClientHarness.h"
#include "ui/ModTip.h"
#include "ui/UIBehaviour.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace screens_test {

// Every template of `paths` is built under `parent` and binds without a problem (named when one
// appears); each instance goes again, and `after` runs (a frame, say) before the next.
inline void ExpectTemplatesBind(std::initializer_list<const char*> paths, Transform* parent,
                                const std::function<void()>& after = {}) {
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        std::vector<std::string> problems;
        auto t = Template::Load(path);
        ASSERT_TRUE(t);
        GameObject* g = t->Instantiate(parent, &problems);
        EXPECT_TRUE(problems.empty()) << problems.front();
        Object::Destroy(g);
        if (after) after();
    }
}

// Callbacks of every probe, as "Name:Callback".
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> entries;
    return entries;
}

std::shared_ptr<const Template> ProbeTemplate(const std::string& name);

// Records the stack's callbacks (and with `lifecycle` the engine's) under its `id`; with
// `openOnClose` it overlays that probe on ModMenu from its own OnUIClose.
class Probe : public UIBehaviour {
  public:
    std::string id;
    std::string openOnClose;
    bool lifecycle = false;

    void OnUISpawned() override { Note("Spawned"); }
    void OnUIDespawn() override { Note("Despawn"); }
    void OnUIShow(const UIArgs& args) override {
        UIBehaviour::OnUIShow(args);
        Note("Show");
    }
    void OnUIClose() override {
        UIBehaviour::OnUIClose();
        Note("Close");
        if (!openOnClose.empty()) ModMenu::Ins->UIStack::Overlay({ProbeTemplate(openOnClose)});
    }
    void OnUIPause(bool cover) override { Note(cover ? "Pause(true)" : "Pause(false)"); }
    void OnUIResume(bool fromCover) override { Note(fromCover ? "Resume(true)" : "Resume(false)"); }

  protected:
    void Awake() override {
        if (lifecycle) Note("Awake");
    }
    void OnEnable() override {
        if (lifecycle) Note("OnEnable");
    }
    void OnDisable() override {
        if (lifecycle) Note("OnDisable");
    }

    void Note(const std::string& what) { Journal().push_back(id + ":" + what); }
};

inline void RegisterProbe() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Register<Probe>("ScreensProbe")
        .Property<std::string>("id", [](Probe& p, std::string v) { p.id = std::move(v); })
        .Property<std::string>("openOnClose", [](Probe& p, std::string v) { p.openOnClose = std::move(v); })
        .Property<bool>("lifecycle", [](Probe& p, bool v) { p.lifecycle = v; });
}

// A full-screen probe named `name`; names starting with "Dlg" also get a back button "BtnBack";
// "Chain" opens "Dlg2" when it closes; "Life" records the engine's callbacks too.
inline std::shared_ptr<const Template> ProbeTemplate(const std::string& name) {
    RegisterProbe();
    std::string probe = R"({"type":"ScreensProbe","id":")" + name + R"(")";
    if (name == "Chain") probe += R"(,"openOnClose":"Dlg2")";
    if (name == "Life") probe += R"(,"lifecycle":true)";
    probe += "}";
    std::string json = R"({"name":")" + name + R"(","rect":{"stretch":true},"components":[)" + probe + "]";
    if (name.rfind("Dlg", 0) == 0 || name == "Chain")
        json += R"(,"children":[{"name":"BtnBack","rect":{"size":[120,120],"position":[300,500]},)"
                R"("components":[{"type":"Image"},{"type":"Button"},{"type":"MenuBackBtn"}]}])";
    json += "}";
    auto t = Template::Parse(json, "Test/" + name);
    EXPECT_TRUE(t && t->compileProblems().empty()) << name;
    return t;
}

inline UIStack::Templates Probes(const std::vector<std::string>& names) {
    UIStack::Templates out;
    for (const auto& n : names)
        out.push_back(ProbeTemplate(n));
    return out;
}

// The visible screens of a stack's top page, in drawing order, as "Name@sortingOrder".
inline std::vector<std::string> Visible(const UIStack& stack) {
    std::vector<std::string> out;
    if (stack.Pages().empty()) return out;
    for (const auto& group : stack.Pages().back().Groups)
        for (const UIItem& item : group->Items) {
            GameObject* g = item.Instance.Get();
            if (!g || !g->activeSelf()) continue;
            out.push_back(g->name + "@" + std::to_string(item.InstanceCanvas->sortingOrder()));
        }
    return out;
}

// Seconds a rewarded video of the desktop host takes, plus a margin.
inline constexpr double VIDEO_SECONDS = 3.2;

// The menu scene with a started client, on a fresh data folder.
class MenuSceneTest : public ::testing::Test {
  protected:
    void SetUp() override { StartMenuScene(); }
    // Starts over: a new engine run, data folder and menu scene.
    void StartMenuScene() {
        Journal().clear();
        harness.reset();
        dir = std::make_unique<testing_support::TempDir>();
        harness = std::make_unique<testing_support::ClientHarness>(dir->path());
        ASSERT_TRUE(harness->Start());
        ASSERT_TRUE(ModMenu::Ins);
        ASSERT_TRUE(ModTip::Ins);
    }
    void Frames(int n, double dt = 1.0 / 60) { harness->Frames(n, dt); }
    // Runs frames for `seconds` of real time.
    void Seconds(double seconds, double dt = 1.0 / 60) {
        harness->Frames(static_cast<int>(seconds / dt + 0.5), dt);
    }
    // A resource file in the downloaded update folder, which every resource load looks at first.
    void WriteUpdateFile(const std::string& path, const std::string& text) {
        std::filesystem::path file = std::filesystem::path(dir->path()) / "Update" / path;
        std::filesystem::create_directories(file.parent_path());
        testing_support::WriteFile(file.string(), text);
    }

    std::unique_ptr<testing_support::TempDir> dir;
    std::unique_ptr<testing_support::ClientHarness> harness;
};

} // namespace screens_test
