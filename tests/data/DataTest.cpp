// The baked configuration database against the data rules the modules rely on without testing them
// at run time: complete tables and columns, playable levels, a level for every day of the year,
// reward ids the reward code can pay, and the items and wallpapers other modules name by id.
//
// The checker collects one finding per broken rule ("<table> row <r> (ID <id>): <rule>", or
// "<table>: <rule>" for the table as a whole). The rules of "Level" and "Floor" are the game's own
// (LevelDataRules, which the loader and the database builder also apply), so their findings are its
// lines. The shipped data must give none, and each fault of the second table, applied to a copy of
// the shipped data, must give the finding it is meant for.
#include "Lab.h"
#include "play/LevelDataRules.h"
#include "support/TestSupport.h"
#include "tables/JsonLiteDB.h"
#include "tables/TableSchema.h"
#include "json/JToken.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>
#include <thread>

using namespace testing_support;

namespace {

// The directory is a macro set by the build, so the tests read the baked file itself whatever
// their working directory.
const std::string DATA_PATH = std::string(TILETRIO_BAKED_DIR) + "/Data.json";

// Item types the checks name (the "ItemType" numbers of the item table).
constexpr int GOLD = 1, PROP_REVOKE = 2, PROP_MAGIC = 3, PROP_SHUFFLING = 4, WALLPAPER = 5, GRID = 6,
              SOCK = 7;

// ---- The rules, as tables --------------------------------------------------------------------

// The tables whose "ID" is a key (a repeated one silently replaces a record in the module's map).
// A repeated floor ID is a level data rule.
const char* const KEYED_TABLES[] = {"Item",
                                    "WallPaper",
                                    "Challenge",
                                    "MonthReward",
                                    "DailyReward",
                                    "ChristmasReward",
                                    "ChristmasExchangeReward"};

// Which ids a reward column may name.
enum class Ids {
    Coins,        // 1: paid through the coin balance whatever the id says
    Props,        // 2 to 4: granted as a prop; any other id grants nothing
    CoinsOrProps, // 1 to 4: the ids the reward code pays
    Sock,         // the sock item: seasonal rewards and prices are in socks
    BagItem,      // any item but the tray cell, which nothing may grant
};

// One fixed pair of columns, checked in each row of the table. The text in why ends up in brackets
// in the finding, so that a reader of the failure learns the reason as well as the rule.
struct RewardRule {
    const char* table;
    const char* idColumn;
    const char* amountColumn;
    Ids ids;
    const char* why;
};

// For example, a MonthReward row with Reward2 set to 1 gives "Reward2 1 not allowed (the 20-day
// reward is granted as a prop)", because Props takes ids 2 to 4 and coins are id 1.
const RewardRule REWARDS[] = {
    {"MonthReward", "Reward1", "Reward1Amount", Ids::Coins, "the 10-day reward is paid as coins"},
    {"MonthReward", "Reward2", "Reward2Amount", Ids::Props, "the 20-day reward is granted as a prop"},
    {"DailyReward", "Reward1", "Reward1Amount", Ids::Coins, "chest 1 always pays coins"},
    {"DailyReward", "Reward2", "Reward2Amount", Ids::CoinsOrProps, "chest 2 pays coins or a prop"},
    {"DailyReward", "Reward3", "Reward3Amount", Ids::CoinsOrProps, "chest 3 pays coins or a prop"},
    {"ChristmasReward", "SignRewardID", "SignRewardAmount", Ids::Sock, "day rewards pay socks"},
    {"ChristmasReward", "ChallengeRewardID", "ChallengeRewardAmount", Ids::Sock, "day rewards pay socks"},
    {"ChristmasExchangeReward", "ConsumeID", "ConsumeAmount", Ids::Sock, "exchanges are paid in socks"},
};

// A reward list of n pairs named prefix + k + idSuffix and prefix + k + amountSuffix, k = 1..n,
// n being the row's count column.
struct RewardListRule {
    const char* table;
    const char* countColumn;
    const char* idSuffix;
    const char* amountSuffix;
    Ids ids;
    const char* why;
};

// The empty suffix makes the month columns Reward1, Reward2 and so on, while the exchange columns
// are Reward1ID, Reward2ID. The month list therefore covers columns that REWARDS also checks
// singly with a narrower rule, and one bad cell can give two findings.
const RewardListRule REWARD_LISTS[] = {
    {"MonthReward", "Reward3Type", "", "Amount", Ids::CoinsOrProps,
     "the whole-month reward pays coins or props"},
    {"ChristmasExchangeReward", "Types", "ID", "Amount", Ids::BagItem, "an exchange adds items to the bag"},
};

struct RequiredItem {
    int id;
    int type;
    const char* why;
};

// Reward tables pay ids 1 to 4 as coins and props, so those ids must be exactly these items.
const RequiredItem REQUIRED_ITEMS[] = {
    {1, GOLD, "reward id 1 is coins"},
    {2, PROP_REVOKE, "reward id 2 is the undo prop"},
    {3, PROP_MAGIC, "reward id 3 is the magic prop"},
    {4, PROP_SHUFFLING, "reward id 4 is the shuffle prop"},
};

// The name serves the finding's text only; the count is taken by the number.
struct SingleType {
    int type;
    const char* name;
};

// Items looked up by type: the first of the type is taken, so there must be exactly one.
const SingleType SINGLE_TYPES[] = {
    {GOLD, "Gold"}, {PROP_REVOKE, "PropRevoke"}, {PROP_MAGIC, "PropMagic"}, {PROP_SHUFFLING, "PropShuffling"},
    {SOCK, "Sock"},
};

struct RequiredWallpaper {
    int id;
    const char* why;
};

const RequiredWallpaper REQUIRED_WALLPAPERS[] = {
    {1010, "the new-player pack grants it"},
    {1024, "the grid hides it before the seasonal activity"},
    {1025, "the seasonal package unlocks it"},
};

// The values are not a plain range: 5 is missing between 4 and 6, so a check by lowest and highest
// would let it through.
const std::set<int> CURRENCY_TYPES = {0, 1, 2, 3, 4, 6};
// February has 29 days because the calendar must serve leap years too, which makes 366 keys in
// all. Index it with month - 1, after checking that the month is 1 to 12.
constexpr int MONTH_DAYS_LEAP[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Activity days are numbered 0 to 7, and a row's position in the table is its day.
constexpr int CHRISTMAS_DAYS = 8;
constexpr int EXCHANGE_COUNTERS = 3;

// ---- The checker -----------------------------------------------------------------------------

std::optional<int> IntCell(const Table& table, int row, std::string_view column) {
    // A negative ordinal means that the table has no such column.
    const int ordinal = table.GetColumeOrdinal(column);
    if (ordinal < 0) return std::nullopt;
    JTokenPtr cell = table.GetValue(row, ordinal);
    // Only a true integer counts: 9.0 and "3" both give no value. The rules then skip the cell,
    // and the wrong type is left to the schema check in CheckColumns, so one fault does not set
    // off a chain of misleading findings.
    if (!cell || cell->Kind() != JKind::Int) return std::nullopt;
    return cell->AsInt();
}

// The same contract for text. An empty string is a value here and not an absence, which
// CheckWallpapers relies on to report empty texture names.
std::optional<std::string> TextCell(const Table& table, int row, std::string_view column) {
    const int ordinal = table.GetColumeOrdinal(column);
    if (ordinal < 0) return std::nullopt;
    JTokenPtr cell = table.GetValue(row, ordinal);
    if (!cell || cell->Kind() != JKind::String) return std::nullopt;
    return cell->AsString();
}

// Runs the rules over one database and gathers the findings as text. The item types, the sock item
// and the level numbers found by earlier checks are kept for the later ones. Findings add up and
// are not cleared, so use a new checker for each database.
class DataChecker {
  public:
    // Keeps a reference, so the database must outlive the checker.
    explicit DataChecker(const JsonLiteDB& db) : db(db) {}

    // The order matters. CheckItems fills itemTypes and sockItem, which the wallpaper and reward
    // checks look up, and CheckLevelData fills levels for CheckChallenge; run earlier, those
    // checks would report good rows as broken. CheckColumns goes first because the others pass
    // over missing tables in silence.
    std::vector<std::string> Run() {
        CheckColumns();
        CheckKeys();
        CheckItems();
        CheckWallpapers();
        CheckLevelData();
        CheckChallenge();
        CheckMonthRewards();
        CheckDailyRewards();
        CheckChristmas();
        CheckRewards();
        return findings;
    }

  private:
    // Rows are counted from 0, as in "MonthReward row 11 (ID 12)". The ID part is left out when
    // the cell holds no integer, so a row with a damaged ID can still be reported.
    void Report(const Table& table, int row, const std::string& rule) {
        std::ostringstream text;
        text << table.Name() << " row " << row;
        if (std::optional<int> id = IntCell(table, row, "ID")) text << " (ID " << *id << ")";
        text << ": " << rule;
        findings.push_back(text.str());
    }
    void Report(std::string_view table, const std::string& rule) {
        findings.push_back(std::string(table) + ": " + rule);
    }

    // Each checker below reads the tables it needs through here and skips a missing table, which
    // CheckColumns has reported already.
    const Table* Get(std::string_view name) const { return db[name]; }

    // The client's own schema: every table and column some module reads; the shipped data has
    // every table of it, the later features' too.
    void CheckColumns() {
        std::set<std::string> tables;
        // The schema has one entry per column, so a table comes up many times; insert succeeds for
        // the first of them only, which keeps a missing table to one line.
        for (const TableSchema::Column& c : TableSchema::Columns())
            if (tables.insert(c.table).second && !Get(c.table))
                findings.push_back("JsonLiteDB: table \"" + std::string(c.table) + "\" not exists");
        // The schema check may word a problem exactly as a line already collected, and such a line
        // is not added twice.
        for (const std::string& finding : TableSchema::Check(db))
            if (std::find(findings.begin(), findings.end(), finding) == findings.end())
                findings.push_back(finding);
    }

    void CheckKeys() {
        for (const char* name : KEYED_TABLES) {
            const Table* table = Get(name);
            if (!table) continue;
            // The first row with an ID is accepted and each later one is reported. With item 1027
            // renumbered to 1026, the finding names row 32, the second holder of 1026.
            std::set<int> seen;
            for (int row = 0; row < table->RowsCount(); ++row)
                if (std::optional<int> id = IntCell(*table, row, "ID"); id && !seen.insert(*id).second)
                    Report(*table, row, "ID repeated");
        }
    }

    void CheckItems() {
        const Table* table = Get("Item");
        // Without the item table itemTypes stays empty and sockItem stays 0, so the checks that
        // look items up will report their rows as well.
        if (!table) return;
        std::map<int, int> countOfType;
        for (int row = 0; row < table->RowsCount(); ++row) {
            const std::optional<int> id = IntCell(*table, row, "ID");
            const std::optional<int> type = IntCell(*table, row, "ItemType");
            if (!id || !type) continue;
            // An unknown type is reported but still recorded, so a wallpaper or reward naming this
            // item is judged by the type it really has.
            if (*type < GOLD || *type > SOCK)
                Report(*table, row, "ItemType " + std::to_string(*type) + " is not a kind of item");
            // emplace keeps the first type when an ID is repeated; the repetition itself is
            // reported by CheckKeys.
            itemTypes.emplace(*id, *type);
            ++countOfType[*type];
            // Zero means that no sock item has been found yet; after the first one, later socks
            // are counted but do not replace it.
            if (*type == SOCK && sockItem == 0) sockItem = *id;
        }
        // Reading countOfType with [] gives 0 for a type that no row has, so a missing item is
        // reported like a surplus one. Turning item 2 from type 2 into type 3 gives 0 items of
        // PropRevoke and 2 of PropMagic, and the loop below adds that item 2 has the wrong type.
        for (const SingleType& single : SINGLE_TYPES)
            if (countOfType[single.type] != 1)
                Report("Item", std::to_string(countOfType[single.type]) + " items of type " + single.name +
                                   ", exactly one needed");
        // Counting is not enough, since the undo and magic props could swap ids and still be one
        // of each.
        for (const RequiredItem& item : REQUIRED_ITEMS) {
            auto found = itemTypes.find(item.id);
            if (found == itemTypes.end() || found->second != item.type)
                Report("Item", "item " + std::to_string(item.id) + " must be of type " +
                                   std::to_string(item.type) + " (" + item.why + ")");
        }
    }

    void CheckWallpapers() {
        const Table* table = Get("WallPaper");
        if (!table) return;
        std::set<int> ids, orders;
        bool anyFree = false;
        for (int row = 0; row < table->RowsCount(); ++row) {
            const std::optional<int> id = IntCell(*table, row, "ID");
            // A row without an integer ID takes no further part, so it cannot supply the free
            // wallpaper either.
            if (!id) continue;
            ids.insert(*id);
            // A wallpaper is also an item under the same id. Both ways to fail give the same
            // finding: no such item, or an item of another type.
            auto item = itemTypes.find(*id);
            if (item == itemTypes.end() || item->second != WALLPAPER)
                Report(*table, row, "no wallpaper item with the same ID");
            // The first row with an Order value keeps it and the later one is reported; the
            // initialiser and the condition together skip a cell that holds no integer.
            if (std::optional<int> order = IntCell(*table, row, "Order");
                order && !orders.insert(*order).second)
                Report(*table, row, "Order " + std::to_string(*order) + " repeated");
            if (std::optional<int> currency = IntCell(*table, row, "CurrencyType")) {
                if (!CURRENCY_TYPES.count(*currency))
                    Report(*table, row,
                           "CurrencyType " + std::to_string(*currency) + " is not a way to obtain it");
                // One row with type 0 is enough, and the answer is known only after the loop.
                anyFree = anyFree || *currency == 0;
            }
            // Only an empty name is a fault here; a cell that is not text gives no value and is
            // passed over.
            for (const char* column : {"BigTexture", "TryWallPaper"})
                if (std::optional<std::string> name = TextCell(*table, row, column); name && name->empty())
                    Report(*table, row, std::string(column) + " empty");
        }
        if (!anyFree) Report("WallPaper", "no free wallpaper (CurrencyType 0) to start with");
        for (const RequiredWallpaper& paper : REQUIRED_WALLPAPERS)
            if (!ids.count(paper.id))
                Report("WallPaper", "wallpaper " + std::to_string(paper.id) + " missing (" + paper.why + ")");
    }

    // A missing "Level" or "Floor" table or column stops the level check with the table layer's error.
    void CheckLevelData() {
        try {
            for (const LevelDataError& error : LevelDataRules::Check(db))
                findings.push_back(error.ToString());
        } catch (const TableException& e) {
            // The exception ends the level check, so its message is the one finding added here, in
            // place of a list for each level.
            findings.push_back(e.what());
        }
        // Outside the try block on purpose of its effect: the level numbers are collected even
        // when the rules above gave up, for instance over a missing Floor table. Otherwise the
        // challenge check would call each of its levels unknown.
        if (const Table* table = Get("Level"))
            for (int row = 0; row < table->RowsCount(); ++row)
                if (std::optional<int> level = IntCell(*table, row, "Level")) levels.insert(*level);
    }

    void CheckChallenge() {
        const Table* table = Get("Challenge");
        if (!table) return;
        std::set<int> keys;
        for (int row = 0; row < table->RowsCount(); ++row) {
            const std::optional<int> key = IntCell(*table, row, "ID");
            if (!key) continue;
            // The key is 1 followed by month and day. For 10229, 10229 / 100 is 102 and 102 % 100
            // gives month 2, while 10229 % 100 gives day 29.
            const int month = *key / 100 % 100, day = *key % 100;
            // The month's range is tested before its day limit because the conditions stop at the
            // first true one; otherwise a key with month 0 or 13 would index outside the array.
            // For 10431 the month is 4, whose limit is 30, so day 31 is refused. For 20240101 the
            // first test fails, since 2024 is not 1.
            if (*key / 10000 != 1 || month < 1 || month > 12 || day < 1 || day > MONTH_DAYS_LEAP[month - 1])
                Report(*table, row, "key " + std::to_string(*key) + " is not 1 followed by a date MMdd");
            // A refused key is stored as well, which does no harm: it equals none of the keys
            // built below, so the day it should have served is reported missing too.
            keys.insert(*key);
            if (std::optional<int> level = IntCell(*table, row, "LevelID"); level && !levels.count(*level))
                Report(*table, row, "level " + std::to_string(*level) + " is not in Level");
        }
        // Goes the other way, from the calendar to the table, to find days without a row. February
        // runs to 29, so key 10229 is required although most years do not use it.
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= MONTH_DAYS_LEAP[month - 1]; ++day)
                if (const int key = 10000 + month * 100 + day; !keys.count(key))
                    Report("Challenge", "no level for key " + std::to_string(key));
    }

    void CheckMonthRewards() {
        const Table* table = Get("MonthReward");
        if (!table) return;
        std::set<int> months;
        for (int row = 0; row < table->RowsCount(); ++row) {
            const std::optional<int> month = IntCell(*table, row, "MonthID");
            if (!month) continue;
            // A month out of range is not added to the set. Changing month 12 to 13 therefore
            // gives two findings: the value is outside 1-12, and month 12 has no row.
            if (*month < 1 || *month > 12)
                Report(*table, row, "MonthID " + std::to_string(*month) + " outside 1-12");
            else if (!months.insert(*month).second)
                Report(*table, row, "MonthID " + std::to_string(*month) + " repeated");
        }
        for (int month = 1; month <= 12; ++month)
            if (!months.count(month)) Report("MonthReward", "no row for month " + std::to_string(month));
    }

    void CheckDailyRewards() {
        // Any number of rows above zero will do; what the chests contain is covered by REWARDS.
        if (const Table* table = Get("DailyReward"); table && table->RowsCount() == 0)
            Report("DailyReward", "no row for the win-screen chests");
    }

    void CheckChristmas() {
        if (const Table* table = Get("ChristmasReward")) {
            if (table->RowsCount() != CHRISTMAS_DAYS)
                Report("ChristmasReward",
                       std::to_string(table->RowsCount()) + " rows, one per activity day 0-7 needed");
            // Day must equal the row's index, so the table has to be in day order. A row with ID 3
            // and Day 3 stands at index 2 and is reported. A removed middle row would shift those
            // after it and show up here as well as in the count.
            for (int row = 0; row < table->RowsCount(); ++row)
                if (std::optional<int> day = IntCell(*table, row, "Day"); day && *day != row)
                    Report(*table, row,
                           "Day " + std::to_string(*day) + " is not the row's activity day " +
                               std::to_string(row));
        }
        if (const Table* table = Get("ChristmasExchangeReward")) {
            if (table->RowsCount() != EXCHANGE_COUNTERS)
                Report("ChristmasExchangeReward",
                       std::to_string(table->RowsCount()) + " rows, one per exchange counter (3) needed");
            // An exchange limit of 0 or less would give a counter that no player could use.
            for (int row = 0; row < table->RowsCount(); ++row)
                if (std::optional<int> times = IntCell(*table, row, "Times"); times && *times <= 0)
                    Report(*table, row, "Times " + std::to_string(*times) + " leaves the counter unusable");
        }
    }

    // Decides by the number alone for coins and props, whose ids are fixed by REQUIRED_ITEMS, and
    // by what CheckItems collected for socks and bag items.
    bool Allowed(Ids ids, int id) const {
        switch (ids) {
        case Ids::Coins:
            return id == 1;
        case Ids::Props:
            return id >= 2 && id <= 4;
        case Ids::CoinsOrProps:
            return id >= 1 && id <= 4;
        case Ids::Sock:
            // Without the first test, a table with no sock item would accept reward id 0, because
            // 0 is also the mark for "none found".
            return sockItem != 0 && id == sockItem;
        case Ids::BagItem: {
            auto item = itemTypes.find(id);
            // An id that no item has is refused first; then any type passes except the tray cell.
            return item != itemTypes.end() && item->second != GRID;
        }
        }
        // Reached only by a value outside the enumeration; each enumerator returns inside the
        // switch.
        return false;
    }

    void CheckReward(const Table& table, int row, const std::string& idColumn,
                     const std::string& amountColumn, Ids ids, const char* why) {
        // The two cells are judged independently, so one pair can give two findings. A cell
        // without an integer gives none here; where the columns are not fixed, the caller has to
        // report that itself.
        const std::optional<int> id = IntCell(table, row, idColumn);
        const std::optional<int> amount = IntCell(table, row, amountColumn);
        if (id && !Allowed(ids, *id))
            Report(table, row, idColumn + " " + std::to_string(*id) + " not allowed (" + why + ")");
        if (amount && *amount <= 0)
            Report(table, row, amountColumn + " " + std::to_string(*amount) + " is not a positive amount");
    }

    void CheckRewards() {
        for (const RewardRule& rule : REWARDS)
            if (const Table* table = Get(rule.table))
                for (int row = 0; row < table->RowsCount(); ++row)
                    CheckReward(*table, row, rule.idColumn, rule.amountColumn, rule.ids, rule.why);
        for (const RewardListRule& rule : REWARD_LISTS) {
            const Table* table = Get(rule.table);
            if (!table) continue;
            for (int row = 0; row < table->RowsCount(); ++row) {
                // How many pairs to read is stated by the row, so the column names have to be
                // built at run time.
                const std::optional<int> count = IntCell(*table, row, rule.countColumn);
                if (!count) continue;
                // A count of 0 or less is reported once and the row is left, since there is no
                // pair to look at.
                if (*count < 1) {
                    Report(*table, row,
                           std::string(rule.countColumn) + " " + std::to_string(*count) + " gives no reward");
                    continue;
                }
                for (int k = 1; k <= *count; ++k) {
                    // With k = 2 this gives "Reward2" for the month table, whose suffix is empty,
                    // and "Reward2ID" for the exchange table.
                    const std::string id = "Reward" + std::to_string(k) + rule.idSuffix;
                    const std::string amount = "Reward" + std::to_string(k) + rule.amountSuffix;
                    // These built names need their own test because CheckReward is silent about
                    // absent cells. An exchange row with Types 3 but two pairs of columns is
                    // caught at k = 3, with "no integer Reward3ID for Types 3" and a second line
                    // for Reward3Amount.
                    for (const std::string& column : {id, amount})
                        if (!IntCell(*table, row, column))
                            Report(*table, row,
                                   "no integer " + column + " for " + rule.countColumn + " " +
                                       std::to_string(*count));
                    CheckReward(*table, row, id, amount, rule.ids, rule.why);
                }
            }
        }
    }

    const JsonLiteDB& db;
    std::vector<std::string> findings;
    std::map<int, int> itemTypes; // item id -> type
    // Zero until CheckItems meets the first sock item.
    int sockItem = 0;
    std::set<int> levels; // level numbers in "Level", for the daily challenge
};

// Indents each finding and ends it with a line break, for use under a heading in a failure
// message; no findings give an empty text.
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

// ---- The shipped data --------------------------------------------------------------------------

TEST(DataTest, TheBakedDatabaseKeepsEveryRule) {
    JsonLiteDB db;
    db.Load(JObject::Parse(ReadFile(DATA_PATH)));
    const std::vector<std::string> findings = DataChecker(db).Run();
    // Printing the whole list lets one run show all the broken rules of the data together.
    EXPECT_TRUE(findings.empty()) << "broken rules in " << DATA_PATH << ":\n" << Join(findings);
}

// ---- The difficulty curve ----------------------------------------------------------------------

// The shipped levels on the target curve (docs/levellab.md), on a sample measured exactly as
// `levellab report` measures (the same deals), so its figures are the report's: levels 1 to 41 (the
// first levels, the on-ramp's stretch of levels 22 to 40 and the first breather of the saw-tooth),
// and three later tens with the level after each; and the novice's on-ramp over levels 22 to 40.
// The full check is the report.
TEST(DataTest, ShippedLevelsSampleMeetsTheTargetCurveAndTheOnRamp) {
    const auto layouts = levellab::LoadLayouts(DATA_PATH);
    ASSERT_GE(layouts.size(), 500u);
    std::vector<const levellab::Layout*> sample;
    for (const levellab::Layout& l : layouts)
        if (l.level <= 41 || (l.level >= 141 && l.level <= 151) || (l.level >= 291 && l.level <= 301) ||
            (l.level >= 481 && l.level <= 491))
            sample.push_back(&l);
    levellab::MeasureOptions options;
    options.deals = 200;
    options.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    const auto stats = levellab::Measure(sample, options);
    const auto problems = levellab::CurveProblems(stats);
    EXPECT_TRUE(problems.empty()) << "off the curve:\n" << Join(problems);
    const auto onRamp = levellab::OnRampProblems(stats);
    EXPECT_TRUE(onRamp.empty()) << "off the on-ramp:\n" << Join(onRamp);
}

// Every day of the calendar plays a level of medium difficulty.
TEST(DataTest, DailyChallengeLevelsAreOfMediumDifficulty) {
    JsonLiteDB db;
    db.Load(JObject::Parse(ReadFile(DATA_PATH)));
    const Table* table = db["Challenge"];
    ASSERT_NE(table, nullptr);
    // A set, because several days may share a level and each level needs measuring once.
    std::set<int> used;
    for (int row = 0; row < table->RowsCount(); ++row)
        if (std::optional<int> level = IntCell(*table, row, "LevelID")) used.insert(*level);
    const auto layouts = levellab::LoadLayouts(DATA_PATH);
    std::vector<const levellab::Layout*> chosen;
    for (const levellab::Layout& l : layouts)
        if (used.count(l.level)) chosen.push_back(&l);
    // Equal sizes mean that each level named by the calendar was found. Without this, a day with
    // an unknown level would just be missing from the measurement.
    ASSERT_EQ(chosen.size(), used.size()) << "a day names a level that is not in Level";
    levellab::MeasureOptions options;
    options.deals = 200;
    options.solver = false;
    options.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    // Gathers the levels outside the band instead of stopping at the first, with the wins out of
    // the 200 deals set above, so the message shows how far off each one is.
    std::vector<std::string> outside;
    for (const levellab::LevelStats& s : levellab::Measure(chosen, options))
        if (!levellab::MediumForChallenge(s))
            outside.push_back("level " + std::to_string(s.level) + ": player " +
                              std::to_string(s.personWins) + "/200 without props, " +
                              std::to_string(s.propWins) + "/200 with");
    EXPECT_TRUE(outside.empty()) << "daily-challenge levels outside the medium band:\n" << Join(outside);
    // Medium difficulty alone could be met by one level used on 366 days, so a minimum of 30
    // distinct levels is asked for as well.
    EXPECT_GE(used.size(), 30u) << "the calendar repeats too few levels";
}

// ---- Faults the checker must catch -------------------------------------------------------------

enum class Op { SetCell, RemoveRow, RenameColumn, RemoveTable };

// One edit to the shipped data and a finding it must cause. Fields that an operation does not use
// hold 0 or an empty string.
struct Fault {
    const char* name;
    Op op;
    const char* table;
    int id;             // the row whose "ID" is this (SetCell, RemoveRow)
    const char* column; // SetCell: the cell's column; RenameColumn: the old name
    // Text cells need quotes of their own inside the C++ literal: "\"3\"" becomes the JSON string
    // "3", whereas "3" would become a number.
    const char* value;  // SetCell: the new cell as JSON; RenameColumn: the new name
    // Searched for within each line, so it may be just the telling part and leave out an ending
    // such as the reason in brackets.
    const char* finding;
};

// Row numbers and ids here are those of the shipped data and have to follow it when rows move. The
// names become test names, so they must be unique and use only letters, digits and underscores;
// DataBuildTest also picks some by name. A posBlock cell is text that itself contains a JSON
// array, hence the double escaping. The same edit may appear twice to check two findings, as with
// position "4,0", which is reported for the floor and again for the level using it.
const Fault FAULTS[] = {
    {"TableMissing", Op::RemoveTable, "DailyReward", 0, "", "",
     "JsonLiteDB: table \"DailyReward\" not exists"},
    {"ColumnMissing", Op::RenameColumn, "Challenge", 0, "LevelID", "LevelId",
     "Table \"Challenge\": column \"LevelID\" not exists"},
    {"CellOfTheWrongType", Op::SetCell, "Challenge", 10305, "LevelID", "\"3\"",
     "Table \"Challenge\" row 64 column \"LevelID\": \"3\" is a string; an integer is needed"},
    {"RepeatedKey", Op::SetCell, "Item", 1027, "ID", "1026", "Item row 32 (ID 1026): ID repeated"},
    // Levels and floors.
    {"FloatWhereAnIntIsRead", Op::SetCell, "Level", 1, "TotalNum", "9.0",
     "level 1 (table \"Level\" row 0): the cell \"TotalNum\" is not an integer"},
    {"TextWhereAnIntIsRead", Op::SetCell, "Floor", 202, "Floor", "\"2\"",
     "floor ID 202 (table \"Floor\" row 2): the cell \"Floor\" is not an integer: \"2\""},
    {"FloorIdRepeated", Op::SetCell, "Floor", 202, "ID", "201",
     "floor ID 201 (table \"Floor\" row 2): the floor ID is used by an earlier row"},
    {"LevelGap", Op::SetCell, "Level", 5, "Level", "13",
     "table \"Level\": level 5 is missing; levels must be numbered 1 to"},
    {"LevelRepeated", Op::SetCell, "Level", 5, "Level", "4",
     "level 4 (table \"Level\" row 4): the level number is used by an earlier row"},
    {"FloorsTopFirst", Op::SetCell, "Level", 2, "Blocks", "\"202,201\"",
     "level 2 (table \"Level\" row 1): floor numbers 2 then 1 are not consecutive and ascending"},
    {"FloorsNotConsecutive", Op::SetCell, "Level", 3, "Blocks", "\"301,1303\"",
     "level 3 (table \"Level\" row 2): floor numbers 1 then 3 are not consecutive and ascending"},
    {"FloorRepeated", Op::SetCell, "Level", 3, "Blocks", "\"301,301\"",
     "level 3 (table \"Level\" row 2): two of its floors have the floor number 1"},
    {"UnknownFloor", Op::SetCell, "Level", 1, "Blocks", "\"101,999\"",
     "level 1 (table \"Level\" row 0): floor ID 999 is missing from the table \"Floor\""},
    {"BlocksWithSpaces", Op::SetCell, "Level", 2, "Blocks", "\"201, 202\"",
     "level 2 (table \"Level\" row 1): Blocks \"201, 202\" is not a comma-separated list of floor IDs"},
    {"LevelWithoutFloors", Op::SetCell, "Level", 1, "Blocks", "\"\"",
     "level 1 (table \"Level\" row 0): Blocks \"\" is not a comma-separated list of floor IDs"},
    {"TotalNotMultipleOf3", Op::SetCell, "Level", 1, "TotalNum", "10",
     "level 1 (table \"Level\" row 0): TotalNum 10 is not a multiple of 3"},
    {"TotalOtherThanPositions", Op::SetCell, "Level", 1, "TotalNum", "12",
     "level 1 (table \"Level\" row 0): TotalNum 12 is not the number of positions (9)"},
    {"NoKinds", Op::SetCell, "Level", 3, "BlockTypeNum", "0",
     "level 3 (table \"Level\" row 2): BlockTypeNum 0 is not between 1 and 28"},
    {"TooManyKinds", Op::SetCell, "Level", 3, "BlockTypeNum", "29",
     "level 3 (table \"Level\" row 2): BlockTypeNum 29 is not between 1 and 28"},
    {"PositionOffTheGridRow", Op::SetCell, "Floor", 101, "posBlock", "\"[\\\"10,4\\\"]\"",
     "floor ID 101 (table \"Floor\" row 0): position \"10,4\" lies off the 9 x 9 grid"},
    {"PositionOffTheGridColumn", Op::SetCell, "Floor", 101, "posBlock", "\"[\\\"4,0\\\"]\"",
     "floor ID 101 (table \"Floor\" row 0): position \"4,0\" lies off the 9 x 9 grid"},
    {"LevelOnARefusedFloor", Op::SetCell, "Floor", 101, "posBlock", "\"[\\\"4,0\\\"]\"",
     "level 1 (table \"Level\" row 0): floor ID 101 is refused: position \"4,0\" lies off the 9 x 9 grid"},
    {"PositionWithoutComma", Op::SetCell, "Floor", 101, "posBlock", "\"[\\\"44\\\"]\"",
     "floor ID 101 (table \"Floor\" row 0): position \"44\" is not \"row,column\""},
    {"PositionTwice", Op::SetCell, "Floor", 101, "posBlock", "\"[\\\"4,4\\\",\\\"4,4\\\",\\\"4,5\\\"]\"",
     "floor ID 101 (table \"Floor\" row 0): position \"4,4\" appears twice"},
    {"FloorWithoutPositions", Op::SetCell, "Floor", 101, "posBlock", "\"[]\"",
     "level 1 (table \"Level\" row 0): floor ID 101 has no position"},
    {"PositionsNotJson", Op::SetCell, "Floor", 101, "posBlock", "\"4,4;4,5\"",
     "floor ID 101 (table \"Floor\" row 0): posBlock is not the text of a JSON array"},
    {"LevelColumnMissing", Op::RenameColumn, "Level", 0, "Blocks", "Block",
     "Table \"Level\": column \"Blocks\" not exists"},
    // Items and wallpapers.
    {"UndoIdIsAnotherProp", Op::SetCell, "Item", 2, "ItemType", "3", "Item: item 2 must be of type 2"},
    {"TwoMagicProps", Op::SetCell, "Item", 2, "ItemType", "3",
     "Item: 2 items of type PropMagic, exactly one needed"},
    {"NoSockItem", Op::RemoveRow, "Item", 6, "", "", "Item: 0 items of type Sock, exactly one needed"},
    {"UnknownItemType", Op::SetCell, "Item", 5, "ItemType", "8",
     "Item row 4 (ID 5): ItemType 8 is not a kind of item"},
    {"WallpaperWithoutItem", Op::RemoveRow, "Item", 1025, "", "",
     "WallPaper row 24 (ID 1025): no wallpaper item with the same ID"},
    {"NewPlayerWallpaperMissing", Op::RemoveRow, "WallPaper", 1010, "", "",
     "WallPaper: wallpaper 1010 missing"},
    {"SeasonalWallpaperMissing", Op::RemoveRow, "WallPaper", 1024, "", "",
     "WallPaper: wallpaper 1024 missing"},
    {"PackageWallpaperMissing", Op::RemoveRow, "WallPaper", 1025, "", "",
     "WallPaper: wallpaper 1025 missing"},
    {"UnknownCurrency", Op::SetCell, "WallPaper", 1002, "CurrencyType", "5",
     "WallPaper row 1 (ID 1002): CurrencyType 5 is not a way"},
    {"OrderRepeated", Op::SetCell, "WallPaper", 1027, "Order", "3",
     "WallPaper row 26 (ID 1027): Order 3 repeated"},
    // Daily challenge.
    {"LeapDayMissing", Op::RemoveRow, "Challenge", 10229, "", "", "Challenge: no level for key 10229"},
    {"KeyNotADate", Op::SetCell, "Challenge", 10430, "ID", "10431",
     "Challenge row 120 (ID 10431): key 10431 is not 1 followed by a date"},
    {"KeyWithoutLeadingOne", Op::SetCell, "Challenge", 10101, "ID", "101",
     "Challenge row 0 (ID 101): key 101 is not 1 followed by a date"},
    {"KeyWithYear", Op::SetCell, "Challenge", 10101, "ID", "20240101", "Challenge: no level for key 10101"},
    {"LevelNotInTable", Op::SetCell, "Challenge", 11231, "LevelID", "501",
     "Challenge row 365 (ID 11231): level 501 is not in Level"},
    {"MonthMissing", Op::SetCell, "MonthReward", 12, "MonthID", "13", "MonthReward: no row for month 12"},
    {"MonthOutOfRange", Op::SetCell, "MonthReward", 12, "MonthID", "13",
     "MonthReward row 11 (ID 12): MonthID 13 outside 1-12"},
    {"MonthRepeated", Op::SetCell, "MonthReward", 2, "MonthID", "1",
     "MonthReward row 1 (ID 2): MonthID 1 repeated"},
    {"TenDayRewardNotCoins", Op::SetCell, "MonthReward", 3, "Reward1", "2",
     "MonthReward row 2 (ID 3): Reward1 2 not allowed"},
    {"TwentyDayRewardCoins", Op::SetCell, "MonthReward", 3, "Reward2", "1",
     "MonthReward row 2 (ID 3): Reward2 1 not allowed"},
    {"TwentyDayRewardSock", Op::SetCell, "MonthReward", 3, "Reward2", "6",
     "MonthReward row 2 (ID 3): Reward2 6 not allowed"},
    {"MonthRewardWithoutAmount", Op::SetCell, "MonthReward", 4, "Reward2Amount", "0",
     "MonthReward row 3 (ID 4): Reward2Amount 0 is not a positive"},
    {"WholeMonthRewardEmpty", Op::SetCell, "MonthReward", 5, "Reward3Type", "0",
     "MonthReward row 4 (ID 5): Reward3Type 0 gives no reward"},
    {"WholeMonthRewardPastColumns", Op::SetCell, "MonthReward", 5, "Reward3Type", "4",
     "MonthReward row 4 (ID 5): no integer Reward4 for Reward3Type 4"},
    {"WholeMonthRewardWallpaper", Op::SetCell, "MonthReward", 6, "Reward3", "1001",
     "MonthReward row 5 (ID 6): Reward3 1001 not allowed"},
    {"ChestOneNotCoins", Op::SetCell, "DailyReward", 1, "Reward1", "3",
     "DailyReward row 0 (ID 1): Reward1 3 not allowed"},
    {"ChestThreeSock", Op::SetCell, "DailyReward", 2, "Reward3", "6",
     "DailyReward row 1 (ID 2): Reward3 6 not allowed"},
    {"ChestTwoNothing", Op::SetCell, "DailyReward", 2, "Reward2Amount", "0",
     "DailyReward row 1 (ID 2): Reward2Amount 0 is not a positive"},
    // Christmas activity.
    {"SevenDays", Op::RemoveRow, "ChristmasReward", 8, "", "",
     "ChristmasReward: 7 rows, one per activity day 0-7 needed"},
    {"DayOutOfPlace", Op::SetCell, "ChristmasReward", 3, "Day", "3",
     "ChristmasReward row 2 (ID 3): Day 3 is not the row's activity day 2"},
    {"SignRewardCoins", Op::SetCell, "ChristmasReward", 4, "SignRewardID", "1",
     "ChristmasReward row 3 (ID 4): SignRewardID 1 not allowed"},
    {"ChallengeRewardZero", Op::SetCell, "ChristmasReward", 5, "ChallengeRewardAmount", "0",
     "ChristmasReward row 4 (ID 5): ChallengeRewardAmount 0"},
    {"TwoCounters", Op::RemoveRow, "ChristmasExchangeReward", 3, "", "",
     "ChristmasExchangeReward: 2 rows, one per exchange counter (3)"},
    {"CounterPaidInCoins", Op::SetCell, "ChristmasExchangeReward", 1, "ConsumeID", "1",
     "ChristmasExchangeReward row 0 (ID 1): ConsumeID 1 not allowed"},
    {"CounterNeverUsable", Op::SetCell, "ChristmasExchangeReward", 2, "Times", "0",
     "ChristmasExchangeReward row 1 (ID 2): Times 0 leaves"},
    {"ExchangeUnknownItem", Op::SetCell, "ChristmasExchangeReward", 1, "Reward1ID", "999",
     "ChristmasExchangeReward row 0 (ID 1): Reward1ID 999 not allowed"},
    {"ExchangeGrantsTheTrayCell", Op::SetCell, "ChristmasExchangeReward", 2, "Reward2ID", "5",
     "ChristmasExchangeReward row 1 (ID 2): Reward2ID 5 not allowed"},
    {"ExchangePastItsPairs", Op::SetCell, "ChristmasExchangeReward", 3, "Types", "3",
     "ChristmasExchangeReward row 2 (ID 3): no integer Reward3ID for Types 3"},
    {"ExchangeWithoutRewards", Op::SetCell, "ChristmasExchangeReward", 3, "Types", "0",
     "ChristmasExchangeReward row 2 (ID 3): Types 0 gives no reward"},
};

// Compares exactly, case included, so "LevelId" does not pass for "LevelID"; -1 means not found.
int ColumnOf(const JArrayPtr& columns, std::string_view name) {
    for (int i = 0; i < columns->Count(); ++i)
        if (columns->Get(i)->AsString() == name) return i;
    return -1;
}

// A copy of the baked document with the fault applied, or null when the fault names a row, a column
// or a cell the shipped data lacks.
JObjectPtr Broken(const Fault& fault) {
    // Parsed afresh on each call, so the edits below stay within this copy and one fault cannot
    // leak into the next.
    JObjectPtr doc = JObject::Parse(ReadFile(DATA_PATH));
    if (fault.op == Op::RemoveTable) {
        // Builds a second document from the other tables, in their order, and leaves the parsed
        // one as it is.
        JObjectPtr rest = JObject::New();
        for (const auto& [name, table] : *doc)
            if (name != fault.table) rest->Set(name, table);
        return rest;
    }
    JObjectPtr table = doc->Get(fault.table)->AsObject();
    JArrayPtr columns = table->Get("Columns")->AsArray();
    JArrayPtr values = table->Get("Values")->AsArray();
    if (fault.op == Op::RenameColumn) {
        const int column = ColumnOf(columns, fault.column);
        if (column < 0) return nullptr;
        // Only the heading changes and the cells stay in place, so to the checker the old column
        // is gone although its data is still there. The new name is plain text and not JSON, which
        // is why Create is used here and Parse for cells.
        columns->Set(column, JToken::Create(std::string_view(fault.value)));
        return doc;
    }
    // Faults that target a row find it by its ID, so their table must have that column.
    const int idColumn = ColumnOf(columns, "ID");
    int row = -1;
    // The loop condition ends the search at the first match, and row keeps the index.
    for (int i = 0; i < values->Count() && row < 0; ++i)
        if (values->Get(i)->AsArray()->Get(idColumn)->AsInt() == fault.id) row = i;
    if (row < 0) return nullptr;
    if (fault.op == Op::RemoveRow) {
        // The rows after it move up by one, so a finding expected for a later row must use the new
        // index.
        values->RemoveAt(row);
        return doc;
    }
    const int column = ColumnOf(columns, fault.column);
    JArrayPtr cells = values->Get(row)->AsArray();
    // A row may have fewer cells than there are column headings, so the row's own length is
    // checked too.
    if (column < 0 || column >= cells->Count()) return nullptr;
    // Parsing the value gives the cell the JSON type the fault is about: 9.0 becomes a float,
    // "\"2\"" a string and 10 an integer. The row belongs to doc, so the change is in the document
    // returned.
    cells->Set(column, JToken::Parse(fault.value));
    return doc;
}

// Empty because a fault carries all that a test needs; each entry of FAULTS becomes a test of its
// own.
class DataFaultTest : public ::testing::TestWithParam<Fault> {};

TEST_P(DataFaultTest, IsFound) {
    const Fault& fault = GetParam();
    JObjectPtr doc = Broken(fault);
    // Failing here means that the shipped data has changed and the fault's entry must be brought
    // up to date, not that the checker missed something.
    ASSERT_TRUE(doc) << "the fault does not apply to the shipped " << fault.table << " table";
    JsonLiteDB db;
    db.Load(doc);
    const std::vector<std::string> findings = DataChecker(db).Run();
    bool found = false;
    // Other findings are allowed beside the expected one, since a single edit often breaks several
    // rules: a MonthID of 13 is out of range and also leaves month 12 without a row.
    for (const std::string& line : findings)
        found = found || line.find(fault.finding) != std::string::npos;
    EXPECT_TRUE(found) << "expected \"" << fault.finding << "\" among:\n" << Join(findings);
}

INSTANTIATE_TEST_SUITE_P(Faults, DataFaultTest, ::testing::ValuesIn(FAULTS),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                             // Gives tests readable names such as LeapDayMissing in place of an
                             // index, so a failure names its fault.
                             return std::string(info.param.name);
                         });

