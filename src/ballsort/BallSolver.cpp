#include "ballsort/BallSolver.h"

#include "ballsort/BallBoard.h"
#include "ballsort/BallModel.h"

#include <fmt/format.h>
#include <unordered_map>
#include <vector>

namespace {

using Key = std::array<uint64_t, 2>;

struct TypeKeyHash {
    size_t operator()(const Key& k) const {
        return std::hash<uint64_t>()(k[0] * 0x9E3779B97F4A7C15ull ^ k[1]);
    }
};

struct Node {
    BallRings rings;
    AreaType last; // the ring the last move turned; turning it again is not a new move
};

} // namespace

std::optional<BallScrambleStats> BallSolver::SolveEveryScramble(const BallLevelEntity& level,
                                                                std::string* error) {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    if (std::string reason = BallModel::CheckLevel(level); !reason.empty()) return fail(reason);
    const int depth = level.ConfusionNum;
    if (depth > MAX_CONFUSION)
        return fail(fmt::format("\"ConfuNum\" {} is above the solver's {}", depth, MAX_CONFUSION));

    BallBoard board;
    board.Load(level);
    const BallRings solved = board.Types();

    std::unordered_map<Key, uint8_t, TypeKeyHash> distance;
    distance.reserve(depth >= 5 ? 1u << 22 : 1u << 18);
    distance[solved.Key()] = 0;
    std::vector<Node> frontier{{solved, AreaType::Middle}};
    for (int d = 1; d <= depth && !frontier.empty(); ++d) {
        std::vector<Node> next;
        for (const Node& node : frontier)
            for (AreaType ring : {AreaType::Left, AreaType::Right}) {
                if (ring == node.last) continue;
                for (int steps = 1; steps < BallRing::RING_SIZE; ++steps) {
                    Node child{node.rings, ring};
                    child.rings.Turn(ring, steps);
                    if (distance.emplace(child.rings.Key(), static_cast<uint8_t>(d)).second)
                        next.push_back(child);
                }
            }
        frontier = std::move(next);
    }

    // Every scramble, depth first: the step-th turn goes to the ring the game's scramble uses there.
    BallScrambleStats stats;
    stats.leastMoves = depth;
    long long total = 0;
    std::vector<BallRings> stack(static_cast<size_t>(depth) + 1);
    stack[0] = solved;
    bool broken = false;
    auto visit = [&](auto& self, int step) -> void {
        if (broken) return;
        if (step == depth) {
            auto it = distance.find(stack[step].Key());
            if (it == distance.end()) {
                broken = true;
                return;
            }
            int moves = it->second;
            ++stats.scrambles;
            total += moves;
            stats.leastMoves = std::min(stats.leastMoves, moves);
            stats.mostMoves = std::max(stats.mostMoves, moves);
            return;
        }
        for (int segment = 1; segment < BallRing::RING_SIZE; ++segment) {
            stack[step + 1] = stack[step];
            stack[step + 1].Turn(BallBoard::ConfuseRing(step), segment);
            self(self, step + 1);
        }
    };
    visit(visit, 0);
    if (broken) return fail(fmt::format("a scramble is not solved within {} moves", depth));
    stats.meanMoves = stats.scrambles ? static_cast<double>(total) / static_cast<double>(stats.scrambles) : 0;
    return stats;
}
