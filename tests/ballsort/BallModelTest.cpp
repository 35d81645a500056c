// The ball-sort model: the level file's parsing, the ring arithmetic, the board's turns, the
// scramble, the win check, the solver and the stored progress.
#include "ballsort/BallModel.h"
#include "ballsort/BallBoard.h"
#include "ballsort/BallProgress.h"
#include "ballsort/BallSolver.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "support/TestSupport.h"
#include "json/JToken.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// A complete level: the shared column of type 1, the left ring's own positions of type 2, the
// right ring's of type 3, except `odd` (a left-ring position of type 4, 0 for none).
std::string Record(int id, int confusion, int odd = 0) {
    std::string left, middle, right;
    for (int k = 1; k <= BallRing::MIDDLE_COUNT; ++k)
        middle += fmt::format("{}{},1", k > 1 ? ";" : "", k);
    for (int k = BallRing::MIDDLE_COUNT + 1; k <= BallRing::RING_SIZE; ++k) {
        left += fmt::format("{}{},{}", left.empty() ? "" : ";", k, k == odd ? 4 : 2);
        right += fmt::format("{}{},3", right.empty() ? "" : ";", k);
    }
    return fmt::format(R"({{"Id":{},"ConfuNum":{},"Left":"{}","Middle":"{}","Right":"{}"}})", id, confusion,
                       left, middle, right);
}

BallLevelEntity Entity(int confusion, int odd = 0) {
    auto config = BallModel::LevelConfigFromJson("[" + Record(1, confusion, odd) + "]");
    return BallModel::CreateLevelEntityLib(*config).at(1);
}

std::vector<std::pair<int, int>> Pairs(const ArrangeDict& d) {
    return {d.begin(), d.end()};
}

} // namespace

TEST(BallParseTest, IntegersAndArrangements) {
    struct Case {
        const char* text;
        bool integer;
    } ints[] = {{"7", true},           {" -12 ", true},       {"+3", true},   {"\t42\n", true},
                {"", false},           {" ", false},          {"x7", false},  {"7x", false},
                {"1.5", false},        {"+-1", false},        {"--1", false}, {"2147483647", true},
                {"-2147483648", true}, {"2147483648", false}, {"1 2", false}, {"+", false}};
    for (const Case& c : ints)
        EXPECT_EQ(MathTools::IsIntNumberic(c.text), c.integer) << '"' << c.text << '"';

    using P = std::vector<std::pair<int, int>>;
    struct Dict {
        const char* text;
        P pairs;
    } dicts[] = {{"1,3;2,3;3,1", {{1, 3}, {2, 3}, {3, 1}}},
                 {"1,2;;3,4;", {{1, 2}, {3, 4}}},
                 {"1,2;1,5", {{1, 5}}},
                 {"5", {}},
                 {"1,2,9", {{1, 2}}},
                 {"a,1;2,b;3,3", {{3, 3}}},
                 {"", {}},
                 {"4,1;2,2;4,3", {{4, 3}, {2, 2}}}};
    for (const Dict& d : dicts)
        EXPECT_EQ(Pairs(ParseTools::ArrayToDict(d.text)), d.pairs) << d.text;
}

TEST(BallParseTest, RecordsOfTheLevelFile) {
    std::string text = "[{}, 5, " + Record(7, 2) + ", " + Record(3, 1) + ", " +
                       R"({"Id":"x7","ConfuNum":1,"Left":"","Middle":"","Right":""}, )" + Record(3, 4) + "]";
    // "Id" as a text holding a number counts like a number.
    text.replace(text.find("\"Id\":7"), 6, "\"Id\":\"7\"");
    std::string error;
    auto config = BallModel::LevelConfigFromJson(text, &error);
    ASSERT_TRUE(config) << error;
    ASSERT_EQ(config->data.size(), 3u);
    EXPECT_EQ(config->data[0].Id, 7);
    EXPECT_EQ(config->data[1].Id, 3);
    EXPECT_EQ(config->data[2].ConfuNum, 4);
    auto lib = BallModel::CreateLevelEntityLib(*config);
    EXPECT_EQ(lib.size(), 2u);
    EXPECT_EQ(lib.at(3).ConfusionNum, 4); // the later record with id 3 wins

    // An object's member values are the records, in order; "ConfuNum" may be missing.
    auto fromObject = BallModel::LevelConfigFromJson(R"({"a":{"Id":2,"Left":"6,1","Middle":"","Right":""}})");
    ASSERT_TRUE(fromObject);
    EXPECT_EQ(fromObject->data.at(0).ConfuNum, 0);

    struct Broken {
        std::string text, error;
    } broken[] = {
        {R"([{"Id":1,"ConfuNum":"many","Left":"","Middle":"","Right":""}])", "level 1: \"ConfuNum\""},
        {R"([{"Id":1,"ConfuNum":1.5,"Left":"","Middle":"","Right":""}])", "level 1: \"ConfuNum\""},
        {R"([{"Id":4,"ConfuNum":1,"Left":"","Right":""}])", "level 4: \"Middle\""},
        {R"([{"Id":4,"ConfuNum":1,"Left":"","Middle":[],"Right":""}])", "level 4: \"Middle\""},
        {"[{\"Id\":1", "not JSON"},
        {"12", "top level"},
    };
    for (const Broken& b : broken) {
        EXPECT_FALSE(BallModel::LevelConfigFromJson(b.text, &error)) << b.text;
        EXPECT_NE(error.find(b.error), std::string::npos) << error;
    }
}

