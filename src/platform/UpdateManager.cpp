/*
 * Keeps the update settings and the current request in one shared instance and passes the check to
 * a replaceable Checker. While Init has left it disabled, CheckUpdate returns without calling the
 * listener.
 */
#include "platform/UpdateManager.h"

#include "engine/Debug.h"

UpdateManager& UpdateManager::Ins() {
    static UpdateManager instance;
    return instance;
}

void UpdateManager::Init(int versionCode, bool enable) {
    auto& m = Ins();
    m.VersionCode = versionCode;
    m.isEnable = enable;
    m.updateType = UpdateType::NoUpdate;
}

void UpdateManager::CheckUpdate(const std::string& url, const JObjectPtr& customData,
                                IUpdateListener* listener) {
    auto& m = Ins();
    if (!m.isEnable) return;
    m.CheckUpdateUrl = url;
    m.CustomData = customData;
    m.Listener = listener;
    // The checker gets only the manager, so the request is stored first.
    if (m.Checker)
        m.Checker(m);
    else if (listener)
        listener->OnError("no update service is configured");
}

void UpdateManager::GoToMainUpdate() {}

void UpdateManager::GotoPatchUpdate() {}
