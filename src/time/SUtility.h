#pragma once
// The game's time functions. Local-time stamps count wall-clock seconds since 1970-01-01 00:00:00
// with no time-zone conversion: they are the day clock of every daily feature. True Unix time is
// `TimeUtil::Timestamp`.
#include "time/DateTime.h"

#include <cstdint>
#include <string>

class SUtility {
  public:
    static int64_t Stamp_TimeToStamp(const DateTime& date);
    static int64_t Stamp_TimeToDayStamp(const DateTime& date);
    static int64_t Stamp_NowDateTime();
    static int64_t Stamp_NowDateDay();
    static int64_t Stamp_Today_00_00_00();
    static int64_t Stamp_Today_23_59_59();
    static int64_t Stamp_Date_00_00_00(const DateTime& date);

    // "mm:ss" below an hour, else "hh:mm:ss"; "" for 0.
    static std::string Kit_NumToTime(float seconds);
    // "2d5h" from a day on, else as Kit_NumToTime; "" for 0.
    static std::string Kit_NumToDay(float seconds);
    static const struct DialogAnimation UI_DialogAnimation_1; // the dialog drop-in, ui/DialogAnimation.h
};

class DateTimeExt {
  public:
    // The inverse of Stamp_TimeToStamp.
    static DateTime ToDateTime(int64_t stamp);
};

class TimeUtil {
  public:
    // True Unix seconds (UTC) now.
    static int64_t Timestamp();
};

// Real time, unaffected by the game's time scale.
class RealTime {
  public:
    static float time();
    static float deltaTime();
};
