#include "time/SUtility.h"

#include "engine/Clock.h"
#include "engine/Time.h"

#include <cstdio>

namespace {
// Whole units toward zero, as a cast of the elapsed span would give.
int64_t Truncate(int64_t ms, int64_t unit) {
    return ms / unit;
}
} // namespace

int64_t SUtility::Stamp_TimeToStamp(const DateTime& date) {
    return Truncate(date.Milliseconds(), 1000);
}

int64_t SUtility::Stamp_TimeToDayStamp(const DateTime& date) {
    return Truncate(date.Milliseconds(), 86400000);
}

int64_t SUtility::Stamp_NowDateTime() {
    return Stamp_TimeToStamp(DateTime::Now());
}

int64_t SUtility::Stamp_NowDateDay() {
    return Stamp_TimeToDayStamp(DateTime::Now());
}

int64_t SUtility::Stamp_Today_00_00_00() {
    return Stamp_Date_00_00_00(DateTime::Now());
}

int64_t SUtility::Stamp_Today_23_59_59() {
    return Stamp_Date_00_00_00(DateTime::Now()) + 86399;
}

int64_t SUtility::Stamp_Date_00_00_00(const DateTime& date) {
    return Stamp_TimeToStamp(date.Date());
}

std::string SUtility::Kit_NumToTime(float seconds) {
    if (seconds == 0) return "";
    const int64_t t = static_cast<int64_t>(seconds);
    char buf[48];
    if (t < 3600)
        std::snprintf(buf, sizeof buf, "%02lld:%02lld", static_cast<long long>(t / 60),
                      static_cast<long long>(t % 60));
    else
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(t / 3600),
                      static_cast<long long>(t / 60 % 60), static_cast<long long>(t % 60));
    return buf;
}

std::string SUtility::Kit_NumToDay(float seconds) {
    if (seconds == 0) return "";
    const int64_t t = static_cast<int64_t>(seconds);
    const int64_t days = t / 86400;
    if (days == 0) return Kit_NumToTime(seconds);
    return std::to_string(days) + "d" + std::to_string(t % 86400 / 3600) + "h";
}

DateTime DateTimeExt::ToDateTime(int64_t stamp) {
    return DateTime::FromSeconds(stamp);
}

int64_t TimeUtil::Timestamp() {
    return Clock::UnixSeconds();
}

float RealTime::time() {
    return static_cast<float>(Time::realtimeSinceStartup());
}

float RealTime::deltaTime() {
    return static_cast<float>(Time::unscaledDeltaTime());
}
