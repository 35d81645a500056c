// Start-up fuzzer: the player's files mutated and fed to a headless start.
//
// Each input is a data folder holding a save, a preference file, a purchase journal and a store
// ledger, each one as the game wrote it (the seeds, written by sessions of the game at the start of
// the run), mutated, missing, or another file's text. The client starts on it in this process as the
// game starts, plays a little (taps, props, a win, a wheel spin, a sign-in, a day change: the counters
// the files hold are stepped), buys, saves and shuts down. Findings, besides whatever the sanitizers
// report:
// - start-up does not complete, or a callback threw (logged as "... threw");
// - the play leaves the coins or an item of the bag below zero;
// - a file the game cannot read is lost: its text is neither left in place nor kept beside it
//   ("<file>.corrupt-..."), and a save whose damage was logged as kept is not kept byte for byte;
// - a start keeps the save aside more than once;
// - what the game wrote is damaged in its own eyes: a second start on the folder keeps aside a file
//   the first one wrote.
//
// Usage: save_fuzz --work DIR [--inputs N] [--seconds S] [--seed K] [--only I] [--replay FOLDER]
// Inputs are numbered from 0 and drawn from --seed: `--only I` runs input I alone. Before each start
// the input's files are copied to DIR/input (kept when the process dies on a finding, for --replay).
#include "core/Client.h"
#include "engine/Clock.h"
#include "engine/PlayerPrefs.h"
#include "features/DailySignModule.h"
#include "features/LuckyTurnModule.h"
#include "platform/PurchaseModule.h"
#include "platform/host/SandboxStore.h"
#include "play/LevelModule.h"
#include "progress/BagModule.h"
#include "progress/PlayerModule.h"
#include "support/ClientHarness.h"
#include "support/TestSupport.h"
#include "json/JToken.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr int64_t FUZZ_NOW = 1800000000; // 2027-01-15, the wall clock of every start

const char* const SAVE = Client::SAVE_FILE;
const char* const PREFS = "prefs";
const char* const JOURNAL = PurchaseModule::JOURNAL_FILE;
const char* const LEDGER = SandboxStore::LEDGER_FILE;
const char* const FILES[] = {SAVE, PREFS, JOURNAL, LEDGER};

using Folder = std::map<std::string, std::string>; // file name -> text; absent: no such file

Folder ReadFolder(const std::string& dir) {
    Folder out;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) out[entry.path().filename().string()] = ReadFile(entry.path().string());
    return out;
}

void WriteFolder(const std::string& dir, const Folder& files) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& [name, text] : files)
        WriteFile(dir + "/" + name, text);
}

// ---- seeds ----------------------------------------------------------------------------------------

void Pay() {
    SandboxStore::Confirm = [](const StoreProduct&, std::function<void(bool)> answer) { answer(true); };
}

void PlayAWhile(ClientHarness& harness);

// Variants of each file as sessions of the game write them: a first start, a session that played (its
// counters and records written), a delivered purchase, a purchase paid but cut off before its
// delivery, and a hand-written save of the older layout.
std::map<std::string, std::vector<std::string>> WriteSeeds(const std::string& work) {
    std::map<std::string, std::vector<std::string>> seeds;
    auto collect = [&](const std::string& dir) {
        for (const char* name : FILES)
            if (fs::exists(dir + "/" + name)) seeds[name].push_back(ReadFile(dir + "/" + name));
    };
    const std::string dir = work + "/seeds";
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        ClientHarness harness(dir);
        Clock::Set(FUZZ_NOW - 86400, 0);
        if (!harness.Start()) {
            std::fprintf(stderr, "save_fuzz: the seed session does not start\n");
            std::exit(1);
        }
        harness.Frames(5);
        Client::Ins->Save();
        collect(dir);
        PlayAWhile(harness);
        Client::Ins->Save();
        collect(dir);
        Pay(); // after start-up, which installs the screens' confirmation
        Client::Ins->Purchase->Buy("coins_600", nullptr);
        for (int i = 0; i < 10 && Client::Ins->Purchase->IsBuying(); ++i)
            harness.Frames(1);
        harness.Frames(5);
        Client::Ins->Save();
        collect(dir);
        // The store is paid and the session ends before the answer is dealt with.
        Client::Ins->Purchase->Buy("props_bundle", nullptr);
    }
    collect(dir);
    seeds[SAVE].push_back(ReadFile(std::string(TILETRIO_SOURCE_DIR) + "/tests/fuzz/corpus/save.json"));
    for (auto& [name, list] : seeds) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return seeds;
}