TEST(BallParseTest, UnplayableLevelsAreRefusedWithTheirIdAndKeepTheNumbering) {
    TempDir dir;
    StartHeadlessEngine(dir.path());
    LogCapture log;
    std::string incomplete = Record(2, 1);
    incomplete.replace(incomplete.find("\"Right\":\"6,3;"), 13, "\"Right\":\"");
    std::string outside = Record(3, 1);
    outside.replace(outside.find("\"Left\":\""), 8, "\"Left\":\"2,2;");
    std::string badType = Record(4, 1, 9);
    badType.replace(badType.find("9,4"), 3, "9,12");
    ASSERT_TRUE(BallModel::Ins().InitFromText("[" + Record(1, 1) + "," + incomplete + "," + outside + "," +
                                              badType + "]"));
    EXPECT_EQ(BallModel::Ins().LevelEntityLib().size(), 4u);
    EXPECT_EQ(BallModel::Ins().RefusedReason(1), "");
    EXPECT_TRUE(log.Contains("[BallGame] level 2 is refused: position 6 of the right ring has no ball"));
    EXPECT_TRUE(log.Contains("[BallGame] level 3 is refused: \"Left\" names position 2"));
    EXPECT_TRUE(log.Contains("[BallGame] level 4 is refused: \"Left\" puts type 12"));
    EXPECT_NE(BallModel::Ins().RefusedReason(2), "");

    // A broken file empties the library; Init twice gives the file's current content.
    EXPECT_FALSE(BallModel::Ins().InitFromText("[{\"Id\":1,\"ConfuNum\":\"x\",\"Left\":\"\"}]"));
    EXPECT_TRUE(BallModel::Ins().LevelEntityLib().empty());
    ASSERT_TRUE(BallModel::Ins().InitFromText("[" + Record(1, 1) + "]"));
    EXPECT_EQ(BallModel::Ins().LevelEntityLib().size(), 1u);
    Engine::Shutdown();
}

