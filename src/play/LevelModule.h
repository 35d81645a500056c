#pragma once
// The tile-match model (Client::Ins->Level): the level and floor definitions of the tables "Level"
// and "Floor", the saved progress of every level ("ModLevel"), and the live state of the level being
// played — the tiles still on the board, the tray, the undo records and the star timer.
//
// The model changes at once; the screen paces it. A tap puts the tile into the tray at once
// (SetStoreBlock); its landing 0.5 s later (IsFlyEnd = true, then DestroyThreeBlocks) removes a
// match and makes the end decision, and only when no tile of the tray is still in flight.
//
// Board tiles are the BlockData objects of the current level's floors; every list here points at
// them and none owns them. The live state exists from InitLevel until ResetLevel.
#include "core/BaseModule.h"
#include "engine/Math.h"
#include "events/ClientEvent.h"
#include "play/BlockItemCommand.h"
#include "play/LevelData.h"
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

class LevelModule : public BaseModule, public LevelCounters {
  public:
    static constexpr int MAX_COLROW_NUM = 9;
    static constexpr int MAX_BLOCKTYPE_NUM = 28;
    static constexpr int DESTROY_NUM = 3;
    static constexpr float LEVEL_TIME = 100.0f;     // star timer at the start, seconds
    static constexpr float DESTROY_ADD_TIME = 5.0f; // seconds added per match
    static constexpr float STARS_3_TIME = 80.0f;
    static constexpr float STARS_2_TIME = 50.0f;
    static constexpr float STARS_1_TIME = 20.0f;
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

    // Tiles still on the board (tray tiles not counted).
    int BlocksNum() const;
    // Share of the current level's tiles already matched, rounded to 4 places (halves to even);
    // 0 when no level is being played.
    double LevelProgress() const;
    // Stars a win would earn now: 3 above 80 s, 2 above 50 s, 1 above 20 s, else 0 (strict).
    int GetStars() const;
    // No tile of the tray is still in flight (true for an empty tray).
    bool isAllBlocksFlyEnd() const;

    // Starts `level`: counts it in PlayNum, fills the timer, deals the kinds and reports the start
    // to analytics. Expects a cleared state (ResetLevel). Does not start the timer (IsLevelStart).
    // An unknown level is logged and leaves the state cleared.
    void InitLevel(int level, PlayType playType);
    // Fills the live lists from CurrentLevelData and deals each kind in threes to random positions
    // (the engine's shared generator).
    void GetRandomBlock();

    // The shift, in half cells, that centres the bottom floor's occupied box on the grid's centre
    // cell: (10 - (min Y + max Y), 10 - (min X + max X)). The screen moves the floors' parent by
    // (x * cellWidth / 2, -y * cellHeight / 2). (0, 0) when the board is empty.
    Vector2 GetBlockParentOffset() const;
    // Whether a board tile of a floor above overlaps the tile at (x, y). The first argument is
    // 10 - Floor of the tested tile, not its floor: the screen calls IsBeCovered(10 - d.Floor, d.X,
    // d.Y). Asks the floor directly above and, by the climb rule, the floors three and five above;
    // never a floor an even number of floors above.
    bool IsBeCovered(int floor, int x, int y) const;
    // Whether floor number 10 - `floor` still holds a board tile at exactly (_x, _y).
    bool IsHaveBlock(int floor, int _x, int _y) const;

    // ---- tray and matching ----

    // Puts the board tile into the tray after the last tile of its kind (or at the right end) and
    // takes it off the board; raises EventOnRefreshGameBoard. The tray index, or -1 when the tray is
    // full or the tile is not on the board (nothing changes then).
    int SetStoreBlock(BlockData& _data);
    // Index of this very tile in the tray, or -1.
    int GetStoreBlockIndex(const BlockData& _data) const;
    // The match and end check after `_data` landed (its IsFlyEnd set by the caller). Removes the
    // first three landed tiles of its kind from the tray when there are three (+5 s on the timer,
    // IsCanUseMagic again) and raises EventOnRefreshGameBoard. Then, only when no tray tile is in
    // flight: `_actLose` when the tray is full, `_actWin` when the board is empty. Returns the tiles
    // collected; 3 of them when a match was removed.
    std::vector<BlockData*> DestroyThreeBlocks(BlockData& _data, const std::function<void()>& _actLose,
                                               const std::function<void()>& _actWin);
    // The bookkeeping of a won level: stops the timer; for a Normal game keeps the best stars and
    // unlocks the next level; marks the analytics session valid; saves.
    void GameWin(PlayType playType);
    // Ends the level being played: offers the consent form when the host asks for it, clears the
    // live state and restores every tile of the level (NONE, no view, not landed); raises
    // GameModule::EventOnRefreshCellState. `pageName` and `isNeedShowInter` only label the call.
    void ResetLevel(const std::string& pageName, bool isNeedShowInter);
    // Resets and deals the current level again; raises EventOnRePlayLevel.
    void RePlayLevel(PlayType playType);

    // The actions the tile view passes to DestroyThreeBlocks at a landing. The loss raises
    // EventOnGameLose and runs the piggy-bank prompt rule; the win runs GameWin and the win sound,
    // then (when the piggy bank is full: after 0.2 s; otherwise the coin effect after 0.5 s and the
    // rest after 1.7 s, on the game clock) raises EventOnShowWinDialog and runs the piggy-bank
    // prompt rule. The screens act on the events.
    void GameLoseAction();
    void GameWinAction(PlayType playType);

