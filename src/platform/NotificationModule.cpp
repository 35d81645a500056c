#include "platform/NotificationModule.h"

#include "engine/Clock.h"
#include "platform/NativeModule.h"

void NotificationModule::Init(JsonLiteDB&, const JObjectPtr&, std::function<void()> cb) {
    Clean();
    if (cb) cb();
}

void NotificationModule::OnApplicationPause(bool paused) {
    if (paused)
        Register();
    else
        Clean();
}

void NotificationModule::Clean() {
    NativeModule::CleanNotification();
}

int64_t NotificationModule::FireTime(const NotificationTime& time) {
    const int64_t nowUnix = Clock::UnixSeconds();
    if (time.AddSecond != 0) return (nowUnix + time.AddSecond) * 1000;
    const int64_t local = Clock::LocalSeconds();
    Clock::DateTime today = Clock::ToDateTime(local);
    const int hour = time.Hour == -1 ? today.hour : time.Hour;
    const int minute = time.Minute == -1 ? 0 : time.Minute;
    const int second = time.Second == -1 ? 0 : time.Second;
    const int64_t atLocal = Clock::FromDateTime(today.year, today.month, today.day, hour, minute, second);
    return (atLocal - Clock::UtcOffsetSeconds()) * 1000;
}

void NotificationModule::Schedule(const std::string& title, const std::string& message,
                                  const NotificationTime& time, bool isRepeatDay) {
    NativeModule::LocalNotification(title, message, FireTime(time), isRepeatDay);
}

void NotificationModule::Register() {
    for (const NotificationInfo& info : RepeatDayMessage)
        Schedule(info.Title, info.Message, info.Time, true);
}
