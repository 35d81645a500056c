#include "tables/TableSchema.h"

namespace TableSchema {

namespace {

// Tables of features whose modules are not part of the client yet: a database may lack them, but
// one that has them must fit their columns, so the data of those features is right when they land.
bool LaterTable(std::string_view name) {
    for (std::string_view later :
         {"Challenge", "MonthReward", "DailyReward", "ChristmasReward", "ChristmasExchangeReward"})
        if (name == later) return true;
    return false;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// An optional cell may be null, lie beyond the end of a short row, or have its whole column
// missing. Fits handles the first case and Check the other two.
bool Optional(Cell cell) {
    return cell == Cell::OptText || cell == Cell::OptNumber;
}

// The phrase is placed before " is needed" in a finding, so it has to read as a noun phrase. A new
// Cell value needs a case here as well as in Fits, and in Optional if it may be absent.
const char* Wanted(Cell cell) {
    switch (cell) {
    case Cell::Int:
        return "an integer";
    case Cell::Text:
        return "a string";
    case Cell::OptText:
        return "a string or null";
    case Cell::OptNumber:
        return "a number or null";
    }
    return "";
}

bool Fits(Cell cell, const JToken& node) {
    switch (cell) {
    case Cell::Int:
        // A JLong is outside the int range: AsInt would keep only its low bits.
        return node.Kind() == JKind::Int;
    case Cell::Text:
        return node.Kind() == JKind::String;
    case Cell::OptText:
        return node.Kind() == JKind::String || node.Kind() == JKind::Null;
    case Cell::OptNumber:
        // Type covers the number kinds together, so integers and fractions both fit here, unlike
        // the single Kind tested for Int.
        return node.Type() == JType::Number || node.Kind() == JKind::Null;
    }
    return false;
}

// The cell as JSON text (a string quoted, a boolean in lower case), shortened for the message.
std::string JsonText(const JToken& node) {
    // Printing the value as the sole element of an array gives its JSON form, quotes included:
    // ["abc"] loses its first and last character and leaves "abc" with its quotes. This needs
    // ToString to add exactly one bracket on each side, with no spacing. The copy gives the array
    // a node of its own, since `node` is only borrowed.
    JArrayPtr box = JArray::New();
    box->Add(node.Copy());
    const std::string text = box->ToString();
    return text.substr(1, text.size() - 2);
}

std::string Described(const JToken& node) {
    std::string text = JsonText(node);
    // Up to 40 characters are shown whole; longer text keeps 37 and gains three dots, so the
    // result is again 40.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    switch (node.Kind()) {
    case JKind::Long:
        return text + " is an integer beyond the int range";
    case JKind::Float:
    case JKind::Double:
        return text + " is a number with a fraction or an exponent";
    case JKind::Int:
        return text + " is an integer";
    case JKind::String:
        return text + " is a string";
    case JKind::Bool:
        return text + " is a boolean";
    case JKind::Null:
        // The text "null" already says what the cell is, so no kind is added.
        return text;
    case JKind::Object:
        return text + " is an object";
    default:
        return text + " is an array";
    }
}

} // namespace

// Entries of one table must stay next to each other, because Check treats each unbroken run as a
// table; a split run would have the table visited twice and its absence reported twice. The order
// here is also the order of the findings. The list is built on the first call and shared by
// reference afterwards.
const std::vector<Column>& Columns() {
    static const std::vector<Column> columns = {
        {"Floor", "ID", Cell::Int},
        {"Floor", "Floor", Cell::Int},
        {"Floor", "BlockNum", Cell::Int},
        {"Floor", "posBlock", Cell::Text},
        {"Level", "ID", Cell::Int},
        {"Level", "Level", Cell::Int},
        {"Level", "TotalNum", Cell::Int},
        {"Level", "Blocks", Cell::Text},
        {"Level", "BlockTypeNum", Cell::Int},
        {"Item", "ID", Cell::Int},
        {"Item", "ItemType", Cell::Int},
        {"Item", "InitAmount", Cell::Int},
        {"Item", "MaxAmount", Cell::Int},
        {"Item", "ItemParam", Cell::OptNumber},
        {"Item", "AtlasName", Cell::OptText},
        {"Item", "SpriteName", Cell::OptText},
        {"WallPaper", "ID", Cell::Int},
        {"WallPaper", "Order", Cell::Int},
        {"WallPaper", "CurrencyType", Cell::Int},
        {"WallPaper", "CurrencyAmount", Cell::Int},
        {"WallPaper", "AtlasName", Cell::OptText},
        {"WallPaper", "SpriteName", Cell::OptText},
        {"WallPaper", "BigTexture", Cell::Text},
        {"WallPaper", "TryWallPaper", Cell::Text},
        // Read by the daily challenge and the Christmas activity: checked when present (LaterTable).
        {"Challenge", "ID", Cell::Int},
        {"Challenge", "LevelID", Cell::Int},
        {"MonthReward", "ID", Cell::Int},
        {"MonthReward", "MonthID", Cell::Int},
        {"MonthReward", "Reward1", Cell::Int},
        {"MonthReward", "Reward1Amount", Cell::Int},
        {"MonthReward", "Reward2", Cell::Int},
        {"MonthReward", "Reward2Amount", Cell::Int},
        {"MonthReward", "Reward3Type", Cell::Int},
        {"DailyReward", "ID", Cell::Int},
        {"DailyReward", "DailyID", Cell::Int},
        {"DailyReward", "Reward1", Cell::Int},
        {"DailyReward", "Reward1Amount", Cell::Int},
        {"DailyReward", "Reward2", Cell::Int},
        {"DailyReward", "Reward2Amount", Cell::Int},
        {"DailyReward", "Reward3", Cell::Int},
        {"DailyReward", "Reward3Amount", Cell::Int},
        {"ChristmasReward", "ID", Cell::Int},
        {"ChristmasReward", "Day", Cell::Int},
        {"ChristmasReward", "SignRewardID", Cell::Int},
        {"ChristmasReward", "SignRewardAmount", Cell::Int},
        {"ChristmasReward", "ChallengeRewardID", Cell::Int},
        {"ChristmasReward", "ChallengeRewardAmount", Cell::Int},
        {"ChristmasExchangeReward", "ID", Cell::Int},
        {"ChristmasExchangeReward", "Times", Cell::Int},
        {"ChristmasExchangeReward", "ConsumeID", Cell::Int},
        {"ChristmasExchangeReward", "ConsumeAmount", Cell::Int},
        {"ChristmasExchangeReward", "Types", Cell::Int},
    };
    return columns;
}

std::vector<std::string> Check(const JsonLiteDB& db) {
    std::vector<std::string> findings;
    const std::vector<Column>& columns = Columns();
    for (size_t first = 0; first < columns.size();) {
        // The schema lists each table's columns together.
        const std::string_view name = columns[first].table;
        size_t last = first;
        while (last < columns.size() && columns[last].table == name)
            ++last;
        const Table* table = db[name];
        if (!table && LaterTable(name)) {
            first = last;
            continue;
        }
        if (!table) {
            findings.push_back("JsonLiteDB: table " + Quoted(name) + " not exists");
            first = last;
            continue;
        }
        std::vector<std::pair<const Column*, int>> present;
        for (size_t i = first; i < last; ++i) {
            const int ordinal = table->GetColumeOrdinal(columns[i].column);
            if (ordinal >= 0)
                present.emplace_back(&columns[i], ordinal);
            else if (!Optional(columns[i].cell))
                findings.push_back("Table " + Quoted(name) + ": column " + Quoted(columns[i].column) +
                                   " not exists");
        }
        for (int row = 0; row < table->RowsCount(); ++row) {
            for (const auto& [column, ordinal] : present) {
                // The place is worded only for a finding (most cells fit).
                auto where = [&, column = column] {
                    return "Table " + Quoted(name) + " row " + std::to_string(row) + " column " +
                           Quoted(column->column);
                };
                JTokenPtr cell = table->GetValue(row, ordinal);
                if (!cell) {
                    if (!Optional(column->cell))
                        findings.push_back(where() + ": no cell; " + Wanted(column->cell) + " is needed");
                    continue;
                }
                if (!Fits(column->cell, *cell))
                    findings.push_back(where() + ": " + Described(*cell) + "; " + Wanted(column->cell) +
                                       " is needed");
            }
        }
        first = last;
    }
    return findings;
}

// A text that does not parse or load gives exactly one finding, because loading stops at its first
// error. Only a database that has loaded completely reaches Check, which can return many.
std::vector<std::string> CheckText(std::string_view text) {
    JsonLiteDB db;
    try {
        JObjectPtr json = JObject::Parse(text);
        if (!json) return {"the database is not a JSON object"};
        db.Load(json);
    } catch (const std::exception& e) {
        return {e.what()};
    }
    return Check(db);
}

// Needs a loaded database: before Load each lookup gives null, so the tables that are not excused
// would be reported as missing.
void Require(const JsonLiteDB& db) {
    const std::vector<std::string> findings = Check(db);
    if (findings.empty()) return;
    constexpr size_t SHOWN = 5;
    std::string message;
    // At most five findings are spelled out to keep the message readable, joined by "; ". Seven
    // findings give five and then "; and 2 more"; exactly five give no tail.
    for (size_t i = 0; i < findings.size() && i < SHOWN; ++i)
        message += (i ? "; " : "") + findings[i];
    if (findings.size() > SHOWN) message += "; and " + std::to_string(findings.size() - SHOWN) + " more";
    throw TableException(message);
}

} // namespace TableSchema
