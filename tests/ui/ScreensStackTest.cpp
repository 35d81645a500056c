// The screen stacks: covering, overlaying, going back, the back key and the pool, on the menu
// scene's ModMenu and ModTip.
#include "ScreensFixture.h"

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "ui/WaitingDialog.h"

using namespace screens_test;
using testing_support::LogCapture;

namespace {

// One action of a scenario. Which other fields count depends on the kind: COVER and OVERLAY read
// screens, BACK_TO reads group, and the rest use neither.
struct Step {
    enum Kind {
        COVER,
        OVERLAY,
        BACK,
        BACK_TO,   // the `group`-th group made in the scenario
        WAIT,      // the waiting dialog opens
        END_WAIT,  // the operation it waited for closes it
        KEY,       // the back key
        TAP_BACK,  // a tap on the back button of the topmost dialog
        PRESS_BACK // its onClick run directly (past whatever covers it)
    } kind;
    std::vector<std::string> screens = {};
    // The default is no valid index: groups.at() turns -1 into a huge number and throws, so a
    // BACK_TO without a group can't pass unnoticed.
    int group = -1;
};

// A test case as data: setup brings the stack into a state, act is what gets checked. Callbacks
// must match completely and in order, while log is tested only when it is set.
struct Scenario {
    const char* name;
    std::vector<Step> setup;
    std::vector<Step> act;
    std::vector<std::string> callbacks; // during `act`
    std::vector<std::string> visible;   // after `act`
    const char* log = nullptr;          // a line logged during `act`
};

Step Cover(std::vector<std::string> s) {
    return {Step::COVER, std::move(s)};
}
Step Overlay(std::vector<std::string> s) {
    return {Step::OVERLAY, std::move(s)};
}
Step BackTo(int group) {
    return {Step::BACK_TO, {}, group};
}
const Step BACK{Step::BACK};
const Step WAIT{Step::WAIT};
const Step END_WAIT{Step::END_WAIT};
const Step KEY{Step::KEY};
const Step TAP_BACK{Step::TAP_BACK};
const Step PRESS_BACK{Step::PRESS_BACK};

class ScreenStackTest : public MenuSceneTest {
  protected:
    // Returns the first BtnBack among the items of the topmost group, or null when nothing is open
    // or no item has one. The instances of an open group must be alive, as they are used without a
    // check.
    GameObject* TopBackButton() {
        auto top = ModMenu::Ins->TopGroup();
        if (!top) return nullptr;
        for (const UIItem& item : top->Items)
            if (GameObject* btn = item.Instance->Find("BtnBack")) return btn;
        return nullptr;
    }

    // Carries out one step on the menu stack. A failed ASSERT leaves only this function, so the
    // scenario goes on with its next step and its final checks still run.
    void Run(const Step& step) {
        UIStack& menu = *ModMenu::Ins;
        switch (step.kind) {
        case Step::COVER:
            // Groups are numbered in the order they are made, over setup and act together. Going
            // back removes none of them, which lets a scenario name a group that is already
            // closed.
            groups.push_back(menu.UIStack::Cover(Probes(step.screens)));
            break;
        case Step::OVERLAY:
            groups.push_back(menu.UIStack::Overlay(Probes(step.screens)));
            break;
        case Step::BACK:
            menu.Back(true);
            break;
        case Step::BACK_TO:
            menu.BackTo(groups.at(step.group), true);
            break;
        case Step::WAIT:
            ASSERT_TRUE(WaitingDialog::Show());
            break;
        case Step::END_WAIT:
            ModTip::Ins->Back(true);
            break;
        case Step::KEY:
            Input::InjectKeyPress(KeyCode::Escape);
            break;
        case Step::TAP_BACK: {
            GameObject* btn = TopBackButton();
            ASSERT_TRUE(btn);
            // A tap hits whatever lies on top at that point, so the waiting dialog can swallow it.
            // PRESS_BACK skips that layer and tests the handler of the button itself.
            Input::InjectTap(RectTransform::Of(btn)->worldCenter());
            break;
        }
        case Step::PRESS_BACK: {
            GameObject* btn = TopBackButton();
            ASSERT_TRUE(btn);
            btn->GetComponent<Button>()->Press();
            break;
        }
        }
        // Injected keys and taps are handled in a later frame, so the step isn't complete until
        // these have run.
        Frames(2);
    }

