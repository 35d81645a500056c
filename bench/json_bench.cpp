// Parse and write throughput of the JSON document model against nlohmann::ordered_json and RapidJSON
// on the same generated inputs, plus the cost of objects with very many members.
//
// Documents (generated deterministically in code):
//   Config  ~1 MB: the configuration database's shape, ten tables of
//           {"Columns":[names...],"Values":[[int,int,"text",1.5,...],...]} with 1700 rows each;
//   Save    ~30 KB: the save document's shape, one object per module with short keys, ints, longs,
//           bools, arrays of ints and some strings;
//   Game    the game's own baked configuration database (build/resources/Data.json, ~0.85 MB; its
//           floor layouts are strings of quoted pairs, so escaping dominates), when it is built.
// The goals: at least 3x nlohmann::ordered_json and at least half of RapidJSON (DOM, default
// allocator, Writer into a StringBuffer), for both parse and write of both documents.
#include "json/JToken.h"
#include "json/JsonWriter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#ifdef HAVE_NLOHMANN
#include <nlohmann/json.hpp>
#endif
#ifdef HAVE_RAPIDJSON
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#endif

namespace {

// A small deterministic generator (the inputs must be the same in every run).
struct Lcg {
    // The starting value fixes the whole sequence. Each document builder makes its own generator,
    // so one document's text does not depend on whether the other was built first.
    std::uint64_t state;
    std::uint32_t Next() {
        // Unsigned 64-bit arithmetic wraps around by definition; a signed state would make this
        // overflow undefined.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Shifting by 33 keeps the top 31 bits, because the low bits of a power-of-two generator
        // repeat in short cycles. The result is therefore below 2^31.
        return static_cast<std::uint32_t>(state >> 33);
    }
    // The result lies in 0 to bound - 1. The bound must be positive: zero would divide by zero,
    // and a negative one would turn into a huge unsigned number.
    int Below(int bound) { return static_cast<int>(Next() % static_cast<std::uint32_t>(bound)); }
};

const char* const WORDS[] = {"tile", "star",  "coin", "magic", "shuffle", "undo",  "level", "floor",
                             "gift", "piggy", "sock", "wheel", "prize",   "daily", "wall",  "paper"};

std::string Word(Lcg& rng) {
    // The 16 must match the length of WORDS: a larger bound would read past the array, a smaller
    // one would leave words unused.
    return WORDS[rng.Below(16)];
}

// The text is joined by hand, not written by a measured library, so no parser is handed its own
// writer's output.
std::string MakeConfigDocument() {
    Lcg rng{42};
    std::string text = "{";
    const char* const tables[] = {"Level", "Floor", "Item", "Reward",   "WallPaper",
                                  "Daily", "Lucky", "Shop", "Activity", "Sign"};
    for (int t = 0; t < 10; ++t) {
        if (t > 0) text += ',';
        text += '"';
        text += tables[t];
        // Eight column names, and each row below appends eight values in the same order; a new
        // column needs a change in both places.
        text += "\":{\"Columns\":[\"Id\",\"Kind\",\"Name\",\"Scale\",\"Count\",\"Desc\",\"Weight\",\"Next\"],"
                "\"Values\":[";
        for (int row = 0; row < 1700; ++row) {
            if (row > 0) text += ',';
            text += '[';
            // Ids stay unique across tables because a table has fewer than 10000 rows: table 3,
            // row 5 gives 30005.
            text += std::to_string(t * 10000 + row);
            text += ',';
            text += std::to_string(rng.Below(20));
            text += ",\"";
            text += Word(rng) + "_" + std::to_string(row);
            text += "\",";
            // Gives numbers such as 3.5 or 3.25, which binary floating point holds exactly. The
            // later "0." value runs from 0.15 to 0.95 and is mostly inexact, so both kinds of
            // conversion are exercised.
            text += std::to_string(rng.Below(8)) + "." + (rng.Below(2) ? "5" : "25");
            text += ',';
            text += std::to_string(rng.Below(100000));
            text += ",\"";
            text += Word(rng) + " " + Word(rng) + " " + Word(rng);
            text += "\",";
            text += "0." + std::to_string(rng.Below(9) + 1) + "5";
            text += ',';
            // About half the rows hold -1, which brings negative numbers into the input.
            text += std::to_string(rng.Below(2) ? -1 : row + 1);
            text += ']';
        }
        text += "]}";
    }
    text += '}';
    return text;
}

std::string MakeSaveDocument() {
    Lcg rng{7};
    std::string text = "{";
    // The time has 13 digits and does not fit in 32 bits, so integers of both widths appear in
    // this document.
    text += "\"ModLuckyTurn\":{\"num\":3,\"time\":1700000123456,\"multi\":2,\"free\":true,\"log\":[";
    // The separator goes before each element except the first, which leaves no trailing comma; the
    // loops below do the same.
    for (int i = 0; i < 60; ++i)
        text += (i ? "," : "") + std::to_string(rng.Below(8));
    text += "]},\"ModGame\":{\"coin\":12345,\"diamond\":77,\"lastDay\":1700000000,\"adTime\":1699999999999,"
            "\"sound\":true,\"music\":false,\"vibrate\":true,\"name\":\"player_0042\",\"props\":{";
    for (int i = 0; i < 12; ++i)
        text += (i ? ",\"p" : "\"p") + std::to_string(i) + "\":" + std::to_string(rng.Below(50));
    text += "}},\"ModLevel\":{\"max\":2400,\"stars\":[";
    for (int i = 0; i < 2400; ++i)
        text += (i ? "," : "") + std::to_string(rng.Below(4));
    text += "],\"times\":{";
    // The random part stays below 2^30, about 1.07e9, so each sum keeps 13 digits and the
    // document's size hardly varies with the seed.
    for (int i = 0; i < 500; ++i)
        text += (i ? ",\"" : "\"") + std::to_string(i + 1) +
                "\":" + std::to_string(1700000000000ll + rng.Below(1 << 30));
    text += "}},\"ModBag\":{\"items\":[";
    for (int i = 0; i < 100; ++i) {
        text += i ? "," : "";
        text += "{\"id\":" + std::to_string(1000 + i) + ",\"n\":" + std::to_string(rng.Below(99)) +
                ",\"new\":" + (rng.Below(2) ? "true" : "false") + ",\"tag\":\"" + Word(rng) + "\"}";
    }
    text += "]},\"ModDailyChallenge\":{";
    for (int i = 0; i < 330; ++i) {
        text += i ? "," : "";
        // Month and day come from i without leading zeros: i = 30 gives 2023-2-3, and the last, i
        // = 329, gives 2023-12-22. The keys are distinct up to 336 entries; beyond that the month
        // wraps and they would repeat.
        text += "\"2023-" + std::to_string(i / 28 % 12 + 1) + "-" + std::to_string(i % 28 + 1) +
                "\":{\"lv\":" + std::to_string(rng.Below(2400)) +
                ",\"ok\":" + (rng.Below(2) ? "true" : "false") + "}";
    }
    text += "},\"ModWallPaper\":{\"use\":3,\"own\":[1,2,3,5,8,13]},\"ModActivity\":{\"socks\":42,\"got\":[1,"
            "2,3]}}";
    return text;
}

const std::string& ConfigText() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost no generation.
    static const std::string text = MakeConfigDocument();
    return text;
}
const std::string& SaveText() {
    static const std::string text = MakeSaveDocument();
    return text;
}

