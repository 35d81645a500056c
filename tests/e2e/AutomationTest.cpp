// The automation interface of the built game, driven over pipes as a QA script drives it: one
// command a line in, one JSON answer a line out, nothing else on standard output.
#include "e2e/AutomationSession.h"
#include "support/TestSupport.h"
#include "json/JToken.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace testing_support;
using namespace e2e;

namespace {

TEST(AutomationTest, ASessionOnTheStartUpScene) {
    TempDir dir;
    Automation game(dir, {"--level", "1"});

    // Refusals: plain words, and the session goes on.
    const struct {
        const char* command;
        const char* error; // a part of the error
    } refused[] = {
        {"jump 3", "unknown command \"jump\""},
        {"frames ten", "not a whole number"},
        {"wait -1", "not a number of seconds"},
        {"key home", "unknown key"},
        {"tap No/Such/Object", "no object at \"No/Such/Object\""},
        {"tap 2000 10", "off the 1080 x 1920 screen"},
        {"text Menu/Utility", "has no label"},
        {"clock set 2027-02-30T10:00:00", "is not a local time"},
        {"clock rewind", "unknown clock command"},
        {"monkey 1", "usage: monkey SECONDS SEED"},
        {"solution -5", "not a whole number"},
    };
    for (const auto& r : refused) {
        JObjectPtr a = game.Send(r.command);
        EXPECT_FALSE(Ok(a)) << r.command;
        EXPECT_NE(Error(a).find(r.error), std::string::npos) << r.command << " -> " << Error(a);
    }

    // The start-up scene: the menu's stacks, the wallpaper, the loading indicator gone.
    JObjectPtr found = game.Send("find Menu/*");
    ASSERT_TRUE(Ok(found));
    std::set<std::string> paths;
    for (const JTokenPtr& o : *found->Get("objects")->GetArray()) {
        paths.insert(o->Get("path")->AsString());
        if (o->Get("path")->AsString() == "Menu/ModMenu") {
            EXPECT_EQ(o->Get("rect")->ToString(), "[0.0,0.0,1080.0,1920.0]");
        }
    }
    EXPECT_TRUE(paths.count("Menu/ModMenu") && paths.count("Menu/ModTip") && paths.count("Menu/WallPaper"));
    EXPECT_FALSE(paths.count("Menu/goLoading")) << "the loading indicator is hidden after start-up";
    EXPECT_TRUE(game.Send("find Menu/goLoading/**")->Get("objects")->GetArray()->Count() == 0);
    JObjectPtr title = game.Send("text Menu/goLoading/Title");
    EXPECT_EQ(title->Get("text")->OptString(""), "Tiletrio");

    JObjectPtr screens = game.Send("screens");
    ASSERT_TRUE(Ok(screens));
    std::set<std::string> stacks;
    for (const JTokenPtr& s : *screens->Get("stacks")->GetArray()) {
        stacks.insert(s->Get("stack")->AsString());
        EXPECT_TRUE(s->Get("groups")->IsArray());
    }
    EXPECT_TRUE(stacks.count("Menu/ModMenu") && stacks.count("Menu/ModTip"));

    // The save document, the clock and the level started by --level.
    JObjectPtr state = game.Send("state");
    ASSERT_TRUE(Ok(state));
    for (const char* member : {"ModGame", "ModLevel", "ModBag", "ModPlayer"})
        EXPECT_TRUE(state->Get("save")->Get(member)->IsObject()) << member;
    EXPECT_EQ(state->Get("level")->Get("number")->OptInt(0), 1);
    EXPECT_EQ(state->Get("level")->Get("playType")->OptString(""), "Normal");

    EXPECT_EQ(game.Send("clock set 2027-03-01T09:30:00")->Get("clock")->Get("local")->OptString(""),
              "2027-03-01T09:30:00");
    EXPECT_EQ(game.Send("clock advance 90")->Get("clock")->Get("local")->OptString(""),
              "2027-03-01T09:31:30");
    // The fixed clock runs on with the game's frames.
    const long long frame = game.Send("state")->Get("frame")->OptLong(0);
    JObjectPtr waited = game.Send("wait 2");
    EXPECT_EQ(waited->Get("frames")->OptLong(0), 120);
    EXPECT_EQ(waited->Get("frame")->OptLong(0), frame + 120);
    EXPECT_EQ(game.Send("frames 3")->Get("frame")->OptLong(0), frame + 123);
    JObjectPtr later = game.Send("state");
    EXPECT_EQ(later->Get("clock")->Get("local")->OptString(""), "2027-03-01T09:31:32");
    EXPECT_TRUE(later->Get("clock")->Get("fixed")->OptBool(false));

    // A winning order of the level's tiles from the board as it stands.
    JObjectPtr tiles = game.Send("tiles");
    ASSERT_TRUE(Ok(tiles));
    std::set<int> onBoard;
    for (const JTokenPtr& t : *tiles->Get("tiles")->GetArray())
        if (t->Get("where")->AsString() == "board") onBoard.insert(t->Get("id")->AsInt());
    ASSERT_FALSE(onBoard.empty());
    JObjectPtr solution = game.Send("solution");
    ASSERT_TRUE(Ok(solution));
    ASSERT_TRUE(solution->Get("solution")->IsArray()) << solution->ToString();
    std::set<int> ordered;
    for (const JTokenPtr& id : *solution->Get("ids")->GetArray())
        ordered.insert(id->AsInt());
    EXPECT_EQ(ordered, onBoard) << "every board tile once";
    EXPECT_EQ(solution->Get("solution")->GetArray()->Count(), static_cast<int>(onBoard.size()));

    // Random input on whatever is shown keeps the model's rules.
    JObjectPtr monkey = game.Send("monkey 3 11");
    EXPECT_TRUE(Ok(monkey)) << Error(monkey);
    EXPECT_EQ(monkey->Get("frames")->OptLong(0), 180);

    JObjectPtr saved = game.Send("save");
    ASSERT_TRUE(Ok(saved)) << Error(saved);
    EXPECT_TRUE(std::filesystem::exists(saved->Get("file")->AsString()));
    JObjectPtr shot = game.Send("screenshot " + dir.File("shot.png"));
    EXPECT_TRUE(Ok(shot)) << Error(shot);
    EXPECT_GT(std::filesystem::file_size(dir.File("shot.png")), 1000u);

    EXPECT_TRUE(Ok(game.Send("quit")));
    std::string rest;
    EXPECT_EQ(game.Finish(&rest), 0);
    EXPECT_EQ(rest, "") << "standard output holds nothing but the answers";
    EXPECT_FALSE(ReadFile(dir.File("tiletrio.log")).empty()) << "the log still goes to its file";
}

// A tap goes through the engine's pointer path: the answer names what the point hit and which
// object took the click; a tap on an object that cannot be reached says what it hit instead.
TEST(AutomationTest, TapsReportWhatReceivedThem) {
    TempDir dir;
    Automation game(dir, {"--level", "1"});
    game.Send("wait 1");

    // Off anything that takes taps, and on an inactive object.
    JObjectPtr inactive = game.Send("tap Menu/goLoading/Title");
    EXPECT_FALSE(Ok(inactive));
    EXPECT_NE(Error(inactive).find("Menu/goLoading/Title is inactive"), std::string::npos) << Error(inactive);
    EXPECT_EQ(inactive->Get("target")->OptString(""), "Menu/goLoading/Title");
    EXPECT_TRUE(inactive->Get("at")->IsArray());

    // Interactable objects of the start-up scene take a tap at their centre, or the answer names what
    // lies above them. Each tap may change the scene, so the next one is looked up afresh.
    std::set<std::string> tapped;
    for (int round = 0; round < 3; ++round) {
        std::string path;
        const JObjectPtr found = game.Send("find **");
        for (const JTokenPtr& o : *found->Get("objects")->GetArray())
            if (o->Get("interactable")->OptBool(false) && !tapped.count(o->Get("path")->AsString())) {
                path = o->Get("path")->AsString();
                break;
            }
        if (path.empty()) break;
        tapped.insert(path);
        JObjectPtr tap = game.Send("tap " + path);
        if (Ok(tap)) {
            EXPECT_EQ(tap->Get("hit")->OptString("").rfind(path, 0), 0u) << path << " -> " << tap->ToString();
            EXPECT_FALSE(tap->Get("received")->IsNull()) << path << " -> " << tap->ToString();
        } else {
            EXPECT_NE(Error(tap).find("landed on"), std::string::npos) << path << " -> " << tap->ToString();
        }
        game.Send("wait 1");
    }
    // The point tap answers the same way for any point of the screen.
    JObjectPtr point = game.Send("tap 540 960");
    EXPECT_TRUE(Ok(point));
    EXPECT_EQ(point->Get("at")->ToString(), "[540.0,960.0]");
    EXPECT_TRUE(point->Get("hit")->IsNull() || point->Get("hit")->Is(JType::String));
    EXPECT_TRUE(Ok(game.Send("quit")));
    EXPECT_EQ(game.Finish(), 0);
    EXPECT_FALSE(tapped.empty()) << "nothing interactable on the start-up scene";
}

// --level N outside the levels is refused, naming the value (below 1 with the command line, above the
// levels after start-up); the input is not read.
TEST(AutomationTest, ALevelOutsideTheTablesExitsWithTwo) {
    for (const char* level : {"0", "-4", "100000"}) {
        TempDir dir;
        Automation game(dir, {"--level", level});
        EXPECT_EQ(game.Line("state", 30000), "") << level;
        EXPECT_EQ(game.Finish(), 2) << level;
        const std::string err = ReadFile(dir.File("stderr.txt"));
        EXPECT_TRUE(err.find(std::string("--level ") + level) != std::string::npos ||
                    err.find(std::string("--level: ") + level) != std::string::npos)
            << level << ": " << err;
    }
    // The same check without automation.
    TempDir dir;
    const std::string command = std::string(TILETRIO_EXE) + " --headless --quiet --level 100000 --data-dir " +
                                dir.path() + " > /dev/null 2> " + dir.File("err.txt");
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    EXPECT_NE(ReadFile(dir.File("err.txt")).find("--level 100000 is not a level"), std::string::npos);
}

// `save` answers ok:false with the reason when nothing was written: a held (read-only) save, a
// folder in place of the file.
TEST(AutomationTest, SaveSaysWhenNothingWasWritten) {
    {
        TempDir dir;
        WriteFile(dir.File("SaveData"), "{}");
        ::chmod(dir.File("SaveData").c_str(), 0444);
        Automation game(dir);
        const JObjectPtr held = game.Send("save");
        EXPECT_FALSE(Ok(held)) << held->ToString();
        EXPECT_NE(Error(held).find("SaveData is held: it is read-only"), std::string::npos) << Error(held);
        EXPECT_EQ(ReadFile(dir.File("SaveData")), "{}");
    }
    TempDir dir;
    Automation game(dir);
    EXPECT_TRUE(Ok(game.Send("save")));
    std::filesystem::remove(dir.File("SaveData"));
    std::filesystem::create_directory(dir.File("SaveData"));
    const JObjectPtr blocked = game.Send("save");
    EXPECT_FALSE(Ok(blocked));
    EXPECT_NE(Error(blocked).find("not a regular file"), std::string::npos) << Error(blocked);
}

// A screenshot that cannot be written whole (the file-size limit stands in for a full disk) answers
// ok:false and leaves the old file as it was, with no temporary beside it.
TEST(AutomationTest, AScreenshotThatCannotBeWrittenWholeLeavesTheOldFile) {
    TempDir dir;
    const std::string shot = dir.File("shot.png");
    WriteFile(shot, "old picture");
    Automation game(dir, {}, {"/bin/bash", "-c", "trap '' XFSZ; ulimit -f 100; exec \"$0\" \"$@\""});
    game.Send("wait 1");
    const JObjectPtr answer = game.Send("screenshot " + shot);
    EXPECT_FALSE(Ok(answer)) << answer->ToString();
    EXPECT_NE(Error(answer).find("could not be written"), std::string::npos) << Error(answer);
    EXPECT_EQ(ReadFile(shot), "old picture");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    // Without the limit the same command writes a whole picture.
    TempDir free;
    Automation unlimited(free);
    unlimited.Send("wait 1");
    EXPECT_TRUE(Ok(unlimited.Send("screenshot " + shot)));
    EXPECT_EQ(ReadFile(shot).substr(1, 3), "PNG");
}

// What `find` and `tap` say matches what a player could do: objects under an open dialog are not
// interactable, a target whose centre lies off the screen is not tapped, long patterns are answered
// at once (no exponential matching) or refused past the cap.
TEST(AutomationTest, FindAndTapReportWhatAPlayerCouldDo) {
    TempDir dir;
    Automation game(dir, {"--level", "1"}); // the pre-level dialog over the main menu
    game.Send("wait 1");
    const JObjectPtr under = game.Send("find Menu/ModMenu/Group/MainBoard/**");
    ASSERT_GT(under->Get("objects")->Count(), 10);
    for (const JTokenPtr& o : *under->Get("objects")->GetArray())
        EXPECT_FALSE(o->Get("interactable")->OptBool(true)) << o->ToString();
    const JObjectPtr play = game.Send("find Menu/ModMenu/Group#2/CellAddDialog/Panel/BtnPlay");
    ASSERT_EQ(play->Get("objects")->Count(), 1);
    EXPECT_TRUE(play->Get("objects")->Get(0)->Get("interactable")->OptBool(false));

    const JObjectPtr off = game.Send("tap Menu/ModMenu/Group/MainBoard/Top/OthersMask/Others/TogMusic");
    EXPECT_FALSE(Ok(off));
    EXPECT_NE(Error(off).find("lies off the 1080 x 1920 screen"), std::string::npos) << Error(off);
    EXPECT_FALSE(off->Get("hit")->IsValid()) << "no tap was made: " << off->ToString();

    std::string slow;
    for (int i = 0; i < 30; ++i)
        slow += "**a";
    const JObjectPtr quick = game.Send("find " + slow + "**x");
    EXPECT_TRUE(Ok(quick));
    EXPECT_EQ(quick->Get("objects")->Count(), 0);
    const JObjectPtr capped = game.Send("find " + std::string(300, '*'));
    EXPECT_FALSE(Ok(capped));
    EXPECT_NE(Error(capped).find("at most 256"), std::string::npos) << Error(capped);
    for (const auto& [pattern, count] :
         std::vector<std::pair<std::string, int>>{{"Menu/ModMenu/Group#2/CellAddDialog/Panel/BtnPla?", 1},
                                                  {"Menu/*/Group#2/CellAddDialog/Panel/BtnPlay", 1},
                                                  {"Menu/*/BtnPlay", 0},
                                                  {"**/CellAddDialog/Panel/BtnPlay", 1},
                                                  {"Menu/ModMenu/Group#2/CellAddDialog/Panel/BtnPlay?", 0}})
        EXPECT_EQ(game.Send("find " + pattern)->Get("objects")->Count(), count) << pattern;
}

// A last line without its line end may be cut short: it is refused, not run.
TEST(AutomationTest, AnUnterminatedLastLineIsNotRun) {
    TempDir dir;
    Automation game(dir);
    game.Send("wait 1");
    ASSERT_TRUE(game.Raw("screenshot " + dir.File("cut.png")));
    std::string rest;
    EXPECT_EQ(game.Finish(&rest), 0);
    EXPECT_NE(rest.find("has no line end; not run"), std::string::npos) << rest;
    EXPECT_FALSE(std::filesystem::exists(dir.File("cut.png")));
}

} // namespace
