#include "events/DateTime.h"

#include "engine/Clock.h"

#include <cstdio>

namespace {
constexpr int64_t MS_PER_DAY = 86400000;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }
} // namespace

int64_t DaysFromCivil(int year, int month, int day) {
    // Counts in 400-year eras starting on 1 March, where leap days fall at the end of the year.
    int64_t y = static_cast<int64_t>(year) - (month <= 2);
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t mp = (month + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const int64_t era = FloorDiv(days, 146097);
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
    : ms(DaysFromCivil(year, month, day) * MS_PER_DAY +
         ((hour * 60LL + minute) * 60LL + second) * 1000LL + millisecond) {}

DateTime DateTime::Now() {
    return FromMilliseconds(Clock::UnixMilliseconds() + int64_t{Clock::UtcOffsetSeconds()} * 1000);
}
DateTime DateTime::UtcNow() { return FromMilliseconds(Clock::UnixMilliseconds()); }

bool DateTime::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DateTime::DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

int DateTime::Year() const {
    int y, m, d;
    CivilFromDays(FloorDiv(ms, MS_PER_DAY), y, m, d);
    return y;
}

int DateTime::Month() const {
    int y, m, d;
    CivilFromDays(FloorDiv(ms, MS_PER_DAY), y, m, d);
    return m;
}

int DateTime::Day() const {
    int y, m, d;
    CivilFromDays(FloorDiv(ms, MS_PER_DAY), y, m, d);
    return d;
}

int DateTime::Hour() const { return static_cast<int>(FloorMod(ms, MS_PER_DAY) / 3600000); }
int DateTime::Minute() const { return static_cast<int>(FloorMod(ms, 3600000) / 60000); }
int DateTime::Second() const { return static_cast<int>(FloorMod(ms, 60000) / 1000); }
int DateTime::Millisecond() const { return static_cast<int>(FloorMod(ms, 1000)); }

DayOfWeek DateTime::GetDayOfWeek() const {
    // 1970-01-01 was a Thursday.
    return static_cast<DayOfWeek>(FloorMod(FloorDiv(ms, MS_PER_DAY) + 4, 7));
}

int DateTime::DayOfYear() const {
    const int64_t days = FloorDiv(ms, MS_PER_DAY);
    // The added 1 makes 1 January day 1.
    return static_cast<int>(days - DaysFromCivil(Year(), 1, 1)) + 1;
}

DateTime DateTime::Date() const { return DateTime(FloorDiv(ms, MS_PER_DAY) * MS_PER_DAY, 0); }

DateTime DateTime::AddMonths(int n) const {
    int y, m, d;
    CivilFromDays(FloorDiv(ms, MS_PER_DAY), y, m, d);
    // Months are counted from year 0 with January as 0, so year borders need no special case:
    // January 2023 minus one month is 24275, which splits into 2022 and 11, December.
    int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + n;
    int ny = static_cast<int>(FloorDiv(total, 12));
    int nm = static_cast<int>(FloorMod(total, 12)) + 1;
    // 31 January 2023 plus one month becomes 28 February.
    int nd = d < DaysInMonth(ny, nm) ? d : DaysInMonth(ny, nm);
    return DateTime(DaysFromCivil(ny, nm, nd) * MS_PER_DAY + FloorMod(ms, MS_PER_DAY), 0);
}

std::string DateTime::ToKeyString() const {
    return std::to_string(Year()) + "-" + std::to_string(Month()) + "-" + std::to_string(Day());
}

std::string DateTime::ToString() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(),
                  Second());
    return buf;
}
