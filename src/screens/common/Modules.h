#pragma once
// The running client's modules as the screens reach them: null while there is no client (a screen
// may outlive a restart by a frame), and the configuration's defaults then.
#include "config/ClientConfig.h"
#include "core/Client.h"
#include "features/ActivityModule.h"
#include "features/DailyChallengeModule.h"
#include "play/LevelModule.h"

namespace ScreenModules {

inline Client* C() {
    return Client::Ins.Get();
}
inline LevelModule* Level() {
    return C() ? C()->Level : nullptr;
}
inline GameModule* Game() {
    return C() ? C()->Game : nullptr;
}
inline LuckyTurnModule* Turn() {
    return C() ? C()->LuckyTurn : nullptr;
}
// The play type of the level in play; Normal without a client.
inline PlayType PlayingType() {
    return Level() ? Level()->Play().Type() : PlayType::Normal;
}
inline DailyChallengeModule* Daily() {
    return C() ? C()->DailyChallenge : nullptr;
}
inline ActivityModule* Activity() {
    return C() ? C()->Activity : nullptr;
}
// The day of the daily challenge in play (the calendar's selected day); today without a calendar.
inline DateTime ChallengeDate() {
    return Daily() ? Daily()->selectdDate : DateTime::Now().Date();
}
inline const ClientConfig& Config() {
    static const ClientConfig defaults;
    return C() && C()->Config ? *C()->Config : defaults;
}

} // namespace ScreenModules
