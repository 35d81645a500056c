// The tile-match model on its own (no client): table loading and its data rules, the saved
// progress, dealing, geometry and covering, the tray, matching and the end of a level, and the
// choices of the props.
#include "PlayFixtures.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "play/LevelDataRules.h"
#include "support/TestSupport.h"
#include "tables/JsonLiteDB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

using namespace play_fixtures;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

class LevelModuleTest : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::StartHeadlessEngine(dir.path()); }
    void TearDown() override { Engine::Shutdown(); }

    // The save is the whole save object, from which the module reads its ModLevel member; the
    // default is a save without one. Init reports completion through its last argument, which is
    // of no interest here.
    void Load(const JObjectPtr& tables, const std::string& save = "{}") {
        db.Load(tables);
        level.Init(db, JObject::Parse(save), [] {});
    }
    std::string Saved() { return level.ToJsonValue()->ToString(); }

    // Starts `n`, with the tray of eight slots the play screen sets.
    void Start(int n) {
        level.InitLevel(n, PlayType::Normal);
        level.Play().maxStoreNum = 8;
    }
    BlockData& Tile(size_t i) { return *level.Play().listBlockData().at(i); }
    // Gives the first tiles of the level the kinds `letters`.
    void SetKinds(const std::string& letters) {
        auto kinds = KindsOf(letters);
        for (size_t i = 0; i < kinds.size(); ++i)
            Tile(i).Type = kinds[i];
    }
    // Taps tiles first..first+n-1 (at most a trayful) and lands them in tap order.
    void TapAndLand(size_t first, size_t n) {
        for (size_t i = first; i < first + n; ++i)
            Tap(level, Tile(i));
        for (size_t i = first; i < first + n; ++i) {
            auto collected = Land(level, Tile(i));
            if (collected.size() == 3) DropRecords(level, collected);
        }
    }

    TempDir dir;
    JsonLiteDB db;
    LevelModule level;
};

// ---- tables and their data rules ----

