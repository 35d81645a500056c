// The maintainer tools (levellab, baker, mkdata, mkconfig) run as a maintainer runs them: --help
// answers and does nothing else, every usage error exits 2 naming the option and the value before any
// work, and levellab generate writes only the file --out names.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

using namespace testing_support;

namespace {

struct Outcome {
    int code = -1;
    std::string output; // stdout and stderr together
};

// Runs `command` (a tool path and its arguments) from the folder `cwd`, so that a file a tool writes
// to a default place relative to where it runs lands there.
Outcome Start(const std::string& cwd, const std::string& command) {
    Outcome r;
    FILE* pipe = popen(("cd " + cwd + " && " + command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0)
        r.output.append(buf.data(), n);
    const int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

const std::string SHIPPED_LEVELS = std::string(TILETRIO_SOURCE_DIR) + "/assets/src/data/10-levels.json";

bool IsEmptyFolder(const std::string& path) {
    return std::filesystem::is_directory(path) && std::filesystem::is_empty(path);
}

// A database of one table, as mkdata reads it.
const std::string TABLES = "{\"Item\":{\"Columns\":[\"ID\",\"ItemType\"],\"Values\":[[1,1],[2,3]]}}";

class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(in);
        std::filesystem::create_directories(out);
        WriteFile(in + "/tables.json", TABLES);
    }

    TempDir dir;
    const std::string in = dir.File("in");   // inputs the commands read
    const std::string out = dir.File("out"); // the working folder; every output the commands are given
};

TEST_F(CommandLineTest, HelpAndUsageErrorsExitAtOnceNamingOptionAndValue) {
    const std::string levellab = LEVELLAB_EXE, baker = BAKER_EXE, mkdata = MKDATA_EXE,
                      mkconfig = MKCONFIG_EXE;
    const std::string config = std::string(TILETRIO_SOURCE_DIR) + "/assets/src/ClientConfig.json";
    const std::string key = std::string(TILETRIO_SOURCE_DIR) + "/assets/DESKey.json";
    const std::string levels = ReadFile(SHIPPED_LEVELS);
    struct Case {
        std::string command;
        int code;
        std::string fragment;
    } cases[] = {
        {levellab + " --help", 0, "generate"},
        {levellab + " report --help", 0, "--budget"},
        {levellab + " generate --help", 0, "--force"},
        {levellab + " generate --out " + out + "/new.json --help", 0, "--keep-from"},
        {baker + " --help", 0, "--sheet"},
        {baker + " --out " + out + "/res --sheet " + out + "/s.png --help", 0, "--stamp"},
        {mkdata + " --help", 0, "TABLES"},
        {mkdata + " " + out + "/db.json " + in + "/tables.json --help", 0, "TABLES"},
        {mkconfig + " --help", 0, "KEY"},
        {mkconfig + " " + config + " " + key + " " + out + "/c.txt --help", 0, "KEY"},

        {levellab, 2, "a command is needed"},
        {levellab + " bogus", 2, "'bogus' is not a command"},
        {levellab + " --bogus report", 2, "'--bogus' is not an option"},
        {levellab + " report --bogus", 2, "--bogus"},
        {levellab + " report --levels 1-2 extra", 2, "extra"},
        {levellab + " report --deals abc", 2, "--deals: 'abc' is not a whole number"},
        {levellab + " report --deals 0", 2, "--deals: 0 is less than 1"},
        {levellab + " report --deals 99999999999", 2, "--deals: 99999999999 is more than"},
        {levellab + " report --deals", 2, "--deals"},
        {levellab + " report --jobs 0x10", 2, "--jobs: '0x10'"},
        {levellab + " report --budget 0", 2, "--budget: 0"},
        {levellab + " report --levels 10-5", 2, "--levels: '10-5'"},
        {levellab + " report --levels 0-3", 2, "--levels: '0-3'"},
        {levellab + " report --levels 3-", 2, "--levels: '3-'"},
        {levellab + " report --levels 9998-9999", 2,
         "--levels 9998-9999: " + SHIPPED_LEVELS + " holds the levels 1 to"},
        {levellab + " report --file " + in + "/none.json", 2, "--file: File does not exist"},
        {levellab + " report --levels 2-3 --plot " + out + "/none/curve.svg", 2,
         "--plot " + out + "/none/curve.svg: the folder"},
        {levellab + " report --levels 2-3 --plot " + out, 2, "is a folder"},
        {levellab + " report --levels 2-3 --plot", 2, "--plot"},
        {levellab + " daily", 2, "--tables is required"},
        {levellab + " daily --tables " + in + "/none.json", 2, "--tables: File does not exist"},
        {levellab + " daily --tables " + in + "/tables.json --deals 0", 2, "--deals: 0 is less than 1"},
        {levellab + " generate", 2, "--out FILE is needed"},
        {levellab + " generate --count 4 --jobs 2", 2, "--out FILE is needed"},
        {levellab + " generate --count 4 --jobs 2 --out " + in + "/tables.json", 2,
         "the file exists; add --force"},
        {levellab + " generate --out " + out + "/none/new.json", 2, "does not exist"},
        {levellab + " generate --out " + out + " --force", 2, "is a folder"},
        {levellab + " generate --out " + out + "/new.json --count 0", 2, "--count: 0"},
        {levellab + " generate --out " + out + "/new.json --keep 9 --count 5", 2,
         "--keep 9: more than --count 5"},
        {levellab + " generate --out " + out + "/new.json --keep -1", 2, "--keep: -1"},
        {levellab + " generate --out " + out + "/new.json --check-deals x", 2, "--check-deals: 'x'"},
        {levellab + " generate --out " + out + "/new.json --count 99999 --keep 99999", 2,
         "--keep 99999: " + SHIPPED_LEVELS + " holds only"},
        {levellab + " generate --out " + out + "/new.json --count 4 --bogus", 2, "--bogus"},
        {baker, 2, "--out"},
        {baker + " --out " + out + "/res", 2, "--data DIR or --sheet FILE is needed"},
        {baker + " --out " + out + "/res --data " + in + "/none", 2, "--data: Directory does not exist"},
        {baker + " --out " + out + "/res --sheet " + out + "/s.png --jobs abc", 2, "--jobs: 'abc'"},
        {baker + " --out " + out + "/res --sheet " + out + "/s.png --list", 2, "--list requires --data"},
        {baker + " --out " + out + "/res --sheet " + out + "/s.png --bogus", 2, "--bogus"},
        {mkdata, 2, "OUT is required"},
        {mkdata + " " + out + "/db.json", 2, "TABLES is required"},
        {mkdata + " " + out + "/db.json " + in + "/tables.json " + in + "/none.json", 2,
         "TABLES: File does not exist"},
        {mkdata + " " + out + "/db.json " + in + "/tables.json --bogus", 2, "--bogus"},
        {mkconfig + " " + config + " " + key, 2, "OUT is required"},
        {mkconfig + " " + config + " " + key + " " + out + "/c.txt extra", 2, "extra"},
        {mkconfig + " --bogus " + config + " " + key + " " + out + "/c.txt", 2, "--bogus"},
    };
    for (const Case& c : cases) {
        Outcome r = Start(out, c.command);
        EXPECT_EQ(r.code, c.code) << c.command << "\n" << r.output;
        EXPECT_NE(r.output.find(c.fragment), std::string::npos) << c.command << "\n" << r.output;
        if (c.code == 0) {
            EXPECT_NE(r.output.find("Usage:"), std::string::npos) << c.command << "\n" << r.output;
        }
    }
    // Nothing was written: not where the commands ran, not the outputs they named, not the inputs, not the
    // shipped levels (put back if a fault wrote them, so a failing run leaves the source tree as it was).
    EXPECT_TRUE(IsEmptyFolder(out));
    EXPECT_EQ(ReadFile(in + "/tables.json"), TABLES);
    if (ReadFile(SHIPPED_LEVELS) != levels) {
        WriteFile(SHIPPED_LEVELS, levels);
        ADD_FAILURE() << SHIPPED_LEVELS << " was written";
    }
}

TEST_F(CommandLineTest, ValidCommandsStillRun) {
    Outcome report = Start(out, std::string(LEVELLAB_EXE) + " report --levels 2-3 --deals 010 --jobs 2");
    EXPECT_EQ(report.code, 0) << report.output;
    // "010" is ten deals, not eight.
    EXPECT_NE(report.output.find("levels 2, deals 10 each"), std::string::npos) << report.output;

    // The curve as a picture, beside the table.
    Outcome plotted =
        Start(out, std::string(LEVELLAB_EXE) + " report --levels 2-3 --deals 4 --jobs 2 --plot curve.svg");
    EXPECT_EQ(plotted.code, 0) << plotted.output;
    const std::string svg = ReadFile(out + "/curve.svg");
    EXPECT_EQ(svg.rfind("<svg", 0), 0u) << svg.substr(0, 80);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_NE(plotted.output.find("player"), std::string::npos) << plotted.output;

    // The daily levels rewritten in a copy of the shipped tables: the same rows, every day a level
    // of the table, the other tables as they were.
    const std::string dailySource = std::string(TILETRIO_SOURCE_DIR) + "/assets/src/data/40-daily.json";
    WriteFile(out + "/daily.json", ReadFile(dailySource));
    Outcome daily = Start(out, std::string(LEVELLAB_EXE) + " daily --tables daily.json --deals 3 --jobs 2");
    EXPECT_EQ(daily.code, 0) << daily.output;
    EXPECT_NE(daily.output.find("wrote 366 days"), std::string::npos) << daily.output;
    const std::string before = ReadFile(dailySource), after = ReadFile(out + "/daily.json");
    EXPECT_EQ(after.substr(after.find("\"MonthReward\"")), before.substr(before.find("\"MonthReward\"")));
    std::remove((out + "/daily.json").c_str());

    // A database the client can load: the shipped table sources.
    std::string sources;
    for (const char* f : {"10-levels", "20-items", "30-wallpapers", "40-daily", "50-christmas"})
        sources += " " + std::string(TILETRIO_SOURCE_DIR) + "/assets/src/data/" + f + ".json";
    Outcome data = Start(out, std::string(MKDATA_EXE) + " " + out + "/db.json" + sources);
    EXPECT_EQ(data.code, 0) << data.output;
    EXPECT_NE(ReadFile(out + "/db.json").find("\"Item\""), std::string::npos);
}

TEST_F(CommandLineTest, GenerateWritesOnlyOutAndReplacesAFileOnlyWithForce) {
    const std::string target = out + "/levels.json";
    const std::string before = "{\"kept\": \"as it was\"}\n";
    WriteFile(target, before);
    const std::string generate = std::string(LEVELLAB_EXE) + " generate --count 4 --jobs 2 --out " + target;

    Outcome refused = Start(out, generate);
    EXPECT_EQ(refused.code, 2) << refused.output;
    EXPECT_NE(refused.output.find("--out " + target + ": the file exists; add --force"), std::string::npos)
        << refused.output;
    EXPECT_EQ(ReadFile(target), before);

    Outcome forced = Start(out, generate + " --force");
    EXPECT_EQ(forced.code, 0) << forced.output;
    EXPECT_NE(forced.output.find("wrote 4 levels to " + target), std::string::npos) << forced.output;
    // The folder holds the one file named, and the lab reads it back: the three kept levels and one new.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()),
              1);
    Outcome check = Start(out, std::string(LEVELLAB_EXE) + " report --deals 2 --jobs 2 --file " + target);
    EXPECT_EQ(check.code, 0) << check.output;
    EXPECT_NE(check.output.find("levels 4, deals 2 each"), std::string::npos) << check.output;
}

