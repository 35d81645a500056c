// The executable as a maintainer and a player start it.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace testing_support;

namespace {

// The outcome of one finished process, filled by RunTiletrio and compared by the tests. The code
// stays -1 unless the shell ended with a normal exit, so -1 can't be mistaken for one of the
// expected codes 0, 1 and 2.
struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs `env tiletrio args` with stdout and stderr kept apart. Paths in `args` must need no quoting.
Result RunTiletrio(const std::string& args, const std::string& env = "") {
    // The captured streams go to a folder of their own, so they don't mix with the files a test
    // prepares or checks in its own folder.
    TempDir capture;
    // A shell parses this line, which lets `env` be either variable assignments or a whole `env -u
    // NAME` prefix. Standard input is empty, so a run that reads it gets end of file instead of
    // waiting on a terminal.
    const std::string command = env + " " + TILETRIO_EXE + " " + args + " >" + capture.File("out") + " 2>" +
                                capture.File("err") + " </dev/null";
    const int status = std::system(command.c_str());
    Result r;
    // std::system returns a wait status, not the exit code. A crash shows as -1 if the shell
    // process itself dies of the signal, or as 128 plus the signal number if the shell reports it,
    // such as 139 for signal 11; both differ from every code expected here.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(capture.File("out"));
    r.err = ReadFile(capture.File("err"));
    return r;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(CommandsTest, HelpExitsZeroAndBadCommandLinesExitTwoNamingTheOptionAndValue) {
    TempDir dir;
    const std::string data = dir.File("data"); // must never be created by a refused command line
    WriteFile(dir.File("plain"), "x");
    struct Case {
        std::string args;
        int code;
        std::string fragment; // on stdout for help, on stderr for errors
    } cases[] = {
        {"--help", 0, "Usage"},
        {"json --help", 0, "FILE"},
        {"data --help", 0, "FILE"},
        {"info --help", 0, "--data-dir"},
        {"--bogus --data-dir " + data, 2, "--bogus"},
        {"--seed abc --headless --data-dir " + data, 2, "--seed: abc"},
        {"--seed 4294967296 --headless --data-dir " + data, 2, "4294967296"},
        {"--screenshot " + dir.File("s.png") + " --screenshot-frames -3 --headless --data-dir " + data, 2,
         "--screenshot-frames: -3"},
        {"--headless --frames 0 --data-dir " + data, 2, "--frames: 0"},
        {"--frames 10 --data-dir " + data, 2, "--frames requires --headless"},
        {"--headless --screenshot " + dir.File("missing/s.png") + " --data-dir " + data, 2, "missing"},
        {"--showcase --headless --data-dir " + data, 2, "--screenshot"},
        {"--headless --quiet --verbose --data-dir " + data, 2, "--verbose"},
        {"--headless --data-dir " + dir.File("plain"), 2, "is a file, not a folder"},
        {"play --data-dir " + data, 2, "play"},
        {"json", 2, "FILE is required"},
        {"json a.json b.json", 2, "b.json"},
        {"--headless json a.json", 2, "--headless is an option of the game"},
        {"info --seed -1 --data-dir " + data, 2, "--seed: -1"},
        {"info --window --data-dir " + data, 2, "--window"},
        {"--lang xx --headless --data-dir " + data, 2,
         "--lang: xx is not a language of the game; the languages are zh, zht, en, de, es, fr, ja, ko, rBR, "
         "ru, th"},
        {"--lang vi --automation --data-dir " + data, 2, "--lang: vi is not a language of the game"},
        {"--level abc --headless --data-dir " + data, 2, "--level: abc is not a level number"},
        {"--level 0 --headless --data-dir " + data, 2, "--level: 0 is not a level; the levels start at 1"},
        {"--level -3 --headless --data-dir " + data, 2, "-3 is not a level"},
        // Past the shipped levels: refused before start-up, so the data folder is never made.
        {"--level 99999 --headless --data-dir " + data, 2,
         "--level 99999 is not a level; the levels are 1 to"},
        {"--headless --data-dir /proc/tiletrio-x", 1, "the data folder /proc/tiletrio-x cannot be written"},
        {"info --data-dir /proc/tiletrio-x", 1, "cannot be written"},
    };
    for (const auto& c : cases) {
        Result r = RunTiletrio(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_TRUE(Has(c.code == 0 ? r.out : r.err, c.fragment))
            << c.args << "\nout: " << r.out << "\nerr: " << r.err;
        if (c.code != 0) {
            EXPECT_TRUE(r.out.empty()) << c.args << ": " << r.out;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(data));
}

TEST(CommandsTest, TheHelpPutsEachOptionsConstraintsOnALineOfItsOwn) {
    const Result r = RunTiletrio("--help");
    ASSERT_EQ(r.code, 0);
    EXPECT_FALSE(Has(r.out, "Excludes:")) << r.out;
    EXPECT_FALSE(Has(r.out, "Needs:")) << r.out;
    // The description on the option's line, its constraints under it in the same column.
    const std::string column(30, ' ');
    EXPECT_TRUE(Has(r.out, "  --quiet" + std::string(21, ' ') +
                               "No log lines on the console, not even errors\n" + column +
                               "(excludes --verbose)\n"))
        << r.out;
    EXPECT_TRUE(Has(r.out, "\n" + column + "(needs --headless)\n")) << r.out;
}

TEST(CommandsTest, JsonPrintsJsonTextOrFileLineColumnAndTheReadersError) {
    TempDir dir;
    // Rows with null input write nothing, so this folder has to exist beforehand, while
    // missing.json is never created.
    std::filesystem::create_directory(dir.File("folder"));
    // Lines and columns count from 1. In "[1,2,]" the closing bracket is the sixth character,
    // hence 1:6; in the second line of the next error row, two spaces, the quoted name and a space
    // fill columns 1 to 6, so the 1 stands at 2:7.
    struct Case {
        const char* input; // null: no file written (the name is used as it is)
        std::string file;
        int code;
        std::string output; // all of stdout on success, a fragment of stderr on error
    } cases[] = {
        {"{'a': 1, /* note */ \"b\": [1, 2.0] // end\n}", "in.json", 0, "{\"a\":1,\"b\":[1,2.0]}\n"},
        {"[\"\xc3\xbc\"]", "in.json", 0, "[\"\\u00FC\"]\n"},
        {" true ", "in.json", 0, "true\n"},
        {"'a\"s'", "in.json", 0, "\"a\\\"s\"\n"},
        {"[1,2,]", "in.json", 1, "in.json:1:6: Invalid token ']' in input string"},
        {"{\n  \"a\" 1}", "in.json", 1, "in.json:2:7: Invalid token '1'"},
        // Columns count characters: the two bytes of the u-umlaut are one column.
        {"[\n\"\xc3\xbc\", x]", "in.json", 1, "in.json:2:6: Invalid character 'x'"},
        {"[1,\n", "in.json", 1, "in.json:2:1: Unexpected end of input string"},
        {"", "in.json", 1, "in.json: the file is empty"},
        {" \n\t", "in.json", 1, "in.json: the file is empty"},
        {"// nothing\n", "in.json", 1, "in.json: the file holds no JSON value"},
        {nullptr, "folder", 1, "folder: is a folder"},
        {nullptr, "missing.json", 1, "missing.json: cannot be opened"},
    };
    for (const auto& c : cases) {
        // Only null skips the write. An empty string is a non-null pointer and produces the empty
        // file that its row needs.
        if (c.input) WriteFile(dir.File(c.file), c.input);
        Result r = RunTiletrio("json " + dir.File(c.file));
        const std::string shown = c.input ? c.input : c.file;
        EXPECT_EQ(r.code, c.code) << shown;
        if (c.code == 0) {
            EXPECT_EQ(r.out, c.output) << shown;
        } else {
            EXPECT_TRUE(r.out.empty()) << shown << ": " << r.out;
            // Prefixing the folder to the whole fragment turns "in.json:1:6: ..." into the full
            // path followed by position and message, so the path is checked as it was passed.
            EXPECT_TRUE(Has(r.err, dir.File(c.output))) << shown << " -> " << r.err;
        }
    }
}

// The file is brackets only, so the bracket at column 1001 is the first beyond 1000 levels. None
// is closed, so the depth limit has to be reported before the end of input is.
TEST(CommandsTest, DeepNestingIsAnErrorAtTheBracketTooManyNotACrash) {
    TempDir dir;
    WriteFile(dir.File("deep.json"), std::string(100000, '['));
    Result r = RunTiletrio("json " + dir.File("deep.json"));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Has(r.err, "deep.json:1:1001: JSON nesting deeper than 1000 levels")) << r.err;
}

TEST(CommandsTest, DataListsTablesOrTheErrorThatStopsTheLoad) {
    TempDir dir;
    // The smallest database the client reads completely: every table and required column it reads.
    const std::string tables =
        R"("Level":{"Columns":["ID","Level","TotalNum","Blocks","BlockTypeNum"],"Values":[]},)"
        R"("Floor":{"Columes":["ID","Floor","BlockNum","posBlock"],"Values":[]},)"
        R"("WallPaper":{"Columns":["ID","Order","CurrencyType","CurrencyAmount","BigTexture","TryWallPaper"],)"
        R"("Values":[]},)";
    // Left open after the columns so that each database can add its own rows; the two closing
    // braces there end the table and the database.
    const std::string itemColumns = R"("Item":{"Columns":["ID","ItemType","InitAmount","MaxAmount"],)";
    WriteFile(dir.File("db.json"), "{" + tables + itemColumns + R"("Values":[[1,1,0,0],[2,3,0,0]]}})");
    Result ok = RunTiletrio("data " + dir.File("db.json"));
    EXPECT_EQ(ok.code, 0) << ok.out;
    EXPECT_NE(ok.out.find("Item\t2 rows\t4 columns"), std::string::npos) << ok.out;
    // Floor's column list stands under the key "Columes", and its four columns must still be
    // counted.
    EXPECT_NE(ok.out.find("Floor\t0 rows\t4 columns"), std::string::npos) << ok.out;

    // A cell of a type the client does not read refuses the database, naming table, row and column.
    WriteFile(dir.File("typed.json"), "{" + tables + itemColumns + R"("Values":[[1,1,0,0],["2",3,0,0]]}})");
    Result typed = RunTiletrio("data " + dir.File("typed.json"));
    EXPECT_EQ(typed.code, 1);
    EXPECT_TRUE(typed.out.empty()) << typed.out;
    // Rows count from zero here: the string "2" is in the second row, reported as row 1.
    EXPECT_TRUE(
        Has(typed.err, dir.File("typed.json") +
                           R"(: Table "Item" row 1 column "ID": "2" is a string; an integer is needed)"))
        << typed.err;

    struct Case {
        const char* input;
        std::string error;
    } cases[] = {
        {"{\"Item\":{\"Values\":[]}}", "bad.json: Table \"Item\": Column not exists"},
        {"{\"Item\":\n {\"Values\":[],}}", "bad.json:2:15: Invalid token '}'"},
        {"{}", "bad.json: the database has no tables"},
        {"[]", "bad.json: the database is not a JSON object"},
        {"", "bad.json: the file is empty"},
    };
    for (const auto& c : cases) {
        WriteFile(dir.File("bad.json"), c.input);
        Result bad = RunTiletrio("data " + dir.File("bad.json"));
        EXPECT_EQ(bad.code, 1) << c.input;
        EXPECT_TRUE(bad.out.empty()) << c.input << ": " << bad.out;
        EXPECT_TRUE(Has(bad.err, dir.File(c.error))) << c.input << " -> " << bad.err;
    }
}

// All runs share one data folder and their order matters: only the first is a fresh start, and the
// damaged save has to come last.
TEST(CommandsTest, ANormalStartIsQuietVerboseShowsTheLogAndInfoPrintsTheReport) {
    TempDir dir;
    Result quiet = RunTiletrio("--headless --data-dir " + dir.path());
    EXPECT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, ""); // a fresh start has no warnings
    // Read before the verbose run, which starts in the same folder; afterwards the line could no
    // longer be credited to the quiet start.
    EXPECT_TRUE(Has(ReadFile(dir.File("tiletrio.log")), "[客户端]初始化完成"));

    Result verbose = RunTiletrio("--headless --verbose --data-dir " + dir.path());
    EXPECT_EQ(verbose.code, 0);
    EXPECT_EQ(verbose.out, "");
    EXPECT_TRUE(Has(verbose.err, "[客户端]初始化完成")) << verbose.err;

    Result info = RunTiletrio("info --data-dir " + dir.path());
    EXPECT_EQ(info.code, 0) << info.err;
    for (const char* part : {"Tiletrio started", "modules (", "configuration database: ", "save document: {"})
        EXPECT_TRUE(Has(info.out, part)) << part << " in " << info.out;
    EXPECT_FALSE(Has(info.err, " info ")) << info.err;

    // A damaged save does not stop the game.
    WriteFile(dir.File("SaveData"), "{\"ModGame\":");
    EXPECT_EQ(RunTiletrio("--headless --quiet --data-dir " + dir.path()).code, 0);
}

// A headless run counts the screenshot's frames from the end of start-up: a shot of the first frames is
// of the menu and the run succeeds (it used to draw the sky, quit and report a start-up that never ended).
TEST(CommandsTest, HeadlessScreenshotOfTheFirstFramesIsTakenAfterStartUp) {
    for (int frames : {1, 3}) {
        TempDir dir;
        const std::string shot = dir.File("s.png");
        Result r = RunTiletrio("--headless --quiet --data-dir " + dir.File("data") + " --screenshot " + shot +
                               " --screenshot-frames " + std::to_string(frames));
        EXPECT_EQ(r.code, 0) << frames << ": " << r.err;
        EXPECT_EQ(r.err, "") << frames;
        EXPECT_TRUE(std::filesystem::exists(shot)) << frames;
        const std::string log = ReadFile(dir.File("data/tiletrio.log"));
        const std::size_t started = log.find("[客户端]初始化完成");
        const std::size_t written = log.find("screenshot written");
        ASSERT_NE(started, std::string::npos) << frames << ": " << log;
        ASSERT_NE(written, std::string::npos) << frames << ": " << log;
        EXPECT_LT(started, written) << frames << ": " << log;
    }
}

TEST(CommandsTest, AWindowThatCannotOpenSaysSoInOneLineAndSuggestsHeadless) {
    TempDir dir;
    struct Case {
        const char* env;
        const char* reason;
    } cases[] = {
        // SDL left to choose: without a display it would fall back to drawing where nobody sees.
        {"env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER", "DISPLAY is not set"},
        // The system's session-bus library keeps a buffer when the X connection fails; the leak
        // check of the sanitized build is not ours to pass there.
        {"env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER DISPLAY=:97 "
         "ASAN_OPTIONS=detect_leaks=0",
         "no display answers at DISPLAY=:97"},
        {"env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11", "no window could be opened"},
    };
    for (const Case& c : cases) {
        Result r = RunTiletrio("--data-dir " + dir.path(), c.env);
        EXPECT_EQ(r.code, 1) << c.env;
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty()) << c.env;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.env << ": " << r.err;
        EXPECT_TRUE(Has(r.err, "no window could be opened")) << r.err;
        EXPECT_TRUE(Has(r.err, c.reason)) << r.err;
        EXPECT_TRUE(Has(r.err, "--headless")) << r.err;
    }
}

// Every file under `dir` with its content.
std::map<std::string, std::string> Contents(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) out[entry.path().string()] = ReadFile(entry.path().string());
    return out;
}