TEST_F(LevelModuleTest, RefusesTablesThatBreakADataRuleNamingTheLevelAndTheRule) {
    // A plain floor of three tiles, used wherever the floor itself is not what the case is about.
    const std::vector<Pos> three = Cells(3);
    struct Case {
        const char* name;
        // A floor row gives its ID, its floor number and its positions. A level row gives its
        // number, TotalNum, the Blocks list of floor IDs and BlockTypeNum.
        std::vector<FloorRow> floors;
        std::vector<LevelRow> levels;
        const char* expected;
    };
    // Rows and columns run from 1 to 9, and the floors of a level must be listed upwards without a
    // gap. A fault in the Floor table may also be reported by the level that uses the floor, so
    // some cases expect the level's line and others the floor's.
    const std::vector<Case> cases = {
        {"missing floor",
         {{1, 1, three}},
         {{1, 3, "1,2", 1}},
         "level 1 (table \"Level\" row 0): floor ID 2 is missing"},
        {"duplicate floor numbers",
         {{1, 1, three}, {2, 1, three}},
         {{1, 6, "1,2", 1}},
         "level 1 (table \"Level\" row 0): two of its floors have the floor number 1"},
        {"floors not ascending",
         {{1, 2, three}, {2, 1, three}},
         {{1, 6, "1,2", 1}},
         "level 1 (table \"Level\" row 0): floor numbers 2 then 1 are not consecutive"},
        {"floor numbers with a gap",
         {{1, 1, three}, {2, 3, three}},
         {{1, 6, "1,2", 1}},
         "level 1 (table \"Level\" row 0): floor numbers 1 then 3 are not consecutive"},
        {"position off the grid (row 0)",
         {{1, 1, {{0, 3}, {1, 1}, {1, 2}}}},
         {{1, 3, "1", 1}},
         "level 1 (table \"Level\" row 0): floor ID 1 is refused: position \"0,3\" lies off the 9 x 9 grid"},
        {"position off the grid (column 10)",
         {{1, 1, {{1, 10}, {1, 1}, {1, 2}}}},
         {{1, 3, "1", 1}},
         "floor ID 1 (table \"Floor\" row 0): position \"1,10\" lies off the 9 x 9 grid"},
        {"TotalNum not the number of positions",
         {{1, 1, three}},
         {{1, 6, "1", 1}},
         "level 1 (table \"Level\" row 0): TotalNum 6 is not the number of positions (3)"},
        {"TotalNum not a multiple of 3",
         {{1, 1, Cells(4)}},
         {{1, 4, "1", 1}},
         "level 1 (table \"Level\" row 0): TotalNum 4 is not a multiple of 3"},
        {"too many kinds",
         {{1, 1, three}},
         {{1, 3, "1", 29}},
         "level 1 (table \"Level\" row 0): BlockTypeNum 29"},
        {"no kind", {{1, 1, three}}, {{1, 3, "1", 0}}, "BlockTypeNum 0 is not between 1 and 28"},
        {"Blocks with a blank",
         {{1, 1, three}, {2, 2, three}},
         {{1, 6, "1, 2", 1}},
         "is not a comma-separated list"},
        {"Blocks with a trailing comma", {{1, 1, three}}, {{1, 3, "1,", 1}}, "is not a comma-separated list"},
        {"floor without positions",
         {{1, 1, {}}, {2, 2, three}},
         {{1, 3, "1,2", 1}},
         "floor ID 1 has no position"},
        {"position twice",
         {{1, 1, {{1, 1}, {1, 2}, {1, 1}}}},
         {{1, 3, "1", 1}},
         "floor ID 1 (table \"Floor\" row 0): position \"1,1\" appears twice"},
        {"floor ID twice",
         {{1, 1, three}, {1, 2, three}},
         {{1, 3, "1", 1}},
         "floor ID 1 (table \"Floor\" row 1): the floor ID is used by an earlier row"},
        {"levels with a gap",
         {{1, 1, three}, {2, 1, three}},
         {{1, 3, "1", 1}, {3, 3, "2", 1}},
         "level 2 is missing; levels must be numbered 1 to 2"},
        {"level listed twice",
         {{1, 1, three}},
         {{1, 3, "1", 1}, {1, 3, "1", 1}},
         "level 1 (table \"Level\" row 1): the level number is used by an earlier row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A module of its own for each case, so that the count of levels after the failure starts
        // from nothing.
        LevelModule fresh;
        JsonLiteDB tables;
        tables.Load(Tables(c.floors, c.levels));
        LogCapture log;
        bool called = false;
        EXPECT_THROW(fresh.Init(tables, JObject::New(), [&] { called = true; }), LevelDataException);
        EXPECT_TRUE(log.Contains(c.expected));
        // A refused load must not announce that it is done, and none of the levels may stay
        // behind, not even the valid rows of the same table.
        EXPECT_FALSE(called);
        EXPECT_EQ(fresh.LevelCount(), 0);
    }
}

TEST_F(LevelModuleTest, RefusesMalformedPositionTexts) {
    for (const char* posBlock : {"not json", "{\"a\":1}", "[12]", "[\"1;1\"]", "[\"1,x\"]", "[\"1,2,3\"]"}) {
        SCOPED_TRACE(posBlock);
        // The row is written by hand, since a FloorRow takes positions as numbers and cannot
        // express these texts. Its cells are the ID, the floor number, BlockNum and the text under
        // test.
        JObjectPtr tables = Tables({}, {{1, 3, "1", 1}});
        JArrayPtr row = JArray::New();
        row->Add(1);
        row->Add(1);
        row->Add(3);
        row->Add(std::string(posBlock));
        tables->Get("Floor")->Get("Values")->AsArray()->Add(row);
        JsonLiteDB broken;
        broken.Load(tables);
        LevelModule fresh;
        LogCapture log;
        EXPECT_THROW(fresh.Init(broken, JObject::New(), [] {}), LevelDataException);
        // The floor is refused for its text, and the level that lists it is refused in turn. This
        // line is the level's, so the reader learns which level is affected.
        EXPECT_TRUE(log.Contains("level 1 (table \"Level\" row 0): floor ID 1 is refused: "));
    }
}

// The tables' own compact form is read without a JSON document; every other way of writing the same
// array (space, single quotes, comments, leading zeros, escapes) must give the same positions in order.
TEST_F(LevelModuleTest, EveryWritingOfAPositionTextGivesTheSamePositions) {
    const std::vector<std::pair<int, int>> want{{1, 1}, {9, 9}, {4, 5}};
    for (const char* posBlock :
         {"[\"1,1\",\"9,9\",\"4,5\"]", " [\"1,1\", \"9,9\",\"4,5\"] ", "['1,1','9,9','4,5']",
          "[\"01,1\",\"9,09\",/* x */\"4,5\"]", "[\"\\u0031,1\",\"9,9\",\"4,5\"]"}) {
        SCOPED_TRACE(posBlock);
        JObjectPtr tables = Tables({}, {});
        JArrayPtr row = JArray::New();
        row->Add(7);
        row->Add(2);
        row->Add(3);
        row->Add(std::string(posBlock));
        tables->Get("Floor")->Get("Values")->AsArray()->Add(row);
        JsonLiteDB db;
        db.Load(tables);
        LevelDataRules::FloorMap floors;
        LevelDataRules::RefusedFloors refused;
        EXPECT_TRUE(LevelDataRules::CheckFloors(db, floors, refused).empty());
        ASSERT_EQ(floors.count(7), 1u);
        std::vector<std::pair<int, int>> got;
        for (const BlockData* b : floors.at(7)->posBlock) {
            got.emplace_back(b->X, b->Y);
            EXPECT_EQ(b->Floor, 2);
        }
        EXPECT_EQ(got, want);
    }
}

TEST_F(LevelModuleTest, LogsEveryBrokenRowAndThrowsTheCountAndTheFirst) {
    // Row 0 of "Floor" has a text where an integer is read; row 1 of "Level" lacks its last cell.
    JObjectPtr tables = Tables({{1, 1, Cells(3)}}, {{1, 3, "1", 1}, {2, 3, "1", 1}});
    // Index 2 is BlockNum. The quoted 3 would be the right value as a number, but a text is not
    // converted.
    tables->Get("Floor")->Get("Values")->AsArray()->Get(0)->AsArray()->Set(2, JToken::Parse("\"3\""));
    // Index 4 is BlockTypeNum, the last cell, so the row becomes too short instead of holding a
    // wrong value.
    tables->Get("Level")->Get("Values")->AsArray()->Get(1)->AsArray()->RemoveAt(4);
    JsonLiteDB broken;
    broken.Load(tables);
    LevelModule fresh;
    LogCapture log;
    const std::string first =
        "floor ID 1 (table \"Floor\" row 0): the cell \"BlockNum\" is not an integer: \"3\"";
    try {
        fresh.Init(broken, JObject::New(), [] {});
        ADD_FAILURE() << "no LevelDataException";
    } catch (const LevelDataException& e) {
        // Three rows count as broken: the floor, level 1 because its floor was refused, and level
        // 2 with its missing cell. Loading goes on past the first fault, so a single run lists
        // them all.
        EXPECT_EQ(std::string(e.what()), "3 broken level data row(s); first: " + first);
    }
    for (const std::string& line : {
             first,
             std::string(
                 "level 1 (table \"Level\" row 0): floor ID 1 is refused: the cell \"BlockNum\" is not"),
             std::string("level 2 (table \"Level\" row 1): the cell \"BlockTypeNum\" is missing"),
         })
        EXPECT_EQ(log.Count("[LevelModule] " + line), 1) << line;
}

// Wrong rows give a LevelDataException, but a table or column that is absent is noticed earlier,
// as a TableException from reading the tables.
TEST_F(LevelModuleTest, AMissingTableOrColumnIsATableError) {
    JObjectPtr noColumn = Tables({{1, 1, Cells(3)}}, {{1, 3, "1", 1}});
    // Renames the Blocks column to Block, so the column count stays right and only the lookup by
    // name can fail.
    noColumn->Get("Level")->Get("Columns")->AsArray()->Set(3, JToken::Parse("\"Block\""));
    JObjectPtr noTable = JObject::New();
    noTable->Add("Level", Tables({}, {{1, 3, "1", 1}})->Get("Level"));
    for (const JObjectPtr& tables : {noColumn, noTable}) {
        JsonLiteDB db;
        db.Load(tables);
        LevelModule fresh;
        EXPECT_THROW(fresh.Init(db, JObject::New(), [] {}), TableException);
    }
}

TEST_F(LevelModuleTest, LoadsFloorsAndLevelsInTableOrder) {
    // Floor IDs 7 and 9 differ from the floor numbers 1 and 2, so a mix-up of the two would be
    // seen. The positions are 4 and 2, which makes the TotalNum of 6.
    Load(Tables({{7, 1, {{3, 3}, {3, 4}, {4, 3}, {4, 4}}}, {9, 2, {{3, 3}, {5, 5}}}}, {{1, 6, "7,9", 2}}));
    const LevelData* data = level.GetLevelData(1);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->TotalNum, 6);
    EXPECT_EQ(data->MaxFloor, 2);
    ASSERT_EQ(data->Blocks.size(), 2u);
    // The level points to the same floor object that GetFloorData returns. A level's tiles are
    // therefore those of the table and not copies.
    EXPECT_EQ(data->Blocks[0], level.GetFloorData(7));
    const FloorData* top = level.GetFloorData(9);
    ASSERT_EQ(top->posBlock.size(), 2u);
    EXPECT_EQ(top->posBlock[1]->X, 5);
    // Each position carries the floor number of its row, here 2, and not the floor ID 9.
    EXPECT_EQ(top->posBlock[1]->Floor, 2);
    EXPECT_EQ(top->BlockNum, 2);
    // Unknown numbers give null instead of an exception, so callers have to check.
    EXPECT_EQ(level.GetLevelData(2), nullptr);
    EXPECT_EQ(level.GetFloorData(8), nullptr);
    EXPECT_EQ(level.GetLevelInfo(2), nullptr);
}

