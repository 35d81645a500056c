#include "screens/startup/ModMenu.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/ui/Image.h"
#include "platform/NativeModule.h"
#include "play/LevelModule.h"
#include "screens/common/KeyFocus.h"
#include "screens/common/NoticeRelay.h"
#include "screens/progress/ShopScreens.h"
#include "storage/PlayerPrefsAES.h"
#include "time/SUtility.h"
#include "ui/Localization.h"
#include "ui/LocalizedUtil.h"

#include <algorithm>

LanguageEnum ModMenu::ChooseLanguage() {
    if (Localization::Asked) return *Localization::Asked;
    LanguageEnum lang = LanguageEnum::unkonwn;
    if (auto stored = PlayerPrefsAES::TryGetString("lang")) {
        if (auto parsed = ParseLanguage(*stored)) lang = *parsed;
    }
    if (lang != LanguageEnum::unkonwn) return lang;
    LanguageEnum system = LanguageEnum::unkonwn;
    try {
        system = Localization::SystemLang();
    } catch (const std::exception& e) {
        Debug::LogError(e.what());
    }
    for (LanguageEnum shipped : SupportedLanguages())
        if (system == shipped) return system;
    return LanguageEnum::en;
}

void ModMenu::Bind(TemplateBinder& b) {
    b.Bind("../goLoading", goLoading).Bind("../WallPaper", rawWallPaper);
}

void ModMenu::Awake() {
    UIMod<ModMenu>::Awake();
    Navigator::Install(this);
}

std::shared_ptr<UIGroup> ModMenu::CoverWith(const std::vector<std::string>& paths, const UIArgs& args) {
    return Cover(paths, false, args);
}

std::shared_ptr<UIGroup> ModMenu::OverlayWith(const std::vector<std::string>& paths, const UIArgs& args) {
    return Overlay(paths, args);
}

void ModMenu::GoBack() {
    Back(true);
}

void ModMenu::GoBackTo(const std::shared_ptr<UIGroup>& group) {
    BackTo(group, true);
}

RawImage* ModMenu::WallPaper() const {
    return rawWallPaper.Get();
}

void ModMenu::Start() {
    lang = ChooseLanguage();
    Localization::Init(lang);
    LocalizedUtil::LoadTextTables();

    Client* client = nullptr;
    try {
        client = Client::Create();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("[客户端]无法创建: ") + e.what());
        return;
    }
    if (goLoading) goLoading->SetActive(true);
    UpdateManager::Init(client->Config->VersionCode, false);

    Ref<ModMenu> self(this);
    client->Init([self](const std::optional<std::string>& error) {
        if (self) self->OnStartupDone(error);
    });
    // The modules exist now (start-up runs on from the next frame): the model's toasts, sounds and
    // coin offers reach the player from the first rule that fires.
    NoticeRelay::Attach();
    ShopScreens::Attach();
    KeyFocus::Attach();
}

void ModMenu::OnStartupDone(const std::optional<std::string>& error) {
    if (goLoading) goLoading->SetActive(false);
    // The main menu first, then the update check; an error start-up recorded (a save that could
    // not be written) does not keep the player out: the menu shows and the error goes to the log.
    if (Client::IsInited() && StartLevel >= 0) Navigator::Open(ScreenId::MainMenu);
    CheckUpdateIfNeed();
    if (error) Debug::LogError("[客户端]启动时记录的错误: " + *error);
    if (!Client::IsInited() || StartLevel <= 0) return;
    // A level asked for on the command line opens its pre-level dialog over the menu, so leaving
    // that level returns to the menu.
    LevelModule* level = Client::Ins->Level;
    if (!level) return;
    if (StartLevel > level->LevelCount()) {
        Debug::LogError("Level " + std::to_string(StartLevel) +
                        " asked for at start-up does not exist; the game has " +
                        std::to_string(level->LevelCount()));
        return;
    }
    level->InitLevel(StartLevel, PlayType::Normal);
    Navigator::Open(ScreenId::PreLevel, {true, PlayType::Normal, false});
    // Once: a restart of the screens (a new language, a downloaded save) opens the main menu.
    StartLevel = 0;
}

void ModMenu::CheckUpdateIfNeed() {
    if (TimeUtil::Timestamp() - passUpdateTime <= UPDATE_CHECK_INTERVAL) return;
    Client* client = Client::Ins.Get();
    if (!client) return;
    JObjectPtr data = JObject::New();
    data->Add("appId", client->Config->KelvoAppID);
    data->Add("pkgType", NativeModule::GetPkgType());
    data->Add("udid", NativeModule::GetDeviceID());
    UpdateManager::CheckUpdate(client->Config->CheckUpdateURL, data, this);
}

void ModMenu::OnApplicationPause(bool paused) {
    if (!paused && passUpdateTime != 0 && Client::IsInited()) CheckUpdateIfNeed();
}

void ModMenu::OnPassUpdate() {
    passUpdateTime = TimeUtil::Timestamp();
    if (hasPatch == 1) hasPatch = 2;
    if (hasPatch == 2) {
        if (Client::Ins) Client::Ins->RestartGame();
        hasPatch = 0;
    }
}

void ModMenu::OnFindMainUpdate(const std::string&) {
    UpdateManager::GoToMainUpdate();
}

void ModMenu::OnFindPatchUpdate(const std::string& info, int64_t size) {
    Debug::Log("Find patch: " + info + ", " + std::to_string(size));
    hasPatch = 1;
    UpdateManager::GotoPatchUpdate();
}

void ModMenu::OnError(const std::string& error) {
    Debug::LogError("热更新出错: " + error);
}

void ModMenu::OnDestroy() {
    LocalizedDict::Ins().UnLoad();
    Navigator::Uninstall(this);
    UIMod<ModMenu>::OnDestroy();
}
