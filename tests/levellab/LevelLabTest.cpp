// The level lab held against the play model: the lab deals as LevelModule deals, covers as it
// covers, and a move list the lab wins (or loses) with is won (or lost) by LevelModule at the same
// tap; plus a sample of the shipped levels.
#include "Lab.h"

#include "engine/Engine.h"
#include "engine/Random.h"
#include "play/LevelModule.h"
#include "support/TestSupport.h"
#include "tables/JsonLiteDB.h"
#include "json/JToken.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace levellab;
using testing_support::TempDir;

namespace {

std::string ShippedLevels() {
    return std::string(TILETRIO_SOURCE_DIR) + "/assets/src/data/10-levels.json";
}

class LevelLabTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineOptions options;
        options.headless = true;
        options.dataDir = dir.path();
        options.seed = 7;
        Engine::Init(options);
    }
    void TearDown() override {
        model.Destroy();
        Engine::Shutdown();
    }

    void LoadTables(const std::string& text) {
        db.Load(JObject::Parse(text));
        model.Init(db, JObject::Parse("{}"), [] {});
        layouts = LayoutsOf(model);
    }
    void LoadShipped() {
        std::ifstream in(ShippedLevels(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        LoadTables(text.str());
    }
    // Starts level n in the model on the deal of `seed`.
    void Start(int n, std::uint32_t seed) {
        model.ResetLevel("MainBoard", false);
        Random::InitState(seed);
        model.InitLevel(n, PlayType::Normal);
        model.maxStoreNum = TRAY;
    }
    // Plays the lab's moves through the calls the tile view makes (tap, then the landing), checking
    // every tap is on a tile the screen would let through. Returns the outcome and the taps made.
    std::pair<Outcome, int> PlayInModel(const std::vector<int>& moves) {
        Outcome outcome = Outcome::Unknown;
        int played = 0;
        const auto& tiles = model.listBlockData();
        for (int m : moves) {
            EXPECT_NE(m, MAGIC) << "props are not replayed here";
            BlockData& tile = *tiles.at(static_cast<size_t>(m));
            const auto& floor = model.dicFloorsBlock().at(tile.Floor);
            EXPECT_NE(std::find(floor.begin(), floor.end(), &tile), floor.end()) << "tap " << played;
            EXPECT_FALSE(model.IsBeCovered(10 - tile.Floor, tile.X, tile.Y)) << "tap " << played;
            model.AddCommond(std::make_shared<BlockItemCommand>(tile));
            EXPECT_GE(model.SetStoreBlock(tile), 0) << "tap " << played;
            tile.IsFlyEnd = true;
            model.DestroyThreeBlocks(
                tile, [&] { outcome = Outcome::Loss; }, [&] { outcome = Outcome::Win; });
            ++played;
            if (outcome != Outcome::Unknown) break;
        }
        return {outcome, played};
    }
    // A careless line: never the third tile of a kind while another choice exists, kinds least
    // present in the tray first. The lab's replay tells where it ends.
    std::vector<int> CarelessLine(const Layout& layout, const std::vector<int>& kinds) {
        std::vector<int> moves;
        std::vector<int> inTray(29, 0);
        while (true) {
            int best = -1;
            for (int t = 0; t < layout.TileCount(); ++t) {
                std::vector<int> next = moves;
                next.push_back(t);
                int played = 0;
                Replay(layout, kinds, next, &played);
                if (played != static_cast<int>(next.size())) continue; // not clickable now
                const int k = kinds[static_cast<size_t>(t)];
                if (best < 0 || inTray[static_cast<size_t>(k)] <
                                    inTray[static_cast<size_t>(kinds[static_cast<size_t>(best)])])
                    best = t;
            }
            if (best < 0) return moves;
            moves.push_back(best);
            int& c = inTray[static_cast<size_t>(kinds[static_cast<size_t>(best)])];
            c = (c + 1) % 3;
            int played = 0;
            if (Replay(layout, kinds, moves, &played) != Outcome::Unknown) return moves;
        }
    }

    TempDir dir;
    JsonLiteDB db;
    LevelModule model;
    std::vector<Layout> layouts;
};

TEST_F(LevelLabTest, DealsMatchTheModelsDealForTheSameSeed) {
    LoadShipped();
    for (int n : {1, 3, 7, static_cast<int>(layouts.size())}) {
        for (std::uint32_t seed : {1u, 99u, 123456u}) {
            const Layout& layout = layouts.at(static_cast<size_t>(n - 1));
            const auto kinds = Deal(layout, seed);
            Start(n, seed);
            ASSERT_EQ(model.listBlockData().size(), kinds.size()) << "level " << n;
            for (size_t i = 0; i < kinds.size(); ++i) {
                const BlockData& b = *model.listBlockData()[i];
                ASSERT_EQ(static_cast<int>(b.Type), kinds[i])
                    << "level " << n << " seed " << seed << " tile " << i;
                ASSERT_EQ(layout.tiles[i].floor, b.Floor);
                ASSERT_EQ(layout.tiles[i].x, b.X);
                ASSERT_EQ(layout.tiles[i].y, b.Y);
            }
        }
    }
}

// Cases of the covering test's climb: which floors cover a tile and which do not.
TEST_F(LevelLabTest, CoveringFollowsTheClimbOfTheModel) {
    struct Case {
        const char* name;
        std::vector<FloorLayout> floors;
        int tile;     // index of the tested tile among the case's own tiles
        bool covered; // with every tile on the board
    };
    const std::vector<Case> cases = {
        {"floor 2 at (1,1) covers (1,1)", {{1, {{1, 1}}}, {2, {{1, 1}}}}, 0, true},
        {"floor 2 at (2,2) covers (1,1)", {{1, {{1, 1}}}, {2, {{2, 2}}}}, 0, false},
        {"floor 3 exactly over (5,5) does not cover",
         {{1, {{5, 5}}}, {2, {{9, 9}}}, {3, {{4, 4}}}},
         0,
         false},
        {"floor 4 at (3,3) covers (5,5)",
         {{1, {{5, 5}}}, {2, {{9, 9}}}, {3, {{9, 9}}}, {4, {{3, 3}}}},
         0,
         true},
        {"floor 2 at (4,4) covers (5,5)", {{1, {{5, 5}}}, {2, {{4, 4}}}}, 0, true},
        {"floor 2 at (5,6) does not cover (5,5)", {{1, {{5, 5}}}, {2, {{5, 6}}}}, 0, false},
        {"floor 6 does not cover floor 4",
         {{1, {{9, 9}}}, {2, {{9, 9}}}, {3, {{9, 9}}}, {4, {{5, 5}}}, {5, {{9, 9}}}, {6, {{4, 4}}}},
         3,
         false},
        {"floor 7 does not cover floor 4 (no climb above floor 3)",
         {{1, {{9, 9}}},
          {2, {{9, 9}}},
          {3, {{9, 9}}},
          {4, {{5, 5}}},
          {5, {{9, 9}}},
          {6, {{9, 9}}},
          {7, {{4, 4}}}},
         3,
         false},
        {"floor 6 covers floor 3 by the climb",
         {{1, {{9, 9}}}, {2, {{9, 9}}}, {3, {{5, 5}}}, {4, {{9, 9}}}, {5, {{9, 9}}}, {6, {{4, 4}}}},
         2,
         true},
        {"floor 6 covers floor 1 by two climbs",
         {{1, {{5, 5}}}, {2, {{9, 9}}}, {3, {{9, 9}}}, {4, {{9, 9}}}, {5, {{9, 9}}}, {6, {{3, 3}}}},
         0,
         true},
        {"the climb stops at the grid's far edge (x > n - 1)",
         {{1, {{9, 5}}}, {2, {{1, 1}}}, {3, {{1, 1}}}, {4, {{8, 4}}}},
         0,
         false},
    };
    for (const Case& c : cases) {
        Layout layout;
        layout.floors = c.floors;
        layout.kinds = 1;
        BuildLayout(layout);
        const Tile tested = layout.tiles.at(static_cast<size_t>(c.tile));
        // Fillers far from every case's tiles make the count a multiple of 3.
        for (int pad = 1; layout.TileCount() % 3 != 0; ++pad) {
            layout.floors[0].positions.emplace_back(9, pad);
            BuildLayout(layout);
        }
        int index = -1;
        for (int i = 0; i < layout.TileCount(); ++i) {
            const Tile& t = layout.tiles[static_cast<size_t>(i)];
            if (t.floor == tested.floor && t.x == tested.x && t.y == tested.y) index = i;
        }
        // The model's answer on the same board.
        std::ostringstream floors, blocks;
        for (size_t f = 0; f < layout.floors.size(); ++f) {
            floors << (f ? "," : "") << "[" << f + 1 << "," << layout.floors[f].floor << ",1,\"[";
            for (size_t p = 0; p < layout.floors[f].positions.size(); ++p)
                floors << (p ? "," : "") << "\\\"" << layout.floors[f].positions[p].first << ","
                       << layout.floors[f].positions[p].second << "\\\"";
            floors << "]\"]";
            blocks << (f ? "," : "") << f + 1;
        }
        model.Destroy();
        const int total = layout.TileCount();
        LoadTables(
            R"({"Level":{"Columns":["ID","Level","TotalNum","Blocks","BlockTypeNum"],"Values":[[1,1,)" +
            std::to_string(total) + R"(,")" + blocks.str() +
            R"(",1]]},"Floor":{"Columns":["ID","Floor","BlockNum","posBlock"],"Values":[)" + floors.str() +
            "]}}");
        Start(1, 5);
        ASSERT_GE(index, 0);
        const BlockData& b = *model.listBlockData().at(static_cast<size_t>(index));
        ASSERT_EQ(b.Floor, tested.floor);
        EXPECT_EQ(model.IsBeCovered(10 - b.Floor, b.X, b.Y), c.covered) << c.name << " (model)";
        EXPECT_EQ(!layout.coveredBy[static_cast<size_t>(index)].empty(), c.covered) << c.name << " (lab)";
    }
}