// Reads the real data file, so that a change to the levels which breaks a loading rule or the
// intended growth is noticed here.
TEST_F(LevelModuleTest, TheShippedTablesLoadAndHoldPlayableLevels) {
    JsonLiteDB baked;
    baked.Load(JObject::Parse(ReadFile(TILETRIO_BAKED_DIR "/Data.json")));
    level.Init(baked, JObject::New(), [] {});
    ASSERT_GE(level.LevelCount(), 12);
    int previousTiles = 0;
    for (const LevelData* data : level.GetLevelDatas()) {
        SCOPED_TRACE(data->Level);
        EXPECT_GE(data->TotalNum, previousTiles); // never smaller than the level before
        previousTiles = data->TotalNum;
        // Every kind comes in threes, so the tiles must cover at least one triple per kind.
        EXPECT_GE(data->TotalNum / 3, data->BlockTypeNum);
    }
    // The first level has to stay an easy start: at most two floors and four kinds.
    EXPECT_LE(level.GetLevelData(1)->Blocks.size(), 2u);
    EXPECT_LE(level.GetLevelData(1)->BlockTypeNum, 4);
}

// ---- saved progress ----

TEST_F(LevelModuleTest, AFreshSaveUnlocksLevelOneOnly) {
    // The arguments are the number of levels, the tiles of each level and its kinds.
    Load(OneFloorLevels(3, 3, 1));
    EXPECT_EQ(level.UnlockMaxLevel, 1);
    EXPECT_EQ(level.GetLevelInfo(1)->StarsCount, 0);
    EXPECT_FALSE(level.GetLevelInfo(1)->IsLock());
    // A count of -1 means locked, while 0 means open without a star. OwnStars leaves the locked
    // levels out, otherwise the total would be -2 here.
    EXPECT_EQ(level.GetLevelInfo(2)->StarsCount, -1);
    EXPECT_TRUE(level.GetLevelInfo(3)->IsLock());
    EXPECT_EQ(level.OwnStars(), 0);
    EXPECT_EQ(level.TotalStars(), 9);
    // Locked levels are not written at all; a level missing from LevelInfo is read as locked.
    EXPECT_EQ(Saved(), R"({"LevelInfo":{"1":{"Stars":0}},"UnlockMaxLevel":1})");
}

