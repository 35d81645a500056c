// Configuration tables: loading rules, reader semantics and the failures that stop start-up.
#include "engine/Engine.h"
#include "support/TestSupport.h"
#include "tables/JsonLiteDB.h"
#include "tables/TableSchema.h"
#include "tables/UResources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace testing_support;

namespace {

// A null document is reported as a failure but still returned, so the calling test carries on with
// it.
JObjectPtr Doc(std::string_view text) {
    JObjectPtr doc = JObject::Parse(text);
    EXPECT_TRUE(doc) << text;
    return doc;
}

// The shapes here are relied on below: the second Item row lacks its Price cell, Empty has columns
// but no rows, and Old spells its column list "Columes", which the loader accepts too.
const char* ITEMS = R"({
  "Item": {"Columns": ["ID", "Icon", "Price"], "Values": [[1, "coin", 10], [2, "magic"], [3, "undo", 2.5]]},
  "Empty": {"Columns": ["ID"], "Values": []},
  "Old": {"Columes": ["ID", "Name"], "Values": [[7, "seven"]]}
})";

// Tables keep the order of the document, and a reader walks the rows in the order of "Values". Old
// is then read like the others, which shows that the second spelling of the column key leads to
// the same lookup by name.
TEST(JsonLiteDB, ReadsRowsInOrderAndAcceptsColumes) {
    JsonLiteDB db;
    db.Load(Doc(ITEMS));
    ASSERT_TRUE(db.IsLoaded());
    ASSERT_EQ(db.Tables().size(), 3u);
    EXPECT_EQ(db.Tables()[0]->Name(), "Item");
    EXPECT_EQ(db.Tables()[2]->Name(), "Old");

    // A reader starts before the first row, so each row, the first included, needs a Read to reach
    // it.
    TableReader reader = db.GetTable("Item").GetReader();
    std::vector<std::string> icons;
    std::vector<int> ids;
    while (reader.Read()) {
        ids.push_back(reader.At("ID").AsInt());
        icons.push_back(reader.At("Icon").AsString());
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(icons, (std::vector<std::string>{"coin", "magic", "undo"}));
    EXPECT_FALSE(reader.Read()) << "a finished reader stays finished";

    TableReader old = db["Old"]->GetReader();
    ASSERT_TRUE(old.Read());
    EXPECT_EQ(old["ID"]->AsInt(), 7);
    EXPECT_EQ(old["Name"]->AsString(), "seven");
    EXPECT_EQ(old.ToString(), R"([7,"seven"])");
    EXPECT_FALSE(old.Read());
}

// The lenient lookups answer an absent row, cell, column or table with something that tests false,
// and an unknown column's ordinal is -1. None of them throws, unlike the strict accessors tested
// next.
TEST(JsonLiteDB, AbsentThingsReadAsNullNotJNone) {
    JsonLiteDB db;
    db.Load(Doc(ITEMS));
    const Table& item = db.GetTable("Item");

    TableReader empty = db.GetTable("Empty").GetReader();
    EXPECT_FALSE(empty.Read());

    TableReader reader = item.GetReader();
    EXPECT_FALSE(reader["ID"]) << "no current row before the first Read";
    EXPECT_EQ(reader.ToString(), "null");
    reader.Read();
    reader.Read(); // row [2, "magic"]: shorter than the column list
    EXPECT_FALSE(reader["Price"]) << "a missing trailing cell is no node at all";
    EXPECT_FALSE(reader["NoSuchColumn"]);
    EXPECT_EQ(item.GetColumeOrdinal("NoSuchColumn"), -1);
    EXPECT_EQ(item.GetColumeOrdinal("Price"), 2);

    struct Cell {
        int row, column;
        bool present;
    };
    // Row 1, column 2 is the missing Price cell. The other absent cells lie one step outside the
    // table on each side: rows run from 0 to 2, and so do columns.
    for (Cell c : {Cell{0, 0, true}, Cell{2, 2, true}, Cell{1, 2, false}, Cell{-1, 0, false},
                   Cell{3, 0, false}, Cell{0, -1, false}, Cell{0, 3, false}})
        EXPECT_EQ(static_cast<bool>(item.GetValue(c.row, c.column)), c.present) << c.row << "," << c.column;
    EXPECT_TRUE(item.GetRow(1));
    EXPECT_FALSE(item.GetRow(3));
    EXPECT_FALSE(item.GetRow(-1));

    EXPECT_EQ(db["Nope"], nullptr);
}

TEST(JsonLiteDB, StrictAccessorsNameWhatIsMissing) {
    JsonLiteDB db;
    // Returns the exception's text, or a marker that holds none of the names searched for, so a
    // call that fails to throw also fails the check. An exception of another type escapes and
    // fails the test.
    auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const TableException& e) {
            return std::string(e.what());
        }
        return std::string("(no TableException)");
    };
    // An unloaded database gives the same kind of error as an unknown table, again naming the
    // table asked for.
    EXPECT_NE(message([&] { db.GetTable("Item"); }).find("\"Item\""), std::string::npos) << "before Load";
    db.Load(Doc(ITEMS));
    EXPECT_NE(message([&] { db.GetTable("Level"); }).find("\"Level\""), std::string::npos);

    TableReader reader = db.GetTable("Item").GetReader();
    std::string beforeRead = message([&] { reader.At("ID"); });
    EXPECT_NE(beforeRead.find("\"ID\""), std::string::npos) << beforeRead;
    // Two reads put the reader on [2, "magic"], which the message calls "row 1" because rows are
    // counted from 0. Colour is no column at all, while Price is a column without a cell in this
    // row; the two errors are told apart by what they name.
    reader.Read();
    reader.Read();
    std::string column = message([&] { reader.At("Colour"); });
    EXPECT_NE(column.find("\"Item\""), std::string::npos) << column;
    EXPECT_NE(column.find("\"Colour\""), std::string::npos) << column;
    std::string cell = message([&] { reader.At("Price"); });
    EXPECT_NE(cell.find("row 1"), std::string::npos) << cell;
    EXPECT_NE(cell.find("\"Price\""), std::string::npos) << cell;
}

