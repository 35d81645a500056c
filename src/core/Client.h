#pragma once
// The root of the running game: a behaviour on the persistent object "Client" that owns every module,
// starts them one after another from the configuration database and the save document, and writes
// the save document back when asked.
#include "config/ClientConfig.h"
#include "core/BaseModule.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "time/Utility.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class JsonLiteDB;
class NativeModule;
class EventModule;
class AdsModule;
class AnalytcsModule;
class LoginModule;
class LuckyTurnModule;
class GameModule;
class NotificationModule;
class WordFilterModule;
class PlayerModule;
class LevelModule;
class DailySignModule;
class ItemModule;
class BagModule;
class WallPaperModule;
class DailyChallengeModule;
class ActivityModule;
class PurchaseModule;
class PlayStatsModule;
class LevelCounters;
class SavedLines;

class Client : public MonoBehaviour, public ModuleDriver {
  public:
    static inline Ref<Client> Ins;
    static inline bool isSaving = false;

    // The file the save document lives in, under the data folder.
    static constexpr const char* SAVE_FILE = "SaveData";
    // The notice that progress is not being kept; {0} is the path of the file concerned.
    static constexpr const char* SAVE_FAILED_TIP = "GAMECLIENT_CLIENT_SAVEFAILED";

    // Creates the persistent object "Client" with its configuration. Throws ConfigException when the
    // build configuration cannot be read.
    static Client* Create();
    static bool IsInited();

    Client();
    ~Client() override;

    // Starts the modules; `onDone` gets the error recorded by start-up, if any.
    void Init(std::function<void(const std::optional<std::string>&)> onDone);
    // Saves when start-up has completed. True when the save file was written.
    bool Save();
    bool SaveData();
    // Runs `change` with every save it asks for held back, then saves once, so that its changes reach
    // the save file in one write or not at all. True when that write succeeded.
    bool SaveTogether(const std::function<void()>& change);
    void RestartGame();
    void Destroy();

    // Appends a module after those of AddModules; it takes part in start-up, saving and Destroy.
    template <class T> T* AddModule(std::unique_ptr<T> module) {
        T* raw = module.get();
        modList.push_back(std::move(module));
        return raw;
    }

    const std::vector<std::unique_ptr<BaseModule>>& Modules() const { return modList; }
    const JsonLiteDB* Database() const { return db.get(); }
    // Builds the save document without writing it.
    JObjectPtr BuildSaveDocument() const;

    // For a module whose part of the save document has the wrong shape, so that the next save would
    // lose what it held: keeps the whole file as it was read beside it ("SaveData.corrupt-<time>"),
    // once per session, before anything is saved over it. When no copy can be written, the save
    // file is held instead and the player told.
    void KeepDamagedSaveAside(const std::string& problem);
    // Tells the player, once per file and session, that progress is not being kept and where the
    // file is (the toast SAVE_FAILED_TIP); before start-up completes the notice waits for it.
    void WarnSaveFailed(const std::string& path);

    // The per-frame step of every module, in module order; the timer hub calls it after start-up.
    bool ModulesReady() const override { return Inited; }
    void UpdateModules(float deltaTime) override;

    bool Inited = false;
    std::optional<std::string> exception;
    std::unique_ptr<ClientConfig> Config;

    NativeModule* Native = nullptr;
    EventModule* Event = nullptr;
    AdsModule* Ads = nullptr;
    AnalytcsModule* Analytcs = nullptr;
    LoginModule* Login = nullptr;
    LuckyTurnModule* LuckyTurn = nullptr;
    GameModule* Game = nullptr;
    NotificationModule* Notification = nullptr;
    WordFilterModule* WordFilter = nullptr;
    PlayerModule* Player = nullptr;
    LevelModule* Level = nullptr;
    DailySignModule* Sign = nullptr;
    ItemModule* Item = nullptr;
    BagModule* Bag = nullptr;
    WallPaperModule* WallPaper = nullptr;
    DailyChallengeModule* DailyChallenge = nullptr;
    ActivityModule* Activity = nullptr;
    PurchaseModule* Purchase = nullptr;
    PlayStatsModule* PlayStats = nullptr;

    // The level module as the counters the progress modules read; null while there is none.
    const LevelCounters* LevelReads() const;
    // A paid December package reaches the activity module; false when there is none.
    bool DeliverChristmasPackage();

    // Hooks the modules of the platform layer fill: whether the consent form must be shown at
    // start-up, and showing it (the continuation runs when the player has answered).
    static inline std::function<bool()> NeedsConsentForm;
    static inline std::function<void(std::function<void()>)> ShowConsentForm;

  protected:
    void Awake() override;
    void OnDestroy() override;
    // Forwarded to every module in module order once start-up has completed.
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

  private:
    void AddModules();
    Routine StartUp(std::function<void(const std::optional<std::string>&)> onDone);
    JObjectPtr ReadSaveDocument();
    void Finish(const std::function<void(const std::optional<std::string>&)>& onDone);

    std::vector<std::unique_ptr<BaseModule>> modList;
    std::unique_ptr<JsonLiteDB> db;
    bool modulesAdded = false;
    // The save file's text as start-up read it, for KeepDamagedSaveAside.
    std::string saveText;
    bool keptAside = false;
    // Caps the lines about damaged values from reading the save to the modules' Ready.
    std::unique_ptr<SavedLines> readLines;
    // Top-level members of the save that no module reads (a newer build's): written back unchanged.
    std::vector<std::pair<std::string, JTokenPtr>> carriedMembers;
    int savesHeldBack = 0; // nesting depth of SaveTogether
    std::set<std::string> warnedPaths;
    std::vector<std::string> pendingWarnings;
};