// While one game runs on a data folder, a second process on it (window, headless, automation,
// info) refuses in one line, exits 1 and writes nothing there.
TEST(CommandsTest, ASecondProcessOnADataFolderInUseRefusesInOneLineAndWritesNothing) {
    TempDir dir;
    const std::string data = dir.File("data");
    // The first game: automation waiting for commands on its standard input, idle once it has
    // answered one that runs frames.
    const std::string answers = dir.File("answers");
    FILE* first = popen(
        (std::string(TILETRIO_EXE) + " --automation --quiet --data-dir " + data + " >" + answers).c_str(),
        "w");
    ASSERT_NE(first, nullptr);
    std::fputs("frames 10\n", first);
    std::fflush(first);
    for (int i = 0; i < 1000 && !Has(ReadFile(answers), "\n"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(Has(ReadFile(answers), "\"ok\":true")) << ReadFile(answers);
    const auto before = Contents(data);
    for (const std::string command : {"--headless", "info", "--automation", ""}) {
        SCOPED_TRACE(command.empty() ? "window" : command);
        const Result second = RunTiletrio(command + " --data-dir " + data,
                                          command.empty() ? "env -u DISPLAY -u WAYLAND_DISPLAY" : "");
        EXPECT_EQ(second.code, 1);
        EXPECT_EQ(second.out, "");
        EXPECT_EQ(second.err, "tiletrio: the data folder " + data +
                                  " is in use by another Tiletrio process; close it first\n");
        EXPECT_EQ(Contents(data), before);
    }
    const int status = pclose(first); // end of input: the first game quits
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(RunTiletrio("--headless --data-dir " + data).code, 0) << "the folder is free again";
}

// Every file under `dir` but the log with its content and modification time, and the folders' times.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    auto stamp = [](const fs::directory_entry& entry) {
        return std::to_string(entry.last_write_time().time_since_epoch().count());
    };
    out[dir] = stamp(fs::directory_entry(dir));
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.path().filename() == "tiletrio.log") continue;
        out[entry.path().string()] =
            stamp(entry) + " " + (entry.is_regular_file() ? ReadFile(entry.path().string()) : "");
    }
    return out;
}

