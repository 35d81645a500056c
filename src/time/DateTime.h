#pragma once
// A wall-clock date and time without a time zone, to the millisecond: the value type of the game's
// day logic. It counts milliseconds since 1970-01-01 00:00:00 read as wall-clock values, so a local
// date and a UTC date are both just dates; which one it holds is the caller's business.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

class DateTime {
  public:
    DateTime() = default;
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);

    static DateTime FromMilliseconds(int64_t ms) { return DateTime(ms, 0); }
    static DateTime FromSeconds(int64_t s) { return DateTime(s * 1000, 0); }
    // The local date and time now, from the clock service (tests and automation can set it).
    static DateTime Now();
    // The UTC date and time now.
    static DateTime UtcNow();
    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

    int64_t Milliseconds() const { return ms; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    DayOfWeek GetDayOfWeek() const;
    int DayOfYear() const;
    // Midnight of the same day.
    DateTime Date() const;

    DateTime AddMilliseconds(int64_t n) const { return DateTime(ms + n, 0); }
    DateTime AddSeconds(double n) const { return DateTime(ms + static_cast<int64_t>(n * 1000.0), 0); }
    DateTime AddMinutes(double n) const { return AddSeconds(n * 60.0); }
    DateTime AddHours(double n) const { return AddSeconds(n * 3600.0); }
    DateTime AddDays(double n) const { return AddSeconds(n * 86400.0); }
    // Keeps the day of month where the target month has it, else its last day.
    DateTime AddMonths(int n) const;
    DateTime AddYears(int n) const { return AddMonths(n * 12); }

    // Seconds from `other` to this date (negative when this one is earlier).
    double SecondsSince(const DateTime& other) const { return (ms - other.ms) / 1000.0; }

    // "yyyy-M-d", the form dates take as keys.
    std::string ToKeyString() const;
    // The date of a key text ("yyyy-M-d"; leading zeros allowed); nullopt for any other text or a
    // day that does not exist (2023-2-29).
    static std::optional<DateTime> FromKeyString(std::string_view text);
    // "yyyy M dd" (two-digit day), the form the analytics reports give a challenge date.
    std::string ToReportString() const;
    // "yyyy-MM-dd HH:mm:ss", for logs.
    std::string ToString() const;

    auto operator<=>(const DateTime&) const = default;

  private:
    DateTime(int64_t milliseconds, int) : ms(milliseconds) {}
    int64_t ms = 0;
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);
