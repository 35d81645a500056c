#pragma once
// The column types of every table the client reads, and the one check of a database against them.
// The client's start-up, the database builder (mkdata) and `tiletrio data` all use it, so a database
// that either tool accepts is one the modules can read completely: a module that met a cell of the
// wrong type would skip the row (and, for the item table, the next save would lose the player's
// amounts of that item), so such a database is refused as a whole instead.
//
// A module that starts reading a new table or column adds it to the schema (TableSchema.cpp).
#include "tables/JsonLiteDB.h"

#include <string>
#include <string_view>
#include <vector>

namespace TableSchema {

enum class Cell {
    Int,       // required; a JSON integer in the int range (no fraction, no exponent)
    Text,      // required; a JSON string
    OptText,   // a JSON string, null or absent (a missing column or a short row)
    OptNumber, // any JSON number, null or absent
};

struct Column {
    const char* table;
    const char* column;
    Cell cell;
};

// The schema, table by table in the order the modules read them.
const std::vector<Column>& Columns();

// One line per broken rule, in table order: a table or a required column missing ("Table \"Item\":
// column \"ID\" missing"), a required cell missing or any cell of the wrong type ("Table \"Item\" row
// 3 column \"ID\": \"7\" is a string; an integer is needed"). Rows count from 0, as TableReader does.
// Empty when the database fits.
std::vector<std::string> Check(const JsonLiteDB& db);

// Check of a database text; a text that does not load gives its loading error as the one finding.
std::vector<std::string> CheckText(std::string_view text);

// Check, as the loaders use it: TableException with the first findings (at most five, then how many
// more) when there is any.
void Require(const JsonLiteDB& db);

} // namespace TableSchema
