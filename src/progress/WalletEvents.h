#pragma once
// What the wallet (PlayerModule) raises and reads of the game-wide economy. It sits below the
// game-state module, which grants purchases through the wallet; GameModule inherits these, so they
// keep their names GameModule::PROP_COST, GameModule::EventOnRefreshCoinDiamond and
// GameModule::EventOnRefreshPropNum.
#include "events/ClientEvent.h"

struct WalletEvents {
    static constexpr int PROP_COST = 100; // coins per prop bought with coins

    // Currency displays refresh (no arguments).
    static inline ClientEvent EventOnRefreshCoinDiamond;
    // Prop counters refresh (no arguments).
    static inline ClientEvent EventOnRefreshPropNum;
};
