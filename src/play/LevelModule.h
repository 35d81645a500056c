#pragma once
// The tile-match model (Client::Ins->Level): the level and floor definitions of the tables "Level"
// and "Floor", the saved progress of every level ("ModLevel"), the level being started and how a
// level ends. The level in play — the board, the tray, the undo records, the star timer — is its
// LevelPlay (Play()).
//
// The model changes at once; the screen paces it. A tap puts the tile into the tray at once
// (LevelPlay::Tap); its landing 0.5 s later (LevelPlay::Land) removes a match and makes the end
// decision, and only when no tile of the tray is still in flight.
#include "core/BaseModule.h"
#include "engine/Math.h"
#include "events/ClientEvent.h"
#include "play/BlockItemCommand.h"
#include "play/LevelData.h"
#include "play/LevelPlay.h"
#include "progress/ItemType.h"
#include "progress/LevelCounters.h"
#include "time/DateTime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A "Level" or "Floor" table that breaks a data rule the play code relies on. The message lists
// every broken row; each is also logged on its own line.
class LevelDataException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What a record of play hears of the levels played (LevelModule::Watch), each at the moment it
// happens: a level dealt (a start or a restart), a prop used in it, a level won (before the win's
// save, so the save holds what was heard).
class LevelWatcher {
  public:
    virtual void LevelStarted(int level, PlayType playType) = 0;
    virtual void PropUsed(int level, ::ItemType prop) = 0;
    // `stars`: what the win earned (0 to 3).
    virtual void LevelWon(int level, PlayType playType, int stars) = 0;

  protected:
    ~LevelWatcher() = default;
};

class LevelModule : public BaseModule, public LevelCounters, public LevelPlayOwner {
  public:
    static constexpr int MAX_COLROW_NUM = LevelPlay::MAX_COLROW_NUM;
    static constexpr int MAX_BLOCKTYPE_NUM = 28;
    static constexpr int DESTROY_NUM = LevelPlay::DESTROY_NUM;
    static constexpr float LEVEL_TIME = LevelPlay::LEVEL_TIME;
    static constexpr float DESTROY_ADD_TIME = LevelPlay::DESTROY_ADD_TIME;
    static constexpr float STARS_3_TIME = LevelPlay::STARS_3_TIME;
    static constexpr float STARS_2_TIME = LevelPlay::STARS_2_TIME;
    static constexpr float STARS_1_TIME = LevelPlay::STARS_1_TIME;
    static constexpr int EXTRA_REVOKE_NUM = 3; // moves undone by a continue

    // The board or the tray changed. No arguments.
    static inline ClientEvent EventOnRefreshGameBoard;
    // The current level was restarted with new kinds (RePlayLevel). No arguments.
    static inline ClientEvent EventOnRePlayLevel;
    // The level was lost (GameLoseAction): the failure dialog opens. No arguments.
    static inline ClientEvent EventOnGameLose;
    // The win dialog opens, at the end of GameWinAction's wait. Argument: the PlayType.
    static inline ClientEvent EventOnShowWinDialog;

    // ---- lifecycle ----

    // Reads "Floor" then "Level" and the member "ModLevel". Throws LevelDataException (after logging
    // each broken row, naming the level or floor and the rule) when the tables break a data rule,
    // and TableException when a table or a required column is missing. A malformed "ModLevel" is
    // logged and read as the defaults.
    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;
    void Destroy() override;
    std::string ToJsonKey() const override { return "ModLevel"; }
    // {"LevelInfo":{"1":{"Stars":3},...},"UnlockMaxLevel":n}; unlocked levels only, and no
    // "LevelInfo" when there are no levels.
    JObjectPtr ToJsonValue() override;
    // The star timer; run once per frame with the scaled frame time (a time scale of 0 stops it).
    void Update(float deltaTime) override;

    // ---- definitions and progress ----

    const LevelData* GetLevelData(int Level) const;
    const FloorData* GetFloorData(int ID) const;
    LevelInfo* GetLevelInfo(int Level);
    const LevelInfo* GetLevelInfo(int Level) const;
    // In level order.
    std::vector<const LevelData*> GetLevelDatas() const;
    std::vector<LevelInfo*> GetLevelInfos();
    int LevelCount() const { return static_cast<int>(levelDatas.size()); }

    // Sum of StarsCount over the unlocked levels.
    int OwnStars() const;
    // Number of levels x 3.
    int TotalStars() const { return LevelCount() * 3; }
    // CurrentLevel + 1, clamped to 1 .. number of levels.
    int NextLevelIndex() const;