TEST(BallParseTest, LevelNumberToLevelId) {
    struct Case {
        int level, count, id;
    } cases[] = {{1, 5, 1}, {5, 5, 5}, {6, 5, 1},  {10, 5, 5}, {11, 5, 1},
                 {7, 0, 7}, {0, 5, 1}, {-3, 5, 1}, {61, 60, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(BallModel::LevelIdFor(c.level, c.count), c.id) << c.level << " of " << c.count;
}

TEST(BallRingTest, SlotsForwardBackwardAndStill) {
    struct Case {
        int index, segment;
        float direction;
        int from, to;
    } cases[] = {
        {0, 2, 1, 2, 3}, {16, 1, 1, 17, 0}, {0, -2, -1, 15, 16}, {0, 0, -1, 17, 0}, {0, 0, 1, 0, 1},
        {5, 0, 0, 5, 5}, {5, 2, -1, 5, 5},  {5, -2, 1, 5, 5},    {3, 40, 1, 7, 8},  {3, -40, -1, 16, 17},
    };
    for (const Case& c : cases) {
        RingMath::Slots s = RingMath::Between(c.index, c.segment, c.direction);
        EXPECT_EQ(s.from, c.from) << c.index << " " << c.segment << " " << c.direction;
        EXPECT_EQ(s.to, c.to) << c.index << " " << c.segment << " " << c.direction;
    }
}

TEST(BallRingTest, DragsShowAndSnapByHalves) {
    // dy upward positive, unit 10. `shown` = the position the balls are drawn at (whole positions,
    // forward positive), `snap` = where they land on release.
    struct Case {
        float dy;
        bool reversed;
        float shown;
        int snap;
    } cases[] = {
        {-25, false, 2.5f, 3},     {25, false, -2.5f, -2}, {27, false, -2.7f, -3}, {-24, false, 2.4f, 2},
        {-26, false, 2.6f, 3},     {23, false, -2.3f, -2}, {-4, false, 0.4f, 0},   {-5, false, 0.5f, 1},
        {5, false, -0.5f, 0},      {6, false, -0.6f, -1},  {-20, false, 2, 2},     {20, false, -2, -2},
        {0, false, 0, 0},          {25, true, 2.5f, 3},    {-25, true, -2.5f, -2}, {-27, true, -2.7f, -3},
        {195, false, -19.5f, -19},
    };
    for (const Case& c : cases) {
        RingMath::DragArgs a = RingMath::ForDrag(c.dy, 10, c.reversed);
        RingMath::Slots s = RingMath::Between(0, a.segment, a.direction);
        // Unwrapped: the slots relative to the ball's own, in the drag's direction.
        float from = static_cast<float>(a.direction > 0 ? a.segment : a.direction < 0 ? a.segment - 1 : 0);
        float to = a.direction == 0 ? 0 : from + 1;
        EXPECT_NEAR(from + (to - from) * a.posPercentage, c.shown, 1e-4)
            << c.dy << (c.reversed ? " reversed" : "");
        EXPECT_EQ(BallRing::Wrap(0, static_cast<int>(from)), s.from) << c.dy;
        EXPECT_EQ(RingMath::SnapSteps(a.segment, a.posPercentage, a.direction), c.snap)
            << c.dy << (c.reversed ? " reversed" : "");
    }
}

TEST(BallBoardTest, TurnsWrapAndTheSharedColumnFollowsTheConnectedRing) {
    BallLevelEntity level = Entity(0, 9);
    BallBoard board;
    board.Load(level);
    EXPECT_EQ(board.Balls().size(), 31u);
    EXPECT_EQ(board.At(AreaType::Left, 5)->id, 1); // Left entries first, then Middle, then Right
    EXPECT_EQ(board.At(AreaType::Left, 0)->id, 14);
    EXPECT_EQ(board.At(AreaType::Right, 0)->id, 14);
    EXPECT_EQ(board.At(AreaType::Right, 5)->id, 19);
    EXPECT_TRUE(board.IsSolved(level));

    BallRings start = board.Types();
    board.Turn(17);
    BallRings back17 = board.Types();
    board.Turn(1);
    EXPECT_EQ(board.Types().Key(), start.Key());
    board.Turn(-1);
    EXPECT_EQ(board.Types().Key(), back17.Key()); // forward 17 is backward 1
    board.Turn(1);
    board.Turn(18);
    EXPECT_EQ(board.Types().Key(), start.Key()); // 18 is a whole turn
    EXPECT_TRUE(board.IsSolved(level));

    // Turning the left ring by 3 carries the odd ball (left position 9) to 12 and moves left-ring
    // balls into the shared column, which the right ring then sees.
    board.Turn(3);
    EXPECT_EQ(board.Types().left[11], 4);
    EXPECT_EQ(board.At(AreaType::Right, 1), board.At(AreaType::Left, 1));
    EXPECT_EQ(board.At(AreaType::Right, 1)->type, 2);
    EXPECT_FALSE(board.IsSolved(level));
    board.SetConnectArea(AreaType::Right);
    board.Turn(5);
    board.Turn(-5);
    board.SetConnectArea(AreaType::Middle);
    board.Turn(4); // nothing turns while the column is in the middle
    board.SetConnectArea(AreaType::Left);
    board.Turn(-3);
    EXPECT_TRUE(board.IsSolved(level));
}

TEST(BallBoardTest, ScrambleRunsTenStepsPerFrame) {
    BallLevelEntity level = Entity(25, 9);
    struct Case {
        int num;
        std::vector<int> batches;
        AreaType last;
    } cases[] = {{25, {10, 20, 25}, AreaType::Left},
                 {10, {10}, AreaType::Right},
                 {3, {3}, AreaType::Left},
                 {0, {0}, AreaType::Left}};
    for (const Case& c : cases) {
        BallBoard board;
        board.Load(level);
        std::vector<AreaType> rings;
        int step = 0;
        std::vector<int> batches;
        do {
            step = board.ConfuseBatch(step, c.num, [&] {
                rings.push_back(board.ConnectedArea());
                return 5;
            });
            batches.push_back(step);
        } while (step < c.num);
        EXPECT_EQ(batches, c.batches) << c.num;
        EXPECT_EQ(board.ConnectedArea(), c.last) << c.num;
        ASSERT_EQ(static_cast<int>(rings.size()), c.num);
        for (int s = 0; s < c.num; ++s)
            EXPECT_EQ(rings[s], s % 2 ? AreaType::Right : AreaType::Left);
        if (c.num == 0) {
            EXPECT_TRUE(board.IsSolved(level)); // no confusion: the level starts solved
        }
    }
}

TEST(BallSolverTest, EveryScrambleIsSolvedWithinItsConfusion) {
    auto stats = BallSolver::SolveEveryScramble(Entity(2, 9));
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->scrambles, 17 * 17);
    EXPECT_GE(stats->leastMoves, 1);
    EXPECT_EQ(stats->mostMoves, 2);
    // Without the odd ball the left ring's own positions look alike, yet every turn still moves the
    // shared column's colour: no scramble leaves the level solved.
    auto plain = BallSolver::SolveEveryScramble(Entity(1));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->leastMoves, 1);
    std::string error;
    BallLevelEntity incomplete = Entity(1, 9);
    incomplete.RightArrangeDict = {};
    EXPECT_FALSE(BallSolver::SolveEveryScramble(incomplete, &error));
    EXPECT_NE(error.find("has no ball"), std::string::npos) << error;
    EXPECT_FALSE(BallSolver::SolveEveryScramble(Entity(BallSolver::MAX_CONFUSION + 1, 9), &error));
}

