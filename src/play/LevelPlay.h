#pragma once
// The level in play (Client::Ins->Level->Play()): the tiles still on the board, the tray, the undo
// records, the star timer, the tray size, the continue state and the play type. It owns the tap
// sequence end to end — the tile view asks for a tap and animates the answer, reports the landing
// and animates the match this answers — so no screen writes a field here, and tests, tools and
// benchmarks call the same operations a player's taps reach.
//
// Board tiles are the BlockData objects of the current level's floors (owned by LevelModule); every
// list here points at them and none owns them. The state exists from LevelModule::InitLevel until
// LevelModule::ResetLevel.
#include "engine/Math.h"
#include "play/BlockItemCommand.h"
#include "play/LevelData.h"
#include "progress/ItemType.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// What the level in play needs of the level model that owns it (LevelModule).
class LevelPlayOwner {
  public:
    // The definition of the level being played; null when none is.
    virtual const LevelData* PlayedLevel() const = 0;
    virtual bool IsPropFree(::ItemType prop) const = 0;
    virtual void SpendProp(::ItemType prop) = 0;
    // The player used a prop (free or paid); a continue's free undo is not a use.
    virtual void PropUsed(::ItemType prop) = 0;
    // Raises LevelModule::EventOnRefreshGameBoard.
    virtual void RefreshGameBoard() = 0;
    virtual void GameLoseAction() = 0;
    virtual void GameWinAction(PlayType playType) = 0;

  protected:
    ~LevelPlayOwner() = default;
};

class LevelPlay {
  public:
    static constexpr int MAX_COLROW_NUM = 9;
    static constexpr int DESTROY_NUM = 3;
    static constexpr float LEVEL_TIME = 100.0f;     // star timer at the start, seconds
    static constexpr float DESTROY_ADD_TIME = 5.0f; // seconds added per match
    static constexpr float STARS_3_TIME = 80.0f;
    static constexpr float STARS_2_TIME = 50.0f;
    static constexpr float STARS_1_TIME = 20.0f;
    // The tray capacity of the play screen; 7 until the screen's cell state is applied.
    static constexpr int TRAY_SIZE = 8;

    explicit LevelPlay(LevelPlayOwner& level) : level(level) {}
    LevelPlay(const LevelPlay&) = delete;
    LevelPlay& operator=(const LevelPlay&) = delete;

    // ---- the level being played ----

    PlayType Type() const { return playType; }
    // Tiles still on the board (tray tiles not counted).
    int BlocksNum() const;
    // Share of the current level's tiles already matched, rounded to 4 places (halves to even);
    // 0 when no level is being played.
    double LevelProgress() const;
    // Stars a win would earn now: 3 above 80 s, 2 above 50 s, 1 above 20 s, else 0 (strict).
    int GetStars() const;
    // No tile of the tray is still in flight (true for an empty tray).
    bool isAllBlocksFlyEnd() const;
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

    // ---- the star timer ----

    // The timer runs: started (the board has flown in) and held by nobody.
    bool IsLevelStart() const { return started && holds.empty(); }
    // The board is in place: the timer starts (unless someone holds it).
    void StartTimer() { started = true; }
    // Stops the timer until it is started again (a won level, a reset).
    void StopTimer() { started = false; }
    // A dialog or a lesson over the board stops the timer while it holds it; each owner holds once
    // and releases only its own hold. A started timer runs again at the last release; one that was
    // not started (the board still flying in, a level won) waits for StartTimer.
    void HoldTimer(const void* owner);
    void ReleaseTimer(const void* owner);
    // Runs the timer with the scaled frame time (a time scale of 0 stops it).
    void Update(float deltaTime);

    // ---- tray and matching ----

    // The tray, left to right; landed tiles and tiles in flight.
    const std::vector<BlockData*>& listStoreBlockData() const { return storeBlockData; }
    int TraySize() const { return maxStoreNum; }
    bool IsTrayFull() const { return static_cast<int>(storeBlockData.size()) >= maxStoreNum; }
    // The play screen's cell state: the tray of TRAY_SIZE slots.
    void RefreshCellState() { maxStoreNum = TRAY_SIZE; }

