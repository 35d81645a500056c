// Assembles the configuration database from readable sources: each input is a JSON object of one or
// more tables; the output holds every table of every input, in input order, as compact JSON. A table
// defined twice, an input that is not an object, a table the client cannot load, a cell of a type the
// client does not read (the client's own table schema), or "Level" and "Floor" rows that break a
// level data rule stop the build; nothing is written then.
//   mkdata OUT TABLES...   (usage errors exit 2, see common/Cli.h; a bad input exits 1)
#include "common/Cli.h"
#include "play/LevelDataRules.h"
#include "tables/JsonLiteDB.h"
#include "tables/TableSchema.h"
#include "json/JToken.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
    for (const std::string& input : inputs) {
        const char* path = input.c_str();
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "mkdata: %s: cannot open\n", path);
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        JObjectPtr tables;
        try {
            tables = JObject::Parse(text.str());
        } catch (const JsonException& e) {
            std::fprintf(stderr, "mkdata: %s: %s\n", path, e.what());
            return 1;
        }
        if (!tables) {
            std::fprintf(stderr, "mkdata: %s: not a JSON object of tables\n", path);
            return 1;
        }
        for (const auto& member : *tables) {
            if (!seen.insert(member.key).second) {
                std::fprintf(stderr, "mkdata: %s: table \"%s\" is defined twice\n", path, member.key.c_str());
                return 1;
            }
            db->Set(member.key, member.value);
        }
    }
    const std::string out = db->ToString();
    DataReport report = JsonLiteDB::Inspect(out);
    if (!report.Ok()) {
        std::fprintf(stderr, "mkdata: %s\n", report.error.c_str());
        return 1;
    }
    const std::vector<std::string> findings = TableSchema::CheckText(out);
    for (const std::string& finding : findings)
        std::fprintf(stderr, "mkdata: %s\n", finding.c_str());
    if (!findings.empty()) return 1;
    // The loader refuses these databases at start-up; refuse them here, every broken row on its line.
    std::vector<LevelDataError> broken;
    try {
        JsonLiteDB tables;
        tables.Load(db);
        broken = LevelDataRules::Check(tables);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdata: %s\n", e.what());
        return 1;
    }
    if (!broken.empty()) {
        for (const LevelDataError& e : broken)
            std::fprintf(stderr, "mkdata: %s\n", e.ToString().c_str());
        std::fprintf(stderr, "mkdata: %zu broken level data row(s); %s not written\n", broken.size(),
                     outPath.c_str());
        return 1;
    }
    std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
    file << out;
    if (!file.flush()) {
        std::fprintf(stderr, "mkdata: %s: cannot write\n", outPath.c_str());
        return 1;
    }
    return 0;
}
