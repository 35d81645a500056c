// ballgen [--count N] [--seed S] OUT      e.g. ballgen assets/Qz_BallGame/Level.json
// ballgen --check FILE
//
// Writes the ball-sort level file: N levels (60 by default) with ids 1..N, rising in difficulty.
// A level's solved arrangement colours the shared column and arcs of each ring's own positions;
// its difficulty grows with the confusion count (the scramble's turns, 1 to 5), the number of
// colours, and the moves the scrambles take to undo. Every level is run through the solver
// (src/ballsort/BallSolver) over all 17^ConfuNum scrambles the game can produce and refused unless
// each is solvable and none leaves it solved; the fewest moves of the easiest and of the hardest
// scramble and the mean are recorded beside the record ("MinMovesLeast", "MinMovesMost",
// "MinMovesMean"; the game reads only the five members of its records). Levels are ordered by
// confusion count, then by mean moves. --check measures an existing file the same way.
// Usage errors exit 2 (common/Cli.h), a level that fails the solver or a failed write exits 1.
#include "ballsort/BallModel.h"
#include "ballsort/BallSolver.h"
#include "common/Cli.h"
#include "engine/AtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Level {
    BallLevelEntity entity;
    BallScrambleStats stats;
    int colours = 0;
};

// The confusion count and colour count of level i (0-based) of n: a gentle start, five bands.
std::pair<int, int> Band(int i, int n) {
    double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0;
    int confusion = t < 0.07 ? 1 : t < 0.2 ? 2 : t < 0.4 ? 3 : t < 0.67 ? 4 : 5;
    int colours = std::min(BallRing::TYPE_COUNT, 2 + static_cast<int>(t * 6.0 + 0.5));
    return {confusion, std::max(colours, confusion == 1 ? 2 : 3)};
}

// Colours `count` positions in arcs of 2 to 5 of one colour each, drawn from `palette`.
std::vector<int> Arcs(int count, const std::vector<int>& palette, std::mt19937& rng) {
    std::vector<int> out;
    int previous = -1;
    while (static_cast<int>(out.size()) < count) {
        int length = std::uniform_int_distribution<int>(2, 5)(rng);
        int colour = palette[std::uniform_int_distribution<size_t>(0, palette.size() - 1)(rng)];
        if (colour == previous && palette.size() > 1) continue;
        previous = colour;
        for (int k = 0; k < length && static_cast<int>(out.size()) < count; ++k)
            out.push_back(colour);
    }
    return out;
}

BallLevelEntity Candidate(int confusion, int colours, std::mt19937& rng) {
    std::vector<int> types(BallRing::TYPE_COUNT);
    for (int t = 0; t < BallRing::TYPE_COUNT; ++t)
        types[t] = t + 1;
    std::shuffle(types.begin(), types.end(), rng);
    types.resize(colours);
    BallLevelEntity e;
    e.ConfusionNum = confusion;
    int middle = types[0];
    std::vector<int> rest(types.begin() + 1, types.end());
    if (rest.empty()) rest = types;
    const int own = BallRing::RING_SIZE - BallRing::MIDDLE_COUNT;
    std::vector<int> left = Arcs(own, rest, rng), right = Arcs(own, rest, rng);
    for (int i = 1; i <= BallRing::MIDDLE_COUNT; ++i)
        e.MiddleArrangeDict.Set(i, middle);
    for (int k = 0; k < own; ++k) {
        e.LeftArrangeDict.Set(BallRing::MIDDLE_COUNT + 1 + k, left[k]);
        e.RightArrangeDict.Set(BallRing::MIDDLE_COUNT + 1 + k, right[k]);
    }
    return e;
}

int UsedColours(const BallLevelEntity& e) {
    std::vector<bool> seen(BallRing::TYPE_COUNT + 1);
    for (AreaType a : {AreaType::Left, AreaType::Middle, AreaType::Right})
        for (const auto& [k, t] : e.Arrange(a))
            if (t >= 0 && t <= BallRing::TYPE_COUNT) seen[t] = true;
    return static_cast<int>(std::count(seen.begin(), seen.end(), true));
}

std::string Text(const ArrangeDict& d) {
    std::string s;
    for (const auto& [k, t] : d)
        s += fmt::format("{}{},{}", s.empty() ? "" : ";", k, t);
    return s;
}

