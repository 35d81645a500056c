// Assembles the configuration database from readable sources: each input is a JSON object of one or
// more tables; the output holds every table of every input, in input order, as compact JSON. A table
// defined twice, an input that is not an object, a table the client cannot load, a cell of a type the
// client does not read (the client's own table schema), or "Level" and "Floor" rows that break a
// level data rule stop the build, and so do a repeated "ID" in a table and a row with more cells than
// its columns; every error names the file, line and column ("FILE:LINE:COLUMN: ..."). Nothing is
// written then; otherwise OUT is replaced atomically (a full disk leaves the old database).
//   mkdata OUT TABLES...   (usage errors exit 2, see common/Cli.h; a bad input exits 1)
#include "common/Cli.h"
#include "engine/AtomicFile.h"
#include "play/LevelDataRules.h"
#include "tables/JsonLiteDB.h"
#include "tables/TableSchema.h"
#include "json/JToken.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Where each table of one input stands in its text: the table's key and each of its rows.
struct Source {
    std::string path;
    std::string text;
    std::map<std::string, std::size_t> tableAt;
    std::map<std::string, std::vector<std::size_t>> rowsAt;

    std::string Where(std::size_t offset) const { return path + ":" + JsonLineColumn(text, offset); }
    // The place of row `row` of `table`, else of the table, else of the file's start.
    std::string Where(const std::string& table, int row) const {
        const auto rows = rowsAt.find(table);
        if (rows != rowsAt.end() && row >= 0 && static_cast<std::size_t>(row) < rows->second.size())
            return Where(rows->second[static_cast<std::size_t>(row)]);
        const auto at = tableAt.find(table);
        return Where(at != tableAt.end() ? at->second : 0);
    }
};

// Walks a text the reader has taken (so it is well formed) and notes where each top-level member
// starts and where each element of its "Values" array starts.
void Locate(Source& source) {
    const std::string& t = source.text;
    int depth = 0;
    std::string table, key; // the top-level member being read; the last key read
    bool inValues = false, expectValue = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"') {
            const std::size_t start = i;
            std::string text;
            for (++i; i < t.size() && t[i] != '"'; ++i) {
                if (t[i] == '\\')
                    ++i;
                else
                    text.push_back(t[i]);
            }
            if (expectValue && inValues && depth == 3) source.rowsAt[table].push_back(start);
            expectValue = false;
            std::size_t next = t.find_first_not_of(" \t\r\n", i + 1);
            if (next != std::string::npos && t[next] == ':') {
                key = text;
                if (depth == 1) {
                    table = text;
                    source.tableAt[table] = start;
                }
            }
            continue;
        }
        if (c == '{' || c == '[') {
            if (expectValue && inValues && depth == 3) source.rowsAt[table].push_back(i);
            ++depth;
            if (c == '[' && depth == 3 && key == "Values") inValues = true;
            expectValue = c == '[';
        } else if (c == '}' || c == ']') {
            if (depth == 3 && inValues && c == ']') inValues = false;
            --depth;
            expectValue = false;
        } else if (c == ',') {
            expectValue = depth == 3 && inValues;
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ':') {
            if (expectValue && inValues && depth == 3) source.rowsAt[table].push_back(i);
            expectValue = false;
        }
    }
}

// Rows with more cells than their columns, and a repeated "ID" (the first column, when it is called
// so): one line each, at the row.
std::vector<std::string> CheckRows(const Source& source, const std::string& table, const JObjectPtr& body) {
    std::vector<std::string> problems;
    JArrayPtr columns = body ? body->Get("Columns")->GetArray() : nullptr;
    JArrayPtr values = body ? body->Get("Values")->GetArray() : nullptr;
    if (!columns || !values) return problems;
    const bool keyed = columns->Count() > 0 && columns->Get(0)->OptString("") == "ID";
    std::map<std::string, int> firstRow;
    for (int r = 0; r < values->Count(); ++r) {
        JArrayPtr row = values->Get(r)->GetArray();
        if (!row) continue;
        const std::string at = source.Where(table, r) + ": table \"" + table + "\" row " + std::to_string(r);
        if (row->Count() > columns->Count())
            problems.push_back(at + ": " + std::to_string(row->Count()) + " cells, but " +
                               std::to_string(columns->Count()) + " columns");
        if (!keyed || row->Count() == 0) continue;
        const std::string id = row->Get(0)->ToString();
        const auto [first, added] = firstRow.emplace(id, r);
        if (!added)
            problems.push_back(at + ": ID " + id + " is repeated (first in row " +
                               std::to_string(first->second) + ")");
    }
    return problems;
}

