#include "play/LevelDataRules.h"

#include "tables/JsonLiteDB.h"
#include "json/JToken.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace {

// A decimal integer of digits only ("12"); nullopt for an empty text, a sign, a blank or anything
// else around the digits.
std::optional<int> ParseDigits(std::string_view text) {
    // The first character is tested because from_chars would accept a minus sign.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Rejects a number too large for int as well as trailing characters: "12x" stops at the x,
    // before the end. Leading zeros pass, so "012" gives 12.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// A node as JSON text, so a message tells the text "2" from the number 2.
std::string JsonText(const JTokenPtr& node) {
    // The node is written as the only element of an array and the two brackets are cut off: the
    // text 2 comes out as "2" with its quotes, the number as 2 without.
    JArrayPtr holder = JArray::New();
    holder->Add(node);
    const std::string text = holder->ToString();
    return text.substr(1, text.size() - 2);
}

bool OnGrid(int v) {
    return v >= 1 && v <= LevelDataRules::GRID_SIZE;
}

// The cells of the 9 x 9 grid a floor has placed a tile on, one bit each.
class CellGrid {
  public:
    // False when (x, y), both on the grid, is taken already.
    bool Take(int x, int y) {
        const std::uint64_t bit = 1;
        const int index = (x - 1) * LevelDataRules::GRID_SIZE + (y - 1);
        std::uint64_t& word = words[index / 64];
        const std::uint64_t mask = bit << (index % 64);
        if (word & mask) return false;
        word |= mask;
        return true;
    }

  private:
    static_assert(LevelDataRules::GRID_SIZE * LevelDataRules::GRID_SIZE <= 128);
    std::uint64_t words[2] = {0, 0};
};

bool ReadPlainForm(std::string_view text, int number, FloorData& floor) {
    const char* p = text.data();
    const char* const end = p + text.size();
    auto digits = [&](int& value) {
        if (p == end || *p < '0' || *p > '9') return false;
        value = *p++ - '0';
        if (p != end && *p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
        return p == end || *p < '0' || *p > '9';
    };
    if (p == end || *p++ != '[') return false;
    CellGrid taken;
    floor.Reserve(static_cast<std::size_t>(std::count(p, end, ',') / 2 + 1));
    bool first = true;
    while (p != end && *p != ']') {
        if (!first && *p++ != ',') return false;
        first = false;
        int x = 0, y = 0;
        if (p == end || *p++ != '"' || !digits(x) || p == end || *p++ != ',' || !digits(y) || p == end ||
            *p++ != '"')
            return false;
        if (!OnGrid(x) || !OnGrid(y) || !taken.Take(x, y)) return false;
        floor.Add(x, y, number);
    }
    return p != end && ++p == end;
}

// The form the tables are written in, read without building a JSON document: ["r,c","r,c",...] with
// one- or two-digit numbers and nothing between the tokens. Fills `floor` and returns true only when
// the text is of that form and breaks no rule; anything else (spaces, escapes, an error) is left to
// the JSON reading, so both ways give the same floors and the messages are worded in one place.
bool ReadPlainPositions(std::string_view text, int number, FloorData& floor) {
    if (ReadPlainForm(text, number, floor)) return true;
    floor.Clear();
    return false;
}

// The cells of the current row, read by their required type. Each cell that is missing or of
// another type becomes a rule broken by the row.
class RowCells {
  public:
    // Holds references to the table and reader and reads the reader's current row. A new object is
    // made for each row so that `problems` starts empty.
    RowCells(const Table& table, const TableReader& reader) : table(table), reader(reader) {}

    // Only a JSON integer: the modules read these cells with AsInt, which would truncate 9.5.
    std::optional<int> Int(const char* column) {
        JTokenPtr cell = Cell(column);
        if (!cell) return std::nullopt;
        // A value of kind Long is refused as well, so AsInt has nothing to narrow.
        if (cell->Kind() != JKind::Int) {
            problems.push_back(std::string("the cell \"") + column +
                               "\" is not an integer: " + JsonText(cell));
            return std::nullopt;
        }
        return cell->AsInt();
    }

    std::optional<std::string> Text(const char* column) {
        JTokenPtr cell = Cell(column);
        // Cell has already noted the missing cell, so returning here keeps it to one message.
        if (!cell) return std::nullopt;
        if (const std::string* text = cell->GetString()) return *text;
        problems.push_back(std::string("the cell \"") + column + "\" is not a text: " + JsonText(cell));
        return std::nullopt;
    }

    std::vector<std::string> problems;

  private:
    JTokenPtr Cell(const char* column) {
        // A column the table lacks stops the whole check: the strict accessor throws the table
        // layer's TableException, the same error a module reading the table would raise.
        if (table.GetColumeOrdinal(column) < 0) (void)reader.At(column);
        JTokenPtr cell = reader[column];
        if (!cell) problems.push_back(std::string("the cell \"") + column + "\" is missing");
        return cell;
    }

    const Table& table;
    const TableReader& reader;
};

// Collects the broken rules of one row under the row's table, number and subject.
struct RowReport {
    // Refers to the caller's list, so the caller can tell whether the row broke a rule by
    // comparing the list's size before and after.
    std::vector<LevelDataError>& errors;
    const char* table;
    int row;
    std::string subject;

    void Add(std::string rule) { errors.push_back({table, row, subject, std::move(rule)}); }
};

} // namespace

// Gives `level 3 (table "Level" row 2): rule` for a row with a subject and `table "Level": rule`
// for a finding about the whole table, which carries row -1 and no subject.
std::string LevelDataError::ToString() const {
    const std::string where = "table \"" + table + "\"" + (row >= 0 ? " row " + std::to_string(row) : "");
    if (subject.empty()) return where + ": " + rule;
    return subject + " (" + where + "): " + rule;
}

namespace LevelDataRules {

std::vector<LevelDataError> CheckFloors(const JsonLiteDB& db, FloorMap& floors, RefusedFloors& refused) {
    floors.clear();
    refused.clear();
    std::vector<LevelDataError> errors;
    const Table& table = db.GetTable("Floor");
    std::set<int> seenIds;
    TableReader reader = table.GetReader();
    while (reader.Read()) {
        RowCells cells(table, reader);
        const std::optional<int> id = cells.Int("ID");
        const std::optional<int> number = cells.Int("Floor");
        const std::optional<int> blockNum = cells.Int("BlockNum");
        const std::optional<std::string> posText = cells.Text("posBlock");

        RowReport report{errors, "Floor", reader.Row(), id ? "floor ID " + std::to_string(*id) : ""};
        const size_t before = errors.size();
        for (std::string& problem : cells.problems)
            report.Add(std::move(problem));
        if (id && !seenIds.insert(*id).second) report.Add("the floor ID is used by an earlier row");

        auto floor = std::make_unique<FloorData>();
        if (errors.size() == before && !ReadPlainPositions(*posText, *number, *floor)) {
            // Anything but the plain form is read as JSON, which also words every rule it breaks.
            JTokenPtr positions;
            try {
                positions = JToken::Parse(*posText);
            } catch (const JsonException&) {
            }
            if (!positions || !positions->IsArray()) {
                report.Add("posBlock is not the text of a JSON array");
            } else {
                CellGrid taken;
                for (const JTokenPtr& element : positions->AsArray()->Items()) {
                    const std::string* text = element->GetString();
                    const size_t comma = text ? text->find(',') : std::string::npos;
                    std::optional<int> x, y;
                    if (comma != std::string::npos) {
                        x = ParseDigits(std::string_view(*text).substr(0, comma));
                        y = ParseDigits(std::string_view(*text).substr(comma + 1));
                    }
                    if (!x || !y)
                        report.Add("position " + JsonText(element) + " is not \"row,column\"");
                    else if (!OnGrid(*x) || !OnGrid(*y))
                        report.Add("position " + JsonText(element) + " lies off the 9 x 9 grid");
                    else if (!taken.Take(*x, *y))
                        report.Add("position " + JsonText(element) + " appears twice");
                    else if (errors.size() == before)
                        floor->Add(*x, *y, *number);
                }
            }
        }
        if (errors.size() != before) {
            // A level listing this ID names the first rule the row breaks.
            if (id) refused.emplace(*id, errors[before].rule);
            continue;
        }
        floor->ID = *id;
        floor->Floor = *number;
        floor->BlockNum = *blockNum;
        floors.emplace(*id, std::move(floor));
    }
    return errors;
}

std::vector<LevelDataError> CheckLevels(const JsonLiteDB& db, const FloorMap& floors,
                                        const RefusedFloors& refused, LevelMap& levels) {
    levels.clear();
    std::vector<LevelDataError> errors;
    const Table& table = db.GetTable("Level");
    std::set<int> numbers;
    bool everyNumberRead = true;
    TableReader reader = table.GetReader();
    while (reader.Read()) {
        RowCells cells(table, reader);
        LevelData data;
        const std::optional<int> id = cells.Int("ID");
        const std::optional<int> number = cells.Int("Level");
        const std::optional<int> totalNum = cells.Int("TotalNum");
        const std::optional<std::string> blocks = cells.Text("Blocks");
        const std::optional<int> kinds = cells.Int("BlockTypeNum");

        RowReport report{errors, "Level", reader.Row(), number ? "level " + std::to_string(*number) : ""};
        const size_t before = errors.size();
        for (std::string& problem : cells.problems)
            report.Add(std::move(problem));
        if (!number)
            everyNumberRead = false;
        else if (!numbers.insert(*number).second)
            report.Add("the level number is used by an earlier row");
        // Tests the cell problems, not the error count, so a row with a repeated level number
        // still has its other rules checked. The messages were moved out above, but the vector
        // keeps its size.
        if (!cells.problems.empty()) continue;

        bool floorsResolved = true;
        std::vector<std::optional<int>> ids;
        // An empty text or a trailing comma yields an empty last piece, which ParseDigits turns
        // into nullopt: "1,2," becomes 1, 2, nullopt and is refused below.
        for (std::string_view rest = *blocks;;) {
            const size_t comma = rest.find(',');
            ids.push_back(ParseDigits(rest.substr(0, comma)));
            if (comma == std::string_view::npos) break;
            rest = rest.substr(comma + 1);
        }
        if (std::find(ids.begin(), ids.end(), std::nullopt) != ids.end()) {
            report.Add("Blocks \"" + *blocks + "\" is not a comma-separated list of floor IDs");
            floorsResolved = false;
            // Emptied so that the next loop does not dereference a nullopt.
            ids.clear();
        }
        for (const std::optional<int>& floorId : ids) {
            const std::string name = "floor ID " + std::to_string(*floorId);
            if (auto why = refused.find(*floorId); why != refused.end()) {
                report.Add(name + " is refused: " + why->second);
                floorsResolved = false;
            } else if (auto floor = floors.find(*floorId); floor == floors.end()) {
                report.Add(name + " is missing from the table \"Floor\"");
                floorsResolved = false;
            } else {
                data.Blocks.push_back(floor->second.get());
            }
        }

        int positions = 0;
        for (size_t i = 0; i < data.Blocks.size(); ++i) {
            const FloorData& f = *data.Blocks[i];
            positions += static_cast<int>(f.posBlock.size());
            // The first floor sets the maximum instead of competing with the initial 0, so floors
            // numbered -3 and -2 give -2.
            data.MaxFloor = i == 0 ? f.Floor : std::max(data.MaxFloor, f.Floor);
            // With a floor left out, neighbours in `data.Blocks` are not neighbours in the list:
            // for floors 1, 2, 3 with 2 missing, 1 and 3 would be reported as a false gap.
            if (!floorsResolved) continue;
            if (f.posBlock.empty()) report.Add("floor ID " + std::to_string(f.ID) + " has no position");
            if (i == 0) continue;
            const int previous = data.Blocks[i - 1]->Floor;
            if (f.Floor == previous)
                report.Add("two of its floors have the floor number " + std::to_string(f.Floor));
            else if (f.Floor != previous + 1)
                report.Add("floor numbers " + std::to_string(previous) + " then " + std::to_string(f.Floor) +
                           " are not consecutive and ascending");
        }
        // Compared only when all floors were found, since the sum would otherwise be too small.
        // Floors of 9 and 12 positions require a TotalNum of 21.
        if (floorsResolved && *totalNum != positions)
            report.Add("TotalNum " + std::to_string(*totalNum) + " is not the number of positions (" +
                       std::to_string(positions) + ")");
        // This rule and the next depend on the row's own cells alone, so they are reported even
        // when floors are missing.
        if (*totalNum % TILES_PER_MATCH != 0)
            report.Add("TotalNum " + std::to_string(*totalNum) + " is not a multiple of 3");
        if (*kinds < 1 || *kinds > MAX_BLOCKTYPE_NUM)
            report.Add("BlockTypeNum " + std::to_string(*kinds) + " is not between 1 and 28");
        if (errors.size() != before) continue;

        data.ID = *id;
        data.Level = *number;
        data.TotalNum = *totalNum;
        data.BlockTypeNum = *kinds;
        levels.emplace(data.Level, std::move(data));
    }
    // With every number read, a gap also shows a number outside 1..N or a repeat (N numbers, N rows).
    const int rows = table.RowsCount();
    // Skipped when a level number could not be read, because that level would be reported as
    // missing too. `numbers` includes levels refused for other reasons, so those do not count as
    // gaps. Three rows numbered 1, 2, 4 report level 3.
    if (everyNumberRead)
        for (int level = 1; level <= rows; ++level)
            if (!numbers.count(level))
                errors.push_back({"Level", -1, "",
                                  "level " + std::to_string(level) +
                                      " is missing; levels must be numbered 1 to " + std::to_string(rows)});
    return errors;
}

// The maps serve this check only and are dropped at the end. `floors` is declared before `levels`,
// so it is destroyed after the objects that point into it. Floor errors come before level errors
// in the result.
std::vector<LevelDataError> Check(const JsonLiteDB& db) {
    FloorMap floors;
    RefusedFloors refused;
    LevelMap levels;
    std::vector<LevelDataError> errors = CheckFloors(db, floors, refused);
    std::vector<LevelDataError> levelErrors = CheckLevels(db, floors, refused, levels);
    errors.insert(errors.end(), std::make_move_iterator(levelErrors.begin()),
                  std::make_move_iterator(levelErrors.end()));
    return errors;
}

} // namespace LevelDataRules
