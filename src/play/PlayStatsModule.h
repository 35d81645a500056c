#pragma once
// The record of play (Client::Ins->PlayStats): per level of the normal game, how often it was
// started and won, the best stars and the fastest win, and the props used in it. It listens to the
// level model (LevelWatcher). An attempt counts once the player plays it (its star timer runs, a
// prop is used or it is won), so a deal left from the pre-level dialog is none; it is timed by the
// seconds its star timer ran, so pauses, dialogs over the board and the board's fly-in do not count.
//
// Saved as the member SAVE_KEY after every member of the game's own:
//   {"12": {"Attempts": 4, "Wins": 2, "BestStars": 3, "BestTime": 41.5, "Props": 1}, ...}
// (BestTime in seconds, 0 before the first win). The member is absent while nothing was played, so
// a save that never had it is written back as it was read; builds that do not know it carry it
// unchanged. Daily-challenge games are not counted: their level numbers are not the levels of the
// menu.
#include "core/BaseModule.h"
#include "play/LevelModule.h"

#include <map>

struct LevelRecord {
    int Attempts = 0;
    int Wins = 0;
    int BestStars = 0;  // 0 to 3
    float BestTime = 0; // seconds of play of the fastest win; 0 while there is none
    int PropsUsed = 0;  // in every attempt together
};

class PlayStatsModule : public BaseModule, public LevelWatcher {
  public:
    static constexpr const char* SAVE_KEY = "ModPlayStats";

    // Reads SAVE_KEY (an entry that cannot be read is logged, the file kept aside, and the entry read
    // as far as it goes) and starts listening to Client::Ins->Level.
    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;
    void Destroy() override;
    std::string ToJsonKey() const override { return SAVE_KEY; }
    // Null while no level has a record.
    JObjectPtr ToJsonValue() override;
    // Times the attempt in play while the level's star timer runs (`deltaTime`: scaled seconds).
    void Update(float deltaTime) override;

    // The record of `level`; null while it was never started.
    const LevelRecord* Find(int level) const;
    // Every level with a record, by level number.
    const std::map<int, LevelRecord>& Records() const { return records; }

    void LevelStarted(int level, PlayType playType) override;
    void PropUsed(int level, ::ItemType prop) override;
    void LevelWon(int level, PlayType playType, int stars) override;

  private:
    void ReadSave(const JObjectPtr& json);
    // The attempt in play counts once: when its timer first runs, a prop is used or it is won.
    void CountAttempt();

    std::map<int, LevelRecord> records;
    LevelModule* watched = nullptr;
    // The attempt in play: its level (0: none) and its seconds so far.
    int attemptLevel = 0;
    float attemptSeconds = 0;
    bool attemptCounted = false;
};
