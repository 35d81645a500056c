/*
 * Holds named JSON tables in memory and reads them by row and column name. Load builds a Table
 * from each member of the document, and each Table maps column names to positions in its rows. A
 * TableReader keeps only a table pointer and a row number, and resolves the column name on each
 * access. Lookups come in two forms: one answers null for what is absent, the other throws with
 * the names involved.
 */
#include "tables/JsonLiteDB.h"

namespace {

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

} // namespace

// ---- TableReader ----

bool TableReader::Read() {
    // The row stops at RowsCount, so calls past the end keep returning false. With two rows it
    // goes -1, 0, 1, 2, and the last step reports false; an empty table is false at once.
    if (row < table->RowsCount()) ++row;
    return row < table->RowsCount();
}

JTokenPtr TableReader::operator[](std::string_view columnName) const {
    // An unknown column gives ordinal -1, which GetValue turns into null, as it does for row -1
    // before the first Read.
    return table->GetValue(row, table->GetColumeOrdinal(columnName));
}

std::string TableReader::OptText(std::string_view columnName) const {
    JTokenPtr cell = (*this)[columnName];
    return cell ? cell->OptString() : std::string();
}

const JToken& TableReader::At(std::string_view columnName) const {
    // The causes of an absent cell are told apart in order: unknown column, no current row, then a
    // row too short. Code that forgets to call Read gets the second message.
    int column = table->GetColumeOrdinal(columnName);
    if (column < 0)
        throw TableException("Table " + Quoted(table->Name()) + ": column " + Quoted(columnName) +
                             " not exists");
    JTokenPtr cell = table->GetValue(row, column);
    if (!cell) {
        if (row < 0 || row >= table->RowsCount())
            throw TableException("Table " + Quoted(table->Name()) + ": no current row to read column " +
                                 Quoted(columnName) + " from");
        throw TableException("Table " + Quoted(table->Name()) + ": row " + std::to_string(row) +
                             " has no cell for column " + Quoted(columnName));
    }
    // The row array keeps the node alive for as long as the table lives.
    return *cell;
}

std::string TableReader::ToString() const {
    JArrayPtr current = table->GetRow(row);
    return current ? current->ToString() : "null";
}

// ---- Table ----

Table::Table(std::string tableName, const JToken& json) : name(std::move(tableName)) {
    try {
        JObjectPtr object = json.AsObject();
        JArrayPtr columnList = object->Get("Columns")->GetArray();
        // "Columns" wins when both spellings hold arrays; "Columes" is consulted only if the first
        // lookup yields no array.
        if (!columnList) columnList = object->Get("Columes")->GetArray();
        if (!columnList) throw TableException("Table " + Quoted(name) + ": Column not exists");

        columns.reserve(static_cast<size_t>(columnList->Count()));
        for (const JTokenPtr& column : *columnList) {
            const std::string& columnName = column->AsString();
            // The ordinal is taken before the name is appended, so it equals the name's index in
            // `columns`: "ID" then "Icon" get 0 and 1. A repeated name would make lookups
            // ambiguous, so emplace's refusal stops the load.
            int ordinal = static_cast<int>(columns.size());
            if (!ordinals.emplace(columnName, ordinal).second)
                throw TableException("Table " + Quoted(name) + ": repeated column " + Quoted(columnName));
            columns.push_back(columnName);
        }

        // Row lengths are not compared with the column list here. GetValue copes with both cases:
        // cells missing from a short row read as null, and cells beyond the last column cannot be
        // reached.
        JArrayPtr values = object->Get("Values")->AsArray();
        rows.reserve(static_cast<size_t>(values->Count()));
        for (const JTokenPtr& row : *values)
            rows.push_back(row->AsArray());
    } catch (const JInvalidTypeException& e) {
        // Same type as the JSON model's error, with the table it happened in.
        throw JInvalidTypeException("Table " + Quoted(name) + ": " + e.what());
    }
}

int Table::GetColumeOrdinal(std::string_view columnName) const {
    auto found = ordinals.find(columnName);
    return found == ordinals.end() ? -1 : found->second;
}

JTokenPtr Table::GetValue(int row, int column) const {
    if (row < 0 || row >= RowsCount() || column < 0 || column >= static_cast<int>(columns.size()))
        return nullptr;
    const JArray& cells = *rows[static_cast<size_t>(row)];
    // With columns "ID" and "Icon", the row [1] has a cell at 0 but gives null at 1.
    if (column >= cells.Count()) return nullptr;
    return cells.Items()[static_cast<size_t>(column)];
}

JArrayPtr Table::GetRow(int row) const {
    if (row < 0 || row >= RowsCount()) return nullptr;
    return rows[static_cast<size_t>(row)];
}

// ---- JsonLiteDB ----

void JsonLiteDB::Load(const JObjectPtr& json) {
    // Clearing first means an exception further down leaves the database empty. It also ends the
    // validity of pointers and readers taken from the previous content.
    Reset();
    if (!json) throw TableException("JsonLiteDB: no database document");
    // Tables are built in a local list, and the members are assigned only after the last one has
    // succeeded.
    std::vector<std::unique_ptr<Table>> built;
    built.reserve(static_cast<size_t>(json->Count()));
    for (const auto& [tableName, value] : *json)
        built.push_back(std::make_unique<Table>(tableName, *value));

    // Object keys are unique, so every table gets its own entry.
    std::unordered_map<std::string_view, const Table*> index;
    // The keys are views of the names inside the Table objects. Those objects live on the heap
    // behind unique_ptr, so moving the vector below moves only the pointers, and both views and
    // addresses stay valid.
    for (const auto& table : built)
        index.emplace(table->Name(), table.get());
    tables = std::move(built);
    byName = std::move(index);
    loaded = true;
}

void JsonLiteDB::Reset() {
    // The index goes first because its keys and pointers refer to the tables destroyed next.
    byName.clear();
    tables.clear();
    loaded = false;
}

const Table* JsonLiteDB::operator[](std::string_view tableName) const {
    if (!loaded) return nullptr;
    auto found = byName.find(tableName);
    return found == byName.end() ? nullptr : found->second;
}

const Table& JsonLiteDB::GetTable(std::string_view tableName) const {
    const Table* table = (*this)[tableName];
    if (!table) {
        // The lenient lookup answers null in both cases, so the flag is checked again to tell a
        // call made too early from a name the document lacks.
        if (!loaded)
            throw TableException("JsonLiteDB: table " + Quoted(tableName) + " asked for before Load");
        throw TableException("JsonLiteDB: table " + Quoted(tableName) + " not exists");
    }
    return *table;
}

DataReport JsonLiteDB::Inspect(std::string_view text) {
    DataReport report;
    try {
        JObjectPtr json = JObject::Parse(text);
        if (!json) {
            report.error = "the database is not a JSON object";
            return report;
        }
        // A local database keeps the check apart from any loaded one. The summaries copy out names
        // and counts, since the tables die with it.
        JsonLiteDB db;
        db.Load(json);
        for (const auto& table : db.Tables())
            report.tables.push_back(
                {table->Name(), table->RowsCount(), static_cast<int>(table->Columns().size())});
    } catch (const JsonException& e) {
        // This handler has to stand before the general one, as the first match wins and only this
        // type carries an offset. TableException ends in the handler below, leaving errorOffset at
        // NO_OFFSET.
        report.error = e.what();
        report.errorOffset = e.Offset();
    } catch (const std::exception& e) {
        report.error = e.what();
    }
    return report;
}