// After Reset the database behaves as if nothing had been loaded: the lookup gives null and the
// table list is empty.
TEST(JsonLiteDB, ResetForgetsTables) {
    JsonLiteDB db;
    db.Load(Doc(ITEMS));
    ASSERT_NE(db["Item"], nullptr);
    db.Reset();
    EXPECT_FALSE(db.IsLoaded());
    EXPECT_EQ(db["Item"], nullptr);
    EXPECT_TRUE(db.Tables().empty());
}

// Each broken document goes into a database that already holds ITEMS. The failed load must leave
// neither the earlier tables nor the good table that precedes the broken one.
TEST(JsonLiteDB, BrokenTablesStopTheLoadAndLeaveNothingHalfLoaded) {
    struct Case {
        const char* name;
        const char* json;
        bool typeError; // the JSON model's error rather than a TableException
        // A fragment the error text must contain; the table's name, "Bad", is checked separately
        // for each case.
        const char* says;
    };
    // Problems with the column list itself are TableException; a value of the wrong JSON type, or
    // a missing "Values", surfaces as JInvalidTypeException.
    const Case cases[] = {
        {"no columns", R"({"Bad": {"Values": []}})", false, "Column not exists"},
        {"columns not an array", R"({"Bad": {"Columns": "ID", "Values": []}})", false, "Column not exists"},
        {"repeated column", R"({"Bad": {"Columns": ["ID", "Icon", "ID"], "Values": []}})", false, "\"ID\""},
        {"no values", R"({"Bad": {"Columns": ["ID"]}})", true, "Values"},
        {"values not an array", R"({"Bad": {"Columns": ["ID"], "Values": {}}})", true, "Bad"},
        {"row not an array", R"({"Bad": {"Columns": ["ID"], "Values": [[1], 2]}})", true, "Bad"},
        {"column name not a string", R"({"Bad": {"Columns": ["ID", 5], "Values": []}})", true, "Bad"},
        {"table not an object", R"({"Bad": [1, 2]})", true, "Bad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JsonLiteDB db;
        db.Load(Doc(ITEMS));
        // Skipping the case's opening brace splices its table in after Good: {"Bad": ...} becomes
        // {"Good": ..., "Bad": ...}. Good comes first so that there is a sound table to discard
        // when Bad fails.
        std::string text = std::string(R"({"Good": {"Columns": ["A"], "Values": [[1]]}, )") + (c.json + 1);
        try {
            db.Load(Doc(text));
            ADD_FAILURE() << "Load did not fail";
        } catch (const TableException& e) {
            // Each handler checks that its exception type is the one the case expects, so the
            // right text under the wrong type still fails.
            EXPECT_FALSE(c.typeError) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("\"Bad\""), std::string::npos) << e.what();
        } catch (const JInvalidTypeException& e) {
            EXPECT_TRUE(c.typeError) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("\"Bad\""), std::string::npos) << e.what();
        }
        EXPECT_FALSE(db.IsLoaded());
        EXPECT_EQ(db["Good"], nullptr);
        EXPECT_EQ(db["Item"], nullptr);
    }
    JsonLiteDB db;
    // A null document is refused with an exception rather than taken as a database without tables.
    EXPECT_THROW(db.Load(nullptr), TableException);
}

