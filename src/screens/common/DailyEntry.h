#pragma once
// How the play screens reach the daily-challenge calendar without naming its screen: the features'
// screens fill these when they register; empty, a play screen simply returns to the main menu.
#include "time/DateTime.h"
#include "ui/LocalizedUtil.h"

#include <functional>
#include <string>

namespace DailyEntry {

// Opens the calendar board over whatever is shown (DailyChallengeBoard.Show(isChristmas)).
inline std::function<void(bool isChristmas)> ShowCalendar;

// After a daily level was left (the pre-level dialog closed, the pause or failure dialog's way
// home, the win screen's): the calendar again, or nothing when it is not available.
inline void ReopenCalendar() {
    if (ShowCalendar) ShowCalendar(false);
}

// The title of a challenge day: the month's name, a blank and the day ("March 5").
inline std::string DayTitle(const DateTime& day) {
    return LocalizedUtil::T("UI_DAILYCHALLENGECALENDAR_SHOWGETCROWNANIM_" + std::to_string(day.Month())) +
           " " + std::to_string(day.Day());
}

} // namespace DailyEntry
