// The executable as a maintainer and a player start it.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

using namespace testing_support;

namespace {

struct Result {
    int code = -1;
    std::string out;
};

Result RunTiletrio(const std::string& args) {
    Result r;
    std::string command = std::string(TILETRIO_EXE) + " " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
    int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(CommandsTest, JsonPrintsTheWritersTextOrTheReadersError) {
    TempDir dir;
    struct Case {
        const char* input;
        int code;
        const char* output;
    } cases[] = {
        {"{'a': 1, /* note */ \"b\": [1, 2.0] // end\n}", 0, "{\"a\":1,\"b\":[1,2.0]}\n"},
        {"[\"\xc3\xbc\"]", 0, "[\"\\u00FC\"]\n"},
        {"[1,2,]", 1, "Invalid token"},
        {"{\"a\" 1}", 1, "Invalid"},
    };
    for (const auto& c : cases) {
        WriteFile(dir.File("in.json"), c.input);
        Result r = RunTiletrio("json " + dir.File("in.json"));
        EXPECT_EQ(r.code, c.code) << c.input;
        EXPECT_NE(r.out.find(c.output), std::string::npos) << c.input << " -> " << r.out;
    }
    EXPECT_EQ(RunTiletrio("json " + dir.File("missing.json")).code, 1);
}

TEST(CommandsTest, DeepNestingIsAnErrorNotACrash) {
    TempDir dir;
    WriteFile(dir.File("deep.json"), std::string(100000, '['));
    Result r = RunTiletrio("json " + dir.File("deep.json"));
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.out.empty());
}

TEST(CommandsTest, DataListsTablesOrTheErrorThatStopsTheLoad) {
    TempDir dir;
    // The smallest database the client reads completely: every table and required column it reads.
    const std::string tables =
        R"("Level":{"Columns":["ID","Level","TotalNum","Blocks","BlockTypeNum"],"Values":[]},)"
        R"("Floor":{"Columes":["ID","Floor","BlockNum","posBlock"],"Values":[]},)"
        R"("WallPaper":{"Columns":["ID","Order","CurrencyType","CurrencyAmount","BigTexture","TryWallPaper"],)"
        R"("Values":[]},)";
    const std::string itemColumns = R"("Item":{"Columns":["ID","ItemType","InitAmount","MaxAmount"],)";
    WriteFile(dir.File("db.json"), "{" + tables + itemColumns + R"("Values":[[1,1,0,0],[2,3,0,0]]}})");
    Result ok = RunTiletrio("data " + dir.File("db.json"));
    EXPECT_EQ(ok.code, 0) << ok.out;
    EXPECT_NE(ok.out.find("Item\t2 rows\t4 columns"), std::string::npos) << ok.out;
    EXPECT_NE(ok.out.find("Floor\t0 rows\t4 columns"), std::string::npos) << ok.out;

    // A cell of a type the client does not read refuses the database, naming table, row and column.
    WriteFile(dir.File("typed.json"), "{" + tables + itemColumns + R"("Values":[[1,1,0,0],["2",3,0,0]]}})");
    Result typed = RunTiletrio("data " + dir.File("typed.json"));
    EXPECT_EQ(typed.code, 1);
    EXPECT_NE(typed.out.find(R"(Table "Item" row 1 column "ID": "2" is a string; an integer is needed)"),
              std::string::npos)
        << typed.out;

    WriteFile(dir.File("bad.json"), "{\"Item\":{\"Values\":[]}}");
    Result bad = RunTiletrio("data " + dir.File("bad.json"));
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("Column not exists"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("Item"), std::string::npos) << bad.out;
}

TEST(CommandsTest, HeadlessStartUpReportsWhatItLoadedAndSaves) {
    TempDir dir;
    Result r = RunTiletrio("--headless --quiet --data-dir " + dir.path());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Tiletrio started"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("configuration database"), std::string::npos) << r.out;
    EXPECT_NE(ReadFile(dir.File("tiletrio.log")).find("[客户端]初始化完成"), std::string::npos);

    // A damaged save does not stop the game.
    WriteFile(dir.File("SaveData"), "{\"ModGame\":");
    Result again = RunTiletrio("--headless --quiet --data-dir " + dir.path());
    EXPECT_EQ(again.code, 0) << again.out;
}

} // namespace
