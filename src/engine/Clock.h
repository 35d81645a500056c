#pragma once
// Wall-clock time for the game's day logic. By default it follows the system clock and time zone.
// Tests and automation can fix it with Set; from then on it advances with the engine's real time
// (virtual when headless) and with Advance, so day changes and month ends are reproducible.
//
// "Local seconds" are the local wall-clock date and time counted as seconds since 1970-01-01
// 00:00:00 as if that were UTC: Unix seconds plus the local UTC offset at that instant.
#include <cstdint>

namespace Clock {

int64_t UnixSeconds();
int64_t UnixMilliseconds();
int64_t LocalSeconds();
int UtcOffsetSeconds();

// Fixes the clock at `unixSeconds` with a constant UTC offset.
void Set(int64_t unixSeconds, int utcOffsetSeconds);
// Moves a fixed clock on by `seconds` (may be negative); ignored (logged) on the system clock.
void Advance(double seconds);
void UseSystem();
bool IsFixed();

// Calendar arithmetic on the proleptic Gregorian calendar, no time zone involved.
struct DateTime {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0, minute = 0, second = 0;
    int dayOfWeek = 4; // 0 = Sunday
    bool operator==(const DateTime&) const = default;
};
DateTime ToDateTime(int64_t seconds);
// Out-of-range fields carry over (month 13 is January of the next year, day 0 the last day of the
// previous month, second 60 the next minute); dayOfWeek is ignored.
int64_t FromDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
int64_t FromDateTime(const DateTime& date);
int DaysInMonth(int year, int month);
bool IsLeapYear(int year);

} // namespace Clock