// ---- mutations ------------------------------------------------------------------------------------

using Rng = std::mt19937_64;

std::size_t Below(Rng& rng, std::size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
}
bool OneIn(Rng& rng, std::size_t n) {
    return Below(rng, n) == 0;
}

// Values that reach the edges of the typed reads: each kind in place of another, the ends of the
// integer types, stamps before 1970 and after 9999, texts that look like numbers, nesting.
std::string InterestingValue(Rng& rng) {
    static const char* const VALUES[] = {"0",
                                         "-1",
                                         "1",
                                         "3",
                                         "7",
                                         "2147483647",
                                         "2147483648",
                                         "-2147483648",
                                         "-2147483649",
                                         "4294967301",
                                         "9223372036854775807",
                                         "-9223372036854775808",
                                         "18446744073709551615",
                                         "99999999999999999999999",
                                         "1.5",
                                         "-0.5",
                                         "1e308",
                                         "-1e308",
                                         "1e-320",
                                         "253402300800000",
                                         "1800000000",
                                         "1800000000000",
                                         "\"\"",
                                         "\"text\"",
                                         "\"123\"",
                                         "\"-5\"",
                                         "\"1e9\"",
                                         "\"True\"",
                                         "\"2027-01-15\"",
                                         "\"2027-13-45\"",
                                         "\"Pending\"",
                                         "\"Delivered\"",
                                         "\"coins_600\"",
                                         "\"props_bundle\"",
                                         "\"sandbox-1-1\"",
                                         "\"\\u0000\"",
                                         "\"\\ud800\"",
                                         "true",
                                         "false",
                                         "null",
                                         "{}",
                                         "[]",
                                         "[1,2,3]",
                                         "{\"ID\":1,\"Amount\":777}",
                                         "[{\"OrderId\":\"sandbox-1-9\"}]"};
    const std::size_t pick = Below(rng, std::size(VALUES) + 3);
    if (pick < std::size(VALUES)) return VALUES[pick];
    if (pick == std::size(VALUES)) return "\"" + std::string(Below(rng, 5000) + 1, 'x') + "\"";
    if (pick == std::size(VALUES) + 1) {
        const std::size_t depth = Below(rng, 300) + 1;
        return std::string(depth, '[') + "1" + std::string(depth, ']');
    }
    std::string list = "[";
    for (std::size_t i = 0, n = Below(rng, 2000); i < n; ++i)
        list += (i ? "," : "") + std::to_string(i);
    return list + "]";
}

// The ends of the number types and the stamps' range, for a number of the document.
std::string NumberEdge(Rng& rng) {
    static const char* const EDGES[] = {
        "0",           "-1",         "2147483647",          "2147483648",
        "-2147483649", "4294967296", "9223372036854775807", "-9223372036854775808",
        "1e19",        "-1e300",     "253402300800000",     "-1800000000"};
    return EDGES[Below(rng, std::size(EDGES))];
}

// The JSON text of a scalar (a scalar's ToString is its plain text).
std::string ScalarJson(const JTokenPtr& node) {
    JArrayPtr wrapper = JArray::New();
    wrapper->Add(node);
    const std::string text = wrapper->ToString();
    return text.substr(1, text.size() - 2);
}

std::string KeyJson(const std::string& key) {
    return ScalarJson(JToken::Create(key));
}

// The JSON text of `node` as the writer writes it, with one change at the node numbered `target` in
// pre-order: its value replaced, its member repeated with another value, dropped, renamed or moved
// under a key from elsewhere in the document.
class TreeMutation {
  public:
    TreeMutation(Rng& rng, const std::vector<std::string>& keys) : rng(rng), keys(keys) {}

    std::string Apply(const JTokenPtr& root, std::size_t nodes) {
        target = Below(rng, nodes);
        op = Below(rng, 6);
        replacement = InterestingValue(rng);
        counter = 0;
        std::string out;
        Emit(root, nullptr, out);
        return out;
    }

