// The ball-sort mini-game played through the automation interface as a player plays it: opened
// from the main menu's button, the switch slid, the rings dragged, the level-complete view's button
// tapped twice, the progress found again in a new session; drags that leave the screen and the
// drag command's refusals.
#include "e2e/AutomationSession.h"
#include "support/TestSupport.h"
#include "json/JToken.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

using namespace e2e;
using testing_support::TempDir;

namespace {

constexpr int RING = 18;
constexpr int UNIT = 112; // design pixels a ring turns one position by
constexpr const char* GAME = "Menu/ModMenu/Group/UIBallGame";

using Ring = std::array<int, RING>;

Ring RingOf(const JTokenPtr& list) {
    Ring r{};
    for (int i = 0; i < RING && i < list->Count(); ++i)
        r[i] = list->Get(i)->OptInt(-1);
    return r;
}

// The forward turn t that makes `now` the `target` (the ball of position k goes to k + t), or -1.
int TurnToSolve(const Ring& now, const Ring& target) {
    for (int t = 0; t < RING; ++t) {
        bool fits = true;
        for (int k = 0; k < RING && fits; ++k)
            fits = target[(k + t) % RING] == now[k];
        if (fits) return t;
    }
    return -1;
}

class BallPlayer {
  public:
    explicit BallPlayer(Automation& a) : a(a) {}

    JObjectPtr State() { return a.Send("ballsort"); }
    void Wait(double seconds) { a.Send("wait " + std::to_string(seconds)); }
    JObjectPtr Drag(const std::string& area, int dx, int dy) {
        JObjectPtr r = a.Send("drag " + std::string(GAME) + "/" + area + " " + std::to_string(dx) + " " +
                              std::to_string(dy));
        EXPECT_TRUE(Ok(r)) << area << ": " << Error(r);
        return r;
    }
    void OpenFromMenu() {
        JObjectPtr r = a.Send("tap Menu/ModMenu/Group/MainBoard/MainPanel/Left/BtnBallSort");
        ASSERT_TRUE(Ok(r)) << Error(r);
        Wait(0.5); // the balls load over three frames, the scramble after them
        ASSERT_TRUE(State()->Get("open")->OptBool(false));
    }
    // Slides the switch to the `right` end or back to the left one.
    void Slide(bool right) { Drag("Switch", right ? 180 : -180, 0); }
    // Turns the connected left ring until it matches its target: the outer area turns it forward
    // when the finger goes down, the inner one backward; four positions a drag at most.
    void SolveLeftRing() {
        for (int drags = 0; drags < 6; ++drags) {
            JObjectPtr s = State();
            if (s->Get("won")->OptBool(false)) return;
            const int t = TurnToSolve(RingOf(s->Get("left")), RingOf(s->Get("target")->Get("left")));
            ASSERT_GT(t, 0) << "the left ring cannot be turned into its target: " << s->ToString();
            const int forward = t <= RING / 2 ? std::min(t, 4) : 0;
            const int backward = t > RING / 2 ? std::min(RING - t, 4) : 0;
            if (forward)
                Drag("LeftOuter", 0, forward * UNIT);
            else
                Drag("LeftInner", 0, backward * UNIT);
            const int after =
                TurnToSolve(RingOf(State()->Get("left")), RingOf(s->Get("target")->Get("left")));
            EXPECT_EQ(after, (t - forward + backward) % RING)
                << "a drag of " << forward << " forward, " << backward << " backward";
        }
        ADD_FAILURE() << "level not won after six drags";
    }

