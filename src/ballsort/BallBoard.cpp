#include "ballsort/BallBoard.h"

#include "ballsort/BallModel.h"

#include <cmath>
#include <fmt/format.h>

RingMath::Slots RingMath::Between(int index, int segment, float direction) {
    if (segment >= 0 && direction > 0)
        return {BallRing::Wrap(index, segment), BallRing::Wrap(index, segment + 1)};
    if (segment <= 0 && direction < 0)
        return {BallRing::Wrap(index, segment - 1), BallRing::Wrap(index, segment)};
    int own = BallRing::Wrap(index, 0);
    return {own, own};
}

int RingMath::SnapSteps(int segment, float posPercentage, float direction) {
    bool toFrom = posPercentage < 0.5f;
    if (segment >= 0 && direction > 0) return toFrom ? segment : segment + 1;
    if (segment <= 0 && direction < 0) return toFrom ? segment - 1 : segment;
    return 0;
}

RingMath::DragArgs RingMath::ForDrag(float dy, float unit, bool reversed) {
    // A reversed drag is a standard drag of the mirrored distance.
    if (reversed) dy = -dy;
    if (dy == 0 || unit <= 0) return {};
    DragArgs args;
    args.segment = -static_cast<int>(std::trunc(dy / unit));
    args.direction = -dy;
    args.posPercentage =
        dy > 0 ? std::fabs(1 - std::fmod(std::fabs(dy), unit) / unit) : std::fabs(std::fmod(dy, unit) / unit);
    return args;
}

void BallRings::Turn(AreaType ring, int steps) {
    if (ring == AreaType::Middle) return;
    auto& turning = ring == AreaType::Left ? left : right;
    auto& other = ring == AreaType::Left ? right : left;
    std::array<uint8_t, BallRing::RING_SIZE> turned{};
    for (int i = 0; i < BallRing::RING_SIZE; ++i)
        turned[BallRing::Wrap(i, steps)] = turning[i];
    turning = turned;
    for (int i = 0; i < BallRing::MIDDLE_COUNT; ++i)
        other[i] = turning[i];
}

std::array<uint64_t, 2> BallRings::Key() const {
    std::array<uint64_t, 2> key{};
    int bit = 0;
    auto push = [&](uint8_t value) {
        key[bit / 64] |= static_cast<uint64_t>(value & 0xF) << (bit % 64);
        bit += 4;
    };
    for (int i = 0; i < BallRing::RING_SIZE; ++i)
        push(left[i]);
    for (int i = BallRing::MIDDLE_COUNT; i < BallRing::RING_SIZE; ++i)
        push(right[i]);
    return key;
}

void BallBoard::Load(const BallLevelEntity& level) {
    balls.clear();
    slots = {};
    connected = AreaType::Left;
    auto place = [&](AreaType area, AreaType ring) {
        for (const auto& [index, type] : level.Arrange(area)) {
            if (index < 1 || index > RING_SLOTS || BallRing::AreaOf(ring, index) != area) continue;
            balls.push_back({static_cast<int>(balls.size()) + 1, type});
            auto number = static_cast<uint8_t>(balls.size());
            if (ring == AreaType::Left) slots.left[index - 1] = number;
            if (ring == AreaType::Right || area == AreaType::Middle) slots.right[index - 1] = number;
        }
    };
    place(AreaType::Left, AreaType::Left);
    place(AreaType::Middle, AreaType::Left);
    place(AreaType::Right, AreaType::Right);
}

const BallBoard::Ball* BallBoard::At(AreaType ring, int slot) const {
    if (slot < 0 || slot >= RING_SLOTS || ring == AreaType::Middle) return nullptr;
    uint8_t at = (ring == AreaType::Left ? slots.left : slots.right)[slot];
    return at ? &balls[at - 1] : nullptr;
}

BallRings BallBoard::Types() const {
    BallRings types;
    for (int i = 0; i < RING_SLOTS; ++i) {
        types.left[i] = slots.left[i] ? static_cast<uint8_t>(balls[slots.left[i] - 1].type) : 0;
        types.right[i] = slots.right[i] ? static_cast<uint8_t>(balls[slots.right[i] - 1].type) : 0;
    }
    return types;
}

void BallBoard::SetConnectArea(AreaType area) {
    connected = area;
}

void BallBoard::Turn(int steps) {
    slots.Turn(connected, steps);
}

bool BallBoard::IsSolved(const BallLevelEntity& level) const {
    for (AreaType ring : {AreaType::Left, AreaType::Right})
        for (int slot = 0; slot < RING_SLOTS; ++slot) {
            const Ball* ball = At(ring, slot);
            auto type = level.SolvedType(ring, slot + 1);
            if (!ball || !type || ball->type != *type) return false;
        }
    return true;
}

int BallBoard::ConfuseBatch(int step, int num, const std::function<int()>& segment) {
    for (; step < num; ++step) {
        SetConnectArea(ConfuseRing(step));
        Turn(segment());
        if (step % 10 == 9) return step + 1;
    }
    return step;
}

std::string BallBoard::Fault() const {
    std::vector<int> seen(balls.size(), 0);
    for (int i = 0; i < RING_SLOTS; ++i) {
        if (i < BallRing::MIDDLE_COUNT && slots.left[i] != slots.right[i])
            return fmt::format("shared position {} holds ball {} in the left ring, {} in the right", i + 1,
                               slots.left[i], slots.right[i]);
        for (uint8_t ball : {slots.left[i], i < BallRing::MIDDLE_COUNT ? uint8_t(0) : slots.right[i]}) {
            if (!ball) continue;
            if (ball > balls.size())
                return fmt::format("position {} holds ball {}, which does not exist", i + 1, ball);
            if (++seen[ball - 1] > 1) return fmt::format("ball {} stands on two positions", ball);
        }
    }
    for (size_t b = 0; b < seen.size(); ++b)
        if (!seen[b]) return fmt::format("ball {} stands on no position", b + 1);
    return {};
}