// Damage is handled part by part: a bad member takes its default and the readable ones beside it
// are kept. Writing the progress back shows what the module made of it.
TEST_F(LevelModuleTest, ReadsTheSavedMemberAndTurnsDamagedPartsIntoDefaults) {
    struct Case {
        const char* save;
        const char* expected;
        const char* log; // "" when nothing is worth a log line
    };
    // LevelInfo and UnlockMaxLevel are read independently, so the array in the fourth case still
    // leaves UnlockMaxLevel at 2. Stars are kept within 0 to 3: 9 becomes 3 and -4 becomes 0. In
    // the cases of 4294967298 the number is first cut to 2147483647 and then to the limit of 3.
    const Case cases[] = {
        {R"({"ModLevel":{"LevelInfo":{"1":{"Stars":3},"2":{"Stars":1}},"UnlockMaxLevel":2}})",
         R"({"LevelInfo":{"1":{"Stars":3},"2":{"Stars":1}},"UnlockMaxLevel":2})", ""},
        {R"({"ModLevel":"broken"})", R"({"LevelInfo":{"1":{"Stars":0}},"UnlockMaxLevel":1})",
         "save member \"ModLevel\" is not an object"},
        {R"({"ModLevel":[1,2]})", R"({"LevelInfo":{"1":{"Stars":0}},"UnlockMaxLevel":1})",
         "save member \"ModLevel\" is not an object"},
        {R"({"ModLevel":{"LevelInfo":[3,3],"UnlockMaxLevel":2}})",
         R"({"LevelInfo":{"1":{"Stars":0}},"UnlockMaxLevel":2})", "\"LevelInfo\" is not an object"},
        {R"({"ModLevel":{"LevelInfo":{"2":{"Stars":"x"},"3":{}}}})",
         R"({"LevelInfo":{"1":{"Stars":0},"2":{"Stars":0},"3":{"Stars":0}},"UnlockMaxLevel":1})", ""},
        {R"({"ModLevel":{"LevelInfo":{"2":{"Stars":9},"3":7}}})",
         R"({"LevelInfo":{"1":{"Stars":0},"2":{"Stars":3},"3":{"Stars":0}},"UnlockMaxLevel":1})",
         "level 2 has stars {\"Stars\":9}; read as 3"},
        {R"({"ModLevel":{"LevelInfo":{"abc":{"Stars":2},"99":{"Stars":2},"1":{"Stars":-4}}}})",
         R"({"LevelInfo":{"1":{"Stars":0}},"UnlockMaxLevel":1})", "level \"99\" is not in the table"},
        {R"({"ModLevel":{"UnlockMaxLevel":50}})", R"({"LevelInfo":{"1":{"Stars":0}},"UnlockMaxLevel":3})",
         "UnlockMaxLevel 50 is outside the levels; read as 3"},
        {R"({"ModLevel":{"UnlockMaxLevel":"two"}})", R"({"LevelInfo":{"1":{"Stars":0}},"UnlockMaxLevel":1})",
         ""},
        // Integers beyond the int range saturate instead of keeping their low 32 bits (2 here).
        {R"({"ModLevel":{"UnlockMaxLevel":4294967298}})",
         R"({"LevelInfo":{"1":{"Stars":0}},"UnlockMaxLevel":3})",
         "ModLevel.UnlockMaxLevel holds 4294967298, beyond the range of an int; read as 2147483647"},
        {R"({"ModLevel":{"LevelInfo":{"2":{"Stars":4294967298}}}})",
         R"({"LevelInfo":{"1":{"Stars":0},"2":{"Stars":3}},"UnlockMaxLevel":1})",
         "ModLevel level 2 Stars holds 4294967298, beyond the range of an int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        LevelModule fresh;
        JsonLiteDB tables;
        tables.Load(OneFloorLevels(3, 3, 1));
        LogCapture log;
        fresh.Init(tables, JObject::Parse(c.save), [] {});
        EXPECT_EQ(fresh.ToJsonValue()->ToString(), c.expected);
        // An empty text skips the check; it does not demand that the log be empty.
        if (*c.log) {
            EXPECT_TRUE(log.Contains(c.log));
        }
    }
}

TEST_F(LevelModuleTest, WinsKeepTheBestStarsAndUnlockOneLevelAtATime) {
    Load(OneFloorLevels(3, 3, 1));
    auto win = [&](int n, float time, PlayType type) {
        level.InitLevel(n, type);
        level.Play().LeftOverTime = time;
        level.Play().StartTimer();
        level.GameWin(type);
        EXPECT_FALSE(level.Play().IsLevelStart());
        level.ResetLevel("NextLevel", true);
    };
    win(1, 100, PlayType::Normal);
    win(2, 60, PlayType::Normal);
    EXPECT_EQ(Saved(),
              R"({"LevelInfo":{"1":{"Stars":3},"2":{"Stars":2},"3":{"Stars":0}},"UnlockMaxLevel":3})");
    win(1, 30, PlayType::Normal);         // a replay with 1 star keeps 3
    win(2, 95, PlayType::DailyChallenge); // a daily challenge changes no progress
    win(3, 10, PlayType::Normal);         // the last level unlocks nothing
    EXPECT_EQ(Saved(),
              R"({"LevelInfo":{"1":{"Stars":3},"2":{"Stars":2},"3":{"Stars":0}},"UnlockMaxLevel":3})");
    EXPECT_EQ(level.OwnStars(), 5);
}

// ---- queries ----

TEST_F(LevelModuleTest, StarsFollowTheTimerWithStrictThresholds) {
    const std::pair<float, int> cases[] = {{100, 3}, {80.5f, 3},  {80, 2}, {50.01f, 2},
                                           {50, 1},  {20.01f, 1}, {20, 0}, {0, 0}};
    for (auto [time, stars] : cases) {
        level.Play().LeftOverTime = time;
        EXPECT_EQ(level.Play().GetStars(), stars) << time;
    }
}

TEST_F(LevelModuleTest, NextLevelIndexStaysOnTheLastLevel) {
    Load(OneFloorLevels(3, 3, 1));
    // Past the last level there is nothing to move on to, so 3 of 3 stays 3 and the caller gets a
    // level that exists.
    const std::pair<int, int> cases[] = {{1, 2}, {2, 3}, {3, 3}};
    for (auto [current, next] : cases) {
        level.CurrentLevel = current;
        EXPECT_EQ(level.NextLevelIndex(), next);
    }
    LevelModule single;
    JsonLiteDB one;
    one.Load(OneFloorLevels(1, 3, 1));
    single.Init(one, JObject::New(), [] {});
    EXPECT_EQ(single.NextLevelIndex(), 1);
}

TEST_F(LevelModuleTest, LevelProgressIsTheMatchedShareRoundedHalfToEven) {
    Load(Tables({{1, 1, Cells(36)}, {2, 1, Cells(81)}, {3, 2, Cells(15)}},
                {{1, 36, "1", 4}, {2, 96, "2,3", 1}}));
    Start(1);
    SetKinds("AAAAAAAAABCD");
    for (size_t first : {0, 3, 6, 9})
        TapAndLand(first, 3); // three matches, and B, C, D stay in the tray
    EXPECT_EQ(level.Play().BlocksNum(), 24);
    EXPECT_EQ(level.Play().listStoreBlockData().size(), 3u);
    EXPECT_DOUBLE_EQ(level.Play().LevelProgress(), 0.25);

    // 3 of 96 is 0.03125: the half goes to the even 0.0312.
    level.ResetLevel("RePlayLevel", true);
    EXPECT_DOUBLE_EQ(level.Play().LevelProgress(), 0);
    Start(2);
    const auto& top = level.Play().dicFloorsBlock().at(2);
    std::vector<BlockData*> three(top.begin(), top.begin() + 3);
    for (BlockData* b : three)
        Tap(level, *b);
    for (BlockData* b : three)
        Land(level, *b);
    EXPECT_DOUBLE_EQ(level.Play().LevelProgress(), 0.0312);
}

// ---- dealing ----

TEST_F(LevelModuleTest, DealsEachKindInThreesCyclingThroughTheKinds) {
    Load(Tables({{1, 1, Cells(18)}, {2, 2, Cells(12)}}, {{1, 30, "1,2", 4}}));
    std::vector<BlockType> firstDeal;
    for (uint32_t seed : {1u, 2u, 3u}) {
        Random::InitState(seed);
        level.InitLevel(1, PlayType::Normal);
        std::map<BlockType, int> counts;
        for (const BlockData* b : level.Play().listBlockData())
            ++counts[b->Type];
        EXPECT_EQ(counts, (std::map<BlockType, int>{{A, 9}, {B, 9}, {C, 6}, {D, 6}}));
        // Floor by floor in table order, each in its position order.
        ASSERT_EQ(level.Play().listBlockData().size(), 30u);
        EXPECT_EQ(level.Play().listBlockData()[18], level.GetFloorData(2)->posBlock[0]);
        EXPECT_EQ(level.Play().dicFloorsBlock().at(1).size(), 18u);
        EXPECT_EQ(level.Play().BlocksNum(), 30);
        EXPECT_EQ(level.Play().LeftOverTime, 100);
        EXPECT_FALSE(level.Play().IsLevelStart());
        std::vector<BlockType> deal;
        for (const BlockData* b : level.Play().listBlockData())
            deal.push_back(b->Type);
        if (firstDeal.empty())
            firstDeal = deal;
        else
            EXPECT_NE(deal, firstDeal); // only the positions are random
        level.ResetLevel("RePlayLevel", true);
    }
    EXPECT_EQ(level.PlayNum, 3);
}

TEST_F(LevelModuleTest, ResetRestoresEveryTileAndTheLiveState) {
    Load(OneFloorLevels(2, 9, 3));
    Start(2);
    level.Play().StartTimer();
    level.Play().CanFreeContinue = false;
    level.Play().IsCanUseMagic = false;
    Tap(level, Tile(0));
    Land(level, Tile(0));
    level.ResetLevel("MainBoard", false);
    EXPECT_EQ(level.CurrentLevel, 1);
    EXPECT_EQ(level.CurrentLevelData, nullptr);
    EXPECT_FALSE(level.Play().IsLevelStart());
    EXPECT_EQ(level.Play().LeftOverTime, 0);
    EXPECT_TRUE(level.Play().CanFreeContinue);
    EXPECT_TRUE(level.Play().IsCanUseMagic);
    EXPECT_TRUE(level.Play().listBlockData().empty());
    EXPECT_TRUE(level.Play().listStoreBlockData().empty());
    EXPECT_TRUE(level.Play().listBlockItemCommand().empty());
    EXPECT_EQ(level.Play().BlocksNum(), 0);
    for (const BlockData* b : level.GetFloorData(2)->posBlock) {
        EXPECT_EQ(b->Type, BlockType::NONE);
        EXPECT_FALSE(b->IsFlyEnd);
        EXPECT_FALSE(b->go);
    }
}

TEST_F(LevelModuleTest, DealingOverAnUnclearedLevelClearsItFirst) {
    Load(OneFloorLevels(1, 9, 3));
    Start(1);
    Tap(level, Tile(0));
    LogCapture log;
    level.InitLevel(1, PlayType::Normal);
    EXPECT_TRUE(log.Contains("InitLevel(1) while a level is still dealt"));
    EXPECT_EQ(level.Play().listBlockData().size(), 9u);
    EXPECT_EQ(level.Play().BlocksNum(), 9);
    EXPECT_TRUE(level.Play().listStoreBlockData().empty());
}

// ---- geometry and covering ----

TEST_F(LevelModuleTest, TheOffsetCentresTheBottomFloorsOccupiedBox) {
    std::vector<Pos> box; // rows 3..7, columns 2..6
    for (int x = 3; x <= 7; ++x)
        for (int y = 2; y <= 6; ++y)
            box.push_back({x, y});
    box.push_back({7, 7}); // 26 + 1 on top makes 27
    Load(Tables({{1, 1, box}, {2, 2, {{1, 1}}}}, {{1, 27, "1,2", 1}}));
    Start(1);
    EXPECT_EQ(level.Play().GetBlockParentOffset(), Vector2(1, 0)); // columns 2..7, rows 3..7

    // The offset follows the tiles still on the bottom floor.
    Tap(level, *level.GetFloorData(1)->posBlock.back());
    EXPECT_EQ(level.Play().GetBlockParentOffset(), Vector2(2, 0));
    level.Play().maxStoreNum = 100;
    for (BlockData* b : level.GetFloorData(1)->posBlock)
        if (b->X > 3 && level.Play().GetStoreBlockIndex(*b) < 0) level.Play().SetStoreBlock(*b);
    EXPECT_EQ(level.Play().GetBlockParentOffset(), Vector2(2, 4)); // row 3 only
    level.ResetLevel("MainBoard", false);
    EXPECT_EQ(level.Play().GetBlockParentOffset(), Vector2(0, 0));
}

// One tile tested against a few tiles of the floors above. Floors left empty get one filler tile
// in a far corner, and the bottom floor is padded to a multiple of 3.
struct CoverCase {
    const char* name;
    // The tile under test, by floor number, row and column.
    int floor, x, y;
    std::vector<std::array<int, 3>> above; // floor, x, y
    bool covered;
};

JObjectPtr CoverTables(const CoverCase& c) {
    // Floors must be numbered without a gap, so every floor up to the highest one named has to
    // exist and hold at least one tile.
    int top = c.floor;
    for (auto t : c.above)
        top = std::max(top, t[0]);
    std::vector<Pos> listed = {{c.x, c.y}};
    for (auto t : c.above)
        listed.push_back({t[1], t[2]});
    // Looks for the corner farthest from all tiles of the case, so that a filler there cannot
    // cover the tested tile. The distance is the larger of the row and column difference; on equal
    // distance the earlier corner stays.
    Pos far{1, 1};
    int best = -1;
    for (Pos corner : {Pos{1, 1}, Pos{9, 9}, Pos{1, 9}, Pos{9, 1}}) {
        // More than the largest possible distance of 8 on the 9 x 9 grid, so the first tile
        // compared replaces it.
        int nearest = 99;
        for (Pos p : listed)
            nearest = std::min(nearest, std::max(std::abs(p.x - corner.x), std::abs(p.y - corner.y)));
        if (nearest > best) best = nearest, far = corner;
    }
    std::vector<FloorRow> floors;
    std::string blocks;
    int total = 0;
    for (int f = 1; f <= top; ++f) {
        // The floor ID equals the floor number here, so the Blocks list becomes simply 1,2,3 and
        // so on.
        FloorRow row{f, f, {}};
        if (f == c.floor) row.positions.push_back({c.x, c.y});
        for (auto t : c.above)
            if (t[0] == f) row.positions.push_back({t[1], t[2]});
        if (row.positions.empty()) row.positions.push_back(far);
        total += static_cast<int>(row.positions.size());
        floors.push_back(row);
        blocks += (f > 1 ? "," : "") + std::to_string(f);
    }
    // Padding on the bottom floor covers nothing.
    for (int i = 0; total % 3; ++i, ++total)
        floors[0].positions.push_back({far.x, far.y == 1 ? 2 + i : 8 - i});
    // Example: the case floor 2 over (1,1) has a tile at 1,1 on each of two floors. The farthest
    // corner is 9,9, and one padding tile at 9,8 on floor 1 brings the total to 3.
    return Tables(floors, {{1, total, blocks, 1}});
}

TEST_F(LevelModuleTest, CoveringAsksTheFloorAboveAndThenOnlyFloorsAnOddNumberAbove) {
    const std::vector<CoverCase> cases = {
        {"floor 2 over (1,1)", 1, 1, 1, {{2, 1, 1}}, true},
        {"floor 2 at (2,2) misses (1,1)", 1, 1, 1, {{2, 2, 2}}, false},
        {"floor 2 at (4,4)", 1, 5, 5, {{2, 4, 4}}, true},
        {"floor 2 at (4,5)", 1, 5, 5, {{2, 4, 5}}, true},
        {"floor 2 at (5,4)", 1, 5, 5, {{2, 5, 4}}, true},
        {"floor 2 at (5,5)", 1, 5, 5, {{2, 5, 5}}, true},
        {"floor 2 at (6,5) misses", 1, 5, 5, {{2, 6, 5}}, false},
        {"floor 2 at (5,6) misses", 1, 5, 5, {{2, 5, 6}}, false},
        {"floor 3 exactly over is never asked", 1, 5, 5, {{3, 4, 4}}, false},
        {"floor 4 at (3,3)", 1, 5, 5, {{4, 3, 3}}, true},
        {"floor 4 at (4,4)", 1, 5, 5, {{4, 4, 4}}, true},
        {"floor 4 at (5,5) misses", 1, 5, 5, {{4, 5, 5}}, false},
        {"floor 5 is never asked from floor 1", 1, 5, 5, {{5, 3, 3}}, false},
        {"floor 6 at (2,2)", 1, 5, 5, {{6, 2, 2}}, true},
        {"floor 6 at (3,3)", 1, 5, 5, {{6, 3, 3}}, true},
        {"floor 6 at (4,4) misses", 1, 5, 5, {{6, 4, 4}}, false},
        {"floor 8 is beyond the climb", 1, 5, 5, {{8, 2, 2}}, false},
        {"floor 4 covers (2,2) from (1,1)", 1, 2, 2, {{4, 1, 1}}, true},
        {"no climb from row 1", 1, 1, 2, {{4, 1, 1}}, false},
        {"no climb from row 9", 1, 9, 9, {{4, 7, 7}, {4, 8, 8}}, false},
        {"climb from (8,8)", 1, 8, 8, {{4, 7, 7}}, true},
        {"floor 2 asks floor 5", 2, 5, 5, {{5, 4, 4}}, true},
        {"floor 2 never asks floor 4", 2, 5, 5, {{4, 4, 4}}, false},
        {"floor 2 never asks floor 7", 2, 5, 5, {{7, 3, 3}}, false},
        {"floor 3 asks floor 6", 3, 5, 5, {{6, 4, 4}}, true},
        {"floor 3 climbs only up to column 6", 3, 7, 7, {{6, 6, 6}, {6, 5, 5}}, false},
        {"floor 4 asks floor 5 only", 4, 5, 5, {{5, 5, 5}}, true},
        {"floor 4 never climbs", 4, 5, 5, {{7, 4, 4}}, false},
        {"the top floor is free", 3, 5, 5, {}, false},
    };
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        LevelModule fixture;
        JsonLiteDB tables;
        tables.Load(CoverTables(c));
        fixture.Init(tables, JObject::New(), [] {});
        fixture.InitLevel(1, PlayType::Normal);
        EXPECT_EQ(fixture.Play().IsBeCovered(10 - c.floor, c.x, c.y), c.covered);
        // Taking the tiles above off the board uncovers it.
        fixture.Play().maxStoreNum = 100;
        for (auto t : c.above)
            for (BlockData* b : fixture.GetFloorData(t[0])->posBlock)
                if (b->X == t[1] && b->Y == t[2]) fixture.Play().SetStoreBlock(*b);
        EXPECT_FALSE(fixture.Play().IsBeCovered(10 - c.floor, c.x, c.y));
    }
}