    // Shared ownership keeps a closed group's object alive, so BackTo can still be given it and
    // has to refuse.
    std::vector<std::shared_ptr<UIGroup>> groups;
};

TEST_F(ScreenStackTest, Scenarios) {
    // A Cover starts a page at order 0 and hides the one below; an Overlay adds a group to the
    // same page, 20 higher per item. The flag of Pause and Resume is true when a page is covered
    // or uncovered and false when a group just stops or starts being topmost. So going back from
    // Main, Game and a dialog to group 0 closes the dialog, then Game, and resumes Main twice:
    // first with true, then with false.
    const Scenario scenarios[] = {
        {"a dialog over the main menu pauses it and leaves it visible",
         {Cover({"Main"})},
         {Overlay({"Block", "Dlg1"})},
         {"Main:Pause(false)", "Block:Spawned", "Dlg1:Spawned", "Block:Show", "Dlg1:Show"},
         {"Main@0", "Block@20", "Dlg1@40"}},
        {"closing that dialog resumes the menu",
         {Cover({"Main"}), Overlay({"Block", "Dlg1"})},
         {BACK},
         {"Block:Close", "Dlg1:Close", "Block:Despawn", "Dlg1:Despawn", "Main:Resume(false)"},
         {"Main@0"}},
        {"a full screen covers the menu and hides it",
         {Cover({"Main"})},
         {Cover({"Game"})},
         {"Main:Pause(true)", "Game:Spawned", "Game:Show"},
         {"Game@0"}},
        {"going back uncovers the menu and shows it again",
         {Cover({"Main"}), Cover({"Game"})},
         {BACK},
         {"Game:Close", "Game:Despawn", "Main:Resume(true)"},
         {"Main@0"}},
        {"a second dialog draws 20 above the first and pauses only it",
         {Cover({"Main"}), Overlay({"Dlg1"})},
         {Overlay({"Dlg2"})},
         {"Dlg1:Pause(false)", "Dlg2:Spawned", "Dlg2:Show"},
         {"Main@0", "Dlg1@20", "Dlg2@40"}},
        {"closing the second dialog resumes only the first",
         {Cover({"Main"}), Overlay({"Dlg1"}), Overlay({"Dlg2"})},
         {BACK},
         {"Dlg2:Close", "Dlg2:Despawn", "Dlg1:Resume(false)"},
         {"Main@0", "Dlg1@20"}},
        {"back to the menu from a dialog over the play screen",
         {Cover({"Main"}), Cover({"Game"}), Overlay({"Block", "Dlg1"})},
         {BackTo(0)},
         {"Block:Close", "Dlg1:Close", "Block:Despawn", "Dlg1:Despawn", "Game:Close", "Game:Despawn",
          "Main:Resume(true)", "Main:Resume(false)"},
         {"Main@0"}},
        {"back to a group of the same page resumes it without uncovering",
         {Cover({"Main"}), Overlay({"Dlg1"}), Overlay({"Dlg2"})},
         {BackTo(0)},
         {"Dlg2:Close", "Dlg2:Despawn", "Dlg1:Close", "Dlg1:Despawn", "Main:Resume(false)"},
         {"Main@0"}},
        {"back to a dialog of a covered page shows that group only",
         {Cover({"Main"}), Overlay({"Dlg1"}), Cover({"Game"})},
         {BackTo(1)},
         {"Game:Close", "Game:Despawn", "Main:Resume(true)", "Dlg1:Resume(true)", "Dlg1:Resume(false)"},
         {"Dlg1@0"}},
        {"back to a group that was closed already changes nothing",
         {Cover({"Main"}), Cover({"Game"}), BACK},
         {BackTo(1)},
         {},
         {"Main@0"},
         "the group is not open on this stack"},
        {"the back key closes the topmost dialog only",
         {Cover({"Main"}), Overlay({"Dlg1"}), Overlay({"Dlg2"})},
         {KEY},
         {"Dlg2:Close", "Dlg2:Despawn", "Dlg1:Resume(false)"},
         {"Main@0", "Dlg1@20"}},
        {"the back key and the back button do nothing while waiting",
         {Cover({"Main"}), Overlay({"Dlg1"}), WAIT},
         {KEY, PRESS_BACK, TAP_BACK},
         {},
         {"Main@0", "Dlg1@20"}},
        {"once the wait is over the back key closes the dialog",
         {Cover({"Main"}), Overlay({"Dlg1"}), WAIT, END_WAIT},
         {KEY},
         {"Dlg1:Close", "Dlg1:Despawn", "Main:Resume(false)"},
         {"Main@0"}},
        {"a tap on the back button closes its dialog",
         {Cover({"Main"}), Overlay({"Block", "Dlg1"})},
         {TAP_BACK},
         {"Block:Close", "Dlg1:Close", "Block:Despawn", "Dlg1:Despawn", "Main:Resume(false)"},
         {"Main@0"}},
        {"a dialog that opens another as it closes leaves the menu paused under it",
         {Cover({"Main"}), Overlay({"Chain"})},
         {BACK},
         {"Chain:Close", "Main:Pause(false)", "Dlg2:Spawned", "Dlg2:Show", "Chain:Despawn"},
         {"Main@0", "Dlg2@20"}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // Each scenario gets a fresh scene, and the list of groups restarts with it so that index
        // 0 means the first group of this scenario.
        StartMenuScene();
        groups.clear();
        for (const Step& step : s.setup)
            Run(step);
        // Drops the callbacks of the setup. The log capture also starts only now, so both checks
        // see nothing but the act.
        Journal().clear();
        LogCapture log;
        for (const Step& step : s.act)
            Run(step);
        EXPECT_EQ(Journal(), s.callbacks);
        EXPECT_EQ(Visible(*ModMenu::Ins), s.visible);
        if (s.log) {
            EXPECT_TRUE(log.Contains(s.log));
        }
        // The scenario that acts while waiting ends with the dialog still open. Its state is
        // static, so it has to be closed before the next scene starts.
        if (WaitingDialog::Ins) ModTip::Ins->Back(true);
    }
}

// Uses the tip stack, which starts out empty. The group passed to BackTo is open, but on the menu
// stack, so the tip stack must refuse it and leave the other stack's dialog alone.
TEST_F(ScreenStackTest, GoingBackWithAnEmptyHistoryIsLoggedAndChangesNothing) {
    LogCapture log;
    ModTip::Ins->Back(true);
    EXPECT_TRUE(log.Contains("没有任何界面可以回退"));
    auto group = ModMenu::Ins->UIStack::Overlay(Probes({"Dlg1"}));
    ModTip::Ins->BackTo(group, true);
    EXPECT_TRUE(log.Contains("fail"));
    EXPECT_TRUE(ModTip::Ins->Pages().empty());
    EXPECT_EQ(Visible(*ModMenu::Ins), (std::vector<std::string>{"Dlg1@0"}));
}

TEST_F(ScreenStackTest, APooledScreenIsReusedAndADestroyedIdleOneIsSkipped) {
    // Instances are pooled per template object, as ListOf(dialog.get()) shows, so the same pointer
    // has to be used for each Overlay.
    auto dialog = ProbeTemplate("Life");
    UIStack& menu = *ModMenu::Ins;
    menu.UIStack::Overlay({dialog});
    // A Ref rather than a plain pointer: it outlives the group and can be asked later whether the
    // object still exists.
    Ref<GameObject> first = menu.TopGroup()->Items[0].Instance;
    // With false the instance goes back to the pool: deactivated and parented to the stack, but
    // not destroyed.
    menu.Back(false);
    Frames(1);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->parent(), menu.gameObject());

    menu.UIStack::Overlay({dialog});
    EXPECT_TRUE(menu.TopGroup()->Items[0].Instance == first);
    // Awake appears once over both showings, which proves the reuse; OnEnable, Spawned and Show
    // run again for the second.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Life:Awake", "Life:OnEnable", "Life:Spawned", "Life:Show",
                                                   "Life:Close", "Life:Despawn", "Life:OnDisable",
                                                   "Life:OnEnable", "Life:Spawned", "Life:Show"}));
    menu.Back(false);
    // Destroys the idle instance behind the pool's back, leaving an entry that refers to nothing.
    Object::Destroy(first.Get());
    Frames(1);

    LogCapture log;
    auto group = menu.UIStack::Overlay({dialog});
    ASSERT_TRUE(group);
    EXPECT_TRUE(log.Contains("生成物体:Test/Life时出错，回收池中的一个实例为空，你是否手动的销毁了该物体"));
    EXPECT_TRUE(group->Items[0].Instance);
    // The dead entry is no longer counted: one instance is in use and none is idle.
    EXPECT_EQ(menu.ListOf(dialog.get())->SpawnedCount(), 1);
    EXPECT_EQ(menu.ListOf(dialog.get())->DespawnedCount(), 0);
}

TEST_F(ScreenStackTest, AMissingTemplateShowsNothing) {
    UIStack& menu = *ModMenu::Ins;
    menu.UIStack::Cover(Probes({"Main"}));
    Journal().clear();
    LogCapture log;
    // The first path is valid and only the second is missing, yet the whole group is refused. A
    // backdrop shown without its dialog would block the menu.
    EXPECT_FALSE(ModMenu::Ins->Overlay({"UI/Menu/AlphaBlock", "UI/Menu/NoSuchDialog"}));
    EXPECT_TRUE(log.Contains("UI/Menu/NoSuchDialog"));
    EXPECT_FALSE(menu.UIStack::Overlay({ProbeTemplate("Dlg1"), nullptr}));
    // Nothing was journalled, so Main was not paused and Dlg1 was not created: a group is checked
    // as a whole before the stack changes.
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(Visible(menu), (std::vector<std::string>{"Main@0"}));
}

} // namespace