// Inspect takes raw text and puts any error into the report instead of throwing. A failed report
// lists no tables.
TEST(JsonLiteDB, InspectReportsTablesOrTheStoppingError) {
    DataReport ok = JsonLiteDB::Inspect(ITEMS);
    ASSERT_TRUE(ok.Ok()) << ok.error;
    ASSERT_EQ(ok.tables.size(), 3u);
    EXPECT_EQ(ok.tables[0].name, "Item");
    EXPECT_EQ(ok.tables[0].rows, 3);
    // The width is that of the column list, so the short second row does not lower it.
    EXPECT_EQ(ok.tables[0].columns, 3);
    EXPECT_EQ(ok.tables[1].rows, 0);
    EXPECT_EQ(ok.tables[2].name, "Old");

    struct Case {
        const char* text;
        const char* says;
    };
    // The truncated document expects an empty fragment, which matches any text: it has to fail,
    // but the wording of the parser's error is left open.
    for (Case c : {Case{R"({"T": {"Values": []}})", "Column not exists"}, Case{"[1, 2]", "not a JSON object"},
                   Case{R"({"T": )", ""}, Case{"", "not a JSON object"}}) {
        DataReport bad = JsonLiteDB::Inspect(c.text);
        EXPECT_FALSE(bad.Ok()) << c.text;
        EXPECT_TRUE(bad.tables.empty());
        EXPECT_NE(bad.error.find(c.says), std::string::npos) << bad.error;
    }
}

// ---- TableSchema ----

TEST(TableSchema, TheShippedDatabaseFits) {
    // Check returns its findings as a list, and Require turns a non-empty list into an exception.
    // The shipped data must pass both.
    JsonLiteDB db;
    db.Load(Doc(ReadFile(std::string(TILETRIO_BAKED_DIR) + "/Data.json")));
    EXPECT_EQ(TableSchema::Check(db), std::vector<std::string>{});
    EXPECT_NO_THROW(TableSchema::Require(db));
}

// A database of every table the client reads, with one row each, which the faults below break.
const char* SMALLEST = R"({
  "Level": {"Columns": ["ID", "Level", "TotalNum", "Blocks", "BlockTypeNum"], "Values": [[1, 1, 3, "101", 1]]},
  "Floor": {"Columns": ["ID", "Floor", "BlockNum", "posBlock"], "Values": [[101, 1, 3, "[\"4,4\"]"]]},
  "Item": {"Columns": ["ID", "ItemType", "InitAmount", "MaxAmount", "ItemParam", "AtlasName"],
           "Values": [[1, 1, 200, 0, 0.5, "Icon"], [2, 2, 0, 0]]},
  "WallPaper": {"Columns": ["ID", "Order", "CurrencyType", "CurrencyAmount", "BigTexture", "TryWallPaper"],
                "Values": [[1001, 1, 0, 0, "Big", "Try"]]}
})";