  private:
    Automation& a;
};

TEST(BallSortScenarioTest, LevelOneIsSolvedWithDragsAndTheWinCountsOnce) {
    TempDir dir;
    {
        Automation game(dir);
        BallPlayer p(game);
        game.Send("wait 1");
        p.OpenFromMenu();
        JObjectPtr s = p.State();
        EXPECT_EQ(s->Get("level")->OptInt(0), 1);
        EXPECT_EQ(s->Get("sliderHand")->OptString(""), "shown");
        const Ring scrambled = RingOf(s->Get("left"));
        EXPECT_GT(TurnToSolve(scrambled, RingOf(s->Get("target")->Get("left"))), 0)
            << "level 1 starts solved";

        // Before the switch has moved, a ring drag changes nothing.
        p.Drag("LeftOuter", 0, 2 * UNIT);
        EXPECT_EQ(RingOf(p.State()->Get("left")), scrambled);

        // The switch connects the right ring and back; the first slide stores the flag.
        p.Slide(true);
        s = p.State();
        EXPECT_EQ(s->Get("connected")->OptString(""), "Right");
        EXPECT_DOUBLE_EQ(s->Get("switchX")->OptDouble(0), 90);
        EXPECT_TRUE(s->Get("sliderGuided")->OptBool(false));
        EXPECT_EQ(s->Get("sliderHand")->OptString(""), "none");
        EXPECT_EQ(s->Get("ballsHand")->OptString(""), "shown");
        // The left ring is not connected: dragging it does nothing.
        p.Drag("LeftOuter", 0, UNIT);
        EXPECT_EQ(RingOf(p.State()->Get("left")), scrambled);
        p.Slide(false);
        EXPECT_EQ(p.State()->Get("connected")->OptString(""), "Left");

        p.SolveLeftRing();
        s = p.State();
        EXPECT_TRUE(s->Get("won")->OptBool(false));
        EXPECT_TRUE(s->Get("complete")->OptBool(false));
        EXPECT_EQ(s->Get("stored")->OptInt(0), 2);
        // A drag while the level-complete view is up changes nothing.
        const Ring solved = RingOf(s->Get("left"));
        game.Send("drag 170 1000 0 300");
        EXPECT_EQ(RingOf(p.State()->Get("left")), solved);

        // The next-level button tapped twice, a frame apart: one level on.
        JObjectPtr found = game.Send("find **/UIAccomplishView/Panel/BtnNextLevel");
        ASSERT_EQ(found->Get("objects")->Count(), 1) << found->ToString();
        const std::string next = found->Get("objects")->Get(0)->Get("path")->OptString("");
        EXPECT_TRUE(Ok(game.Send("tap " + next)));
        game.Send("tap " + next);
        p.Wait(0.5);
        s = p.State();
        EXPECT_EQ(s->Get("level")->OptInt(0), 2);
        EXPECT_EQ(s->Get("id")->OptInt(0), 2);
        EXPECT_FALSE(s->Get("won")->OptBool(true));
        EXPECT_FALSE(s->Get("complete")->OptBool(true));
        EXPECT_EQ(s->Get("stored")->OptInt(0), 2);

        // The back button leaves to the main menu, reported once as a level given up.
        EXPECT_TRUE(Ok(game.Send("tap " + std::string(GAME) + "/Top/BtnBack")));
        p.Wait(0.5);
        EXPECT_FALSE(p.State()->Get("open")->OptBool(true));
        EXPECT_EQ(game.Send("find **/UIBallGame")->Get("objects")->Count(), 0);
        EXPECT_EQ(game.Finish(), 0);
    }
    EXPECT_EQ(Reported(dir, "mini_game_level_success"), 1);
    EXPECT_EQ(Reported(dir, "mini_game_level_fail"), 1);

    // A new session plays on at level 2, the switch's lesson done.
    Automation again(dir);
    BallPlayer q(again);
    again.Send("wait 1");
    q.OpenFromMenu();
    JObjectPtr s = q.State();
    EXPECT_EQ(s->Get("level")->OptInt(0), 2);
    EXPECT_EQ(s->Get("sliderHand")->OptString(""), "none");
    EXPECT_EQ(again.Finish(), 0);
}

TEST(BallSortScenarioTest, DragsOffTheScreenAndRefusedDrags) {
    TempDir dir;
    Automation game(dir);
    BallPlayer p(game);
    game.Send("wait 1");

    const struct {
        const char* command;
        const char* error; // a part of the error
    } refused[] = {
        {"drag", "usage: drag PATH DX DY"},
        {"drag 10 20", "usage: drag PATH DX DY"},
        {"drag 10 20 x 4", "usage: drag PATH DX DY"},
        {"drag Menu/ModMenu 0 0", "DX or DY other than 0"},
        {"drag 2000 10 0 50", "off the 1080 x 1920 screen"},
        {"drag 10 10 0 20000", "longer than 9600"},
        {"drag No/Such/Object 0 50", "no object at \"No/Such/Object\""},
        {"ballsort now", "usage: ballsort"},
    };
    for (const auto& r : refused) {
        JObjectPtr a = game.Send(r.command);
        EXPECT_FALSE(Ok(a)) << r.command;
        EXPECT_NE(Error(a).find(r.error), std::string::npos) << r.command << " -> " << Error(a);
    }
    JObjectPtr closed = p.State();
    EXPECT_TRUE(Ok(closed));
    EXPECT_FALSE(closed->Get("open")->OptBool(true));
    EXPECT_EQ(closed->Get("stored")->OptInt(0), 1);

    p.OpenFromMenu();
    p.Slide(true);
    p.Slide(false);
    // A drag that runs off the bottom of the screen and one off the side still land on whole
    // positions, every ball still on the ring.
    auto count = [](const Ring& r, int type) {
        return static_cast<int>(std::count(r.begin(), r.end(), type));
    };
    const Ring before = RingOf(p.State()->Get("left"));
    JObjectPtr off = p.Drag("LeftOuter", 0, 1400);
    EXPECT_EQ(off->Get("to")->Get(1)->OptDouble(0), 2420);
    p.Drag("LeftInner", -900, 250);
    JObjectPtr s = p.State();
    const Ring after = RingOf(s->Get("left"));
    for (int type = 0; type <= 8; ++type)
        EXPECT_EQ(count(after, type), count(before, type)) << "type " << type;
    EXPECT_NE(TurnToSolve(after, before), -1) << "the ring's balls are no longer in ring order";

    // A drag pressed where nothing takes it is reported, not refused.
    JObjectPtr none = game.Send("drag 540 100 0 200");
    EXPECT_TRUE(Ok(none));
    EXPECT_TRUE(none->Get("received")->IsNull()) << none->ToString();
    EXPECT_EQ(game.Finish(), 0);
}

// Two minutes of random taps and drags in rounds of two seconds, the game reopened whenever the
// monkey left it: the board's
// rules and the balls' places hold after every frame.
TEST(BallSortScenarioTest, AMonkeyOfTapsAndDragsBreaksNothing) {
    TempDir dir;
    Automation game(dir);
    BallPlayer p(game);
    game.Send("wait 1");
    int drags = 0, opened = 0;
    for (int round = 0; round < 60; ++round) {
        // Back to the game when the monkey left it; a drawer or dialog it opened may take the tap.
        if (!p.State()->Get("open")->OptBool(false)) {
            const std::string button = "tap Menu/ModMenu/Group/MainBoard/MainPanel/Left/BtnBallSort";
            for (int tries = 0; tries < 4 && !Ok(game.Send(button)); ++tries) {
                // A level the monkey started is left through its pause dialog (the back key only
                // pauses and resumes it).
                JTokenPtr home = game.Send("find **/GamePauseDialog/Panel/BtnToMainBoard")->Get("objects");
                if (home->Count() > 0 && home->Get(0)->Get("interactable")->OptBool(false))
                    game.Send("tap " + home->Get(0)->Get("path")->OptString(""));
                else
                    game.Send("key back");
                game.Send("wait 0.5");
            }
            game.Send("wait 0.5");
        }
        opened += p.State()->Get("open")->OptBool(false);
        JObjectPtr r = game.Send("monkey 2 " + std::to_string(round + 1));
        ASSERT_TRUE(Ok(r)) << Error(r);
        drags += r->Get("drags")->OptInt(0);
    }
    EXPECT_GT(drags, 0);
    EXPECT_GE(opened, 20) << "the monkey spent most rounds outside the game";
    EXPECT_EQ(game.Finish(), 0);
}

} // namespace