// ---- The database builder applies the level data rules -----------------------------------------

struct Built {
    // Stays -1 when the builder could not be started or did not end by exiting, which matches
    // neither the 0 nor the 1 that the tests expect.
    int code = -1;
    std::string output; // what the builder printed, both streams
};

Built RunMkdata(const std::string& out, const std::string& in) {
    Built built;
    // The output path comes before the input path. Both go to the shell unquoted, so they must
    // contain no spaces. The redirection joins the error stream to the pipe, where the findings
    // are looked for.
    const std::string command = std::string(TILETRIO_MKDATA) + " " + out + " " + in + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return built;
    std::array<char, 4096> buffer;
    // Reads until the builder closes its end, before pclose waits for it; a builder with much to
    // print would otherwise stall on a full pipe while the test waited for it to finish.
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        built.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    // pclose returns a wait status and not the exit code itself, so it has to be unpacked; a
    // process ended by a signal has no exit code and gives -1.
    built.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return built;
}

TEST(DataBuildTest, RefusesALevelOrFloorThatBreaksARuleAndWritesNothing) {
    TempDir dir;
    WriteFile(dir.File("shipped.json"), ReadFile(DATA_PATH));
    const Built good = RunMkdata(dir.File("good.json"), dir.File("shipped.json"));
    EXPECT_EQ(good.code, 0) << good.output;
    // Building from the baked file must give the same bytes again. This also shows that the
    // builder accepts sound input, so the refusals below come from the faults.
    EXPECT_EQ(ReadFile(dir.File("good.json")), ReadFile(DATA_PATH));

    for (const char* name :
         {"TotalNotMultipleOf3", "PositionOffTheGridRow", "LevelGap", "LevelColumnMissing"}) {
        // Adds the fault's name to any failure inside the loop, where the same checks run four
        // times.
        SCOPED_TRACE(name);
        const Fault* fault = nullptr;
        for (const Fault& f : FAULTS)
            if (std::string_view(f.name) == name) fault = &f;
        // A fault renamed in FAULTS but not in this list stops the test here instead of being
        // skipped quietly.
        ASSERT_TRUE(fault);
        JObjectPtr doc = Broken(*fault);
        ASSERT_TRUE(doc);
        WriteFile(dir.File("broken.json"), doc->ToString());
        const Built built = RunMkdata(dir.File("out.json"), dir.File("broken.json"));
        EXPECT_EQ(built.code, 1);
        // The builder must give the very finding that the checker test expects, as both apply the
        // same level data rules.
        EXPECT_NE(built.output.find(fault->finding), std::string::npos) << built.output;
        // The output path is the same for the four faults, so a refused build must leave no file
        // at all, not even a partial one.
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.json")));
    }
}

} // namespace
