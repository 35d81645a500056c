#pragma once
// Local notifications through the host: all scheduled ones are cancelled at start and whenever the
// application comes back; on pause the daily list is scheduled (it is empty: nothing fills it).
// Saves nothing.
#include "core/BaseModule.h"

#include <cstdint>
#include <string>
#include <vector>

struct NotificationTime {
    // -1: not given (Hour: the current hour; Minute, Second: 0).
    int Hour = -1;
    int Minute = -1;
    int Second = -1;
    // Not 0: that many seconds from now, the clock fields ignored.
    int AddSecond = 0;
};

struct NotificationInfo {
    std::string Title;
    std::string Message;
    NotificationTime Time;
};

class NotificationModule : public BaseModule {
  public:
    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;
    void OnApplicationPause(bool paused) override;

    void Clean();
    void Schedule(const std::string& title, const std::string& message, const NotificationTime& time,
                  bool isRepeatDay);
    // Schedules every RepeatDayMessage entry daily.
    void Register();
    // The moment of `time`, Unix milliseconds (local wall-clock fields).
    static int64_t FireTime(const NotificationTime& time);

    std::vector<NotificationInfo> RepeatDayMessage;
};
