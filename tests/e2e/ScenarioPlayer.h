#pragma once
// A player at the automation pipe: finds what a glob names and taps it as a finger would, reads the
// screens, the save and the tray, and plays a board by the solver's order. Shared by the whole-game
// scenarios.
#include "e2e/AutomationSession.h"
#include "json/JToken.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace e2e {

class Player {
  public:
    explicit Player(Automation& a) : a(a) {}

    // The first interactable object matching `glob`, or "" (a failure names the glob).
    std::string Find(const std::string& glob) {
        JObjectPtr r = a.Send("find " + glob);
        JTokenPtr objects = r->Get("objects");
        for (int i = 0; i < objects->Count(); ++i)
            if (objects->Get(i)->Get("interactable")->OptBool(false))
                return objects->Get(i)->Get("path")->OptString("");
        ADD_FAILURE() << "nothing interactable matches " << glob;
        return "";
    }
    // Taps what `glob` finds and lets `seconds` pass.
    void Tap(const std::string& glob, double seconds = 0.6) {
        const std::string path = Find(glob);
        if (path.empty()) return;
        JObjectPtr r = a.Send("tap " + path);
        EXPECT_TRUE(Ok(r)) << glob << ": " << Error(r);
        Wait(seconds);
    }
    void Wait(double seconds) { a.Send("wait " + std::to_string(seconds)); }
    // The template paths of ModMenu's top group, joined.
    std::string Top() {
        JObjectPtr r = a.Send("screens");
        JTokenPtr group = r->Get("stacks")->Get(0)->Get("groups")->Get(0);
        std::string out;
        for (int i = 0; i < group->Count(); ++i)
            out += (i ? "+" : "") + group->Get(i)->OptString("");
        return out;
    }
    JObjectPtr State() { return a.Send("state"); }
    // Closes the day's wheels where they opened by themselves: the special wheel (on the menu's first
    // showing of the day, or on the first win), then the daily wheel that its closing opens.
    void CloseWheels() {
        if (Top() != "UI/Menu/AlphaBlock+UI/Menu/SpecialLuckyTurnDialog") return;
        Tap("**/SpecialLuckyTurnDialog/Panel/BtnClose", 1);
        if (Top() == "UI/Menu/AlphaBlock+UI/Menu/LuckyTurnDialog")
            Tap("**/LuckyTurnDialog/Panel/BtnClose", 1);
    }
    std::vector<int> Tray() {
        JTokenPtr kinds = a.Send("tray")->Get("kinds");
        std::vector<int> out;
        for (int i = 0; i < kinds->Count(); ++i)
            out.push_back(kinds->Get(i)->OptInt(0));
        return out;
    }
    // Plays the board to its end by the solver's order, letting every tile land before the next tap
    // (the tray fills with tiles in flight otherwise).
    void PlaySolution() {
        JObjectPtr r = a.Send("solution");
        JTokenPtr order = r->Get("solution");
        ASSERT_TRUE(order->Count() > 0) << r->Get("reason")->OptString("");
        for (int i = 0; i < order->Count(); ++i) {
            JObjectPtr tap = a.Send("tap " + order->Get(i)->OptString(""));
            ASSERT_TRUE(Ok(tap)) << "tap " << i << ": " << Error(tap);
            Wait(0.6);
        }
    }
    // Taps free tiles of kinds not yet in the tray until it holds `count` tiles (no match forms).
    int FillTray(int count) {
        for (int taps = 0; static_cast<int>(Tray().size()) < count && taps < 40; ++taps) {
            const std::string pick = FreeTileOfANewKind();
            if (pick.empty()) break;
            EXPECT_TRUE(Ok(a.Send("tap " + pick)));
            Wait(0.6);
        }
        return static_cast<int>(Tray().size());
    }
    // The amount of an item in the saved bag; `initial` while the bag has no entry for it yet.
    int Bag(int item, int initial = 0) {
        JObjectPtr bag = State()->Get("save")->Get("ModBag")->GetObject();
        JToken* entry = bag ? bag->TryGet(std::to_string(item)) : nullptr;
        return entry ? entry->Get("Amount")->OptInt(initial) : initial;
    }
    // Coins are item 1; a new player holds the item's initial 200.
    int Coins() { return Bag(1, 200); }
    // The path of the first active object matching `glob`, interactable or not, or "".
    std::string PathOf(const std::string& glob) {
        JTokenPtr objects = a.Send("find " + glob)->Get("objects");
        return objects->Count() ? objects->Get(0)->Get("path")->OptString("") : "";
    }
    // The left edge of the first active object matching `glob` (design pixels), or -1.
    double Left(const std::string& glob) {
        JTokenPtr rect = RectOf(glob);
        return rect ? rect->Get(0)->OptDouble(-1) : -1;
    }
    // The label of the first active object matching `glob`.
    std::string Label(const std::string& glob) {
        JTokenPtr objects = a.Send("find " + glob)->Get("objects");
        return objects->Count() ? objects->Get(0)->Get("text")->OptString("") : "";
    }
    // What the first active object matching `glob` draws (a sprite's name, a texture's path).
    std::string Picture(const std::string& glob) {
        JTokenPtr objects = a.Send("find " + glob)->Get("objects");
        return objects->Count() ? objects->Get(0)->Get("picture")->OptString("") : "";
    }
    // The path of a free board tile of a kind not in the tray (of any kind with `anyKind`), or "".
    std::string FreeTileOfANewKind(bool anyKind = false) {
        std::set<int> inTray;
        for (int k : Tray())
            inTray.insert(k);
        JTokenPtr tiles = a.Send("tiles")->Get("tiles");
        for (int i = 0; i < tiles->Count(); ++i) {
            JTokenPtr t = tiles->Get(i);
            if (t->Get("where")->OptString("") == "board" && t->Get("clickable")->OptBool(false) &&
                (anyKind || !inTray.count(t->Get("kind")->OptInt(0))))
                return t->Get("path")->OptString("");
        }
        return "";
    }
    std::string WhereIs(const std::string& path) {
        JTokenPtr tiles = a.Send("tiles")->Get("tiles");
        for (int i = 0; i < tiles->Count(); ++i)
            if (tiles->Get(i)->Get("path")->OptString("") == path)
                return tiles->Get(i)->Get("where")->OptString("");
        return "gone";
    }

