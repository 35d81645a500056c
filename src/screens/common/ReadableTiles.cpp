#include "screens/common/ReadableTiles.h"

#include "engine/PlayerPrefs.h"

#include <algorithm>

namespace ReadableTiles {

namespace {
constexpr const char* LARGE_KEY = "ReadableTiles.Large";
constexpr const char* CONTRAST_KEY = "ReadableTiles.HighContrast";
} // namespace

bool Large() {
    return PlayerPrefs::GetInt(LARGE_KEY) == 1;
}
void SetLarge(bool on) {
    PlayerPrefs::SetInt(LARGE_KEY, on ? 1 : 0);
}
bool HighContrast() {
    return PlayerPrefs::GetInt(CONTRAST_KEY) == 1;
}
void SetHighContrast(bool on) {
    PlayerPrefs::SetInt(CONTRAST_KEY, on ? 1 : 0);
}

float BoardScale(bool large, float usedWidth, float usedHeight, float boardWidth, float boardHeight) {
    if (!large || usedWidth <= 0 || usedHeight <= 0) return 1;
    const float room = std::min(boardWidth / usedWidth, boardHeight / usedHeight);
    return std::clamp(room, 1.0f, MAX_SCALE);
}

} // namespace ReadableTiles
