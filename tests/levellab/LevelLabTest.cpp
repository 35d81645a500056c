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
#include <set>
#include <sstream>

using namespace levellab;
using testing_support::TempDir;

namespace {

// Built on the source directory macro, so the tests read the shipped table whatever directory they
// are run from.
std::string ShippedLevels() {
    return std::string(TILETRIO_SOURCE_DIR) + "/assets/src/data/10-levels.json";
}

class LevelLabTest : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::StartHeadlessEngine(dir.path()); }
    void TearDown() override {
        // The model is torn down while the engine that SetUp started is still running; Shutdown
        // comes last.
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
        model.Play().maxStoreNum = TRAY;
    }
    // Plays the lab's moves through the calls the tile view makes (tap, then the landing), checking
    // every tap is on a tile the screen would let through. Returns the outcome and the taps made.
    std::pair<Outcome, int> PlayInModel(const std::vector<int>& moves) {
        Outcome outcome = Outcome::Unknown;
        int played = 0;
        const auto& tiles = model.Play().listBlockData();
        for (int m : moves) {
            EXPECT_NE(m, MAGIC) << "props are not replayed here";
            BlockData& tile = *tiles.at(static_cast<size_t>(m));
            const auto& floor = model.Play().dicFloorsBlock().at(tile.Floor);
            EXPECT_NE(std::find(floor.begin(), floor.end(), &tile), floor.end()) << "tap " << played;
            EXPECT_FALSE(model.Play().IsBeCovered(10 - tile.Floor, tile.X, tile.Y)) << "tap " << played;
            EXPECT_TRUE(model.Play().Tap(tile)) << "tap " << played;
            const LevelPlay::LevelEnd end = model.Play().Land(tile).end;
            if (end != LevelPlay::LevelEnd::None)
                outcome = end == LevelPlay::LevelEnd::Won ? Outcome::Win : Outcome::Loss;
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
            ASSERT_EQ(model.Play().listBlockData().size(), kinds.size()) << "level " << n;
            for (size_t i = 0; i < kinds.size(); ++i) {
                const BlockData& b = *model.Play().listBlockData()[i];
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
        const BlockData& b = *model.Play().listBlockData().at(static_cast<size_t>(index));
        ASSERT_EQ(b.Floor, tested.floor);
        EXPECT_EQ(model.Play().IsBeCovered(10 - b.Floor, b.X, b.Y), c.covered) << c.name << " (model)";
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
            EXPECT_EQ(model.Play().BlocksNum(), 0);
            EXPECT_TRUE(model.Play().listStoreBlockData().empty());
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
        EXPECT_EQ(static_cast<int>(model.Play().listStoreBlockData().size()), TRAY);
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
    // The pointers refer to elements of `layouts`, so no tables may be loaded until Measure is
    // done. Level numbers beyond the table are left out, which keeps the test usable with a
    // shorter table.
    for (int n : {1, 2, 3, 10, 20, 100, 300, 500})
        if (n <= static_cast<int>(layouts.size())) sample.push_back(&layouts[static_cast<size_t>(n - 1)]);
    MeasureOptions options;
    options.deals = 12;
    options.jobs = 4;
    // Only the solver's results are checked here, so the player's games are not measured.
    options.person = false;
    for (const LevelStats& s : Measure(sample, options)) {
        // Up to level 20 all 12 deals must be won; later levels may miss three, so 9 of 12 is
        // enough.
        if (s.level <= 20)
            EXPECT_EQ(s.wins, s.deals) << "level " << s.level;
        else
            EXPECT_GE(s.wins, s.deals - 3) << "level " << s.level;
        EXPECT_EQ(s.tiles % 3, 0) << "level " << s.level;
    }
}

// ---- the player model ----

// The player's games replayed through LevelModule: every tap is on a tile the screen lets through,
// an undo takes back the tile the player meant, the magic takes the tiles Prop_Magic chooses, and
// the game ends as the player's did.
TEST_F(LevelLabTest, PlayerModelPlaysByTheRulesOfTheModel) {
    LoadShipped();
    int undos = 0, magics = 0, games = 0;
    for (int n : {5, 12, 30, 60, 150, 300}) {
        if (n > static_cast<int>(layouts.size())) continue;
        const Layout& layout = layouts[static_cast<size_t>(n - 1)];
        const Sight sight = SightOf(layout);
        for (int d = 0; d < 6; ++d) {
            const std::uint32_t seed = DealSeed(n, d);
            const auto kinds = Deal(layout, seed);
            std::vector<int> moves;
            const PlayerGame game = PlayAsPerson(layout, sight, kinds, seed, {3, 3, 0}, TRAY, &moves);
            Start(n, seed);
            const auto& tiles = model.Play().listBlockData();
            Outcome outcome = Outcome::Unknown;
            auto tap = [&](BlockData& tile, bool byMagic) {
                const auto& floor = model.Play().dicFloorsBlock().at(tile.Floor);
                ASSERT_NE(std::find(floor.begin(), floor.end(), &tile), floor.end())
                    << "level " << n << " deal " << d;
                if (!byMagic) {
                    ASSERT_FALSE(model.Play().IsBeCovered(10 - tile.Floor, tile.X, tile.Y)) << "level " << n;
                }
                ASSERT_TRUE(model.Play().Tap(tile));
                const LevelPlay::LandAnswer answer = model.Play().Land(tile);
                if (answer.end != LevelPlay::LevelEnd::None)
                    outcome = answer.end == LevelPlay::LevelEnd::Won ? Outcome::Win : Outcome::Loss;
                // A matched tile's view goes, and its undo record with it.
                const auto& landed = answer.matched;
                if (!answer.Matched()) return;
                for (BlockData* gone : landed)
                    for (const auto& c : model.Play().listBlockItemCommand())
                        if (c->Data == gone) {
                            model.Play().RemoveCommond(c.get());
                            break;
                        }
            };
            for (size_t m = 0; m < moves.size() && outcome == Outcome::Unknown; ++m) {
                if (moves[m] >= 0) {
                    tap(*tiles.at(static_cast<size_t>(moves[m])), false);
                } else if (moves[m] == UNDO) {
                    ++undos;
                    const auto undone = model.Play().Prop_Revoke(true);
                    ASSERT_NE(undone, nullptr) << "level " << n << " deal " << d;
                    model.Play().RevokeArrived(*undone->Data); // back in its place before the next tap
                } else {
                    ASSERT_EQ(moves[m], MAGIC);
                    ++magics;
                    const int count = moves.at(++m);
                    auto chosen = model.Play().Prop_Magic();
                    ASSERT_TRUE(chosen.has_value()) << "level " << n << " deal " << d;
                    ASSERT_EQ(static_cast<int>(chosen->size()), count);
                    for (int t = 0; t < count; ++t) {
                        ASSERT_EQ((*chosen)[static_cast<size_t>(t)],
                                  tiles.at(static_cast<size_t>(moves.at(++m))))
                            << "level " << n << " deal " << d;
                        tap(*(*chosen)[static_cast<size_t>(t)], true);
                    }
                }
            }
            ++games;
            EXPECT_EQ(outcome, game.won ? Outcome::Win : Outcome::Loss) << "level " << n << " deal " << d;
        }
    }
    EXPECT_EQ(games, 36);
    EXPECT_GT(undos, 0) << "no undo was replayed";
    EXPECT_GT(magics, 0) << "no magic was replayed";
}

// The player decides on what the screen shows: two tiles it cannot make out may trade kinds without
// changing its moves up to the moment one of them shows.
TEST_F(LevelLabTest, PlayerModelSeesOnlyWhatTheScreenShows) {
    LoadShipped();
    const Layout& layout = layouts.at(59);
    const Sight sight = SightOf(layout);
    // Tiles no more than one quarter of which shows at the start.
    std::vector<int> hidden;
    for (int i = 0; i < layout.TileCount(); ++i) {
        int quarters = 0;
        for (const Sight::Over& o : sight.hiddenBy[static_cast<size_t>(i)])
            quarters |= o.quarters;
        // Each bit is one hidden quarter, so 1, 2 and 4 from three tiles join to 7, which has
        // three bits set. The `coveredBy` test is needed as well: a tile exactly two floors up
        // hides all four quarters without covering, so a tile can be out of sight and still be
        // open to a tap.
        if (!layout.coveredBy[static_cast<size_t>(i)].empty() &&
            __builtin_popcount(static_cast<unsigned>(quarters)) >= 3)
            hidden.push_back(i);
    }
    ASSERT_GE(hidden.size(), 2u);
    int compared = 0;
    for (int d = 0; d < 20; ++d) {
        const std::uint32_t seed = DealSeed(60, d);
        auto kinds = Deal(layout, seed);
        std::vector<int> moves;
        const PlayerGame first = PlayAsPerson(layout, sight, kinds, seed, {}, TRAY, &moves);
        std::vector<int> again;
        // Settles first that the player is repeatable for a seed; without that, a difference after
        // the swap could not be put down to the swap.
        EXPECT_EQ(PlayAsPerson(layout, sight, kinds, seed, {}, TRAY, &again).won, first.won);
        EXPECT_EQ(again, moves) << "the same seed plays the same game";
        // Two hidden tiles of different kinds.
        int a = hidden[0], b = -1;
        for (int h : hidden)
            if (kinds[static_cast<size_t>(h)] != kinds[static_cast<size_t>(a)]) b = h;
        // Happens when all hidden tiles share the kind of the first one: swapping equals would
        // change nothing, so the deal is not counted.
        if (b < 0) continue;
        std::swap(kinds[static_cast<size_t>(a)], kinds[static_cast<size_t>(b)]);
        std::vector<int> swapped;
        PlayAsPerson(layout, sight, kinds, seed, {}, TRAY, &swapped);
        // The first tap after which a or b is made out: up to there the games agree.
        ASSERT_FALSE(moves.empty());
        // Only the first move is compared, because no tap precedes it that could have brought
        // either swapped tile into view.
        EXPECT_EQ(swapped.front(), moves.front()) << "deal " << d;
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

TEST_F(LevelLabTest, SightMarksTheQuartersOfATileThatTilesAboveHide) {
    struct Case {
        const char* name;
        std::pair<int, int> above; // position on the floor above `floor`
        int floor;                 // 2: one floor up; 3: two floors up
        std::uint8_t quarters;     // of the floor-1 tile at (5, 5)
    };
    // Positions read as (down, across), and the bits are 1 top left, 2 top right, 4 bottom left
    // and 8 bottom right. With each floor half a tile further down and right, the same position
    // one floor up hides the bottom right quarter, and (4,4) two floors up lands squarely on
    // (5,5), giving 1 + 2 + 4 + 8 = 15.
    const std::vector<Case> cases = {
        {"up-left one floor up: top left", {4, 4}, 2, 1},
        {"up one floor up: top right", {4, 5}, 2, 2},
        {"left one floor up: bottom left", {5, 4}, 2, 4},
        {"same place one floor up: bottom right", {5, 5}, 2, 8},
        {"two floors up, exactly over it: all", {4, 4}, 3, 15},
        {"two floors up, beside: none", {4, 5}, 3, 0},
    };
    for (const Case& c : cases) {
        Layout layout;
        // The tested tile comes first, which makes it index 0 in `hiddenBy`. The other tiles are
        // too far away to hide any part of it, so only the case's own tile counts.
        layout.floors = {{1, {{5, 5}, {1, 1}, {9, 9}}}, {2, {{1, 1}, {8, 8}, {1, 8}}}};
        if (c.floor == 2)
            layout.floors[1].positions.push_back(c.above);
        else
            layout.floors.push_back({3, {c.above}});
        BuildLayout(layout);
        const Sight sight = SightOf(layout);
        std::uint8_t quarters = 0;
        for (const Sight::Over& o : sight.hiddenBy[0])
            quarters |= o.quarters;
        EXPECT_EQ(quarters, c.quarters) << c.name;
    }
}

TEST(PlayerProps, TypicalHoldingsFollowTheUnlockLevels) {
    const PropUnlocks unlocks{3, 5, 8};
    struct Case {
        int level;
        HeldProps held;
    };
    // A prop is absent before its unlock level, comes as FREE_USES on that level, then counts two
    // up to level 30 and one from level 31. The cases at 30 and 31 pin that step.
    const std::vector<Case> cases = {
        {2, {0, 0, 0}},         {3, {FREE_USES, 0, 0}}, {4, {2, 0, 0}},  {5, {2, FREE_USES, 0}},
        {8, {2, 2, FREE_USES}}, {30, {2, 2, 2}},        {31, {1, 1, 1}}, {500, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const HeldProps h = TypicalProps(c.level, unlocks);
        EXPECT_EQ(std::tie(h.undo, h.magic, h.shuffle), std::tie(c.held.undo, c.held.magic, c.held.shuffle))
            << "level " << c.level;
    }
    EXPECT_FALSE(UnlockedHere(4, unlocks).Any());
    EXPECT_EQ(UnlockedHere(8, unlocks).shuffle, FREE_USES);
    EXPECT_EQ(UnlockedHere(8, unlocks).magic, 0);
    // Ties the numbers used in these tests to the configured unlock levels: if the configuration
    // changes, this fails and the literal 3, 5, 8 here and below need to follow.
    const PropUnlocks configured = ConfiguredUnlocks();
    EXPECT_EQ(std::tie(configured.undo, configured.magic, configured.shuffle),
              std::tie(unlocks.undo, unlocks.magic, unlocks.shuffle));
}

// ---- the target curve ----

LevelStats Stats(int level, double person, double props, double solver = 1.0, int unlockWins = -1) {
    LevelStats s;
    s.level = level;
    s.deals = 200;
    // Rates become counts out of 200 deals, and adding 0.5 rounds to the nearest: 0.85 gives 170
    // and not 169 when the product falls just short. `unlockWins` is passed as a count, not a
    // rate.
    s.wins = static_cast<int>(solver * 200 + 0.5);
    s.losses = 200 - s.wins;
    s.personWins = static_cast<int>(person * 200 + 0.5);
    s.propWins = static_cast<int>(props * 200 + 0.5);
    s.unlockWins = unlockWins;
    s.tiles = 30 + level;
    s.kinds = 5 + level / 10;
    return s;
}

TEST(CurveProblems, NameEachRuleALevelBreaks) {
    struct Case {
        const char* name;
        std::vector<LevelStats> stats;
        std::vector<const char*> problems; // each a part of one problem named; none: on the curve
    };
    // Levels first..last, each in the middle of its band.
    auto curve = [](int first, int last) {
        std::vector<LevelStats> levels;
        for (int n = first; n <= last; ++n) {
            const Band band = TargetBand(n);
            levels.push_back(Stats(n, std::round((band.low + band.high) * 100) / 200, 0.9));
        }
        return levels;
    };
    // A saw-tooth ten without a peak: the fifth level as hard as the one after it, the tenth only
    // 14 points harder than the level after the ten (which leaves that level's band).
    std::vector<LevelStats> flat = curve(41, 51);
    flat[4].personWins = 119;  // level 45 at 59.5%, the top of its band
    flat[5].personWins = 120;  // level 46 at 60%, the bottom of its band
    flat[9].personWins = 80;   // level 50 at 40%, the top of its band
    flat[10].personWins = 108; // level 51 at 54%
    const std::vector<Case> cases = {
        {"a ten with its peak", curve(41, 51), {}},
        {"a ten without a peak",
         flat,
         {"level 51: the player wins 54.0% without props, outside its band 69.7% to 99.7%",
          "levels 41 to 50: no level is followed by one at least 15 points easier"}},
        {"the on-ramp's stretch, easy throughout and without peaks", curve(21, 41), {}},
        {"an on-ramp level as hard as a step",
         {Stats(33, 0.70, 1.0)},
         {"level 33: the player wins 70.0% without props, outside its band 92.3% to 100.0%"}},
        {"a step too easy",
         {Stats(43, 0.95, 1.0)},
         {"level 43: the player wins 95.0% without props, outside"}},
        {"an early level lost often",
         {Stats(12, 0.85, 1.0)},
         {"level 12: the player wins 85.0% without props"}},
        {"a wall",
         {Stats(50, 0.05, 0.6)},
         {"level 50: the player wins 5.0% without props, outside", "level 50: the player wins 5.0% without "
                                                                   "props, below 10%"}},
        {"props do not save it",
         {Stats(50, 0.2, 0.45)},
         {"level 50: the player wins 45.0% with props, below 50%"}},
        {"unsolvable deals",
         {Stats(48, 0.5, 0.8, 0.85)},
         {"level 48: the solver wins 85.0% of the deals, below 90%"}},
        {"an unlock level with nothing to do",
         {Stats(3, 1.0, 1.0, 1.0, 200)},
         {"level 3: undo unlocks here, but"}},
        {"an unlock level the prop does not help",
         {Stats(5, 0.9, 0.9, 1.0, 182)},
         {"it wins back only 1.0%"}},
        {"an unlock level the prop helps", {Stats(8, 0.92, 0.98, 1.0, 196)}, {}},
    };
    for (const Case& c : cases) {
        const auto problems = CurveProblems(c.stats, 0, {3, 5, 8});
        std::string all;
        for (const std::string& p : problems)
            all += "\n  " + p;
        ASSERT_EQ(problems.size(), c.problems.size()) << c.name << ":" << all;
        for (const char* wanted : c.problems)
            EXPECT_TRUE(
                std::any_of(problems.begin(), problems.end(),
                            [&](const std::string& p) { return p.find(wanted) != std::string::npos; }))
                << c.name << ": no problem names '" << wanted << "':" << all;
    }
    // Slack forgives a measurement on few deals.
    EXPECT_TRUE(CurveProblems({Stats(12, 0.87, 1.0)}, 0.05, {3, 5, 8}).empty());
}

// The on-ramp: the novice's mean over each of its bands measured whole, each band on its own.
TEST(OnRampProblems, NameTheBandTheNoviceFallsShortOn) {
    auto ramp = [](double first, double second) {
        std::vector<LevelStats> levels;
        for (int n = 22; n <= 40; ++n) {
            LevelStats s = Stats(n, 1.0, 1.0);
            s.noviceWins = static_cast<int>((n <= 30 ? first : second) * 200 + 0.5);
            levels.push_back(s);
        }
        return levels;
    };
    EXPECT_TRUE(OnRampProblems(ramp(0.26, 0.11)).empty());
    const auto low = OnRampProblems(ramp(0.24, 0.30));
    ASSERT_EQ(low.size(), 1u);
    EXPECT_EQ(low[0], "levels 22 to 30: the novice wins 24.0% on average, below 25.0%");
    const auto both = OnRampProblems(ramp(0.0, 0.095));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_NE(both[1].find("levels 31 to 40: the novice wins 9.5%"), std::string::npos);
    // A band not measured whole is not judged.
    auto part = ramp(0.0, 0.0);
    part.erase(part.begin());
    EXPECT_EQ(OnRampProblems(part).size(), 1u);
}

TEST(DailyChallenge, LevelsAreRewrittenInPlaceAndOnlyThere) {
    // The spacing after the commas differs on purpose between rows, and a second table has its own
    // `Values`: the rewrite has to keep the first as it is and leave the second alone.
    const std::string text =
        "{\n  \"Challenge\": {\n    \"Columns\": [\"ID\", \"LevelID\"],\n    \"Values\": [\n"
        "      [10101, 10],\n      [10102,47],\n      [10103, 84]\n    ]\n  },\n"
        "  \"MonthReward\": {\"Values\": [[1, 2]]}\n}\n";
    EXPECT_EQ(ChallengeLevelsOf(text), (std::vector<int>{10, 47, 84}));
    const std::string out = WithChallengeLevels(text, {120, 7, 33});
    EXPECT_EQ(ChallengeLevelsOf(out), (std::vector<int>{120, 7, 33}));
    std::string expected = text;
    // The offsets skip the ID and separator: 7 characters for `10101, ` and 6 for `10102,`. Each
    // search runs on the text as already edited, so replacing 10 by the longer 120 does not upset
    // the later ones.
    expected.replace(expected.find("10101, 10]") + 7, 2, "120");
    expected.replace(expected.find("10102,47]") + 6, 2, "7");
    expected.replace(expected.find("10103, 84]") + 7, 2, "33");
    EXPECT_EQ(out, expected);
    // The number of levels must match the number of rows, and a text without the Challenge table
    // is refused too, rather than returned unchanged.
    EXPECT_THROW(WithChallengeLevels(text, {1, 2}), std::runtime_error);
    EXPECT_THROW(WithChallengeLevels("{\"Level\": {}}", {1}), std::runtime_error);

    // The days draw on the medium levels only, each of them used.
    std::vector<LevelStats> stats = {Stats(5, 0.6, 0.9),  Stats(20, 0.6, 0.9), Stats(30, 0.95, 1.0),
                                     Stats(40, 0.2, 0.6), Stats(50, 0.7, 0.9), Stats(250, 0.6, 0.9)};
    // Only levels 20 and 50 qualify. Level 30 is won too often at 95% and level 40 too rarely at
    // 20%, while 5 and 250 drop out although their rates equal those of level 20, so the level
    // number counts too. Ten days from two levels means repeats are allowed.
    const auto days = ChallengeLevels(stats, 10, {3, 5, 8});
    ASSERT_EQ(days.size(), 10u);
    for (int level : days)
        EXPECT_TRUE(level == 20 || level == 50) << level;
    EXPECT_NE(std::find(days.begin(), days.end(), 20), days.end());
    EXPECT_NE(std::find(days.begin(), days.end(), 50), days.end());
}

} // namespace

// The novice's order of rules on small boards: a completing tile before a pairing one, a pairing one
// before a kind with two free copies, that before a single; among singles the tile that frees most,
// and only there.
TEST(Novice, TakesTheFirstRuleThatATileMeets) {
    struct Case {
        const char* name;
        std::vector<int> kinds; // of the tiles (1, 1), (1, 3), (1, 5), (1, 7) of floor 1
        std::vector<int> tray;  // count per kind
        std::vector<int> tiles; // the tiles it may take
        NoviceRule rule;
    };
    const std::vector<Case> cases = {
        {"completes a triple over pairing", {2, 1, 3, 3}, {0, 2, 1}, {1}, NoviceRule::Complete},
        {"pairs a tray tile over two free copies", {3, 3, 2, 4}, {0, 0, 1}, {2}, NoviceRule::Pair},
        {"two free copies over a single", {4, 3, 5, 3}, {}, {1, 3}, NoviceRule::TwoFree},
        {"a single when nothing else", {1, 2, 3, 4}, {}, {0, 1, 2, 3}, NoviceRule::FreesMost},
    };
    Layout flat;
    flat.floors = {{1, {{1, 1}, {1, 3}, {1, 5}, {1, 7}}}};
    BuildLayout(flat);
    for (const Case& c : cases) {
        std::vector<int> tray = c.tray;
        tray.resize(29, 0);
        for (std::uint64_t pick = 0; pick < 8; ++pick) {
            const NoviceChoice choice =
                ChooseAsNovice(flat, c.kinds, std::vector<std::uint8_t>(4, 1), tray, pick);
            EXPECT_EQ(choice.rule, c.rule) << c.name;
            EXPECT_NE(std::find(c.tiles.begin(), c.tiles.end(), choice.tile), c.tiles.end()) << c.name;
        }
    }
    // Among singles, the tile that frees one: the top tile over (1, 1), not the free (5, 5).
    Layout stacked;
    stacked.floors = {{1, {{1, 1}, {5, 5}}}, {2, {{1, 1}}}};
    BuildLayout(stacked);
    ASSERT_EQ(stacked.coveredBy[0], std::vector<int>{2});
    const std::vector<int> none(29, 0);
    for (std::uint64_t pick = 0; pick < 8; ++pick)
        EXPECT_EQ(ChooseAsNovice(stacked, {1, 2, 3}, {1, 1, 1}, none, pick).tile, 2);
    // Within the first three rules what a tap frees does not count: of the two free copies of kind 1,
    // the top tile (it frees (1, 1)) and the free (5, 5) are each taken on some seeds.
    std::set<int> taken;
    for (std::uint64_t pick = 0; pick < 32; ++pick) {
        const NoviceChoice choice = ChooseAsNovice(stacked, {3, 1, 1}, {1, 1, 1}, none, pick);
        EXPECT_EQ(choice.rule, NoviceRule::TwoFree);
        taken.insert(choice.tile);
    }
    EXPECT_EQ(taken, (std::set<int>{1, 2}));
    // A whole game: three of a kind free on one floor, won in three taps; a full tray loses.
    Layout three;
    three.floors = {{1, {{1, 1}, {1, 3}, {1, 5}}}};
    BuildLayout(three);
    std::vector<int> moves;
    const PlayerGame won = PlayAsNovice(three, {1, 1, 1}, 7, TRAY, &moves);
    EXPECT_TRUE(won.won);
    EXPECT_EQ(moves.size(), 3u);
    EXPECT_FALSE(PlayAsNovice(flat, {1, 2, 3, 4}, 7, 3).won) << "a tray of 3 fills with singles";
}