const std::string& GameText() {
    static const std::string text = [] {
        // A file that can't be opened leaves the text empty, which Ready() reports as missing
        // input. The result is cached either way, so a file baked during the run is not picked up.
        std::ifstream file(TILETRIO_DATA_JSON, std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        return content.str();
    }();
    return text;
}

const std::string& Input(int which) {
    // Any number other than 0 and 1 selects the game data; Label() must keep the same mapping.
    return which == 0 ? ConfigText() : which == 1 ? SaveText() : GameText();
}

// False (and the run marked skipped) when the input is missing: the game data is not baked yet.
bool Ready(benchmark::State& state, int which) {
    // This first use of Input() also generates or loads the text, which keeps that work out of the
    // timed loop.
    if (!Input(which).empty()) return true;
    // This only marks the run; the benchmark function must still return, which is why each caller
    // tests the result.
    state.SkipWithError("the game's Data.json is not built");
    return false;
}

// Called after the loop, when the iteration count is final. The write benchmarks also count the
// bytes of the input text, not of their output, so all libraries share one base: 200 iterations
// over 30000 bytes count as 6000000.
void Label(benchmark::State& state, int which) {
    state.SetLabel(which == 0 ? "config" : which == 1 ? "save" : "game data");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(Input(which).size()));
}

