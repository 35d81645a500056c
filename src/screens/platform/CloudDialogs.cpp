#include "screens/platform/CloudDialogs.h"

#include <cstdio>

#include "engine/Clock.h"
#include "engine/Debug.h"
#include "screens/common/Navigator.h"
#include "ui/ModTip.h"
#include "ui/WaitingDialog.h"

namespace CloudDialogs {

bool Open(const char* path) {
    if (!Navigator::Active()) {
        Debug::LogError(std::string(path) + ": no screen stack");
        return false;
    }
    return Navigator::Active()->OverlayWith({BACKDROP, path}) != nullptr;
}

void CloseTop(const GameObject* screen) {
    if (Navigator::Active() && Navigator::Active()->IsInTopGroup(screen)) Navigator::Active()->GoBack();
}

std::shared_ptr<UIGroup> ShowWaiting() {
    return WaitingDialog::Show();
}

void CloseWaiting(const std::shared_ptr<UIGroup>& waiting) {
    if (waiting && ModTip::Ins && ModTip::Ins->TopGroup() == waiting) ModTip::Ins->Back(true);
}

std::string TimeText(int64_t unixSeconds) {
    if (unixSeconds <= 0) return {};
    Clock::DateTime t = Clock::ToDateTime(unixSeconds + Clock::UtcOffsetSeconds());
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d/%d,%d:%02d", t.month, t.day, t.year, t.hour, t.minute);
    return text;
}

} // namespace CloudDialogs
