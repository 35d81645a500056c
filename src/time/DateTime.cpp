#include "time/DateTime.h"

#include "engine/Clock.h"

#include <cstdio>

namespace {
constexpr int64_t MS_PER_DAY = 86400000;

int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
int64_t FloorMod(int64_t a, int64_t b) {
    return a - FloorDiv(a, b) * b;
}
} // namespace

int64_t DaysFromCivil(int year, int month, int day) {
    return Clock::FromDateTime(year, month, day) / 86400;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    Clock::DateTime date = Clock::ToDateTime(days * 86400);
    year = date.year;
    month = date.month;
    day = date.day;
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
    : ms(DaysFromCivil(year, month, day) * MS_PER_DAY + ((hour * 60LL + minute) * 60LL + second) * 1000LL +
         millisecond) {}

DateTime DateTime::Now() {
    return FromMilliseconds(Clock::UnixMilliseconds() + int64_t{Clock::UtcOffsetSeconds()} * 1000);
}
DateTime DateTime::UtcNow() {
    return FromMilliseconds(Clock::UnixMilliseconds());
}

bool DateTime::IsLeapYear(int year) {
    return Clock::IsLeapYear(year);
}

int DateTime::DaysInMonth(int year, int month) {
    return Clock::DaysInMonth(year, month);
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

int DateTime::Hour() const {
    return static_cast<int>(FloorMod(ms, MS_PER_DAY) / 3600000);
}
int DateTime::Minute() const {
    return static_cast<int>(FloorMod(ms, 3600000) / 60000);
}
int DateTime::Second() const {
    return static_cast<int>(FloorMod(ms, 60000) / 1000);
}
int DateTime::Millisecond() const {
    return static_cast<int>(FloorMod(ms, 1000));
}

DayOfWeek DateTime::GetDayOfWeek() const {
    // 1970-01-01 was a Thursday.
    return static_cast<DayOfWeek>(FloorMod(FloorDiv(ms, MS_PER_DAY) + 4, 7));
}

int DateTime::DayOfYear() const {
    const int64_t days = FloorDiv(ms, MS_PER_DAY);
    return static_cast<int>(days - DaysFromCivil(Year(), 1, 1)) + 1;
}

DateTime DateTime::Date() const {
    return DateTime(FloorDiv(ms, MS_PER_DAY) * MS_PER_DAY, 0);
}

DateTime DateTime::AddMonths(int n) const {
    int y, m, d;
    CivilFromDays(FloorDiv(ms, MS_PER_DAY), y, m, d);
    int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + n;
    int ny = static_cast<int>(FloorDiv(total, 12));
    int nm = static_cast<int>(FloorMod(total, 12)) + 1;
    int nd = d < DaysInMonth(ny, nm) ? d : DaysInMonth(ny, nm);
    return DateTime(DaysFromCivil(ny, nm, nd) * MS_PER_DAY + FloorMod(ms, MS_PER_DAY), 0);
}

std::string DateTime::ToKeyString() const {
    return std::to_string(Year()) + "-" + std::to_string(Month()) + "-" + std::to_string(Day());
}

std::optional<DateTime> DateTime::FromKeyString(std::string_view text) {
    int parts[3] = {0, 0, 0};
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != '-') return std::nullopt;
            ++pos;
        }
        const size_t begin = pos;
        while (pos < text.size() && pos - begin < 5 && text[pos] >= '0' && text[pos] <= '9')
            parts[i] = parts[i] * 10 + (text[pos++] - '0');
        if (pos == begin) return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;
    const int year = parts[0], month = parts[1], day = parts[2];
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    return DateTime(year, month, day);
}

std::string DateTime::ToReportString() const {
    const int day = Day();
    return std::to_string(Year()) + " " + std::to_string(Month()) + " " + (day < 10 ? "0" : "") +
           std::to_string(day);
}

std::string DateTime::ToString() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(),
                  Second());
    return buf;
}