  private:
    void Emit(const JTokenPtr& node, const std::string* key, std::string& out) {
        const bool here = counter++ == target;
        if (here && node->Type() == JType::Number && OneIn(rng, 2)) replacement = NumberEdge(rng);
        auto member = [&](const std::string& k, const std::string& text) {
            out += KeyJson(k);
            out += ':';
            out += text;
        };
        if (here && key) {
            switch (op) {
            case 0: // another value
                member(*key, replacement);
                return;
            case 1: // the key repeated: the earlier value is dropped
                member(*key, replacement);
                out += ',';
                break;
            case 2: // the key repeated the other way round
                EmitValue(node, out, key);
                out += ',';
                member(*key, replacement);
                return;
            case 3: // renamed to a key of the document
                if (!keys.empty()) {
                    out += KeyJson(keys[Below(rng, keys.size())]) + ":";
                    EmitValue(node, out, nullptr);
                    return;
                }
                break;
            case 4: // dropped (a placeholder member keeps the commas right)
                member("~" + *key, "null");
                return;
            default:
                break;
            }
        } else if (here && op % 2 == 0) {
            out += replacement;
            return;
        }
        EmitValue(node, out, key);
    }

    // `key`: the member's key, written before the value; null inside arrays and at the root.
    void EmitValue(const JTokenPtr& node, std::string& out, const std::string* key) {
        if (key) {
            out += KeyJson(*key);
            out += ':';
        }
        if (node->IsObject()) {
            out += '{';
            bool first = true;
            for (const JMember& m : *node->AsObject()) {
                if (!first) out += ',';
                first = false;
                Emit(m.value, &m.key, out);
            }
            out += '}';
        } else if (node->IsArray()) {
            out += '[';
            bool first = true;
            for (const JTokenPtr& element : *node->AsArray()) {
                if (!first) out += ',';
                first = false;
                Emit(element, nullptr, out);
            }
            out += ']';
        } else {
            out += ScalarJson(node);
        }
    }

    Rng& rng;
    const std::vector<std::string>& keys;
    std::size_t target = 0, op = 0, counter = 0;
    std::string replacement;
};

// Counts the nodes of `node` and gathers its keys.
std::size_t Walk(const JTokenPtr& node, std::vector<std::string>& keys) {
    std::size_t n = 1;
    if (node->IsObject()) {
        for (const JMember& m : *node->AsObject()) {
            keys.push_back(m.key);
            n += Walk(m.value, keys);
        }
    } else if (node->IsArray()) {
        for (const JTokenPtr& element : *node->AsArray())
            n += Walk(element, keys);
    }
    return n;
}

std::string TreeMutate(Rng& rng, std::string text) {
    for (std::size_t step = 0, steps = Below(rng, 4) + 1; step < steps; ++step) {
        JTokenPtr root;
        try {
            root = JToken::Parse(text);
        } catch (const JsonException&) {
            return text;
        }
        if (!root) return text;
        std::vector<std::string> keys;
        const std::size_t nodes = Walk(root, keys);
        text = TreeMutation(rng, keys).Apply(root, nodes);
    }
    return text;
}

// Every number of the document at one edge (the counters at their maxima, amounts at zero or below),
// so that the play steps each counter from there.
std::string NumbersAtAnEdge(Rng& rng, const std::string& text) {
    static const char* const EDGES[] = {"2147483647", "2147483646", "-2147483648",
                                        "-1",         "0",          "9223372036854775807"};
    const std::string edge = EDGES[Below(rng, std::size(EDGES))];
    // Each number outside the texts gives way to the edge; the rest is copied as it stands.
    std::string out;
    bool inText = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inText) {
            out += c;
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == '"')
                inText = false;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            while (i + 1 < text.size() &&
                   std::string_view("0123456789+-.eE").find(text[i + 1]) != std::string_view::npos)
                ++i;
            out += edge;
        } else {
            inText = c == '"';
            out += c;
        }
    }
    return out;
}

