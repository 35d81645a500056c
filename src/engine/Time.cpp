/*
 * Serves the engine's clock to callers by reading the shared record behind EngineDetail::Time() on
 * each call, so nothing is cached here. While its inFixed flag is set, deltaTime,
 * unscaledDeltaTime and time switch to the fixed-step values. The two setters filter their input
 * before writing to that record.
 */
#include "engine/Time.h"

#include "engine/EngineInternal.h"

#include <cmath>

namespace Time {

float deltaTime() {
    auto& t = EngineDetail::Time();
    return t.inFixed ? t.fixedDeltaTime : t.deltaTime;
}
float unscaledDeltaTime() {
    auto& t = EngineDetail::Time();
    return t.inFixed ? t.fixedDeltaTime : t.unscaledDeltaTime;
}
double time() {
    auto& t = EngineDetail::Time();
    return t.inFixed ? t.fixedTime : t.time;
}
double unscaledTime() {
    return EngineDetail::Time().unscaledTime;
}
double realtimeSinceStartup() {
    return EngineDetail::Time().realtime;
}
float timeScale() {
    return EngineDetail::Time().timeScale;
}
void SetTimeScale(float scale) {
    // NaN, infinity and negative values all become 0, which stops scaled time.
    EngineDetail::Time().timeScale = std::isfinite(scale) && scale > 0 ? scale : 0;
}
int64_t frameCount() {
    return EngineDetail::Time().frameCount;
}
float fixedDeltaTime() {
    return EngineDetail::Time().fixedDeltaTime;
}
void SetFixedDeltaTime(float seconds) {
    if (std::isfinite(seconds) && seconds > 0)
        EngineDetail::Time().fixedDeltaTime = seconds;
    else
        Debug::LogWarning("Time::SetFixedDeltaTime: " + std::to_string(seconds) +
                          " is not a positive duration");
}
double fixedTime() {
    return EngineDetail::Time().fixedTime;
}

} // namespace Time