// Bad input is refused before anything is written: levellab daily reads its tables file as JSON and
// every row of "Challenge" first; mkdata names file, line and column of every fault, refuses repeated
// ids and rows longer than their columns, and replaces its output atomically.
TEST_F(CommandLineTest, ToolsRefuseBadInputBeforeWriting) {
    const std::string daily = R"({"Challenge": {"Columns": ["ID", "LevelID"], "Values": [[1, 20], )";
    const struct {
        const char* what;
        std::string text;
        const char* fragment;
    } tables[] = {
        {"not JSON", "\"Challenge\" \"Values\": [[1, 20], [2, 30]]", "1:13: Invalid token"},
        {"a syntax error", daily + "\n  [2, 30],]}}", "2:11: Invalid token"},
        {"a row that is no [ID, LevelID]", daily + "[2, \"x\"], [3, 40]]}}",
         "row 1 is [2,\"x\"], not [ID, LevelID]"},
        {"a row of three cells", daily + "[2, 30, 7]]}}", "row 1 is [2,30,7]"},
    };
    for (const auto& c : tables) {
        SCOPED_TRACE(c.what);
        WriteFile(out + "/daily.json", c.text);
        const Outcome r =
            Start(out, std::string(LEVELLAB_EXE) + " daily --tables daily.json --deals 1 --jobs 2");
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_NE(r.output.find(c.fragment), std::string::npos) << r.output;
        EXPECT_EQ(ReadFile(out + "/daily.json"), c.text);
    }
    std::remove((out + "/daily.json").c_str());

    const std::string db = out + "/db.json", a = in + "/a.json", b = in + "/b.json";
    const struct {
        const char* what;
        std::string first, second; // the two inputs
        std::string error;         // the whole first line on the output
    } inputs[] = {
        {"a repeated id", "{\"Item\":{\"Columns\":[\"ID\",\"ItemType\"],\"Values\":[[1,1],\n  [1,3]]}}", "{}",
         "mkdata: " + a + ":2:3: table \"Item\" row 1: ID 1 is repeated (first in row 0)"},
        {"a row longer than its columns",
         "{\"Item\":{\"Columns\":[\"ID\",\"ItemType\"],\"Values\":[[1,1,9]]}}", "{}",
         "mkdata: " + a + ":1:48: table \"Item\" row 0: 3 cells, but 2 columns"},
        {"a syntax error", "{\"Item\":\n {\"Columns\": [1,}}", "{}", "mkdata: " + a + ":2:17: Invalid token"},
        {"a table in two files", TABLES, "{\"Item\":{}}",
         "mkdata: " + b + ":1:2: table \"Item\" is defined twice"},
        {"a table twice in one file",
         TABLES.substr(0, TABLES.size() - 1) + ",\n\"Item\":{\"Columns\":[\"ID\"],\"Values\":[]}}", "{}",
         "mkdata: " + a + ":2:1: table \"Item\" is defined twice in this file"},
    };
    for (const auto& c : inputs) {
        SCOPED_TRACE(c.what);
        WriteFile(a, c.first);
        WriteFile(b, c.second.empty() ? "{}" : c.second);
        const std::string second = c.second == "{}" ? "" : " " + b;
        const Outcome r = Start(out, std::string(MKDATA_EXE) + " " + db + " " + a + second);
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_EQ(r.output.substr(0, c.error.size()), c.error) << r.output;
        EXPECT_FALSE(std::filesystem::exists(db));
    }

    // A full disk (the file-size limit stands in for one) leaves the old database, not a torn one.
    WriteFile(db, "the old database");
    std::string sources;
    for (const char* f : {"10-levels", "20-items", "30-wallpapers", "40-daily", "50-christmas"})
        sources += " " + std::string(TILETRIO_SOURCE_DIR) + "/assets/src/data/" + f + ".json";
    const Outcome full = Start(out, "bash -c \"trap '' XFSZ; ulimit -f 8; exec " + std::string(MKDATA_EXE) +
                                        " " + db + sources + "\"");
    EXPECT_EQ(full.code, 1) << full.output;
    EXPECT_NE(full.output.find("the old file is as it was"), std::string::npos) << full.output;
    EXPECT_EQ(ReadFile(db), "the old database");
    for (const auto& entry : std::filesystem::directory_iterator(out))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

} // namespace
