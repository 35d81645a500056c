#pragma once
// The counters of the level module that the progress modules read: how many levels were started,
// the highest unlocked level and the level in play. progress/ sits below play/, so it reads them
// through this interface (LevelModule implements it; Client::LevelReads hands it out).
class LevelCounters {
  public:
    virtual int PlayedLevels() const = 0;     // LevelModule::PlayNum
    virtual int UnlockedMaxLevel() const = 0; // LevelModule::UnlockMaxLevel
    virtual int LevelInPlay() const = 0;      // LevelModule::CurrentLevel

  protected:
    ~LevelCounters() = default;
};
