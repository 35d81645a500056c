#pragma once
// The running client's modules as the screens reach them: null while there is no client (a screen
// may outlive a restart by a frame), and the configuration's defaults then.
#include "config/ClientConfig.h"
#include "core/Client.h"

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
inline const ClientConfig& Config() {
    static const ClientConfig defaults;
    return C() && C()->Config ? *C()->Config : defaults;
}

} // namespace ScreenModules