TEST_F(LevelLabTest, WinningMoveListsWinInTheModelAtTheLastTap) {
    LoadShipped();
    for (int n : {2, 5, 9, 12}) {
        if (n > static_cast<int>(layouts.size())) continue;
        const Layout& layout = layouts[static_cast<size_t>(n - 1)];
        int checked = 0;
        for (int d = 0; d < 30 && checked < 3; ++d) {
            const std::uint32_t seed = DealSeed(n, d);
            const auto kinds = Deal(layout, seed);
            const Result r = Solve(layout, kinds);
            if (r.outcome != Outcome::Win) continue;
            ++checked;
            ASSERT_EQ(static_cast<int>(r.moves.size()), layout.TileCount());
            EXPECT_EQ(Replay(layout, kinds, r.moves), Outcome::Win);
            Start(n, seed);
            const auto [outcome, played] = PlayInModel(r.moves);
            EXPECT_EQ(outcome, Outcome::Win) << "level " << n << " deal " << d;
            EXPECT_EQ(played, layout.TileCount()) << "level " << n << " deal " << d;
            EXPECT_EQ(model.BlocksNum(), 0);
            EXPECT_TRUE(model.listStoreBlockData().empty());
        }
        EXPECT_GT(checked, 0) << "level " << n << ": no won deal to replay";
    }
}

