/*
 * Keeps host function names and ids in one table and searches it in either direction.
 * DesktopHost's GetFunc uses the search by id to tell the client which name to call.
 */
#include "platform/host/HostFunctions.h"

// Built on the first call and kept until the program ends. The names view string literals, so the
// views handed out stay valid.
const std::vector<std::pair<std::string_view, int>>& HostFunctions::Table() {
    static const std::vector<std::pair<std::string_view, int>> table = {
        {"ins", 0},
        {"setCallback", 1},
        {"reportEvent", 2},
        {"getChannelName", 3},
        {"getPkgType", 4},
        {"getDeviceID", 5},
        {"getDeviceInfo", 6},
        {"init", 10},
        {"login", 11},
        {"logout", 12},
        {"openUserCenter", 15},
        {"quit", 16},
        {"openWebView", 17},
        {"review", 18},
        {"moreGame", 19},
        {"initAds", 20},
        {"isVideoAdsReady", 21},
        {"showVideoAds", 22},
        {"showInterAds", 23},
        {"showBannerAds", 24},
        {"hideBannerAds", 25},
        {"showNativeAds", 26},
        {"hideNativeAds", 27},
        {"showFloatAds", 28},
        {"hideFloatAds", 29},
        {"initLeaderboard", 30},
        {"showLeaderboard", 31},
        {"reportLeaderboard", 32},
        {"share", 33},
        {"vibrator", 34},
        {"connectSNS", 35},
        {"localNotification", 36},
        {"cleanNotification", 37},
        {"home", 39},
        {"showBoxAds", 41},
        {"hideBoxAds", 42},
        {"cameraScan", 43},
        {"savePhoto", 44},
        {"checkCloudArchive", 45},
        {"uploadCloudArchive", 46},
        {"downloadCloudArchive", 47},
        {"updateAdsConfig", 48},
        {"queryAuthInfo", 49},
        {"fetchAppLinkData", 50},
        {"showOppoStore", 51},
        {"removeCloudArchive", 52},
        {"clearGoogleAccount", 54},
        {"openOtherApp", 55},
        {"openStore", 56},
        {"isCanShowCMP", 57},
        {"showCMP", 58},
    };
    return table;
}

// Exact, case-sensitive match: "showVideoAds" gives 22. Failure is -1 because 0 is a real id, that
// of "ins".
int HostFunctions::Id(std::string_view name) {
    for (const auto& [n, id] : Table())
        if (n == name) return id;
    return -1;
}

// The ids have gaps, so a number inside the range can still be unknown: 22 gives "showVideoAds", 7
// gives an empty name.
std::string_view HostFunctions::Name(int id) {
    for (const auto& [n, i] : Table())
        if (i == id) return n;
    return {};
}
