#pragma once
// The entry behaviour of the menu scene: picks the language, creates the client, starts it, and
// schedules the update check.
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "platform/UpdateManager.h"
#include "ui/LanguageEnum.h"

#include <cstdint>

class ModMenu : public MonoBehaviour, public IUpdateListener {
public:
    static inline Ref<ModMenu> Ins;
    // True Unix seconds of the last passed update check; 0 until the first.
    static inline int64_t passUpdateTime = 0;
    static constexpr int64_t UPDATE_CHECK_INTERVAL = 10800;

    // The language start-up uses: a stored "lang" preference that parses wins; else the system
    // language when the game ships it; else English.
    static LanguageEnum ChooseLanguage();

    Ref<GameObject> goLoading;
    LanguageEnum lang = LanguageEnum::unkonwn;
    int hasPatch = 0;

    void CheckUpdateIfNeed();

    void OnPassUpdate() override;
    void OnFindMainUpdate(const std::string& info) override;
    void OnFindPatchUpdate(const std::string& info, int64_t size) override;
    void OnPatchDownloadProgress(const std::string&, float, int, int) override {}
    void OnPatchDownloadFail(const std::string&) override {}
    void OnPatchDownloadFinish() override {}
    void OnVerifyStart() override {}
    void OnVerifyFail() override {}
    void OnVerifySuccess() override {}
    void OnError(const std::string& error) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void OnStartupDone(const std::optional<std::string>& error);
};
