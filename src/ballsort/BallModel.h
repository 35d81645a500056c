#pragma once
// The ball-sort level library: the level file "Qz_BallGame/Level" parsed into one entity per id.
//
// The file is JSON: an array (or an object whose member values are taken in order) of records
// {"Id", "ConfuNum", "Left", "Middle", "Right"}; the three arrangements are "position,type;..."
// texts. Records without a valid id and malformed arrangement segments are skipped. A present but
// non-integer "ConfuNum" or a missing arrangement member fails the whole file. A record that parses
// but cannot be played (a position without a ball, a key outside its area, a type without a
// picture, a negative confusion count) is refused: it keeps its id, so the level numbering does not
// shift, and loading it closes the game. Every failure and refusal is logged with the level named.
#include "ballsort/BallTypes.h"
#include "ballsort/ParseTools.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct BallLevelItem {
    int Id = 0;
    int ConfuNum = 0;
    std::string Left, Middle, Right;
};

struct BallLevelConfig {
    std::vector<BallLevelItem> data;
};

struct BallLevelEntity {
    int Id = 0;
    int ConfusionNum = 0;
    ArrangeDict LeftArrangeDict, MiddleArrangeDict, RightArrangeDict;

    // The arrangement that numbers positions of `area`.
    const ArrangeDict& Arrange(AreaType area) const;
    // The solved ball type at position `index` (1-based) of ring `ring`, from the arrangement of
    // the position's own area.
    std::optional<int> SolvedType(AreaType ring, int index) const;
};

class BallModel {
  public:
    static constexpr const char* LEVEL_PATH = "Qz_BallGame/Level";

    // The process-wide library, created on first use.
    static BallModel& Ins();

    // Nullopt when the text is not a JSON container, or a record breaks the file's rules; `error`
    // then names the record.
    static std::optional<BallLevelConfig> LevelConfigFromJson(std::string_view text,
                                                              std::string* error = nullptr);
    // The level resource's records; nullopt (logged) when it is missing or broken.
    static std::optional<BallLevelConfig> CreateLevelConfig();
    static std::map<int, BallLevelEntity> CreateLevelEntityLib(const BallLevelConfig& config);
    // Why `entity` cannot be played, or "" when it can.
    static std::string CheckLevel(const BallLevelEntity& entity);

    // Reads the level file afresh and replaces the library whole. False (logged) when the file is
    // missing or broken: the library is then empty.
    bool Init();
    // Init from a text instead of the resource (tests, the generator).
    bool InitFromText(std::string_view text);

    const BallLevelEntity* GetLevelEntityById(int id) const;
    const std::map<int, BallLevelEntity>& LevelEntityLib() const { return m_LevelEntitiyLib; }
    // Why the level with `id` was refused at load; "" for a playable level or an unknown id.
    std::string RefusedReason(int id) const;

    // The level id that level number `level` plays: level mod N, 0 becoming N; with N = 0 the level
    // itself. Levels below 1 play as level 1.
    static int LevelIdFor(int level, int levelCount);

  private:
    void Replace(std::map<int, BallLevelEntity> lib);

    std::map<int, BallLevelEntity> m_LevelEntitiyLib;
    std::map<int, std::string> m_Refused;
};
