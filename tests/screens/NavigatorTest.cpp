// The navigator the screens reach the stack through: the menu scene's stack installs itself, openers
// by id, and the time-scale holds counted by owner.
#include "screens/common/Navigator.h"
#include "core/Client.h"
#include "engine/Time.h"
#include "progress/ItemType.h"
#include "screens/common/KeyFocus.h"
#include "screens/play/BuyPropDialog.h"
#include "screens/progress/AddDiamondDialog.h"
#include "screens/startup/ModMenu.h"
#include "support/ClientHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testing_support::ClientHarness;

namespace {

TEST(KeyFocus, AnArrowReachesTheNearestObjectAheadCountingTheSidewaysDistanceTwice) {
    // Candidates around a 100 x 100 rect at the origin (canvas units, y up).
    const std::vector<Rect> around = {
        {300, 0, 100, 100},   // 0: right, level
        {200, 150, 100, 100}, // 1: right and up (aside 200, ahead 150: still ahead)
        {0, 400, 100, 100},   // 2: straight up, far
        {60, 250, 100, 100},  // 3: up, a little right
        {-300, -20, 100, 100} // 4: left, a little down
    };
    const Rect from{0, 0, 100, 100};
    struct Case {
        const char* what;
        Vector2 direction;
        int expected;
    };
    for (const Case& c :
         std::vector<Case>{{"right takes the level one over the nearer slanted one", {1, 0}, 0},
                           {"up takes the near slanted one over the far straight one", {0, 1}, 3},
                           {"left", {-1, 0}, 4},
                           {"down: nothing lies ahead", {0, -1}, -1},
                           {"no direction", {0, 0}, -1}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KeyFocus::Next(around, from, c.direction), c.expected);
    }
    EXPECT_EQ(KeyFocus::Next({}, from, {1, 0}), -1);
}

TEST(Navigator, TimeScaleIsZeroFromTheFirstHoldToTheLastOwnersRelease) {
    int a = 0, b = 0;
    struct Step {
        const char* what;
        bool hold;
        const void* owner;
        float scale;
    };
    // A second hold or a stranger's release changes nothing; only the last holder gives time back.
    const std::vector<Step> steps = {
        {"a holds", true, &a, 0},           {"a holds again", true, &a, 0},     {"b holds", true, &b, 0},
        {"a releases", false, &a, 0},       {"a releases again", false, &a, 0}, {"b releases", false, &b, 1},
        {"b releases again", false, &b, 1},
    };
    Time::SetTimeScale(1);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.hold)
            Navigator::HoldTimeScale(s.owner);
        else
            Navigator::ReleaseTimeScale(s.owner);
        EXPECT_EQ(Time::timeScale(), s.scale);
    }
    EXPECT_FALSE(Navigator::IsTimeScaleHeld());
}

TEST(Navigator, OpenersByIdAndTheirArguments) {
    std::vector<std::string> seen;
    // The test borrows an id and gives the area's opener back.
    const ScreenId id = ScreenId::PropTip;
    Navigator::Opener kept = Navigator::Register(id, [&](const UIArgs& a) {
        seen.push_back(Navigator::Arg(a, 0, std::string("none")) + "/" +
                       std::to_string(static_cast<int>(Navigator::Arg(a, 1, ItemType::PropRevoke))));
    });
    EXPECT_TRUE(Navigator::CanOpen(id));
    EXPECT_TRUE(Navigator::Open(id, {std::string("shop"), ItemType::PropMagic}));
    EXPECT_TRUE(Navigator::Open(id, {42})); // wrong and missing arguments: the defaults
    EXPECT_EQ(seen,
              (std::vector<std::string>{"shop/" + std::to_string(static_cast<int>(ItemType::PropMagic)),
                                        "none/" + std::to_string(static_cast<int>(ItemType::PropRevoke))}));
    EXPECT_TRUE(Navigator::Register(id, nullptr));
    EXPECT_FALSE(Navigator::CanOpen(id));
    EXPECT_FALSE(Navigator::Open(id));
    Navigator::Register(id, std::move(kept));
}

class NavigatorStackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<ClientHarness>(dir.path());
        ASSERT_TRUE(harness->Start());
    }
    void TearDown() override {
        harness.reset();
        Time::SetTimeScale(1);
    }
    testing_support::TempDir dir;
    std::unique_ptr<ClientHarness> harness;
};

TEST_F(NavigatorStackTest, TheMenuStackIsTheNavigatorWhileItLives) {
    ASSERT_TRUE(ModMenu::Ins);
    EXPECT_EQ(Navigator::Active(), static_cast<Navigator*>(ModMenu::Ins.Get()));
    auto group = Navigator::Active()->OverlayWith({"UI/Menu/AlphaBlock", AddDiamondDialog::PATH});
    ASSERT_TRUE(group);
    EXPECT_EQ(Navigator::Active()->TopGroup(), group);
    EXPECT_TRUE(Navigator::Active()->IsInTopGroup(AddDiamondDialog::Ins->gameObject()));
    EXPECT_EQ(Time::timeScale(), 0); // the free-coins dialog holds the game's time
    harness.reset();
    // The stack went with its dialogs: nothing is installed and no hold is left behind.
    EXPECT_EQ(Navigator::Active(), nullptr);
    EXPECT_FALSE(Navigator::IsTimeScaleHeld());
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(NavigatorStackTest, ADialogClosingAboveAnotherLeavesTheOthersHold) {
    BuyPropDialog::Show(ItemType::PropMagic);
    harness->Frames(1);
    ASSERT_TRUE(BuyPropDialog::Ins);
    Navigator::Open(ScreenId::FreeCoins);
    harness->Frames(1);
    ASSERT_TRUE(AddDiamondDialog::Ins);
    EXPECT_EQ(Time::timeScale(), 0);
    Navigator::Active()->GoBack(); // the free-coins dialog closes; the purchase dialog stays
    harness->Frames(1);
    EXPECT_FALSE(AddDiamondDialog::Ins);
    ASSERT_TRUE(BuyPropDialog::Ins);
    EXPECT_EQ(Time::timeScale(), 0);
    Navigator::Active()->GoBack();
    harness->Frames(1);
    EXPECT_EQ(Time::timeScale(), 1);
}

} // namespace
