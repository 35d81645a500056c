#pragma once
// The colours of the look (sRGB), shared by every picture the baker draws.
#include "Raster.h"

namespace baker {

inline const Col WHITE{1, 1, 1, 1};
inline const Col FACE = Hex(0xFFF6E4), FACE_LIP = Hex(0xE2C9A0);
inline const Col WOOD = Hex(0x7A5236), SLOT = Hex(0x5E3E28);
inline const Col GREEN = Hex(0x5CC85A), GREEN_LIP = Hex(0x3E9A3C);
inline const Col BLUE = Hex(0x4AA3F0), BLUE_LIP = Hex(0x2F7CC4);
inline const Col ORANGE = Hex(0xFFA629), ORANGE_LIP = Hex(0xD9801A);
inline const Col RED = Hex(0xF25C5C), RED_LIP = Hex(0xC43C3C);
inline const Col GREY = Hex(0xBDB3A6), GREY_LIP = Hex(0x978C7F);
inline const Col BROWN = Hex(0x5A3A1A);
inline const Col GOLD = Hex(0xFFD23F), GOLD_LIP = Hex(0xE0A100);
inline const Col DOT = Hex(0xFF3B30);
inline const Col SHADOW{0, 0, 0, 0.25f};

} // namespace baker