    // ---- the level being played ----

    // Starts `level`: counts it in PlayNum, fills the timer, deals the kinds and reports the start
    // to analytics. Expects a cleared state (ResetLevel). Does not start the timer (IsLevelStart).
    // An unknown level is logged and leaves the state cleared.
    void InitLevel(int level, PlayType playType);
    // Fills the live lists from CurrentLevelData and deals each kind in threes to random positions
    // (the engine's shared generator).
    void GetRandomBlock();

    // The level in play.
    LevelPlay& Play() { return play; }
    const LevelPlay& Play() const { return play; }

    // The bookkeeping of a won level: stops the timer; for a Normal game keeps the best stars and
    // unlocks the next level; marks the analytics session valid; saves.
    void GameWin(PlayType playType);
    // Ends the level being played: offers the consent form when the host asks for it, clears the
    // live state and restores every tile of the level (NONE, no view, not landed); raises
    // GameModule::EventOnRefreshCellState. `pageName` and `isNeedShowInter` only label the call.
    void ResetLevel(const std::string& pageName, bool isNeedShowInter);
    // Resets and deals the current level again; raises EventOnRePlayLevel.
    void RePlayLevel(PlayType playType);

    // The end of a level, decided by LevelPlay::Land. The loss raises
    // EventOnGameLose and runs the piggy-bank prompt rule; the win runs GameWin and the win sound,
    // then (when the piggy bank is full: after 0.2 s; otherwise the coin effect after 0.5 s and the
    // rest after 1.7 s, on the game clock) raises EventOnShowWinDialog and runs the piggy-bank
    // prompt rule. The screens act on the events.
    void GameLoseAction() override;
    void GameWinAction(PlayType playType) override;

    // ---- props ----

    // The unlock level of a prop (ClientConfig back_rune_unlock, seek_rune_unlock,
    // transform_rune_unlock); 0 for an item type that is not a prop.
    int PropUnlockLevel(::ItemType prop) const;
    // Normal: CurrentLevel >= unlock level. DailyChallenge: UnlockMaxLevel - 1 >= unlock level.
    bool IsPropAvailable(::ItemType prop, PlayType playType) const;
    // The prop costs nothing on its unlock level (by level number, in daily challenges too).
    bool IsPropFree(::ItemType prop) const override { return CurrentLevel == PropUnlockLevel(prop); }
    // A press must open the purchase dialog instead: not free here and none owned.
    bool PropNeedsPurchase(::ItemType prop) const;

    // ---- state ----

    int CurrentLevel = 1;
    int PlayNum = 0; // levels started since the client started
    int UnlockMaxLevel = 1;
    int PlayedLevels() const override { return PlayNum; }
    int UnlockedMaxLevel() const override { return UnlockMaxLevel; }
    int LevelInPlay() const override { return CurrentLevel; }
    const LevelData* CurrentLevelData = nullptr;
    // The calendar day of the daily challenge being played, set by the daily challenge when it
    // starts one; the analytics report uses today when it is unset.
    std::optional<DateTime> ChallengeDay;

    const std::map<int, LevelInfo>& dicLevelInfo() const { return levelInfos; }

    // The one watcher of the levels played (null: none); the watcher unsets itself before it goes.
    void Watch(LevelWatcher* watcher) { this->watcher = watcher; }

  private:
    void LoadFloors(JsonLiteDB& db, std::vector<std::string>& errors);
    void LoadLevels(JsonLiteDB& db, std::vector<std::string>& errors);
    void LoadSave(const JObjectPtr& json);
    // Steps 2-4 of ResetLevel: the level in play and every tile of the level back to their defaults.
    void ClearLiveState();
    void SpendProp(::ItemType prop) override;
    void PropUsed(::ItemType prop) override {
        if (watcher) watcher->PropUsed(CurrentLevel, prop);
    }
    const LevelData* PlayedLevel() const override { return CurrentLevelData; }
    void RefreshGameBoard() override { EventOnRefreshGameBoard.Trigger(); }
    void RunPiggyPromptOnLose();
    void OpenWinDialog(PlayType playType);

    std::map<int, std::unique_ptr<FloorData>> floorDatas; // by floor ID
    std::map<int, LevelData> levelDatas;                  // by level number
    std::map<int, LevelInfo> levelInfos;
    // Floor rows refused at load, with the rule they break, for the levels that list them.
    std::map<int, std::string> brokenFloors;

    LevelPlay play{*this};
    LevelWatcher* watcher = nullptr;
};