void BM_Ours_Parse(benchmark::State& state) {
    if (!Ready(state, static_cast<int>(state.range(0)))) return;
    const std::string& text = Input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The document goes out of scope in every iteration, so releasing it is part of the
        // measured time, as in the peers' parse loops.
        JTokenPtr doc = JToken::Parse(text);
        benchmark::DoNotOptimize(doc.Get());
    }
    Label(state, static_cast<int>(state.range(0)));
}
// The arguments are the document numbers that Input() takes.
BENCHMARK(BM_Ours_Parse)->Arg(0)->Arg(1)->Arg(2);

void BM_Ours_Write(benchmark::State& state) {
    if (!Ready(state, static_cast<int>(state.range(0)))) return;
    const std::string& text = Input(static_cast<int>(state.range(0)));
    // Parsed once before the loop, so only the writing is timed.
    JTokenPtr doc = JToken::Parse(text);
    for (auto _ : state) {
        // A fresh string each time, so growing the output buffer counts too.
        std::string out = doc->ToString();
        benchmark::DoNotOptimize(out.data());
    }
    Label(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Ours_Write)->Arg(0)->Arg(1)->Arg(2);

#ifdef HAVE_NLOHMANN
void BM_Nlohmann_Parse(benchmark::State& state) {
    if (!Ready(state, static_cast<int>(state.range(0)))) return;
    const std::string& text = Input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // ordered_json keeps members in insertion order, where plain nlohmann::json sorts them by
        // key.
        nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text);
        benchmark::DoNotOptimize(&doc);
    }
    Label(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Nlohmann_Parse)->Arg(0)->Arg(1)->Arg(2);

void BM_Nlohmann_Write(benchmark::State& state) {
    if (!Ready(state, static_cast<int>(state.range(0)))) return;
    const std::string& text = Input(static_cast<int>(state.range(0)));
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text);
    for (auto _ : state) {
        // Without an indent argument dump() writes compact text.
        std::string out = doc.dump();
        benchmark::DoNotOptimize(out.data());
    }
    Label(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Nlohmann_Write)->Arg(0)->Arg(1)->Arg(2);
#endif

#ifdef HAVE_RAPIDJSON
void BM_RapidJson_Parse(benchmark::State& state) {
    if (!Ready(state, static_cast<int>(state.range(0)))) return;
    const std::string& text = Input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rapidjson::Document doc;
        // This overload copies strings into the document instead of decoding in place, so the
        // shared input stays unchanged for the next iteration.
        doc.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(&doc);
    }
    Label(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_RapidJson_Parse)->Arg(0)->Arg(1)->Arg(2);

void BM_RapidJson_Write(benchmark::State& state) {
    if (!Ready(state, static_cast<int>(state.range(0)))) return;
    const std::string& text = Input(static_cast<int>(state.range(0)));
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    for (auto _ : state) {
        // Buffer and writer are made anew each time: the buffer's growth is timed like the other
        // libraries' strings, and a used Writer would need a Reset() before a second document.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    Label(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_RapidJson_Write)->Arg(0)->Arg(1)->Arg(2);
#endif

// Building an object of N members and looking each one up stays linear in N (the key index).
void BM_Ours_ObjectMembers(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(count));
    // Keys are made before timing starts. The product fits an int for the sizes registered below:
    // 99999 * 7919 is 791892081. Counts above about 271000 would overflow.
    for (int i = 0; i < count; ++i)
        keys.push_back("key_" + std::to_string(i * 7919));
    for (auto _ : state) {
        JObjectPtr object = JObject::New();
        for (int i = 0; i < count; ++i)
            object->Set(keys[static_cast<std::size_t>(i)], i);
        // 64 bits are needed: for 100000 members the sum is 4999950000.
        std::int64_t sum = 0;
        // The lookup result is used without a check, which relies on the loop above having set
        // every key.
        for (int i = 0; i < count; ++i)
            sum += object->TryGet(keys[static_cast<std::size_t>(i)])->OptInt(0);
        benchmark::DoNotOptimize(sum);
    }
    // Complexity() fits the times of the three sizes to a straight line and needs this N from each
    // run.
    state.SetComplexityN(count);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_Ours_ObjectMembers)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);

} // namespace

// Stays outside the unnamed namespace, because the macro defines main().
BENCHMARK_MAIN();