    // ---- props ----

    void AddCommond(std::shared_ptr<BlockItemCommand> command);
    // Drops the record; nothing happens when it is not in the list.
    void RemoveCommond(const BlockItemCommand* command);
    // Takes back the last move: its tile leaves the tray and returns to the end of its floor's list
    // (the view flies it back and clears IsFlyEnd later). None when there is no record, when the
    // record is marked IsInDestroy, or when its tile is no longer in the tray (already matched).
    // With `isUseProp` one undo item is spent unless the current level is the prop's unlock level;
    // false is the free use of a continue.
    std::shared_ptr<BlockItemCommand> Prop_Revoke(bool isUseProp);
    // The tiles the magic takes into the tray, in the order to tap them; none when there is no
    // choice. Spends one magic item when a search starts (unless on the unlock level) and clears
    // IsCanUseMagic until the next match.
    std::optional<std::vector<BlockData*>> Prop_Magic();
    // Adds board tiles of `_data`'s kind not yet in `W`, top floor first, until W holds `num`;
    // none when the board runs out first. Spends the item and clears IsCanUseMagic either way.
    std::optional<std::vector<BlockData*>> SearchOtherBlock(const BlockData& _data, int num,
                                                            std::vector<BlockData*> W);
    // Deals the kinds of the board tiles anew among themselves (tray tiles keep theirs); spends one
    // shuffle item unless on the unlock level.
    void Prop_Shuffling();

    // The unlock level of a prop (ClientConfig back_rune_unlock, seek_rune_unlock,
    // transform_rune_unlock); 0 for an item type that is not a prop.
    int PropUnlockLevel(::ItemType prop) const;
    // Normal: CurrentLevel >= unlock level. DailyChallenge: UnlockMaxLevel - 1 >= unlock level.
    bool IsPropAvailable(::ItemType prop, PlayType playType) const;
    // The prop costs nothing on its unlock level (by level number, in daily challenges too).
    bool IsPropFree(::ItemType prop) const { return CurrentLevel == PropUnlockLevel(prop); }
    // A press must open the purchase dialog instead: not free here and none owned.
    bool PropNeedsPurchase(::ItemType prop) const;

    // ---- state ----

    int maxStoreNum = 7; // tray capacity; the play screen sets 8
    int CurrentLevel = 1;
    bool IsLevelStart = false; // the star timer runs
    float LeftOverTime = 0;    // star timer, seconds, 0..100
    bool IsCanUseMagic = true;
    int PlayNum = 0; // levels started since the client started
    int UnlockMaxLevel = 1;
    int PlayedLevels() const override { return PlayNum; }
    int UnlockedMaxLevel() const override { return UnlockMaxLevel; }
    int LevelInPlay() const override { return CurrentLevel; }
    const LevelData* CurrentLevelData = nullptr;
    bool IsNeedWaitDestroy = false; // the last landing removed a match
    bool CanFreeContinue = true;    // the failure dialog's free continue is still unused
    // The calendar day of the daily challenge being played, set by the daily challenge when it
    // starts one; the analytics report uses today when it is unset.
    std::optional<DateTime> ChallengeDay;

    // Every tile of the level, floor by floor in Blocks order, each floor in posBlock order.
    const std::vector<BlockData*>& listBlockData() const { return blockData; }
    // Board tiles per floor number; tapped tiles leave, undone tiles return at the end.
    const std::map<int, std::vector<BlockData*>>& dicFloorsBlock() const { return floorsBlock; }
    // The tray, left to right; landed tiles and tiles in flight.
    const std::vector<BlockData*>& listStoreBlockData() const { return storeBlockData; }
    // Undo records, oldest first.
    const std::vector<std::shared_ptr<BlockItemCommand>>& listBlockItemCommand() const { return commands; }
    const std::map<int, LevelInfo>& dicLevelInfo() const { return levelInfos; }

  private:
    // Board occupancy of one floor, indexed [x][y] with a border of one cell around the 9 x 9 grid
    // so the covering test's neighbours (x - 1, y - 1 down to 0) need no bounds test.
    using FloorGrid = std::array<std::array<std::uint16_t, MAX_COLROW_NUM + 2>, MAX_COLROW_NUM + 2>;

    void LoadFloors(JsonLiteDB& db, std::vector<std::string>& errors);
    void LoadLevels(JsonLiteDB& db, std::vector<std::string>& errors);
    void LoadSave(const JObjectPtr& json);
    // Steps 2-4 of ResetLevel: the live state and every tile of the level back to their defaults.
    void ClearLiveState();
    void TakeOffBoard(BlockData& data);
    void PutOnBoard(BlockData& data);
    void SpendProp(::ItemType prop);
    void RunPiggyPromptOnLose();
    void OpenWinDialog(PlayType playType);

    std::map<int, std::unique_ptr<FloorData>> floorDatas; // by floor ID
    std::map<int, LevelData> levelDatas;                  // by level number
    std::map<int, LevelInfo> levelInfos;
    // Floor rows refused at load, with the rule they break, for the levels that list them.
    std::map<int, std::string> brokenFloors;

    std::vector<BlockData*> blockData;
    std::map<int, std::vector<BlockData*>> floorsBlock;
    std::vector<BlockData*> storeBlockData;
    std::vector<std::shared_ptr<BlockItemCommand>> commands;
    // Mirrors floorsBlock for the covering test: grids[Floor - gridBaseFloor].
    std::vector<FloorGrid> grids;
    int gridBaseFloor = 0;
};