// Each case makes one change to a fresh copy of SMALLEST and expects exactly one finding, which
// shows that the change is caught and sets off no further findings.
TEST(TableSchema, EveryCellOfTheWrongTypeIsFoundByTableRowAndColumn) {
    struct Case {
        const char* table;
        int row;
        const char* column; // the cell to replace, or the column to rename ("" drops the table)
        const char* value;  // the new cell as JSON; null (the pointer) renames the column to "Gone"
        // Part of the expected finding; some cases leave off the table name or the end of the
        // sentence.
        const char* finding;
    };
    // The cases cover a wrong type, a fraction, a null in a required cell, a renamed column and a
    // dropped table. 4294967296 is 2 to the power 32, a whole number that does not fit in an int,
    // whose largest value is 2147483647.
    const Case cases[] = {
        {"Item", 0, "ID", R"("1")",
         R"(Table "Item" row 0 column "ID": "1" is a string; an integer is needed)"},
        {"Item", 1, "ItemType", "1.5",
         R"(Table "Item" row 1 column "ItemType": 1.5 is a number with a fraction or an exponent)"},
        {"Item", 0, "InitAmount", "4294967296",
         R"(Table "Item" row 0 column "InitAmount": 4294967296 is an integer beyond the int range)"},
        {"Item", 0, "MaxAmount", "null",
         R"(Table "Item" row 0 column "MaxAmount": null; an integer is needed)"},
        {"Item", 0, "ItemParam", R"("half")",
         R"(row 0 column "ItemParam": "half" is a string; a number or null)"},
        {"Item", 0, "AtlasName", "5",
         R"(Table "Item" row 0 column "AtlasName": 5 is an integer; a string or null)"},
        {"Level", 0, "Blocks", "101",
         R"(Table "Level" row 0 column "Blocks": 101 is an integer; a string is needed)"},
        {"Floor", 0, "posBlock", "[]", R"(Table "Floor" row 0 column "posBlock": [] is an array; a string)"},
        {"WallPaper", 0, "Order", "true", R"(Table "WallPaper" row 0 column "Order": true is a boolean)"},
        {"WallPaper", 0, "BigTexture", nullptr, R"(Table "WallPaper": column "BigTexture" not exists)"},
        {"Floor", 0, "", nullptr, R"(JsonLiteDB: table "Floor" not exists)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.column);
        JObjectPtr doc = Doc(SMALLEST);
        JObjectPtr table = doc->Get(c.table)->AsObject();
        JArrayPtr columns = table->Get("Columns")->AsArray();
        // Stays -1 for the case that drops a table, which does not use it.
        int column = -1;
        for (int i = 0; i < columns->Count(); ++i)
            if (columns->Get(i)->AsString() == c.column) column = i;
        if (!*c.column) {
            // Dropping a table is done by copying the others into a new object, which then takes
            // the place of the document.
            JObjectPtr rest = JObject::New();
            for (const auto& [name, value] : *doc)
                if (name != c.table) rest->Set(name, value);
            doc = rest;
        } else if (!c.value) {
            // Only the heading changes and the cells stay where they are, so the one thing wrong
            // is that the name is no longer found.
            columns->Set(column, JToken::Create(std::string_view("Gone")));
        } else {
            // The array belongs to the parsed document, so setting the cell here changes what is
            // loaded below.
            table->Get("Values")->AsArray()->Get(c.row)->AsArray()->Set(column, JToken::Parse(c.value));
        }
        JsonLiteDB db;
        db.Load(doc);
        const std::vector<std::string> findings = TableSchema::Check(db);
        // Stops the test unless there is one finding, because the next line reads findings[0]. The
        // message guards against an empty list for the same reason.
        ASSERT_EQ(findings.size(), 1u) << (findings.empty() ? "" : findings[0]);
        EXPECT_NE(findings[0].find(c.finding), std::string::npos) << findings[0];
        EXPECT_THROW(TableSchema::Require(db), TableException);
        // The document goes back to text and is checked again, so the check on text must agree
        // with the one on a loaded database.
        EXPECT_EQ(TableSchema::CheckText(doc->ToString()), findings);
    }

    // A short row lacks a required cell; optional columns may be absent or short (row 1 above).
    JObjectPtr doc = Doc(SMALLEST);
    // Index 4 is BlockTypeNum, the last of the five columns, so removing it shifts no other cell.
    doc->Get("Level")->Get("Values")->AsArray()->Get(0)->AsArray()->RemoveAt(4);
    JsonLiteDB db;
    db.Load(doc);
    const std::string finding = R"(Table "Level" row 0 column "BlockTypeNum": no cell; an integer is needed)";
    EXPECT_EQ(TableSchema::Check(db), std::vector<std::string>{finding});
}

TEST(TableSchema, RequireNamesTheFirstFindingsAndCountsTheRest) {
    JObjectPtr doc = Doc(SMALLEST);
    JArrayPtr values = doc->Get("Item")->Get("Values")->AsArray();
    // SMALLEST has two good Item rows, so the added ones are rows 2 to 8. Each has a string as its
    // ID and is otherwise valid, which gives seven findings; "and 2 more" in the message means
    // that five are written out.
    for (int i = 0; i < 7; ++i)
        values->Add(JToken::Parse(R"(["x", 1, 0, 0])"));
    JsonLiteDB db;
    db.Load(doc);
    try {
        TableSchema::Require(db);
        FAIL() << "not refused";
    } catch (const TableException& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(R"(Table "Item" row 2 column "ID")"), std::string::npos) << message;
        EXPECT_NE(message.find("; and 2 more"), std::string::npos) << message;
    }
    // Text that parses to something other than an object gives a finding, not an exception.
    EXPECT_EQ(TableSchema::CheckText("[1]"), std::vector<std::string>{"the database is not a JSON object"});
}

// ---- UResources ----