// The preference file line by line: a type letter, a value or a key changed, lines repeated or
// dropped, CR LF line ends, the header lost.
std::string LineMutate(Rng& rng, const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    static const char* const VALUES[] = {"",    "0",    "-1",    "2147483648", "1e39",
                                         "nan", "True", "False", "\\",         "\\t\\n",
                                         "\\x", "x\ty", "1.5",   "+",          "999999999999999999999",
                                         "-0"};
    for (std::size_t step = 0, steps = Below(rng, 4) + 1; step < steps && !lines.empty(); ++step) {
        std::string& line = lines[Below(rng, lines.size())];
        switch (Below(rng, 8)) {
        case 0:
            if (!line.empty()) line[0] = "sifx"[Below(rng, 4)];
            break;
        case 1: {
            const std::size_t tab = line.rfind('\t');
            if (tab != std::string::npos)
                line = line.substr(0, tab + 1) + VALUES[Below(rng, std::size(VALUES))];
            break;
        }
        case 2:
            lines.push_back(lines[Below(rng, lines.size())]);
            break;
        case 3:
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(Below(rng, lines.size())));
            break;
        case 4:
            for (std::string& l : lines)
                l += '\r';
            break;
        case 5:
            line.erase(std::remove(line.begin(), line.end(), '\t'), line.end());
            break;
        case 7: {
            // Every whole number at one end of the int range (the stored values are texts): the
            // counters the play steps from there.
            const char* edge = OneIn(rng, 2) ? "2147483647" : "-2147483648";
            for (std::string& l : lines) {
                const std::size_t tab = l.rfind('\t');
                const std::string value = tab == std::string::npos ? "" : l.substr(tab + 1);
                const bool whole =
                    !value.empty() && value.find_first_not_of("-0123456789") == std::string::npos;
                if (l.find('\t') != tab && whole) l = l.substr(0, tab + 1) + edge;
            }
            break;
        }
        default:
            line += std::string(Below(rng, 3000), 'y');
            break;
        }
    }
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    if (OneIn(rng, 4) && !out.empty()) out.pop_back(); // no line end after the last line
    return out;
}

// Bytes: flipped, dropped, repeated, inserted, the text cut short, a byte-order mark in front.
std::string ByteMutate(Rng& rng, std::string text) {
    for (std::size_t step = 0, steps = Below(rng, 3) + 1; step < steps; ++step) {
        const std::size_t at = Below(rng, text.size() + 1);
        switch (Below(rng, 6)) {
        case 0:
            if (at < text.size()) text[at] = static_cast<char>(text[at] ^ (1u << Below(rng, 8)));
            break;
        case 1:
            text.erase(at, Below(rng, 16) + 1);
            break;
        case 2:
            text.insert(at, text.substr(at, Below(rng, 64) + 1));
            break;
        case 3:
            text.insert(at, 1, static_cast<char>(Below(rng, 256)));
            break;
        case 4:
            text.resize(at);
            break;
        default:
            text.insert(0, "\xEF\xBB\xBF");
            break;
        }
    }
    return text;
}

Folder MakeInput(std::uint64_t seed, std::uint64_t index,
                 const std::map<std::string, std::vector<std::string>>& seeds) {
    Rng rng(seed * 0x9E3779B97F4A7C15ull + index);
    Folder input;
    auto pick = [&](const std::string& name) -> std::optional<std::string> {
        const auto it = seeds.find(name);
        if (it == seeds.end() || it->second.empty()) return std::nullopt;
        return it->second[Below(rng, it->second.size())];
    };
    // At least one file changes.
    const std::size_t changed = Below(rng, std::size(FILES));
    for (std::size_t i = 0; i < std::size(FILES); ++i) {
        const std::string name = FILES[i];
        std::optional<std::string> text = pick(name);
        if (i == changed || OneIn(rng, 3)) {
            switch (Below(rng, 10)) {
            case 0:
                text.reset();
                break;
            case 1:
                text = pick(FILES[Below(rng, std::size(FILES))]);
                break;
            case 2:
                text = ByteMutate(rng, text.value_or(""));
                break;
            case 3:
                if (name != PREFS) {
                    text = NumbersAtAnEdge(rng, text.value_or("{}"));
                    break;
                }
                [[fallthrough]];
            default:
                text =
                    name == PREFS ? LineMutate(rng, text.value_or("")) : TreeMutate(rng, text.value_or("{}"));
                if (OneIn(rng, 8)) text = ByteMutate(rng, *text);
                break;
            }
        }
        if (text) input[name] = *text;
    }
    return input;
}

