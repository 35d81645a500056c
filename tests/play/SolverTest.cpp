// The solver on the live board of LevelModule (a level part played, tiles in flight, refuted and
// lost boards), and the invariants of the live state with the faults they must name.
#include "PlayFixtures.h"

#include "engine/Engine.h"
#include "engine/Random.h"
#include "play/LevelInvariants.h"
#include "play/Solver.h"
#include "support/TestSupport.h"
#include "tables/JsonLiteDB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace play_fixtures;
using testing_support::TempDir;

namespace {

class SolverTest : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::StartHeadlessEngine(dir.path()); }
    void TearDown() override {
        level.Destroy();
        Engine::Shutdown();
    }

    void Load(const JObjectPtr& tables) {
        db.Load(tables);
        level.Init(db, JObject::Parse("{}"), [] {});
    }
    void LoadShipped() {
        std::ifstream in(std::string(TILETRIO_SOURCE_DIR) + "/assets/src/data/10-levels.json",
                         std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        Load(JObject::Parse(text.str()));
    }
    void Start(int n, std::uint32_t seed, int tray = 8) {
        level.ResetLevel("MainBoard", false);
        Random::InitState(seed);
        level.InitLevel(n, PlayType::Normal);
        level.Play().maxStoreNum = tray;
    }
    bool Clickable(const BlockData& b) const {
        auto floor = level.Play().dicFloorsBlock().find(b.Floor);
        return floor != level.Play().dicFloorsBlock().end() &&
               std::find(floor->second.begin(), floor->second.end(), &b) != floor->second.end() &&
               !level.Play().IsBeCovered(10 - b.Floor, b.X, b.Y);
    }
    // Taps and lands each tile in turn, as the tile view does; the outcome of the last landing.
    std::string PlayOrder(const std::vector<BlockData*>& order) {
        std::string outcome = "open";
        for (size_t i = 0; i < order.size(); ++i) {
            BlockData& tile = *order[i];
            EXPECT_TRUE(Clickable(tile)) << "move " << i << " is not a clickable tile";
            EXPECT_GE(Tap(level, tile), 0) << "move " << i;
            Land(
                level, tile, [&] { outcome = "lost"; }, [&] { outcome = "won"; });
            const auto fault = CheckLevelInvariants(level);
            EXPECT_FALSE(fault) << "move " << i << ": " << fault.value_or("");
            if (outcome != "open") {
                EXPECT_EQ(i + 1, order.size()) << "the level ended before the order did";
                break;
            }
        }
        return outcome;
    }

    TempDir dir;
    JsonLiteDB db;
    LevelModule level;
};

// Part of a level played (some taps landed, the last ones still in flight): the order the solver
// finds from there wins in the model at its last tap, every tap on a clickable tile.
TEST_F(SolverTest, TheOrderFromAPartPlayedBoardWinsInTheModel) {
    LoadShipped();
    struct Case {
        int level;
        int landed;   // careless taps landed first
        int inFlight; // taps after them, not yet landed
    };
    const Case cases[] = {{1, 0, 0}, {2, 3, 0}, {5, 4, 2}, {12, 2, 3}, {40, 5, 1}};
    for (const Case& c : cases) {
        int solved = 0;
        for (std::uint32_t seed = 1; seed <= 20 && solved < 2; ++seed) {
            Start(c.level, seed);
            std::vector<BlockData*> flying;
            bool lost = false;
            for (int t = 0; t < c.landed + c.inFlight; ++t) {
                // The first clickable tile of a kind not yet in the tray: a careless line.
                BlockData* pick = nullptr;
                for (BlockData* b : level.Play().listBlockData()) {
                    if (!Clickable(*b)) continue;
                    if (!pick) pick = b;
                    const auto& tray = level.Play().listStoreBlockData();
                    if (std::none_of(tray.begin(), tray.end(),
                                     [&](const BlockData* t) { return t->Type == b->Type; })) {
                        pick = b;
                        break;
                    }
                }
                ASSERT_TRUE(pick);
                ASSERT_GE(Tap(level, *pick), 0);
                if (t < c.landed)
                    Land(level, *pick, [&] { lost = true; });
                else
                    flying.push_back(pick);
            }
            if (lost) continue;
            const Solver::BoardSolution solution = Solver::SolveBoard(level);
            if (!solution.order) {
                EXPECT_FALSE(solution.reason.empty());
                continue;
            }
            ++solved;
            for (const BlockData* b : *solution.order)
                EXPECT_EQ(std::count(flying.begin(), flying.end(), b), 0)
                    << "a tile in flight is in the order";
            std::string outcome = "open";
            for (BlockData* b : flying)
                Land(level, *b, [&] { outcome = "lost"; });
            ASSERT_EQ(outcome, "open") << "level " << c.level << " seed " << seed;
            EXPECT_EQ(PlayOrder(*solution.order), "won") << "level " << c.level << " seed " << seed;
            EXPECT_EQ(level.Play().BlocksNum(), 0);
            EXPECT_TRUE(level.Play().listStoreBlockData().empty());
        }
        EXPECT_GT(solved, 0) << "level " << c.level << ": no board solved";
    }
}

