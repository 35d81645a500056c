/*
 * Answers the current time from one of two sources held in a shared state: the system clock, or a
 * fixed base plus the engine real time passed since that base was taken. Seconds, local time and
 * the UTC offset all derive from the millisecond reading, so they follow whichever source is
 * active. The calendar functions hold no state and turn seconds into dates and back by way of a
 * day number counted from 1970-01-01. Floor division is used throughout so that times before 1970
 * work the same way as later ones.
 */
#include "engine/Clock.h"

#include "engine/EngineInternal.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

struct ClockState {
    bool fixed = false;
    int64_t baseMs = 0;    // Unix milliseconds at `realAtBase`
    double realAtBase = 0; // engine real time when the base was taken
    int offsetSeconds = 0;
};

ClockState& ClockData() {
    static ClockState state;
    return state;
}

int64_t SystemMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Rounds down where C++ division rounds toward zero: FloorDiv(-1, 86400) is -1, not 0. FloorMod
// then stays in range for a positive divisor, so FloorMod(-1, 12) is 11.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
int64_t FloorMod(int64_t a, int64_t b) {
    return a - FloorDiv(a, b) * b;
}

// The offset in force at the given instant, not now, so daylight saving is respected. Falls back
// to 0 when the conversion fails.
int SystemOffsetAt(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff);
}

// Days since 1970-01-01 of a proleptic Gregorian date; month 1..12.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day last, so January and February belong
    // to the year before. 1970-01-01 becomes year 1969, era 4, day 135080 of the era, and 4 *
    // 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    int64_t era = FloorDiv(y, 400);
    int64_t yoe = y - era * 400;                                   // [0, 399]
    int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1; // [0, 365]
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // [0, 146096]
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil. Day 0 gives era 4, year 369 of the era and day 306 of the March-based
// year, which is 1 January 1970.
void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    int64_t era = FloorDiv(z, 146097);
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

} // namespace

namespace Clock {

int64_t UnixMilliseconds() {
    auto& c = ClockData();
    if (!c.fixed) return SystemMs();
    double elapsed = EngineDetail::Time().realtime - c.realAtBase;
    // The small addition keeps a sum that rounding left just under a whole millisecond, such as
    // 2.9999999999, from being floored to 2.
    return c.baseMs + static_cast<int64_t>(std::floor(elapsed * 1000.0 + 1e-6));
}

int64_t UnixSeconds() {
    return FloorDiv(UnixMilliseconds(), 1000);
}

int UtcOffsetSeconds() {
    auto& c = ClockData();
    return c.fixed ? c.offsetSeconds : SystemOffsetAt(UnixSeconds());
}

int64_t LocalSeconds() {
    // The instant is read once, so the seconds and the offset belong to the same moment even at a
    // daylight saving change.
    int64_t unix = UnixSeconds();
    auto& c = ClockData();
    return unix + (c.fixed ? c.offsetSeconds : SystemOffsetAt(unix));
}

void Set(int64_t unixSeconds, int utcOffsetSeconds) {
    auto& c = ClockData();
    c.fixed = true;
    c.baseMs = unixSeconds * 1000;
    // Real time passed before this call must not count, so elapsed starts at zero from here.
    c.realAtBase = EngineDetail::Time().realtime;
    c.offsetSeconds = utcOffsetSeconds;
}

void Advance(double seconds) {
    auto& c = ClockData();
    if (!c.fixed) {
        Debug::LogWarning("Clock::Advance: the clock follows the system; call Clock::Set first");
        return;
    }
    // Infinity and NaN have no millisecond value, so they leave the clock as it is.
    if (!std::isfinite(seconds)) return;
    c.baseMs += static_cast<int64_t>(std::llround(seconds * 1000.0));
}

void UseSystem() {
    ClockData() = ClockState{};
}
bool IsFixed() {
    return ClockData().fixed;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Months outside 1 to 12 carry into the year: month 14 of 2023 is February 2024, which has 29
    // days.
    int64_t y = year + FloorDiv(month - 1, 12);
    int m = static_cast<int>(FloorMod(month - 1, 12));
    return m == 1 && IsLeapYear(static_cast<int>(y)) ? 29 : DAYS[m];
}

DateTime ToDateTime(int64_t seconds) {
    // Second -1 is day -1 with 86399 seconds left, so it reads as 1969-12-31 23:59:59.
    int64_t days = FloorDiv(seconds, 86400);
    int64_t rest = seconds - days * 86400;
    DateTime d;
    int64_t y;
    CivilFromDays(days, y, d.month, d.day);
    d.year = static_cast<int>(y);
    d.hour = static_cast<int>(rest / 3600);
    d.minute = static_cast<int>(rest / 60 % 60);
    d.second = static_cast<int>(rest % 60);
    // Day 0 was a Thursday, hence the 4.
    d.dayOfWeek = static_cast<int>(FloorMod(days + 4, 7));
    return d;
}

int64_t FromDateTime(int year, int month, int day, int hour, int minute, int second) {
    int64_t y = year + FloorDiv(month - 1, 12);
    int m = static_cast<int>(FloorMod(month - 1, 12)) + 1;
    // The day is added to the first of the month, so it may be out of range: day 0 of March 2024
    // is 29 February.
    int64_t days = DaysFromCivil(y, m, 1) + (day - 1);
    return days * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
}

int64_t FromDateTime(const DateTime& d) {
    return FromDateTime(d.year, d.month, d.day, d.hour, d.minute, d.second);
}

} // namespace Clock

namespace EngineDetail {

void ClockReset() {
    Clock::UseSystem();
}

} // namespace EngineDetail