// ---- one start ------------------------------------------------------------------------------------

std::optional<std::string> JsonObjectProblem(std::string_view text, bool bom) {
    if (bom && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    try {
        if (!JObject::Parse(text)) return "not an object";
    } catch (const JsonException& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// Why the game cannot take `text` as the file `name` at all, or nullopt when it reads.
std::optional<std::string> Unreadable(const std::string& name, const std::string& text) {
    if (name == PREFS) {
        // The parser fills the live store: its values are set back before the check returns.
        const std::string kept = PlayerPrefs::Serialize();
        std::string error;
        const bool ok = PlayerPrefs::ParseInto(text, &error);
        PlayerPrefs::ParseInto(kept, nullptr);
        return ok ? std::nullopt : std::optional<std::string>(error);
    }
    return JsonObjectProblem(text, name == SAVE);
}

std::vector<std::string> KeptAside(const Folder& folder, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& [file, text] : folder)
        if (file.rfind(name + ".corrupt-", 0) == 0) out.push_back(file);
    return out;
}

struct Start {
    bool started = false;
    std::vector<std::string> findings;
};

// What the inputs reached, for the run's last line: a fuzzer whose inputs all read cleanly (or all
// fail to parse), or whose plays step nothing, would find nothing either way.
struct Reach {
    std::map<std::string, std::uint64_t> unreadable; // by file
    std::uint64_t saveKeptAside = 0;                 // starts that kept a parsed save aside
    std::uint64_t valueLines = 0;                    // lines about values dropped or changed
    std::uint64_t taps = 0, wins = 0, spins = 0, signs = 0;
};
Reach reach;

// Up to three free board tiles of kinds not in the tray (no match forms), tapped and landed.
void TapFreeTiles(ClientHarness& harness, LevelPlay& play) {
    std::vector<BlockData*> tapped;
    for (int n = 0; n < 3; ++n) {
        BlockData* pick = nullptr;
        for (BlockData* b : play.listBlockData()) {
            const auto floor = play.dicFloorsBlock().find(b->Floor);
            const bool onBoard =
                floor != play.dicFloorsBlock().end() &&
                std::find(floor->second.begin(), floor->second.end(), b) != floor->second.end();
            const bool newKind = std::none_of(tapped.begin(), tapped.end(),
                                              [&](const BlockData* t) { return t->Type == b->Type; });
            if (onBoard && newKind && !play.IsBeCovered(10 - b->Floor, b->X, b->Y)) {
                pick = b;
                break;
            }
        }
        if (!pick || !play.Tap(*pick)) break;
        tapped.push_back(pick);
        ++reach.taps;
    }
    harness.Frames(30); // the flights (the play screen is not open: its views would land them)
    for (BlockData* b : tapped)
        play.Land(*b);
}

// A short play on what the files held, so that the counters read from them are stepped as a player
// steps them: taps of free tiles, an undo and a shuffle, a win, the first level again, a spin of the
// daily wheel with an upgrade, the special wheel closed, a sign-in; then the day changes on the clock
// and the wheels and the sign-in come again.
void PlayAWhile(ClientHarness& harness) {
    Client& client = *Client::Ins;
    if (LevelModule* level = client.Level; level && level->LevelCount() > 0) {
        level->ResetLevel("NextLevel", false);
        // As the menu's play button starts the highest open level.
        level->InitLevel(std::clamp(level->UnlockMaxLevel, 1, level->LevelCount()), PlayType::Normal);
        LevelPlay& play = level->Play();
        play.RefreshCellState();
        play.StartTimer();
        TapFreeTiles(harness, play);
        play.Prop_Revoke(true);
        play.Prop_Shuffling();
        harness.Frames(20);
        const int unlocked = level->UnlockMaxLevel;
        level->GameWinAction(PlayType::Normal);
        harness.Frames(180); // the win's wait, its dialog and rewards
        reach.wins += level->UnlockMaxLevel != unlocked;
        level->ResetLevel("NextLevel", false);
        // The first level again from the level list, whose record the files may hold: an attempt and
        // an undo counted on it.
        level->InitLevel(1, PlayType::Normal);
        level->Play().RefreshCellState();
        level->Play().StartTimer();
        TapFreeTiles(harness, level->Play());
        level->Play().Prop_Revoke(true);
        harness.Frames(10);
        level->ResetLevel("NextLevel", false);
    }
    auto spinAndSign = [&] {
        if (LuckyTurnModule* wheel = client.LuckyTurn) {
            wheel->Upgrade();
            if (wheel->StartDailySpin()) reach.spins += wheel->FinishSpin().has_value();
            wheel->OnSpecialClosed(false); // the special wheel closed without a purchase
        }
        if (DailySignModule* sign = client.Sign) reach.signs += sign->Sign(false) != nullptr;
        harness.Frames(30);
    };
    spinAndSign();
    // Past the next local midnight: the day's counters reset on the frames.
    const int64_t local = Clock::LocalSeconds();
    Clock::Set(Clock::UnixSeconds() + (86400 - local % 86400) - 1, Clock::UtcOffsetSeconds());
    harness.Frames(120);
    spinAndSign();
}

// What a play may never leave: an amount below zero.
void CheckAmounts(std::vector<std::string>& findings) {
    const Client& client = *Client::Ins;
    if (client.Player && client.Player->Coin() < 0)
        findings.push_back("the coins are " + std::to_string(client.Player->Coin()) + " after the play");
    if (client.Bag)
        for (const auto& entry : client.Bag->Entries())
            if (entry->Amount < 0)
                findings.push_back("item " + std::to_string(entry->ID()) + " holds " +
                                   std::to_string(entry->Amount) + " after the play");
}

// A start on `dir` as it stands: start-up, frames, a short play, a purchase, a save, shutdown.
Start RunStart(const std::string& dir, LogCapture& log, bool buyBundle) {
    Start result;
    log.Clear();
    {
        ClientHarness harness(dir);
        Clock::Set(FUZZ_NOW, 0);
        result.started = harness.Start();
        if (result.started) {
            harness.Frames(10);
            PlayAWhile(harness);
            CheckAmounts(result.findings);
            // A purchase reads and writes the journal and the ledger as they were read.
            Pay();
            Client::Ins->Purchase->Buy(buyBundle ? "props_bundle" : "coins_600", nullptr);
            harness.Frames(10);
            Client::Ins->Save();
        }
    }
    if (!result.started) result.findings.push_back("start-up did not complete");
    for (const auto& [level, text] : log.lines())
        if (level == LogLevel::Error && text.find(" threw") != std::string::npos)
            result.findings.push_back("logged: " + text);
    return result;
}

std::vector<std::string> Check(const std::string& dir, const Folder& input, LogCapture& log) {
    Start first = RunStart(dir, log, input.size() % 2 == 0);
    if (log.Contains("the whole file is kept as")) ++reach.saveKeptAside;
    reach.valueLines += static_cast<std::uint64_t>(log.Count(" holds ") + log.Count("repeats the key"));
    std::vector<std::string> findings = std::move(first.findings);
    const Folder after = ReadFolder(dir);
    for (const char* name : FILES) {
        const auto in = input.find(name);
        if (in == input.end()) continue;
        const std::vector<std::string> aside = KeptAside(after, name);
        bool kept = after.count(name) && after.at(name) == in->second;
        for (const std::string& file : aside)
            kept = kept || after.at(file) == in->second;
        const std::optional<std::string> why = Unreadable(name, in->second);
        if (why) ++reach.unreadable[name];
        if (why && !kept)
            findings.push_back(std::string(name) + " could not be read (" + *why + ") and is lost");
        // A file held for this session is not written over.
        bool held = false;
        for (const auto& [level, text] : log.lines())
            held = held || (text.find(dir + "/" + name + " ") != std::string::npos &&
                            text.find("it is kept as it is") != std::string::npos);
        if (held && (!after.count(name) || after.at(name) != in->second))
            findings.push_back(std::string(name) + " was held and is written over");
        if (name == SAVE && log.Contains("the whole file is kept as") && !kept)
            findings.push_back("SaveData was logged as kept but no copy holds it");
        if (name == SAVE && aside.size() > 1)
            findings.push_back("SaveData kept aside " + std::to_string(aside.size()) + " times in one start");
    }
    if (!first.started) return findings;
    // What the game wrote, it reads again without keeping anything aside.
    Start second = RunStart(dir, log, false);
    for (std::string& f : second.findings)
        findings.push_back("second start: " + f);
    const Folder again = ReadFolder(dir);
    for (const char* name : FILES) {
        const bool wrote = after.count(name) && (!input.count(name) || input.at(name) != after.at(name));
        if (wrote && KeptAside(again, name).size() > KeptAside(after, name).size())
            findings.push_back(std::string("the ") + name +
                               " the game wrote is kept aside by the next start");
    }
    return findings;
}

int Usage() {
    std::fprintf(stderr, "usage: save_fuzz --work DIR [--inputs N] [--seconds S] [--seed K] [--only I] "
                         "[--replay FOLDER]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string work, replay;
    std::uint64_t inputs = 300, seed = 1;
    double seconds = 20;
    std::optional<std::uint64_t> only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        try {
            if (arg == "--work")
                work = value;
            else if (arg == "--replay")
                replay = value;
            else if (arg == "--inputs")
                inputs = std::stoull(value);
            else if (arg == "--seed")
                seed = std::stoull(value);
            else if (arg == "--only")
                only = std::stoull(value);
            else if (arg == "--seconds")
                seconds = std::stod(value);
            else
                return Usage();
        } catch (const std::exception&) {
            return Usage();
        }
    }
    if (work.empty()) return Usage();
    fs::create_directories(work);
    Debug::SetConsole(false);
    LogCapture log;
    const std::string dir = work + "/data", copy = work + "/input";
    for (const auto& entry : fs::directory_iterator(work))
        if (entry.path().filename().string().rfind("finding-", 0) == 0) fs::remove_all(entry.path());
    int findingsKept = 0;

    auto run = [&](const std::string& what, const Folder& input) {
        WriteFolder(copy, input);
        WriteFolder(dir, input);
        const std::vector<std::string> findings = Check(dir, input, log);
        if (findings.empty() && !replay.empty()) std::printf("save_fuzz: %s: no findings\n", what.c_str());
        if (findings.empty()) return true;
        const std::string kept = work + "/finding-" + std::to_string(findingsKept++);
        WriteFolder(kept, input);
        std::fprintf(stderr, "save_fuzz: %s: %zu findings (its files are in %s)\n", what.c_str(),
                     findings.size(), kept.c_str());
        for (const std::string& f : findings)
            std::fprintf(stderr, "  %s\n", f.c_str());
        return false;
    };
    if (!replay.empty()) return run("the input in " + replay, ReadFolder(replay)) ? 0 : 1;

    const auto seeds = WriteSeeds(work);
    std::size_t variants = 0;
    for (const auto& [name, list] : seeds)
        variants += list.size();
    const auto begin = std::chrono::steady_clock::now();
    std::uint64_t ran = 0, failed = 0;
    for (std::uint64_t index = only.value_or(0); index < (only ? *only + 1 : inputs); ++index) {
        if (!only &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() > seconds)
            break;
        ++ran;
        if (!run("input " + std::to_string(index) + " of seed " + std::to_string(seed),
                 MakeInput(seed, index, seeds)))
            ++failed;
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::string unreadable;
    for (const char* name : FILES)
        unreadable +=
            std::string(unreadable.empty() ? "" : ", ") + name + " " + std::to_string(reach.unreadable[name]);
    std::printf(
        "save_fuzz: %llu inputs from %zu seed files in %.1f s, %llu with findings; unreadable: %s; "
        "saves kept aside whole: %llu; lines about values dropped or changed: %llu; played: %llu taps, "
        "%llu wins, %llu spins, %llu sign-ins\n",
        static_cast<unsigned long long>(ran), variants, took, static_cast<unsigned long long>(failed),
        unreadable.c_str(), static_cast<unsigned long long>(reach.saveKeptAside),
        static_cast<unsigned long long>(reach.valueLines), static_cast<unsigned long long>(reach.taps),
        static_cast<unsigned long long>(reach.wins), static_cast<unsigned long long>(reach.spins),
        static_cast<unsigned long long>(reach.signs));
    if (failed == 0) fs::remove_all(copy);
    return failed == 0 ? 0 : 1;
}
