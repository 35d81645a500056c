// Notification marks in a tree: a parent is on while any child is on, and its listeners hear each
// change of its own value once.
#include "progress/NotifyMark.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Heard {
    std::vector<bool> values;
    NotifyMark::Listener listener{[this](bool v) { values.push_back(v); }};
};

TEST(NotifyMarkTest, AParentWithTwoChildrenIsOnWhileEitherIsOnAndSpeaksOncePerChange) {
    NotifyMark parent, a, b;
    a.AddParent(parent);
    b.AddParent(parent);
    Heard heard;
    parent.AddListener(heard.listener);
    EXPECT_EQ(heard.values, std::vector<bool>{false}); // a listener hears the current value at once

    a.ChangeNotify(true);
    b.ChangeNotify(true);
    EXPECT_TRUE(parent.IsNotify());
    EXPECT_EQ(parent.SubNotifyCount(), 2);
    a.ChangeNotify(true); // no change: nothing is counted twice
    EXPECT_EQ(parent.SubNotifyCount(), 2);

    a.ChangeNotify(false);
    EXPECT_TRUE(parent.IsNotify());
    EXPECT_EQ(parent.SubNotifyCount(), 1);
    b.ChangeNotify(false);
    EXPECT_FALSE(parent.IsNotify());
    EXPECT_EQ(parent.SubNotifyCount(), 0);
    EXPECT_EQ(heard.values, (std::vector<bool>{false, true, false}));
}

TEST(NotifyMarkTest, ChangesClimbEveryLevelAndParentsAddedLaterCountAMarkThatIsOn) {
    NotifyMark root, menu, entry;
    entry.ChangeNotify(true);
    entry.AddParent(menu); // already on: counts at once
    menu.AddParent(root);
    menu.AddParent(root); // twice is once
    EXPECT_TRUE(menu.IsNotify());
    EXPECT_TRUE(root.IsNotify());
    EXPECT_EQ(root.SubNotifyCount(), 1);

    entry.RemoveParent(menu);
    EXPECT_FALSE(menu.IsNotify());
    EXPECT_FALSE(root.IsNotify());
    entry.ChangeNotify(false);
    EXPECT_EQ(menu.SubNotifyCount(), 0);
}

TEST(NotifyMarkTest, AListenerRemovedStopsHearingEvenWhenRemovedWhileTheMarkSpeaks) {
    NotifyMark mark;
    Heard first;
    NotifyMark::Listener selfRemoving;
    int calls = 0;
    selfRemoving = NotifyMark::Listener([&](bool) {
        ++calls;
        mark.RemoveListener(selfRemoving);
    });
    mark.AddListener(first.listener);
    mark.AddListener(selfRemoving); // heard once at once, and gone
    EXPECT_EQ(calls, 1);
    mark.ChangeNotify(true);
    mark.RemoveListener(first.listener);
    mark.ChangeNotify(false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(first.values, (std::vector<bool>{false, true}));
    EXPECT_EQ(mark.ListenerCount(), 0);
}

} // namespace
