#pragma once
// The data rules of the tables "Floor" and "Level", in one place: the loader (LevelModule), the
// database builder (tools/mkdata) and the data test all ask this checker, so a rule and its wording
// exist once. The play code relies on these rules and does not test them again:
//
// - every cell read is present and of its type (an integer, or a text for "posBlock" and "Blocks");
// - a floor ID is used by one row only; "posBlock" is the text of a JSON array of "row,column"
//   strings (two decimal integers), each on the 9 x 9 grid and none twice;
// - "Blocks" is floor IDs in decimal separated by commas, each in "Floor" and on a valid row, each
//   with at least one position; their floor numbers ascend one by one, bottom floor first;
// - TotalNum is the number of positions of the level's floors and a multiple of 3;
// - BlockTypeNum is between 1 and 28;
// - the levels are numbered 1 to N without gaps or repeats, N being the number of rows.
//
// The checker reads only the tables; it builds the FloorData and LevelData records on the way, so
// the loader keeps them instead of parsing the rows a second time.
#include "play/LevelData.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class JsonLiteDB;

// One broken row (or, with row -1, a rule of the table as a whole).
struct LevelDataError {
    std::string table;   // "Floor" or "Level"
    int row = -1;        // 0-based row in the table; -1 for the table as a whole
    std::string subject; // "floor ID 101", "level 5"; empty when the row's key cell does not read
    std::string rule;    // what is broken, e.g. "TotalNum 10 is not a multiple of 3"

    // The line logged and printed: `level 5 (table "Level" row 4): TotalNum 10 is not a multiple of
    // 3`, `table "Level" row 4: ...` without a subject, `table "Level": ...` for the whole table.
    std::string ToString() const;
};

namespace LevelDataRules {

inline constexpr int GRID_SIZE = 9;          // rows and columns of the board grid
inline constexpr int MAX_BLOCKTYPE_NUM = 28; // tile kinds
inline constexpr int TILES_PER_MATCH = 3;    // TotalNum comes in whole matches

using FloorMap = std::map<int, std::unique_ptr<FloorData>>; // by floor ID
using LevelMap = std::map<int, LevelData>;                  // by level number
// Floor IDs of refused "Floor" rows, with the rule each breaks, so a level listing one says why.
using RefusedFloors = std::map<int, std::string>;

// Reads every row of "Floor". The rows that break no rule replace the content of `floors`; the
// refused rows whose ID reads go into `refused`. Throws TableException (from the table layer) when
// the table or a column it reads is missing.
std::vector<LevelDataError> CheckFloors(const JsonLiteDB& db, FloorMap& floors, RefusedFloors& refused);

// Reads every row of "Level" against the floors of CheckFloors. The rows that break no rule replace
// the content of `levels`, their Blocks pointing into `floors`. Throws TableException like
// CheckFloors.
std::vector<LevelDataError> CheckLevels(const JsonLiteDB& db, const FloorMap& floors,
                                        const RefusedFloors& refused, LevelMap& levels);

// Both tables, floors first, for callers that want only the verdict.
std::vector<LevelDataError> Check(const JsonLiteDB& db);

} // namespace LevelDataRules