TEST(BallSolverTest, ShippedLevelsArePlayableRisingAndMeasuredAsRecorded) {
    std::string text = ReadFile(std::string(TILETRIO_SOURCE_DIR) + "/assets/Qz_BallGame/Level.json");
    auto config = BallModel::LevelConfigFromJson(text);
    ASSERT_TRUE(config);
    auto lib = BallModel::CreateLevelEntityLib(*config);
    ASSERT_GE(lib.size(), 60u);
    JTokenPtr records = JToken::Parse(text);
    int previousConfusion = 0;
    for (int id = 1; id <= static_cast<int>(lib.size()); ++id) {
        ASSERT_TRUE(lib.count(id)) << "level " << id;
        const BallLevelEntity& level = lib.at(id);
        EXPECT_EQ(BallModel::CheckLevel(level), "") << "level " << id;
        EXPECT_GE(level.ConfusionNum, previousConfusion) << "level " << id;
        previousConfusion = level.ConfusionNum;
        JTokenPtr record = records->Get(id - 1);
        EXPECT_GE(record->Get("MinMovesLeast")->OptInt(0), 1) << "level " << id;
        EXPECT_LE(record->Get("MinMovesMost")->OptInt(99), level.ConfusionNum) << "level " << id;
        // The cheap levels are measured again here; the generator measured them all.
        if (level.ConfusionNum > 3) continue;
        auto stats = BallSolver::SolveEveryScramble(level);
        ASSERT_TRUE(stats) << "level " << id;
        EXPECT_EQ(stats->leastMoves, record->Get("MinMovesLeast")->OptInt(0)) << "level " << id;
        EXPECT_EQ(stats->mostMoves, record->Get("MinMovesMost")->OptInt(0)) << "level " << id;
    }
}

TEST(BallProgressTest, StoredLevelAndTheSwitchFlag) {
    TempDir dir;
    StartHeadlessEngine(dir.path());
    EXPECT_EQ(BallProgress::StoredLevel(), 1);
    EXPECT_FALSE(BallProgress::SliderGuided());
    BallProgress::StoreWin(3);
    EXPECT_EQ(PlayerPrefs::GetInt(BallProgress::LEVEL_KEY), 4);
    EXPECT_EQ(BallProgress::StoredLevel(), 4);
    BallProgress::StoreWin(INT_MAX);
    EXPECT_EQ(BallProgress::StoredLevel(), INT_MAX);
    PlayerPrefs::SetInt(BallProgress::LEVEL_KEY, -8);
    LogCapture log;
    EXPECT_EQ(BallProgress::StoredLevel(), 1);
    EXPECT_TRUE(log.Contains("stored level -8"));
    BallProgress::SetSliderGuided();
    EXPECT_TRUE(BallProgress::SliderGuided());
    EXPECT_EQ(PlayerPrefs::GetInt(BallProgress::GUIDED_SLIDER_KEY), 1);
    Engine::Shutdown();
}