TEST_F(LevelModuleTest, IsHaveBlockSeesOnlyBoardTilesUpToTheTopFloor) {
    Load(Tables({{1, 1, {{1, 1}, {2, 2}}}, {2, 2, {{4, 4}}}}, {{1, 3, "1,2", 1}}));
    Start(1);
    EXPECT_TRUE(level.Play().IsHaveBlock(9, 2, 2));
    EXPECT_TRUE(level.Play().IsHaveBlock(8, 4, 4));
    EXPECT_FALSE(level.Play().IsHaveBlock(8, 2, 2));
    EXPECT_FALSE(level.Play().IsHaveBlock(7, 4, 4)); // above MaxFloor
    EXPECT_FALSE(level.Play().IsHaveBlock(9, 0, 0));
    EXPECT_FALSE(level.Play().IsHaveBlock(9, 12, -3));
    Tap(level, Tile(1));
    EXPECT_FALSE(level.Play().IsHaveBlock(9, 2, 2));
    ASSERT_NE(level.Play().Prop_Revoke(false), nullptr);
    EXPECT_TRUE(level.Play().IsHaveBlock(9, 2, 2));
}

// The covering test read straight from the board lists, for comparison with the module's own.
bool CoveredByScan(const LevelModule& level, int floor, int x, int y) {
    auto has = [&](int n, int px, int py) {
        const int number = 10 - n;
        if (number > level.CurrentLevelData->MaxFloor) return false;
        for (const BlockData* b : level.Play().dicFloorsBlock().at(number))
            if (b->X == px && b->Y == py) return true;
        return false;
    };
    for (int n = floor;; n -= 2, --x, --y) {
        if (has(n - 1, x - 1, y - 1) || has(n - 1, x - 1, y) || has(n - 1, x, y - 1) || has(n - 1, x, y))
            return true;
        if (!(n >= 7 && x >= 2 && y >= 2 && x <= n - 1 && y <= n - 1)) return false;
    }
}