std::string Write(const std::vector<Level>& levels) {
    std::string out = "[\n";
    for (size_t i = 0; i < levels.size(); ++i) {
        const Level& l = levels[i];
        out += fmt::format(
            " {{\"Id\": {}, \"ConfuNum\": {}, \"Left\": \"{}\", \"Middle\": \"{}\", \"Right\": \"{}\", "
            "\"MinMovesLeast\": {}, \"MinMovesMost\": {}, \"MinMovesMean\": {:.2f}}}{}\n",
            l.entity.Id, l.entity.ConfusionNum, Text(l.entity.LeftArrangeDict),
            Text(l.entity.MiddleArrangeDict), Text(l.entity.RightArrangeDict), l.stats.leastMoves,
            l.stats.mostMoves, l.stats.meanMoves, i + 1 < levels.size() ? "," : "");
    }
    return out + "]\n";
}

int Check(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto config = BallModel::LevelConfigFromJson(text.str(), &error);
    if (!config) {
        std::fprintf(stderr, "ballgen: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    int failures = 0;
    for (const auto& [id, entity] : BallModel::CreateLevelEntityLib(*config)) {
        auto stats = BallSolver::SolveEveryScramble(entity, &error);
        if (!stats || stats->leastMoves < 1) {
            std::fprintf(stderr, "ballgen: %s: level %d: %s\n", path.c_str(), id,
                         stats ? "a scramble leaves it solved" : error.c_str());
            ++failures;
            continue;
        }
        std::printf("level %d: confusion %d, %d colours, %lld scrambles, moves %d..%d (mean %.2f)\n", id,
                    entity.ConfusionNum, UsedColours(entity), stats->scrambles, stats->leastMoves,
                    stats->mostMoves, stats->meanMoves);
    }
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string outPath, checkPath;
    int count = 60;
    int seed = 25;
    CLI::App app{"ballgen: writes the ball-sort levels, each measured by the solver over every scramble.",
                 "ballgen"};
    app.add_option("OUT", outPath, "The level file to write")->type_name("FILE");
    app.add_option("--count", count, "How many levels")->transform(toolcli::Whole(1, 500));
    app.add_option("--seed", seed, "The generator's seed")->transform(toolcli::Whole(0));
    app.add_option("--check", checkPath, "Measure an existing level file instead")
        ->type_name("FILE")
        ->check(toolcli::ExistingFile());
    if (auto code = toolcli::Parse(app, argc, argv)) return *code;
    if (!checkPath.empty()) return Check(checkPath);
    if (outPath.empty()) return toolcli::UsageError(app, "OUT or --check is required");

    std::mt19937 rng(static_cast<uint32_t>(seed));
    std::vector<Level> levels;
    for (int i = 0; i < count; ++i) {
        auto [confusion, colours] = Band(i, count);
        // Cheap bands try several arrangements and keep the one whose scrambles take the most moves.
        int tries = confusion <= 4 ? 6 : 1;
        std::optional<Level> best;
        for (int attempt = 0; attempt < 200 && tries > 0; ++attempt) {
            Level level{Candidate(confusion, colours, rng), {}, 0};
            level.colours = UsedColours(level.entity);
            std::string error;
            auto stats = BallSolver::SolveEveryScramble(level.entity, &error);
            if (!stats) {
                std::fprintf(stderr, "ballgen: a generated level fails the solver: %s\n", error.c_str());
                return 1;
            }
            if (stats->leastMoves < 1) continue; // some scramble would start solved
            level.stats = *stats;
            --tries;
            if (!best || level.stats.meanMoves > best->stats.meanMoves) best = level;
        }
        if (!best) {
            std::fprintf(stderr, "ballgen: no arrangement fits level %d\n", i + 1);
            return 1;
        }
        levels.push_back(*best);
        std::fprintf(stderr, "level %d: confusion %d, %d colours, moves %d..%d (mean %.2f)\n", i + 1,
                     confusion, best->colours, best->stats.leastMoves, best->stats.mostMoves,
                     best->stats.meanMoves);
    }
    std::stable_sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) {
        if (a.entity.ConfusionNum != b.entity.ConfusionNum)
            return a.entity.ConfusionNum < b.entity.ConfusionNum;
        return a.stats.meanMoves + a.colours * 0.01 < b.stats.meanMoves + b.colours * 0.01;
    });
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i].entity.Id = static_cast<int>(i) + 1;
    if (!AtomicFile::Write(outPath, Write(levels))) {
        std::fprintf(stderr, "ballgen: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}
