#include "ballsort/BallProgress.h"

#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"

#include <climits>
#include <fmt/format.h>

int BallProgress::StoredLevel() {
    int level = PlayerPrefs::GetInt(LEVEL_KEY, 1);
    if (level < 1) {
        Debug::LogWarning(fmt::format("[BallGame] stored level {} is below 1; playing level 1", level));
        return 1;
    }
    return level;
}

void BallProgress::StoreWin(int level) {
    PlayerPrefs::SetInt(LEVEL_KEY, level < INT_MAX ? level + 1 : INT_MAX);
}

bool BallProgress::SliderGuided() {
    return PlayerPrefs::GetInt(GUIDED_SLIDER_KEY, 0) == 1;
}

void BallProgress::SetSliderGuided() {
    if (!SliderGuided()) PlayerPrefs::SetInt(GUIDED_SLIDER_KEY, 1);
}