TEST_F(LevelModuleTest, CoveringFollowsTheBoardThroughTapsUndosAndMatchesOnTheShippedLevels) {
    JsonLiteDB baked;
    baked.Load(JObject::Parse(ReadFile(TILETRIO_BAKED_DIR "/Data.json")));
    level.Init(baked, JObject::New(), [] {});
    for (int n = 1; n <= level.LevelCount(); ++n) {
        SCOPED_TRACE(n);
        level.ResetLevel("NextLevel", false);
        Random::InitState(static_cast<uint32_t>(n));
        Start(n);
        int mismatches = 0;
        for (int step = 0; step < 300 && level.Play().BlocksNum() > 0; ++step) {
            if (level.Play().listStoreBlockData().size() >= 7 || Random::Range(0, 4) == 0) {
                level.Play().Prop_Revoke(false);
            } else {
                std::vector<BlockData*> board;
                for (const auto& [floor, tiles] : level.Play().dicFloorsBlock())
                    board.insert(board.end(), tiles.begin(), tiles.end());
                BlockData& tile =
                    *board[static_cast<size_t>(Random::Range(0, static_cast<int>(board.size())))];
                Tap(level, tile);
                auto matched = Land(level, tile);
                if (matched.size() == 3) DropRecords(level, matched);
            }
            for (const BlockData* b : level.Play().listBlockData())
                mismatches += level.Play().IsBeCovered(10 - b->Floor, b->X, b->Y) !=
                              CoveredByScan(level, 10 - b->Floor, b->X, b->Y);
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// ---- tray and matching ----

TEST_F(LevelModuleTest, ATappedTileJoinsTheRunOfItsKind) {
    struct Case {
        const char* tray;
        char tapped;
        int index;
        const char* after;
    };
    const Case cases[] = {
        {"", 'A', 0, "A"},       {"AAB", 'A', 2, "AAAB"},   {"BC", 'A', 2, "BCA"},
        {"BAA", 'A', 3, "BAAA"}, {"ABBC", 'B', 3, "ABBBC"}, {"ABC", 'B', 2, "ABBC"},
    };
    Load(OneFloorLevels(1, 27, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tray + std::string(" + ") + c.tapped);
        Start(1);
        SetKinds(c.tray + std::string(1, c.tapped));
        const size_t n = std::string(c.tray).size();
        for (size_t i = 0; i < n; ++i)
            Tap(level, Tile(i));
        EXPECT_EQ(level.Play().SetStoreBlock(Tile(n)), c.index);
        EXPECT_EQ(LettersOf(level.Play().listStoreBlockData()), c.after);
        EXPECT_EQ(level.Play().GetStoreBlockIndex(Tile(n)), c.index);
        EXPECT_EQ(level.Play().BlocksNum(), 27 - static_cast<int>(n) - 1);
        level.ResetLevel("RePlayLevel", true);
    }
}

TEST_F(LevelModuleTest, AFullTrayOrATileOffTheBoardChangesNothing) {
    Load(OneFloorLevels(1, 27, 9));
    Start(1);
    for (size_t i = 0; i < 8; ++i)
        Tap(level, Tile(i));
    const auto tray = level.Play().listStoreBlockData();
    EXPECT_EQ(level.Play().SetStoreBlock(Tile(8)), -1);
    EXPECT_EQ(level.Play().listStoreBlockData(), tray);
    EXPECT_EQ(level.Play().BlocksNum(), 19);
    EXPECT_EQ(level.Play().GetStoreBlockIndex(Tile(8)), -1);

    level.ResetLevel("RePlayLevel", true);
    Start(1);
    Tap(level, Tile(0));
    LogCapture log;
    EXPECT_EQ(level.Play().SetStoreBlock(Tile(0)), -1); // a second tap of the same tile
    EXPECT_EQ(level.Play().listStoreBlockData().size(), 1u);
    EXPECT_TRUE(log.Contains("is not on the board"));
}

TEST_F(LevelModuleTest, OnlyLandedTilesMatchAndTheThirdLandingRemovesThem) {
    Load(OneFloorLevels(1, 27, 1));
    Start(1);
    SetKinds("AAAA");
    for (size_t i = 0; i < 4; ++i)
        Tap(level, Tile(i));
    level.Play().LeftOverTime = 97;
    EXPECT_EQ(Land(level, Tile(0)).size(), 1u);
    EXPECT_FALSE(level.Play().IsNeedWaitDestroy);
    EXPECT_EQ(Land(level, Tile(1)).size(), 2u);
    level.Play().IsCanUseMagic = false;
    auto matched = Land(level, Tile(2));
    EXPECT_EQ(matched, (std::vector<BlockData*>{&Tile(0), &Tile(1), &Tile(2)}));
    EXPECT_TRUE(level.Play().IsNeedWaitDestroy);
    EXPECT_TRUE(level.Play().IsCanUseMagic);
    EXPECT_EQ(level.Play().LeftOverTime, 100); // 97 + 5, capped
    EXPECT_EQ(level.Play().listStoreBlockData(), (std::vector<BlockData*>{&Tile(3)}));
    EXPECT_EQ(Land(level, Tile(3)).size(), 1u);
    EXPECT_FALSE(level.Play().IsNeedWaitDestroy);
}

TEST_F(LevelModuleTest, TheEndIsDecidedOnlyWhenNoTileIsInFlight) {
    Load(OneFloorLevels(1, 27, 9));
    int losses = 0, wins = 0;
    auto lose = [&] { ++losses; };
    auto win = [&] { ++wins; };

    // Seven in the tray and an eighth that completes a match: the level goes on with five.
    Start(1);
    SetKinds("ABCDEFAA");
    for (size_t i = 0; i < 7; ++i) {
        Tap(level, Tile(i));
        Land(level, Tile(i), lose, win);
    }
    EXPECT_EQ(level.Play().listStoreBlockData().size(), 7u);
    Tap(level, Tile(7));
    EXPECT_EQ(Land(level, Tile(7), lose, win).size(), 3u);
    EXPECT_EQ(level.Play().listStoreBlockData().size(), 5u);
    EXPECT_EQ(losses, 0);

    // Eight in flight without a match: the loss comes with the last landing, not the eighth tap.
    level.ResetLevel("RePlayLevel", true);
    Start(1);
    SetKinds("ABCDEFGH");
    for (size_t i = 0; i < 8; ++i)
        Tap(level, Tile(i));
    for (size_t i = 0; i < 7; ++i)
        Land(level, Tile(i), lose, win);
    EXPECT_EQ(losses, 0);
    Land(level, Tile(7), lose, win);
    EXPECT_EQ(losses, 1);
    EXPECT_EQ(wins, 0);

    // The board empties: the win comes with the last landing.
    LevelModule small;
    JsonLiteDB six;
    six.Load(OneFloorLevels(1, 6, 2));
    small.Init(six, JObject::New(), [] {});
    small.InitLevel(1, PlayType::Normal);
    small.Play().maxStoreNum = 8;
    std::vector<BlockData*> tiles = small.Play().listBlockData();
    std::stable_sort(tiles.begin(), tiles.end(), [](auto* a, auto* b) { return a->Type < b->Type; });
    for (BlockData* b : tiles)
        Tap(small, *b);
    for (size_t i = 0; i < 5; ++i)
        Land(small, *tiles[i], lose, win);
    EXPECT_EQ(wins, 0);
    EXPECT_EQ(Land(small, *tiles[5], lose, win).size(), 3u);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(losses, 1);
}

TEST_F(LevelModuleTest, TheStarTimerRunsOnScaledFrameTimeWhileTheLevelRuns) {
    Load(OneFloorLevels(1, 9, 3));
    Start(1);
    auto frames = [&](int n, double dt) {
        for (int i = 0; i < n; ++i) {
            Engine::Step(dt);
            level.Update(Time::deltaTime());
        }
    };
    frames(30, 0.1); // not started yet
    EXPECT_EQ(level.Play().LeftOverTime, 100);
    level.Play().StartTimer();
    frames(30, 0.1);
    EXPECT_NEAR(level.Play().LeftOverTime, 97, 1e-3);
    Time::SetTimeScale(0);
    frames(30, 0.1);
    EXPECT_NEAR(level.Play().LeftOverTime, 97, 1e-3);
    Time::SetTimeScale(1);
    frames(400, 1);
    EXPECT_EQ(level.Play().LeftOverTime, 0); // never below 0, and the level goes on
    EXPECT_TRUE(level.Play().IsLevelStart());
    EXPECT_EQ(level.Play().GetStars(), 0);
}

// ---- props ----

TEST_F(LevelModuleTest, UndoTakesBackTheLastMovesStillInTheTray) {
    Load(OneFloorLevels(1, 27, 9));
    Start(1);
    EXPECT_EQ(level.Play().Prop_Revoke(false), nullptr);
    SetKinds("ABCAAAD");
    TapAndLand(0, 3);
    TapAndLand(3, 3); // A A A vanish with the A already landed; their records go with their views
    TapAndLand(6, 1);
    EXPECT_EQ(LettersOf(level.Play().listStoreBlockData()), "ABCD");
    std::vector<BlockData*> undone;
    while (auto record = level.Play().Prop_Revoke(false))
        undone.push_back(record->Data);
    EXPECT_EQ(undone, (std::vector<BlockData*>{&Tile(6), &Tile(5), &Tile(2), &Tile(1)}));
    EXPECT_TRUE(level.Play().listStoreBlockData().empty());
    // Returned tiles go to the end of their floor's list and are board tiles again.
    EXPECT_EQ(level.Play().dicFloorsBlock().at(1).back(), &Tile(1));
    EXPECT_EQ(level.Play().BlocksNum(), 27 - 3);
    EXPECT_TRUE(level.Play().listBlockItemCommand().empty());
}

TEST_F(LevelModuleTest, UndoRefusesATileWhoseMatchIsVanishing) {
    Load(OneFloorLevels(1, 27, 9));
    Start(1);
    SetKinds("BAAA");
    TapAndLand(0, 1);
    for (size_t i = 1; i < 4; ++i)
        Tap(level, Tile(i));
    for (size_t i = 1; i < 4; ++i)
        Land(level, Tile(i));
    // Marked by the view of the tile whose landing completed the match.
    level.Play().listBlockItemCommand().back()->IsInDestroy = true;
    EXPECT_EQ(level.Play().Prop_Revoke(false), nullptr);
    // Without the mark the model refuses too: the tile has left the tray.
    level.Play().listBlockItemCommand().back()->IsInDestroy = false;
    EXPECT_EQ(level.Play().Prop_Revoke(false), nullptr);
    EXPECT_EQ(level.Play().BlocksNum(), 23);
    DropRecords(level, {&Tile(1), &Tile(2), &Tile(3)});
    auto record = level.Play().Prop_Revoke(false);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Data, &Tile(0));
}

TEST_F(LevelModuleTest, MagicChoosesTilesThatCompleteAMatch) {
    struct Case {
        const char* tray;
        const char* chosen; // nullptr: no choice
    };
    const Case cases[] = {
        {"AABCCDE", "C"}, // one free slot: the rightmost pair is C
        {"ABCDEFG", nullptr}, {"ABB", "B"}, {"AB", "BB"}, {"A", "AA"},
    };
    Load(OneFloorLevels(1, 60, 7));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tray);
        Start(1);
        std::string kinds = c.tray;
        while (kinds.size() < 60)
            kinds += static_cast<char>('A' + kinds.size() % 7);
        SetKinds(kinds);
        const size_t n = std::string(c.tray).size();
        for (size_t i = 0; i < n; ++i)
            Tap(level, Tile(i));
        auto chosen = level.Play().Prop_Magic();
        if (!c.chosen) {
            EXPECT_FALSE(chosen.has_value());
            EXPECT_TRUE(level.Play().IsCanUseMagic); // nothing started
        } else {
            ASSERT_TRUE(chosen.has_value());
            EXPECT_EQ(LettersOf(*chosen), c.chosen);
            for (BlockData* b : *chosen)
                EXPECT_LT(level.Play().GetStoreBlockIndex(*b), 0);
            EXPECT_FALSE(level.Play().IsCanUseMagic);
            // Board order: the first tiles of that kind in the floor's list.
            const BlockType kind = (*chosen)[0]->Type;
            auto first = std::find_if(level.Play().dicFloorsBlock().at(1).begin(),
                                      level.Play().dicFloorsBlock().at(1).end(),
                                      [&](auto* b) { return b->Type == kind; });
            EXPECT_EQ((*chosen)[0], *first);
        }
        level.ResetLevel("RePlayLevel", true);
    }
}

