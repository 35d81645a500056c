// Preferences and atomic file replacement: round trips, batching, crash safety, corrupt files.
#include "EngineFixture.h"

#include "engine/AtomicFile.h"
#include "engine/Clock.h"
#include "engine/PlayerPrefs.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <regex>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends and NUL bytes as they are on disk. A file that cannot be opened
// reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the content directly, without AtomicFile, so tests can plant any bytes. The length
// comes from the view, so NULs inside it are written too.
void WriteFile(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Lists folders as well as files. The names are sorted because directory iteration has no fixed
// order, which lets tests compare whole lists.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// ---- AtomicFile ----

TEST_F(EngineTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
    std::string path = root + "/SaveData";
    std::string error;
    ASSERT_TRUE(AtomicFile::Write(path, "old content that is longer", &error)) << error;
    // The length is given because the text holds a NUL: 3 letters, the NUL, 7 letters, a newline
    // and one byte 0xFF make 13. The old content is longer, so a leftover tail would show.
    std::string binary("new\0content\n\xff", 13);
    // Reset after the first write, so the counts below belong to the replacement alone.
    AtomicFile::ResetStats();
    ASSERT_TRUE(AtomicFile::Write(path, binary, &error)) << error;
    EXPECT_EQ(ReadFile(path), binary);
    // A temporary left behind would show up as a third name.
    EXPECT_EQ(FilesIn(root), (std::vector<std::string>{"SaveData", "data"}));
    auto stats = AtomicFile::GetStats();
    EXPECT_EQ(stats.writes, 1u);
    EXPECT_EQ(stats.fsyncs, 2u) << "the file and its folder";
    EXPECT_EQ(stats.renames, 1u);
    EXPECT_EQ(stats.bytes, binary.size());

    ASSERT_TRUE(AtomicFile::Write(path, "", &error)) << "an empty document is a valid content";
    EXPECT_EQ(ReadFile(path), "");
}

TEST_F(EngineTest, AFailedAtomicWriteKeepsTheOldFileAndReportsWhy) {
    struct Case {
        const char* name;
        std::string path;
        const char* errorPart;
    };
    fs::create_directories(root + "/blocked/SaveData"); // a folder where the file should go
    WriteFile(root + "/blocked/keep", "x");
    const Case cases[] = {
        {"missing folder", root + "/nowhere/SaveData", "create"},
        {"target is a folder", root + "/blocked/SaveData", "not a regular file"},
        {"no file name", root + "/blocked/", "not a file path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        AtomicFile::ResetStats();
        EXPECT_FALSE(AtomicFile::Write(c.path, "new", &error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_EQ(AtomicFile::GetStats().failures, 1u);
        EXPECT_EQ(FilesIn(root + "/blocked"), (std::vector<std::string>{"SaveData", "keep"}))
            << "no temporary left";
    }
    EXPECT_TRUE(fs::is_directory(root + "/blocked/SaveData"));

    std::string out, error;
    bool missing = false;
    EXPECT_FALSE(AtomicFile::Read(root + "/nowhere/SaveData", out, &error, &missing));
    EXPECT_TRUE(missing);
    EXPECT_TRUE(AtomicFile::Read(root + "/blocked/keep", out, &error, &missing));
    EXPECT_EQ(out, "x");
}

// ---- PlayerPrefs ----

TEST_F(EngineTest, PrefsRoundTripAnyKeyAndValueBytes) {
    // The store is a text file with one line per entry and tabs between the fields, so tabs, line
    // breaks and backslashes in keys or values must be escaped. Explicit lengths keep the NUL
    // bytes in the strings.
    const std::pair<std::string, std::string> entries[] = {
        {"plain", "value"},
        {"", "empty key"},
        {"empty value", ""},
        {"line\nbreak", "a\nb\r\nc"},
        {"tab\tkey", "\t\t"},
        {"back\\slash", "\\n is not a newline\\"},
        {std::string("nul\0byte", 8), std::string("\0\0x", 3)},
        {"utf8 键", "値 ✓ 🧩"},
        {"tiletrio-prefs 1", "looks like the header"},
        {"s\tkey\tvalue", "looks like a line"},
    };
    for (auto& [k, v] : entries)
        PlayerPrefs::SetString(k, v);
    // The lowest int, written as a subtraction because 2147483648 does not fit an int literal.
    PlayerPrefs::SetInt("int", -2147483647 - 1);
    PlayerPrefs::SetFloat("float", 0.1f);
    PlayerPrefs::SetFloat("tiny", -1.17549435e-38f);
    PlayerPrefs::SetFloat("inf", std::numeric_limits<float>::infinity());
    // Shutdown writes the store and Start reads it back, so the checks below see what came from
    // the file and not what was in memory.
    Engine::Shutdown();
    Start();
    for (auto& [k, v] : entries) {
        EXPECT_TRUE(PlayerPrefs::HasKey(k)) << k;
        EXPECT_EQ(PlayerPrefs::GetString(k, "missing"), v) << k;
    }
    EXPECT_EQ(PlayerPrefs::GetInt("int"), -2147483647 - 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("float"), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetFloat("tiny"), -1.17549435e-38f);
    EXPECT_TRUE(std::isinf(PlayerPrefs::GetFloat("inf")));
    EXPECT_EQ(ErrorCount(), 0);
}

TEST_F(EngineTest, PrefsValuesKeepTheirType) {
    PlayerPrefs::SetString("s", "12");
    PlayerPrefs::SetInt("i", 12);
    PlayerPrefs::SetFloat("f", 1.5f);
    // A getter for another type returns the caller's default and never converts: the text "12" is
    // not read as an int, nor the int 12 as a float.
    EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("i", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetFloat("i", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("absent", 7), 7);
    // Setting an existing key with another type replaces both its value and its type.
    PlayerPrefs::SetString("i", "now text");
    EXPECT_EQ(PlayerPrefs::GetString("i"), "now text");
    PlayerPrefs::DeleteKey("i");
    EXPECT_FALSE(PlayerPrefs::HasKey("i"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("s"));
}

TEST_F(EngineTest, PrefsAreWrittenOncePerChangedFrameAndOnSaveQuitAndShutdown) {
    AtomicFile::ResetStats();
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::SetString("c", "3");
    EXPECT_EQ(AtomicFile::GetStats().writes, 0u) << "Set only marks the store changed";
    EXPECT_FALSE(fs::exists(PlayerPrefs::FilePath()));
    Engine::Step(1.0 / 60);
    EXPECT_EQ(AtomicFile::GetStats().writes, 1u);
    Engine::RunFrames(5);
    PlayerPrefs::DeleteKey("absent");
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetString("c", "3");
    EXPECT_TRUE(PlayerPrefs::Save());
    Engine::Step(1.0 / 60);
    EXPECT_EQ(AtomicFile::GetStats().writes, 1u)
        << "nothing changed (values set again as they were), nothing written";
    PlayerPrefs::SetString("a", "1");
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(AtomicFile::GetStats().writes, 2u) << "the same text as another type is a change";
    EXPECT_EQ(PlayerPrefs::GetString("a"), "1");
    AtomicFile::ResetStats();
    PlayerPrefs::SetInt("a", 1);
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(AtomicFile::GetStats().writes, 1u);

    PlayerPrefs::SetInt("a", 10);
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(AtomicFile::GetStats().writes, 2u);

    PlayerPrefs::SetInt("a", 11);
    Engine::Quit();
    EXPECT_EQ(AtomicFile::GetStats().writes, 3u);
    PlayerPrefs::SetInt("a", 12);
    Engine::Shutdown();
    EXPECT_EQ(AtomicFile::GetStats().writes, 4u);
    Start();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 12);
    EXPECT_EQ(PlayerPrefs::GetString("c"), "3");
}

TEST_F(EngineTest, ACorruptPrefsFileIsMovedAsideAndTheStoreStartsEmpty) {
    // A valid file is the header "tiletrio-prefs 1" and then lines of type, tab, key, tab, value,
    // each ended by a newline. The rows each break that in some way; 99999999999, for example, is
    // past the int limit of 2147483647. One bad line condemns the whole file.
    const std::pair<const char*, std::string> cases[] = {
        {"garbage", "\x01\x02 not prefs"},
        {"empty file", ""},
        {"missing header", "s\tk\tv\n"},
        {"truncated line", "tiletrio-prefs 1\ns\tk\tv"},
        {"bad escape", "tiletrio-prefs 1\ns\tk\tv\\x\n"},
        {"missing field", "tiletrio-prefs 1\ns\tkonly\n"},
        {"extra field", "tiletrio-prefs 1\ns\tk\tv\tw\n"},
        {"bad int", "tiletrio-prefs 1\ni\tk\t12a\n"},
        {"int overflow", "tiletrio-prefs 1\ni\tk\t99999999999\n"},
        {"empty float", "tiletrio-prefs 1\nf\tk\t\n"},
        {"unknown type", "tiletrio-prefs 1\nx\tk\tv\n"},
        {"future version", "tiletrio-prefs 2\n"},
    };
    for (auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        // The engine is stopped before the folder is wiped, because Shutdown may itself write the
        // store and would otherwise replace the planted file.
        Engine::Shutdown();
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        WriteFile(dataDir + "/prefs", content);
        logs.clear();
        Start();
        EXPECT_FALSE(PlayerPrefs::HasKey("k"));
        EXPECT_TRUE(Logged(LogLevel::Error, dataDir + "/prefs is corrupt"));
        std::vector<std::string> files = FilesIn(dataDir);
        // One file in all means the bad one was renamed, not copied: "prefs" itself is gone until
        // the next write.
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(std::regex_match(files[0], std::regex(R"(prefs\.corrupt-\d+)"))) << files[0];
        EXPECT_EQ(ReadFile(dataDir + "/" + files[0]), content) << "nothing lost";

        // The next change creates a new "prefs" beside the file moved aside, which must keep its
        // bytes.
        PlayerPrefs::SetString("k", "fresh");
        Engine::Step(1.0 / 60);
        EXPECT_EQ(ReadFile(dataDir + "/" + files[0]), content);
        EXPECT_EQ(FilesIn(dataDir).size(), 2u);
    }
}

// A file whose lines end in CR LF (it passed through an editor on another system) reads as it is; a
// CR inside a value is the writer's escape and stays one.
TEST_F(EngineTest, PrefsWithCrLfLineEndsAreRead) {
    Engine::Shutdown();
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    WriteFile(dataDir + "/prefs", "tiletrio-prefs 1\r\ns\tk\tv\r\ni\tn\t42\r\ns\tcr\ta\\rb\r\n");
    logs.clear();
    Start();
    EXPECT_EQ(PlayerPrefs::GetString("k"), "v");
    EXPECT_EQ(PlayerPrefs::GetInt("n"), 42);
    EXPECT_EQ(PlayerPrefs::GetString("cr"), "a\rb");
    EXPECT_FALSE(Logged(LogLevel::Error, "corrupt"));
    EXPECT_EQ(FilesIn(dataDir).size(), 1u) << "nothing moved aside";
}

TEST_F(EngineTest, AFailedPrefsWriteKeepsTheChangesAndRetries) {
    fs::create_directories(dataDir + "/prefs"); // the file cannot be replaced while a folder holds its name
    PlayerPrefs::SetString("k", "kept");
    Engine::Step(1.0 / 60);
    EXPECT_TRUE(Logged(LogLevel::Error, "cannot write " + dataDir + "/prefs"));
    // Save reports the failure to its caller, but does not log it a second time.
    EXPECT_FALSE(PlayerPrefs::Save());
    Engine::RunFrames(60);
    EXPECT_EQ(ErrorCount(), 1) << "one report per failure streak, not one per frame";
    EXPECT_EQ(PlayerPrefs::GetString("k"), "kept");

    // fs::remove takes away a folder only if it is empty.
    fs::remove(dataDir + "/prefs");
    Engine::RunFrames(300); // the retry comes after a pause
    EXPECT_TRUE(Logged(LogLevel::Info, "written again"));
    // The restart proves that the kept value reached the file and did not merely survive in
    // memory.
    Engine::Shutdown();
    Start();
    EXPECT_EQ(PlayerPrefs::GetString("k"), "kept");
    for (auto& f : FilesIn(dataDir))
        EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
}
