#pragma once
// The read-only configuration database: JSON tables of "Columns" and "Values", loaded once at
// start-up and read by the modules row by row.
//
// Document shape: { "<table>": { "Columns": ["ID", ...], "Values": [[1, ...], ...] }, ... }
// ("Columes" is accepted when "Columns" is absent). A row may be shorter than the column list.
//
// Reading a table, the pattern every module follows:
//
//     const Table& table = db.GetTable("Item");       // throws TableException when absent
//     TableReader reader = table.GetReader();
//     while (reader.Read()) {
//         int id = reader.At("ID").AsInt();            // At: the cell, or TableException naming
//         std::string icon = reader.At("Icon").AsString(); // the table, column and row
//         if (JTokenPtr extra = reader["Extra"]) ...     // []: null handle when column or cell is missing
//     }
//
// `reader["Column"]` and `db["Table"]` give null (not a JNone) for what is absent, so code using
// them tests the result before calling through it; `At` and `GetTable` are the required-data forms
// and turn a missing table, column or cell into a clear error instead of a null dereference.
//
// Lifetime: tables, readers and cell handles point into the database; readers and table pointers
// are valid until the database is loaded again, reset or destroyed. Cell handles share their node
// and stay valid on their own.
#include "json/JToken.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A table without columns ("Column not exists"), a repeated column name, a missing table or column
// asked for through the strict accessors. The message names the table (and column).
class TableException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Table;

// A forward cursor over a table's rows, starting before the first row.
class TableReader {
  public:
    explicit TableReader(const Table& table) : table(&table) {}

    // Advances to the next row; false once past the last.
    bool Read();
    int Row() const { return row; }

    // The current row's cell, or null for a column the table lacks, a row shorter than the column,
    // or no current row.
    JTokenPtr operator[](std::string_view columnName) const;
    // The current row's cell; TableException naming the table, column and row when absent.
    const JToken& At(std::string_view columnName) const;
    // The current row's cell as text; empty when the cell is absent or not text.
    std::string OptText(std::string_view columnName) const;

    // The current row as compact JSON; "null" when there is no current row.
    std::string ToString() const;

  private:
    const Table* table;
    int row = -1;
};

class Table {
  public:
    // Builds a table from its JSON object. Throws TableException("Column not exists") when it has
    // neither "Columns" nor "Columes" as an array, TableException for a repeated column name, and the
    // JSON model's JInvalidTypeException when "Values" or a row is not an array or a column name is not
    // a string. Every message names the table.
    Table(std::string name, const JToken& json);

    const std::string& Name() const { return name; }
    TableReader GetReader() const { return TableReader(*this); }
    int RowsCount() const { return static_cast<int>(rows.size()); }
    const std::vector<std::string>& Columns() const { return columns; }

    // The column's 0-based position, or -1 when the table has no such column.
    int GetColumeOrdinal(std::string_view columnName) const;
    // The cell, or null when the row or the column is outside the table or the row is shorter.
    JTokenPtr GetValue(int row, int column) const;
    // The row, or null when it is outside the table.
    JArrayPtr GetRow(int row) const;

  private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::string name;
    std::vector<std::string> columns;
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> ordinals;
    std::vector<JArrayPtr> rows;
};

// What the maintainers' data check prints: each table in document order, or the error that stops
// the load.
struct TableSummary {
    std::string name;
    int rows = 0;
    int columns = 0;
};
struct DataReport {
    std::vector<TableSummary> tables; // empty when the load fails
    std::string error;                // empty on success
    // Where in the text a syntax error lies (JsonException::Offset); NO_OFFSET for the others.
    std::size_t errorOffset = JsonException::NO_OFFSET;
    bool Ok() const { return error.empty(); }
};

class JsonLiteDB {
  public:
    // Replaces the content with the tables of `json`, in document order. All or nothing: on any
    // failure (see Table) the exception propagates and the database is left reset, not half loaded.
    // A null `json` is a TableException.
    void Load(const JObjectPtr& json);
    void Reset();
    bool IsLoaded() const { return loaded; }

    // The table, or null when the database is not loaded or has no such table.
    const Table* operator[](std::string_view tableName) const;
    // The table; TableException naming it when the database is not loaded or lacks it.
    const Table& GetTable(std::string_view tableName) const;
    // Tables in document order.
    const std::vector<std::unique_ptr<Table>>& Tables() const { return tables; }

    // Parses and loads a database text the way start-up does, for `tiletrio data FILE`.
    static DataReport Inspect(std::string_view text);

  private:
    std::vector<std::unique_ptr<Table>> tables;
    std::unordered_map<std::string_view, const Table*> byName; // keys view the tables' names
    bool loaded = false;
};