TEST_F(LevelModuleTest, MagicOnAnEmptyTrayTakesATopFloorKindEvenFromUnderOtherTiles) {
    // Floor 2 holds one tile over the middle of floor 1; its kind's other two tiles lie under it.
    Load(Tables({{1, 1, {{4, 4}, {4, 5}, {5, 4}, {5, 5}, {1, 1}}}, {2, 2, {{4, 4}}}}, {{1, 6, "1,2", 2}}));
    Start(1);
    SetKinds("AABBBA");
    auto chosen = level.Play().Prop_Magic();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, (std::vector<BlockData*>{&Tile(5), &Tile(0), &Tile(1)}));
    EXPECT_TRUE(level.Play().IsBeCovered(9, 4, 4));

    // A search that runs out of tiles gives none and leaves magic blocked until the next match.
    level.ResetLevel("RePlayLevel", true);
    Start(1);
    SetKinds("BBAAAA");
    level.Play().SetStoreBlock(Tile(0));
    EXPECT_FALSE(level.Play().Prop_Magic().has_value()); // the B needs two more and the board has one
    EXPECT_FALSE(level.Play().IsCanUseMagic);
}

TEST_F(LevelModuleTest, ShuffleDealsTheBoardKindsAnewAndLeavesTheTray) {
    Load(OneFloorLevels(1, 15, 5));
    Start(1);
    SetKinds("EEEAAABBBCCCDDD");
    for (size_t i = 0; i < 3; ++i)
        Tap(level, Tile(i));
    std::vector<BlockType> before;
    for (size_t i = 3; i < 15; ++i)
        before.push_back(Tile(i).Type);
    level.Play().Prop_Shuffling();
    std::vector<BlockType> after;
    for (size_t i = 3; i < 15; ++i)
        after.push_back(Tile(i).Type);
    EXPECT_NE(after, before);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, KindsOf("AAABBBCCCDDD"));
    EXPECT_EQ(LettersOf(level.Play().listStoreBlockData()), "EEE");
}