TEST_F(LevelLabTest, LosingLinesAndRefutedDealsAreLostInTheModel) {
    // A careless line on level 3 (4 kinds, a tray of 8) fills the tray; the model must agree move
    // for move.
    LoadShipped();
    const Layout& layout = layouts.at(2); // level 3: small, lost by a careless line
    for (int d = 0; d < 5; ++d) {
        const std::uint32_t seed = DealSeed(3, 1000 + d);
        const auto kinds = Deal(layout, seed);
        const auto line = CarelessLine(layout, kinds);
        int labPlayed = 0;
        ASSERT_EQ(Replay(layout, kinds, line, &labPlayed), Outcome::Loss) << "deal " << d;
        Start(3, seed);
        const auto [outcome, played] = PlayInModel(line);
        EXPECT_EQ(outcome, Outcome::Loss) << "deal " << d;
        EXPECT_EQ(played, labPlayed) << "deal " << d;
        EXPECT_EQ(static_cast<int>(model.listStoreBlockData().size()), TRAY);
    }

    // Deals the lab refutes: three full 3 x 3 floors of nine kinds, so the tray must hold many
    // kinds at once; some deals cannot be won, and every line played on them is lost in the model.
    std::ostringstream floors;
    floors << R"([1,1,9,"[\"1,1\",\"1,2\",\"1,3\",\"2,1\",\"2,2\",\"2,3\",\"3,1\",\"3,2\",\"3,3\"]"],)"
           << R"([2,2,9,"[\"1,1\",\"1,2\",\"1,3\",\"2,1\",\"2,2\",\"2,3\",\"3,1\",\"3,2\",\"3,3\"]"],)"
           << R"([3,3,9,"[\"1,1\",\"1,2\",\"1,3\",\"2,1\",\"2,2\",\"2,3\",\"3,1\",\"3,2\",\"3,3\"]"])";
    model.Destroy();
    LoadTables(
        R"({"Level":{"Columns":["ID","Level","TotalNum","Blocks","BlockTypeNum"],"Values":[[1,1,27,"1,2,3",9]]},)"
        R"("Floor":{"Columns":["ID","Floor","BlockNum","posBlock"],"Values":[)" +
        floors.str() + "]}}");
    const Layout& stack = layouts.at(0);
    int refuted = 0;
    for (int d = 0; d < 200 && refuted < 3; ++d) {
        const std::uint32_t seed = DealSeed(77, d);
        const auto kinds = Deal(stack, seed);
        const Result r = Solve(stack, kinds);
        ASSERT_NE(r.outcome, Outcome::Unknown);
        if (r.outcome != Outcome::Loss) continue;
        ++refuted;
        // Every line is lost: the greedy line in both, and the model's tray is full at its end.
        const auto line = CarelessLine(stack, kinds);
        int labPlayed = 0;
        ASSERT_EQ(Replay(stack, kinds, line, &labPlayed), Outcome::Loss);
        Start(1, seed);
        const auto [outcome, played] = PlayInModel(line);
        EXPECT_EQ(outcome, Outcome::Loss) << "deal " << d;
        EXPECT_EQ(played, labPlayed);
    }
    EXPECT_GT(refuted, 0) << "no refuted deal among 200 of the stacked level";
}

// A few shipped levels on a few deals: the first levels always solvable, the rest mostly.
TEST_F(LevelLabTest, ShippedLevelsSampleMeetsTheCurve) {
    LoadShipped();
    std::vector<const Layout*> sample;
    for (int n : {1, 2, 3, 10, 20, 100, 300, 500})
        if (n <= static_cast<int>(layouts.size())) sample.push_back(&layouts[static_cast<size_t>(n - 1)]);
    const auto stats = Measure(sample, 12, 4, 2000000);
    for (const LevelStats& s : stats) {
        if (s.level <= 20)
            EXPECT_EQ(s.wins, s.deals) << "level " << s.level;
        else
            EXPECT_GE(s.wins, s.deals - 3) << "level " << s.level;
        EXPECT_EQ(s.tiles % 3, 0) << "level " << s.level;
    }
}

} // namespace
