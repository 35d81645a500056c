#pragma once
// The mini-game's shared enumerations and the numbering of its two rings.
//
// Each ring is a closed track of RING_SIZE positions numbered 1..RING_SIZE in track order
// ("forward" is towards the next higher number, RING_SIZE is followed by 1). Positions
// 1..MIDDLE_COUNT are the column the two rings share: they carry the same numbers in both rings and
// are traversed upwards by both, so the right ring is the mirror image of the left one about that
// column. The board's geometry (screens/ballsort/BallBoardLayout) and the level checks both read
// this numbering from here.
#include <cstdint>

enum class AreaType : int32_t { Left = 0, Middle = 1, Right = 2 };
enum class FunctionType : int32_t { Operation = 0, Disply = 1 };
enum class DragStatus : int32_t { OnBeginDrag = 0, OnDrag = 1, OnEndDrag = 2 };

namespace BallRing {

constexpr int RING_SIZE = 18;
constexpr int MIDDLE_COUNT = 5;
// Ball types 1..TYPE_COUNT have a picture ("Qz_BallGame/Ball_<type>").
constexpr int TYPE_COUNT = 8;

// The area of position `index` (1-based) of the left (`ring` Left) or right ring.
constexpr AreaType AreaOf(AreaType ring, int index) {
    return index >= 1 && index <= MIDDLE_COUNT ? AreaType::Middle : ring;
}
// `index` + `steps` along a ring, in 0..RING_SIZE-1 for a 0-based `index`, whatever the sign and size
// of `steps`.
constexpr int Wrap(int index, int steps) {
    int r = (index + steps % RING_SIZE) % RING_SIZE;
    return r < 0 ? r + RING_SIZE : r;
}

} // namespace BallRing