// Table names defined twice in one text (the reader keeps the later silently).
struct RepeatedTables : JRepeatedKeyWatch {
    void Repeated(const JObject&, std::string_view key, const JToken&, const JToken& later) override {
        // Only the members of the top-level object are tables; their values are objects of tables.
        if (later.GetObject() && later.GetObject()->Get("Columns")->IsValid()) names.emplace_back(key);
    }
    std::vector<std::string> names;
};

const std::regex FINDING_PLACE(R"re([Tt]able "([^"]+)"(?: row (\d+))?)re");

} // namespace

int main(int argc, char** argv) {
    std::string outPath;
    std::vector<std::string> inputs;
    CLI::App app{
        "mkdata: assembles the configuration database from JSON files of tables, in the order given.",
        "mkdata"};
    app.add_option("OUT", outPath, "The database file to write")->type_name("FILE")->required();
    app.add_option("TABLES", inputs, "JSON objects of one or more tables each")
        ->type_name("FILE")
        ->required()
        ->check(toolcli::ExistingFile());
    if (auto code = toolcli::Parse(app, argc, argv)) return *code;

    JObjectPtr db = JObject::New();
    std::set<std::string> seen;
    std::vector<Source> sources;
    std::map<std::string, std::size_t> sourceOf; // table -> index in `sources`
    std::vector<std::string> problems;
    for (const std::string& input : inputs) {
        Source source{input, {}, {}, {}};
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "mkdata: %s:1:1: cannot open\n", input.c_str());
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        source.text = text.str();
        JObjectPtr tables;
        RepeatedTables repeats;
        try {
            tables = JObject::Parse(source.text);
        } catch (const JsonException& e) {
            std::fprintf(stderr, "mkdata: %s: %s\n",
                         source.Where(e.Offset() == JsonException::NO_OFFSET ? 0 : e.Offset()).c_str(),
                         e.what());
            return 1;
        }
        if (!tables) {
            std::fprintf(stderr, "mkdata: %s: not a JSON object of tables\n", source.Where(0).c_str());
            return 1;
        }
        Locate(source);
        for (const std::string& name : repeats.names)
            problems.push_back(source.Where(name, -1) + ": table \"" + name +
                               "\" is defined twice in this file");
        for (const auto& member : *tables) {
            if (!seen.insert(member.key).second) {
                problems.push_back(source.Where(member.key, -1) + ": table \"" + member.key +
                                   "\" is defined twice");
                continue;
            }
            for (std::string& p : CheckRows(source, member.key, member.value->GetObject()))
                problems.push_back(std::move(p));
            db->Set(member.key, member.value);
            sourceOf[member.key] = sources.size();
        }
        sources.push_back(std::move(source));
    }
    for (const std::string& problem : problems)
        std::fprintf(stderr, "mkdata: %s\n", problem.c_str());
    if (!problems.empty()) return 1;
    // "FILE:LINE:COLUMN" of what a finding names (a table, maybe a row), from the input holding it.
    auto place = [&](const std::string& table, int row) {
        const auto at = sourceOf.find(table);
        return at == sourceOf.end() ? inputs.front() + ":1:1" : sources[at->second].Where(table, row);
    };
    auto placeOf = [&](const std::string& finding) {
        std::smatch m;
        if (!std::regex_search(finding, m, FINDING_PLACE)) return inputs.front() + ":1:1";
        return place(m[1].str(), m[2].matched ? std::stoi(m[2].str()) : -1);
    };
    const std::string out = db->ToString();
    DataReport report = JsonLiteDB::Inspect(out);
    if (!report.Ok()) {
        std::fprintf(stderr, "mkdata: %s: %s\n", placeOf(report.error).c_str(), report.error.c_str());
        return 1;
    }
    const std::vector<std::string> findings = TableSchema::CheckText(out);
    for (const std::string& finding : findings)
        std::fprintf(stderr, "mkdata: %s: %s\n", placeOf(finding).c_str(), finding.c_str());
    if (!findings.empty()) return 1;
    // The loader refuses these databases at start-up; refuse them here, every broken row on its line.
    std::vector<LevelDataError> broken;
    try {
        JsonLiteDB tables;
        tables.Load(db);
        broken = LevelDataRules::Check(tables);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdata: %s: %s\n", placeOf(e.what()).c_str(), e.what());
        return 1;
    }
    if (!broken.empty()) {
        for (const LevelDataError& e : broken)
            std::fprintf(stderr, "mkdata: %s: %s\n", place(e.table, e.row).c_str(), e.ToString().c_str());
        std::fprintf(stderr, "mkdata: %zu broken level data row(s); %s not written\n", broken.size(),
                     outPath.c_str());
        return 1;
    }
    std::string error;
    if (!AtomicFile::Write(outPath, out, &error)) {
        std::fprintf(stderr, "mkdata: %s: cannot write (%s); the old file is as it was\n", outPath.c_str(),
                     error.c_str());
        return 1;
    }
    return 0;
}