// An engine whose packaged resources and data folder are folders of the test's own.
class UResourcesTest : public ::testing::Test {
  protected:
    // The packaged files are in place before the engine starts on them. The cache is static and
    // outlives a test, so it is cleared here as well as in TearDown. The Update folder is made
    // inside the data folder, where replacements are looked for.
    void SetUp() override {
        std::filesystem::create_directories(packaged.File("Level"));
        WriteFile(packaged.File("Data.json"), "packaged data");
        WriteFile(packaged.File("Level/One.txt"), "packaged level");
        EngineOptions options;
        options.dataDir = data.path();
        options.resourcesDir = packaged.path();
        Engine::Init(options);
        UResources::ClearCache();
        std::filesystem::create_directories(data.File("Update/Level"));
    }
    void TearDown() override {
        UResources::ClearCache();
        Engine::Shutdown();
    }

    // Members of the fixture, so the folders are removed after TearDown has shut the engine down.
    TempDir packaged;
    TempDir data;
};

// The text is cached under the path of the file found, not the name asked for. The first load
// caches the packaged file, yet the replacement has another path and is therefore read.
// Overwriting that replacement keeps its path, so the old text comes back until the cache is
// cleared.
TEST_F(UResourcesTest, ReplacementWinsAndIsCachedUntilCleared) {
    EXPECT_EQ(UResources::UpdateDir(), data.path() + "/Update/");
    EXPECT_EQ(UResources::LoadText("Data"), "packaged data");

    WriteFile(data.File("Update/Data.json"), "downloaded data");
    EXPECT_EQ(UResources::LoadText("Data"), "downloaded data") << "a replacement appearing later is found";
    WriteFile(data.File("Update/Data.json"), "downloaded again");
    EXPECT_EQ(UResources::LoadText("Data"), "downloaded data") << "cached by path";
    UResources::ClearCache();
    EXPECT_EQ(UResources::LoadText("Data"), "downloaded again");

    WriteFile(data.File("Update/Level/One.txt"), "new level");
    EXPECT_EQ(UResources::LoadText("Level/One"), "new level");
    EXPECT_EQ(UResources::FindFile("Level/One", {".txt"}), data.File("Update/Level/One.txt"));
    // The search looks at the disk each time: once the replacement is gone, the packaged file is
    // found again even though the cache has not been cleared.
    std::filesystem::remove(data.File("Update/Level/One.txt"));
    EXPECT_EQ(UResources::FindFile("Level/One", {".txt"}), packaged.File("Level/One.txt"));
}

TEST_F(UResourcesTest, MissingOrUnsafePathsGiveNothing) {
    // Placed one level above Update, where both "../secret" and "Level/../../secret" would lead if
    // parent steps were followed. The test therefore fails if such a path is resolved.
    WriteFile(data.File("secret.txt"), "outside the folders");
    // It has the name a replacement would have, so the search must ask for a file and not merely
    // for something that exists.
    std::filesystem::create_directories(data.File("Update/Data.json")); // a folder is no replacement
    EXPECT_EQ(UResources::LoadText("Data"), "packaged data");
    // "Level//One" would reach an existing packaged file on disk, so its refusal comes from the
    // form of the path and not from a missing file.
    for (const char* path : {"Nothing", "../secret", "Level/../../secret", "/etc/passwd", "", "Level//One"}) {
        // A new capture for each path, so the line found must come from this load and not from an
        // earlier one.
        LogCapture log;
        EXPECT_EQ(UResources::LoadText(path), std::nullopt) << path;
        EXPECT_FALSE(log.lines().empty()) << path;
        EXPECT_EQ(UResources::FindFile(path, {".txt"}), std::nullopt) << path;
    }
}

} // namespace

// Challenge is missing from SMALLEST, which passes without it. Once added, it is checked like the
// other tables, and its string LevelID is reported.
TEST(TableSchema, ALaterFeaturesTableMayBeAbsentButMustFitWhenPresent) {
    JObjectPtr doc = Doc(SMALLEST);
    JsonLiteDB without;
    without.Load(doc);
    EXPECT_EQ(TableSchema::Check(without), std::vector<std::string>{});
    // Added after the first database has been loaded and checked, so the same document serves both
    // halves of the test.
    doc->Set("Challenge", JToken::Parse(R"({"Columns": ["ID", "LevelID"], "Values": [[10101, "7"]]})"));
    JsonLiteDB with;
    with.Load(doc);
    EXPECT_EQ(TableSchema::Check(with),
              std::vector<std::string>{
                  R"(Table "Challenge" row 0 column "LevelID": "7" is a string; an integer is needed)"});
}