TEST_F(SolverTest, NoOrderComesWithItsReason) {
    // One floor of nine open tiles, three kinds of three.
    Load(OneFloorLevels(1, 9, 3));

    EXPECT_FALSE(Solver::SolveBoard(level).order);
    EXPECT_EQ(Solver::SolveBoard(level).reason, "no level is being played");

    // A tray of two never takes a third tile, so no kind can match.
    Start(1, 3, 2);
    auto refuted = Solver::SolveBoard(level);
    EXPECT_FALSE(refuted.order);
    EXPECT_EQ(refuted.reason, "no order of taps from this board wins");

    // Two kinds in a tray of two: the level is lost already.
    Start(1, 3, 2);
    BlockData* first = level.Play().listBlockData()[0];
    BlockData* other = nullptr;
    for (BlockData* b : level.Play().listBlockData())
        if (b->Type != first->Type) other = b;
    Tap(level, *first);
    Tap(level, *other);
    EXPECT_EQ(Solver::SolveBoard(level).reason, "the tray is full: the level is lost");

    // The largest shipped level on a budget of one node.
    level.Destroy();
    db = JsonLiteDB();
    LoadShipped();
    Start(level.LevelCount(), 11);
    auto budget = Solver::SolveBoard(level, 1);
    EXPECT_FALSE(budget.order);
    EXPECT_EQ(budget.reason, "no winning order within 1 nodes");
}

TEST_F(SolverTest, AWonBoardNeedsNoMoreTaps) {
    Load(OneFloorLevels(1, 9, 3));
    Start(1, 5);
    auto solution = Solver::SolveBoard(level);
    ASSERT_TRUE(solution.order);
    ASSERT_EQ(solution.order->size(), 9u);
    // The last three tapped without landing: the board is empty and their match is due.
    std::vector<BlockData*> order = *solution.order;
    ASSERT_EQ(PlayOrder({order.begin(), order.end() - 3}), "open");
    for (auto it = order.end() - 3; it != order.end(); ++it)
        Tap(level, **it);
    auto done = Solver::SolveBoard(level);
    ASSERT_TRUE(done.order) << done.reason;
    EXPECT_TRUE(done.order->empty());
}

// Each fault put into the live lists is named by the invariant check; a level played by the rules
// never is (the solved plays above check after every tap).
TEST_F(SolverTest, InvariantsNameTheFaultOfTheLiveState) {
    Load(OneFloorLevels(1, 9, 3));
    struct Case {
        const char* name;
        std::function<void(LevelModule&)> fault;
        const char* message; // a part of the answer
    };
    auto board = [](LevelModule& l) -> std::map<int, std::vector<BlockData*>>& {
        return const_cast<std::map<int, std::vector<BlockData*>>&>(l.Play().dicFloorsBlock());
    };
    const std::vector<Case> cases = {
        {"none", [](LevelModule&) {}, ""},
        {"tray over its size",
         [](LevelModule& l) {
             Tap(l, *l.Play().listBlockData()[0]);
             Tap(l, *l.Play().listBlockData()[1]);
             l.Play().maxStoreNum = 1;
         },
         "the tray holds 2 tiles, more than its 1"},
        {"a tray tile still on the board",
         [&](LevelModule& l) {
             Tap(l, *l.Play().listBlockData()[0]);
             board(l)[1].push_back(l.Play().listBlockData()[0]);
         },
         "is on the board and in the tray"},
        {"a tile on two floors' lists",
         [&](LevelModule& l) { board(l)[2].push_back(l.Play().listBlockData()[4]); }, "is listed on floor 2"},
        {"a kind changed", [](LevelModule& l) { l.Play().listBlockData()[0]->Type = BlockType::T_9; },
         "tiles over the board, the tray and the gone tiles, not a multiple of 3"},
        {"a tile gone without its match",
         [&](LevelModule& l) {
             auto& list = board(l)[1];
             list.erase(list.begin());
         },
         "gone tiles, not a multiple of 3"},
    };
    for (const Case& c : cases) {
        Start(1, 9);
        c.fault(level);
        const auto fault = CheckLevelInvariants(level);
        if (std::string(c.message).empty()) {
            EXPECT_FALSE(fault) << c.name << ": " << fault.value_or("");
        } else {
            ASSERT_TRUE(fault) << c.name;
            EXPECT_NE(fault->find(c.message), std::string::npos) << c.name << ": " << *fault;
        }
        // Leave the lists as ResetLevel expects them.
        board(level).clear();
    }
    level.ResetLevel("MainBoard", false);
    EXPECT_FALSE(CheckLevelInvariants(level)) << "no level being played";
}

} // namespace