TEST_F(LevelModuleTest, PropsAreAvailableFromTheirUnlockLevel) {
    struct Case {
        ::ItemType prop;
        PlayType type;
        int current, unlockMax;
        bool available;
    };
    // The unlock levels are 3 for PropRevoke, 5 for PropMagic and 8 for PropShuffling. A normal
    // level compares its own number, so level 3 is enough for PropRevoke. A daily challenge looks
    // at UnlockMaxLevel, which must be beyond the unlock level: 3 is refused and 4 accepted.
    const Case cases[] = {
        {::ItemType::PropRevoke, PlayType::Normal, 2, 9, false},
        {::ItemType::PropRevoke, PlayType::Normal, 3, 3, true},
        {::ItemType::PropMagic, PlayType::Normal, 4, 9, false},
        {::ItemType::PropMagic, PlayType::Normal, 5, 5, true},
        {::ItemType::PropShuffling, PlayType::Normal, 8, 8, true},
        {::ItemType::PropShuffling, PlayType::Normal, 7, 30, false},
        // Daily challenge: once the unlock level is completed.
        {::ItemType::PropRevoke, PlayType::DailyChallenge, 9, 3, false},
        {::ItemType::PropRevoke, PlayType::DailyChallenge, 1, 4, true},
        {::ItemType::PropShuffling, PlayType::DailyChallenge, 20, 9, true},
        {::ItemType::Gold, PlayType::Normal, 20, 20, false},
    };
    for (const Case& c : cases) {
        level.CurrentLevel = c.current;
        level.UnlockMaxLevel = c.unlockMax;
        EXPECT_EQ(level.IsPropAvailable(c.prop, c.type), c.available)
            << ItemTypeName(c.prop) << " on level " << c.current << " of " << c.unlockMax;
    }
    level.CurrentLevel = 5;
    // On the very level that unlocks it a prop is free and needs no purchase. PropRevoke, unlocked
    // on level 3, is no longer free on level 5.
    EXPECT_TRUE(level.IsPropFree(::ItemType::PropMagic));
    EXPECT_FALSE(level.PropNeedsPurchase(::ItemType::PropMagic));
    EXPECT_FALSE(level.IsPropFree(::ItemType::PropRevoke));
}

} // namespace