    // A key pressed; the answer's focus (the focused object's path, "" for none).
    std::string Key(const std::string& name) {
        JObjectPtr r = a.Send("key " + name);
        EXPECT_TRUE(Ok(r)) << name << ": " << Error(r);
        return r->Get("focus")->OptString("");
    }
    // Moves the keyboard focus onto the object at `path` with the arrow keys alone, as a player who
    // looks at the screen: towards it along the longer way first, the other way when that does not
    // move. Names are compared, not paths: the focused tile lifts above the floors.
    bool KeyTo(const std::string& path) {
        const std::string name = path.substr(path.rfind('/') + 1);
        std::string focus = Key("up");
        for (int step = 0; step < 60; ++step) {
            if (focus.empty()) return false;
            if (focus.substr(focus.rfind('/') + 1) == name) return true;
            JTokenPtr from = RectOf(focus), to = RectOf("**/" + name);
            if (!from || !to) return false;
            const double dx = to->Get(0)->OptDouble(0) + to->Get(2)->OptDouble(0) / 2 -
                              from->Get(0)->OptDouble(0) - from->Get(2)->OptDouble(0) / 2;
            const double dy = to->Get(1)->OptDouble(0) + to->Get(3)->OptDouble(0) / 2 -
                              from->Get(1)->OptDouble(0) - from->Get(3)->OptDouble(0) / 2;
            const std::string across = dx > 0 ? "right" : "left", along = dy > 0 ? "down" : "up";
            const bool wide = std::abs(dx) > std::abs(dy);
            std::string next = Key(wide ? across : along);
            if (next == focus) next = Key(wide ? along : across);
            if (next == focus) return false;
            focus = next;
        }
        return false;
    }
    // Focuses what `glob` finds with the arrows and presses Enter.
    void KeyTap(const std::string& glob, double seconds = 0.6) {
        const std::string path = Find(glob);
        ASSERT_TRUE(KeyTo(path)) << "the arrows do not reach " << path;
        Key("enter");
        Wait(seconds);
    }

    // The rect of the first active object matching `path`, or null.
    JTokenPtr RectOf(const std::string& path) {
        JTokenPtr objects = a.Send("find " + path)->Get("objects");
        return objects && objects->Count() ? objects->Get(0)->Get("rect") : nullptr;
    }

  private:
    Automation& a;
};

// Plays a fresh save's first lesson, which opens on whatever level is played first.
inline void TakeTheFirstLesson(Player& p) {
    if (p.Top() != "UI/Menu/NewGuideOneDialog") return;
    for (const char* n : {"One", "Two", "Three"})
        p.Tap("**/NewGuideOneDialog/Squares/" + std::string(n), 1);
}

// Starts the level of --level from its pre-level dialog, past the first lesson.
inline void StartAskedLevel(Player& p) {
    p.Wait(1);
    p.Tap("**/CellAddDialog/Panel/BtnPlay", 2.5);
    TakeTheFirstLesson(p);
}

// A fresh player: menu, pre-level dialog, the board of that level.
inline void StartFromMenu(Player& p) {
    p.Tap("**/MainBoard/MainPanel/BtnPlay", 1);
    ASSERT_EQ(p.Top(), "UI/Menu/AlphaBlock+UI/Menu/CellAddDialog");
    p.Tap("**/CellAddDialog/Panel/BtnPlay", 2.5);
}

// Taps a video button four times 0.4 s apart, as an impatient player does: the first tap starts the
// substitute video, the others land where the button was, on the video's panel (the button's dialog
// may have closed). Then lets the video run out.
inline void TapImpatiently(Automation& a, Player& p, const std::string& glob) {
    const std::string path = p.Find(glob);
    ASSERT_FALSE(path.empty());
    std::string at;
    for (int tap = 0; tap < 4; ++tap) {
        JObjectPtr r = a.Send("tap " + (tap == 0 ? path : at));
        if (tap == 0) {
            JTokenPtr point = r->Get("at");
            at = std::to_string(point->Get(0)->OptDouble(0)) + " " +
                 std::to_string(point->Get(1)->OptDouble(0));
            EXPECT_TRUE(Ok(r)) << glob << ": " << Error(r);
        } else {
            // The panel takes it: the button under the video never does.
            EXPECT_EQ(r->Get("hit")->OptString("").rfind("Menu/ModTip/VideoPanel", 0), 0u)
                << glob << ": tap " << tap << " reached " << r->Get("hit")->OptString("");
        }
        p.Wait(0.4);
    }
    EXPECT_EQ(p.Label("Menu/ModTip/VideoPanel/Panel/Countdown"), "2");
    p.Wait(2.5);
    EXPECT_TRUE(a.Send("find Menu/ModTip/VideoPanel")->Get("objects")->Count() == 0) << glob;
}

} // namespace e2e
