#pragma once
// Asks the maker's service for a newer package or resource patches. The client starts it with
// updating switched off: then every check ends at once and calls nothing back.
#include "json/JToken.h"

#include <functional>
#include <string>

enum class UpdateType { NoUpdate = 0, MainPak = 1, Patch = 2 };

class IUpdateListener {
  public:
    virtual ~IUpdateListener() = default;
    virtual void OnPassUpdate() = 0;
    virtual void OnFindMainUpdate(const std::string& info) = 0;
    virtual void OnFindPatchUpdate(const std::string& info, int64_t size) = 0;
    virtual void OnPatchDownloadProgress(const std::string& patchName, float currentProgress,
                                         int currentPatch, int totalPatch) = 0;
    virtual void OnPatchDownloadFail(const std::string& error) = 0;
    virtual void OnPatchDownloadFinish() = 0;
    virtual void OnVerifyStart() = 0;
    virtual void OnVerifyFail() = 0;
    virtual void OnVerifySuccess() = 0;
    virtual void OnError(const std::string& error) = 0;
};

class UpdateManager {
  public:
    static UpdateManager& Ins();

    static void Init(int versionCode, bool enable);
    // Off: returns at once. On: remembers the request and hands it to the checker.
    static void CheckUpdate(const std::string& url, const JObjectPtr& customData, IUpdateListener* listener);
    static void GoToMainUpdate();
    static void GotoPatchUpdate();

    // The installed patch index's version; -1 when there is none (always while updating is off).
    int PatchVersionCode() const { return -1; }

    bool isEnable = false;
    int VersionCode = 0;
    std::string CheckUpdateUrl;
    JObjectPtr CustomData;
    IUpdateListener* Listener = nullptr;
    UpdateType updateType = UpdateType::NoUpdate;

    // Performs a check when updating is on: the service client sets it (tests script it).
    std::function<void(UpdateManager&)> Checker;
};
