#pragma once
// The entry behaviour of the menu scene and its screen stack: picks the language, creates the
// client, starts it, and schedules the update check; every board and dialog of the game is shown on
// it. It is the screens' Navigator while it lives: screens reach it through Navigator::Active(), never
// through ModMenu::Ins.
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/template/TemplateBinder.h"
#include "platform/UpdateManager.h"
#include "screens/common/Navigator.h"
#include "ui/LanguageEnum.h"
#include "ui/UIMod.h"

#include <cstdint>

class RawImage;

class ModMenu : public UIMod<ModMenu>, public Navigator, public IUpdateListener, public Bindable {
  public:
    // True Unix seconds of the last passed update check; 0 until the first.
    static inline int64_t passUpdateTime = 0;
    static constexpr int64_t UPDATE_CHECK_INTERVAL = 10800;
    // What start-up opens once the client is ready: the main menu for 0, the main menu with the
    // pre-level dialog of this level over it for a level number (the first start-up only; then 0);
    // nothing for -1 (a bare menu scene, as the screen tests want it). The game's command line sets it.
    static inline int StartLevel = -1;

    // The language start-up uses: the command line's (Localization::Asked), else a stored "lang"
    // preference that parses; else the system language when the game ships it; else English.
    static LanguageEnum ChooseLanguage();

    // The loading indicator, shown while start-up runs.
    Ref<GameObject> goLoading;
    // The wallpaper backdrop behind every screen of the scene.
    Ref<RawImage> rawWallPaper;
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

    // ---- Navigator ----
    std::shared_ptr<UIGroup> CoverWith(const std::vector<std::string>& paths, const UIArgs& args) override;
    std::shared_ptr<UIGroup> OverlayWith(const std::vector<std::string>& paths, const UIArgs& args) override;
    void GoBack() override;
    void GoBackTo(const std::shared_ptr<UIGroup>& group) override;
    std::shared_ptr<UIGroup> TopGroup() const override { return UIStack::TopGroup(); }
    bool IsInTopGroup(const GameObject* object) const override { return UIStack::IsInTopGroup(object); }
    const std::vector<UIPage>& Pages() const override { return UIStack::Pages(); }
    RawImage* WallPaper() const override;

  protected:
    void Bind(TemplateBinder& b) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

  private:
    void OnStartupDone(const std::optional<std::string>& error);
};