// `info` reports and leaves the data folder as it found it, the log file aside (it appends its
// start-up there): no save rewritten in the new layout or moved aside when damaged, no preference
// file written or moved aside, no order delivered from the store's ledger, no analytics event
// recorded, no leftover of a dead process removed.
TEST(CommandsTest, InfoLeavesTheDataFolderAsItFoundIt) {
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string save = R"({"ModBag":{"1":{"ID":1,"Amount":4321}}})";
    const std::string ledger =
        R"({"NextOrder":2,"Orders":[{"OrderId":"sandbox-1-1","ProductId":"coins_600"}]})";
    struct Case {
        const char* what;
        std::function<void(const std::string&)> lay; // the folder's files before info
        const char* shown;                           // in the report
    } cases[] = {
        {"a folder a session wrote",
         [](const std::string& data) {
             EXPECT_EQ(RunTiletrio("--headless --seed 1 --data-dir " + data).code, 0);
         },
         "ModBag"},
        {"a save in the old layout and an order to deliver",
         [&](const std::string& data) {
             WriteFile(data + "/SaveData", save);
             WriteFile(data + "/SandboxStore.json", ledger);
         },
         "4321"},
        {"damaged files and a dead process's leftover",
         [&](const std::string& data) {
             WriteFile(data + "/SaveData", R"({"ModBag":)");
             WriteFile(data + "/prefs", "not preferences\n");
             WriteFile(data + "/Purchases.json", "[1,");
             WriteFile(data + "/SaveData.tmp-" + std::to_string(dead), "half a save");
         },
         "ModBag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        const std::string data = folder.File("data");
        std::filesystem::create_directories(data);
        // The lock and the log are there from an earlier run: info writes no other file.
        WriteFile(data + "/tiletrio.lock", "");
        WriteFile(data + "/tiletrio.log", "");
        c.lay(data);
        const auto before = Snapshot(data);
        // File times have a resolution of a clock tick: a write a moment later must show.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const Result info = RunTiletrio("info --data-dir " + data);
        EXPECT_EQ(info.code, 0) << info.err;
        EXPECT_TRUE(Has(info.out, c.shown)) << info.out;
        EXPECT_EQ(Snapshot(data), before);
    }
}

} // namespace

// Every screen of the gallery is drawn and laid out with no text, button or counter over another
// and no picture past its button, but where the gallery's allow-list says so.
TEST(CommandsTest, TheGalleryFindsNoLayoutCollision) {
    TempDir dir;
    const Result r = RunTiletrio("gallery " + dir.File("shots"));
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, " 0 not reached, 0 layout collisions")) << r.out;
    EXPECT_EQ(ReadFile(dir.File("shots/collisions.txt")), "");
}

// The shipped languages' texts fit the screens: every label of every gallery screen inside its box
// (no line past it, none cut off, no word split) and no collision, in every supported language.
// Laid out without pictures, so all of them take seconds.
TEST(CommandsTest, EveryLanguageFitsTheScreens) {
    TempDir dir;
    const Result r = RunTiletrio("gallery " + dir.File("shots") + " --no-pictures --lang all");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    int languages = 0;
    for (const auto& folder : std::filesystem::directory_iterator(dir.File("shots"))) {
        SCOPED_TRACE(folder.path().filename().string());
        ++languages;
        EXPECT_EQ(ReadFile((folder.path() / "collisions.txt").string()), "");
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "index.html"));
    }
    EXPECT_EQ(languages, 11);
}
