#pragma once
// The rings' contents: which ball stands on every position, which ring owns the shared column, the
// turns, the scramble and the win check. The game screen, the generator's solver and the benchmark
// all play through these operations; the screen only turns the answers into motion.
#include "ballsort/BallTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct BallLevelEntity;

// The arithmetic of a ball moving along its ring (0-based slots, RING_SIZE per ring).
namespace RingMath {

// The two slots a ball on slot `index` is shown between: forward (segment >= 0, direction > 0)
// index+segment and the next one; backward (segment <= 0, direction < 0) the one before
// index+segment and index+segment; otherwise its own slot twice. Both wrapped into the ring.
struct Slots {
    int from = 0, to = 0;
};
Slots Between(int index, int segment, float direction);

// The whole number of positions (signed, forward positive) a ring turns when its balls are snapped
// with these arguments: the nearer of the two slots, a fraction of exactly one half taking `to`
// (one further going forward, the nearer one going backward).
int SnapSteps(int segment, float posPercentage, float direction);

// The MoveTo / CalibratePosition arguments of a ring drag of `dy` pixels (upward positive) with
// `unit` pixels per position. A standard drag turns the ring forward when the finger goes down, a
// reversed one when it goes up.
struct DragArgs {
    int segment = 0;
    float posPercentage = 0;
    float direction = 0;
};
DragArgs ForDrag(float dy, float unit, bool reversed);

} // namespace RingMath

// What stands on the two rings' slots (a ball number or a ball type, 0 for empty); the shared
// column's slots are kept equal in both rings.
struct BallRings {
    std::array<uint8_t, BallRing::RING_SIZE> left{}, right{};

    // Turns `ring` (Left or Right) by `steps` positions, forward when positive.
    void Turn(AreaType ring, int steps);
    // The values on the 31 distinct slots packed 4 bits each (left ring, then the right ring's own).
    std::array<uint64_t, 2> Key() const;
};

class BallBoard {
  public:
    struct Ball {
        int id = 0;   // 1, 2, 3 ... in loading order
        int type = 0; // its colour
    };
    static constexpr int RING_SLOTS = BallRing::RING_SIZE;

    // Stands the balls of `level` on their solved positions, numbered in loading order: the Left
    // arrangement's entries, then the Middle ones, then the Right ones, each in arrangement order.
    // Entries naming a position outside their area are ignored (the level library refuses them).
    void Load(const BallLevelEntity& level);

    // The ball on slot `slot` (0-based) of `ring` (Left or Right); null when the slot is empty.
    const Ball* At(AreaType ring, int slot) const;
    const std::vector<Ball>& Balls() const { return balls; }

    AreaType ConnectedArea() const { return connected; }
    // Gives the shared column to `area`; Middle changes nothing else.
    void SetConnectArea(AreaType area);
    // Turns the connected ring by `steps` positions, forward when positive; nothing while Middle.
    void Turn(int steps);

    // Every ring position holds a ball of the type its arrangement names.
    bool IsSolved(const BallLevelEntity& level) const;

    // Runs scramble steps from `step` on: step s connects the left ring when s is even and the right
    // when odd and turns it forward by segment() positions (1..RING_SIZE-1). Stops after a step
    // numbered 9 modulo 10 (the caller waits a frame there) or at `num`; returns the next step.
    int ConfuseBatch(int step, int num, const std::function<int()>& segment);

    // The ring a scramble's step `step` turns.
    static AreaType ConfuseRing(int step) { return step % 2 == 1 ? AreaType::Right : AreaType::Left; }

    // What breaks the board's rules, or empty: a ball on no slot or on two, a slot holding a ball
    // that is not there, the shared column differing between the rings.
    std::string Fault() const;

    // The ball types on the slots; equal type rings are arrangements no player can tell apart.
    BallRings Types() const;

  private:
    std::vector<Ball> balls;
    BallRings slots; // index into balls + 1
    AreaType connected = AreaType::Left;
};
