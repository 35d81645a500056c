// Assembles the configuration database from readable sources: each input is a JSON object of one or
// more tables; the output holds every table of every input, in input order, as compact JSON. A table
// defined twice, an input that is not an object, a table the client cannot load or a cell of a type
// the client does not read (the client's own table schema) stops the build.
#include "json/JToken.h"
#include "tables/JsonLiteDB.h"
#include "tables/TableSchema.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mkdata <out.json> <tables.json>...\n");
        return 2;
    }
    JObjectPtr db = JObject::New();
    std::set<std::string> seen;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "mkdata: %s: cannot open\n", argv[i]);
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        JObjectPtr tables;
        try {
            tables = JObject::Parse(text.str());
        } catch (const JsonException& e) {
            std::fprintf(stderr, "mkdata: %s: %s\n", argv[i], e.what());
            return 1;
        }
        if (!tables) {
            std::fprintf(stderr, "mkdata: %s: not a JSON object of tables\n", argv[i]);
            return 1;
        }
        for (const auto& member : *tables) {
            if (!seen.insert(member.key).second) {
                std::fprintf(stderr, "mkdata: %s: table \"%s\" is defined twice\n", argv[i], member.key.c_str());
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
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out;
    if (!file.flush()) {
        std::fprintf(stderr, "mkdata: %s: cannot write\n", argv[1]);
        return 1;
    }
    return 0;
}