    // What a tap did: the tray slot the tile flies to and its undo record.
    struct TapAnswer {
        int slot;
        std::shared_ptr<BlockItemCommand> command;
    };
    // A tap on a board tile: marks that the player has played, records the undo, puts the tile into
    // the tray (SetStoreBlock, which raises the board event). None, with nothing changed, when the
    // tray is full or the tile is not on the board (a second tap on a tile already in the tray).
    std::optional<TapAnswer> Tap(BlockData& tile);
    // How a landing ended the level, if it did.
    enum class LevelEnd { None, Lost, Won };
    struct LandAnswer {
        // The tiles collected; 3 of them when a match was removed.
        std::vector<BlockData*> matched;
        LevelEnd end = LevelEnd::None;
        bool Matched() const { return matched.size() == 3; }
    };
    // The tile's flight into the tray ended: marks it landed, removes a match (DestroyThreeBlocks),
    // makes the piggy-bank deposit of a match, and decides the end itself (GameLoseAction, or
    // GameWinAction with the play type; the screens follow their events).
    LandAnswer Land(BlockData& tile);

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

    // ---- props ----

    void AddCommond(std::shared_ptr<BlockItemCommand> command);
    // Drops the record; nothing happens when it is not in the list.
    void RemoveCommond(const BlockItemCommand* command);
    // Takes back the last move: its tile leaves the tray and returns to the end of its floor's list
    // (it stays marked landed until RevokeArrived). None when there is no record, when the record is
    // marked IsInDestroy, or when its tile is no longer in the tray (already matched). With
    // `isUseProp` one undo item is spent unless the current level is the prop's unlock level; false
    // is the free use of a continue.
    std::shared_ptr<BlockItemCommand> Prop_Revoke(bool isUseProp);
    // The undone tile is back in its place on the board.
    void RevokeArrived(BlockData& tile) { tile.IsFlyEnd = false; }
    // The magic button: the tiles to tap, in order. None when the magic finds no choice (the button
    // refuses); an empty list when it must wait (a chosen tile is still landing: the magic may be
    // used again). Nothing while IsCanUseMagic is false.
    std::optional<std::vector<BlockData*>> UseMagic();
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
    // The continue of the failure dialog used its free turn.
    void UseFreeContinue() { CanFreeContinue = false; }

    // ---- state ----

    int maxStoreNum = 7;    // tray capacity; the play screen's cell state makes it TRAY_SIZE
    float LeftOverTime = 0; // star timer, seconds, 0..100
    bool IsCanUseMagic = true;
    bool IsNeedWaitDestroy = false; // the last landing removed a match
    bool CanFreeContinue = true;    // the failure dialog's free continue is still unused

    // Every tile of the level, floor by floor in Blocks order, each floor in posBlock order.
    const std::vector<BlockData*>& listBlockData() const { return blockData; }
    // Board tiles per floor number; tapped tiles leave, undone tiles return at the end.
    const std::map<int, std::vector<BlockData*>>& dicFloorsBlock() const { return floorsBlock; }
    // Undo records, oldest first.
    const std::vector<std::shared_ptr<BlockItemCommand>>& listBlockItemCommand() const { return commands; }

  private:
    friend class LevelModule;

    // Board occupancy of one floor, indexed [x][y] with a border of one cell around the 9 x 9 grid
    // so the covering test's neighbours (x - 1, y - 1 down to 0) need no bounds test.
    using FloorGrid = std::array<std::array<std::uint16_t, 11>, 11>;

    // Fills the live lists from the level and deals each kind in threes to random positions.
    void Deal(const LevelData& data, PlayType type);
    // The live state and every tile of the level back to their defaults.
    void Clear();
    void TakeOffBoard(BlockData& data);
    void PutOnBoard(BlockData& data);

    LevelPlayOwner& level;
    PlayType playType = PlayType::Normal;
    bool started = false;
    std::vector<const void*> holds;

    std::vector<BlockData*> blockData;
    std::map<int, std::vector<BlockData*>> floorsBlock;
    std::vector<BlockData*> storeBlockData;
    std::vector<std::shared_ptr<BlockItemCommand>> commands;
    // Mirrors floorsBlock for the covering test: grids[Floor - gridBaseFloor].
    std::vector<FloorGrid> grids;
    int gridBaseFloor = 0;
};
