// Save storage, preference values, digests and ciphers.
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "storage/CacheFile.h"
#include "storage/CipherKey.h"
#include "storage/DESFileUtil.h"
#include "storage/DESUtil.h"
#include "storage/MD5Util.h"
#include "storage/PlayerPrefsAES.h"
#include "storage/SavedMember.h"
#include "storage/SavedNumber.h"
#include "support/TestSupport.h"
#include "json/JToken.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// A fresh engine per test: its own data folder (preferences, CacheFile root) and the baked assets
// (the key resources).
class Storage : public ::testing::Test {
  protected:
    // Engine and CacheFile are pointed at the same folder, so a test can check through
    // `data.File()` what either of them left on disk. gtest builds a new fixture object for each
    // test, so `data` is new each time too.
    void SetUp() override {
        EngineOptions options;
        options.dataDir = data.path();
        options.resourcesDir = TILETRIO_BAKED_DIR;
        Engine::Init(options);
        CacheFile::SetRootDirForTests(data.path());
    }
    // Runs before the fixture's members are destroyed, so the engine is shut down while `data`
    // still exists.
    void TearDown() override { Engine::Shutdown(); }

    TempDir data;
};

// ---- MD5Util ----

TEST(MD5Util, KnownDigests) {
    struct Case {
        const char* text;
        const char* md5;
    };
    // The last text is UTF-8 outside ASCII, so the digest has to be taken over its bytes. The
    // digest of "CurrentGrade" is the same one the preference tests expect as a stored key.
    for (Case c :
         {Case{"", "d41d8cd98f00b204e9800998ecf8427e"}, Case{"abc", "900150983cd24fb0d6963f7d28e17f72"},
          Case{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
          Case{"CurrentGrade", "a181bad16930c214d9fcc9d17b31bc0a"},
          Case{"\xe6\x96\xb9\xe5\x9d\x97", "e97d33aaf6c9c795ed3bd24337b30703"}}) {
        EXPECT_EQ(MD5Util::GetMD5(c.text), c.md5) << c.text;
        std::string_view text = c.text;
        // The span overload must agree with the text overload. The length comes from the view, so
        // the empty text becomes a span of zero bytes and still has a digest.
        std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        EXPECT_EQ(MD5Util::GetMD5(bytes), c.md5) << c.text;
    }
}

TEST(MD5Util, FileDigestAndUnreadableFiles) {
    TempDir dir;
    std::string big(200 * 1024, 'x'); // more than one read chunk
    // One odd byte in the middle makes position count: in a run of nothing but 'x', chunks of
    // equal size read in the wrong order would give the same digest.
    big[123456] = 'y';
    WriteFile(dir.File("big"), big);
    EXPECT_EQ(MD5Util::GetMD5ForFile(dir.File("big")), MD5Util::GetMD5(big));

    // Capturing starts only now, so the path found in the log comes from the failed read and not
    // from the successful one above.
    LogCapture log;
    EXPECT_EQ(MD5Util::GetMD5ForFile(dir.File("missing")), std::nullopt);
    EXPECT_TRUE(log.Contains(dir.File("missing")));
    EXPECT_EQ(MD5Util::GetMD5ForFile(dir.path()), std::nullopt) << "a folder has no digest";
}

TEST(MD5Util, EqualIgnoreCase) {
    EXPECT_TRUE(MD5Util::EqualIgnoreCase("A181BAD1", "a181bad1"));
    EXPECT_TRUE(MD5Util::EqualIgnoreCase("", ""));
    EXPECT_FALSE(MD5Util::EqualIgnoreCase("a181bad1", "a181bad"));
    EXPECT_FALSE(MD5Util::EqualIgnoreCase("a181bad1", "a181bad2"));
    // '[' is 0x5B and '{' is 0x7B, the same 0x20 apart as 'A' and 'a'. A comparison that simply
    // set that bit on each character would call them equal.
    EXPECT_FALSE(MD5Util::EqualIgnoreCase("[", "{")) << "only letters fold";
}

// ---- DESUtil ----

constexpr const char* KEY = "testkey1";
// Eight characters because CBC needs an IV as long as the cipher's block, and a DES block is 8
// bytes.
constexpr const char* IV = "initvec1";

// The expected texts come from another implementation, so a mistake that Encrypt and Decrypt
// share, and that a round trip would hide, still shows up here.
TEST(DESUtil, MatchesOpenSslCommandLine) {
    // openssl enc -des-cbc -provider legacy -provider default -K <hex "testkey1"> -iv <hex "initvec1">
    // -base64
    struct Case {
        std::string plain, cipher;
    };
    // Padding is always added. "Hello, tiles" has 12 bytes, is padded to 16 and becomes 24 Base64
    // characters; the empty text still yields one block of 8 bytes, which is 12 characters.
    const Case cases[] = {
        {"Hello, tiles", "9uTW09XFLFY1w/BfPvltXw=="},
        {"12345678", "uzWE76yWdRyZ0mjp2rvgAg=="}, // a whole block: a full padding block follows
        {"\xe6\x96\xb9\xe5\x9d\x97", "ywBqvCA/qP0="},
        {"", "mp2n1PA31RY="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DESUtil::Encrypt(c.plain, KEY, IV), c.cipher) << c.plain;
        EXPECT_EQ(DESUtil::Decrypt(c.cipher, KEY, IV), c.plain) << c.cipher;
    }
    // Base64 is often wrapped into lines, so a CRLF in the middle and a newline at the end must
    // both be skipped before decoding.
    EXPECT_EQ(DESUtil::Decrypt("9uTW09XF\r\nLFY1w/BfPvltXw==\n", KEY, IV), "Hello, tiles") << "line breaks";
}

TEST(DESUtil, RoundTripsEveryByteAndLength) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    // The lengths lie around the 8-byte block: 7 pads to 8, 9 and 15 to 16, 16 and 17 to 24.
    // Length 1 is a single NUL byte, which would be lost if the text were handled as a C string,
    // and 256 covers every byte value.
    for (size_t length : {1u, 7u, 9u, 15u, 16u, 17u, 256u}) {
        std::string plain = all.substr(0, length);
        std::string cipher = DESUtil::Encrypt(plain, KEY, IV);
        EXPECT_EQ(cipher.size() % 4, 0u);
        EXPECT_EQ(DESUtil::Decrypt(cipher, KEY, IV), plain) << length;
    }
}

TEST(DESUtil, BadInputIsADesException) {
    struct Case {
        const char* what;
        std::string text, key, iv;
        const char* says;
    };
    const std::string good = DESUtil::Encrypt("{\"VersionCode\":1}", KEY, IV);
    // Each row breaks one thing, and `says` names the check that must catch it. "ab=cabcd" has a
    // valid length of 8, so only its misplaced '=' is at fault. The empty text is valid Base64 but
    // holds no block, and padded ciphertext has at least one.
    const Case cases[] = {
        {"not Base64", "not*base64!", KEY, IV, "Base64"},
        {"length not a multiple of 4", "abc", KEY, IV, "Base64"},
        {"padding in the middle", "ab=cabcd", KEY, IV, "Base64"},
        {"empty", "", KEY, IV, "ciphertext"},
        {"not whole blocks", "AAAAAAA=", KEY, IV, "ciphertext"}, // 5 bytes
        {"wrong key", good, "wrongkey", IV, "padding"},
        {"short key", good, "short", IV, "key"},
        {"long iv", good, KEY, "initvec12", "IV"},
    };
    for (const Case& c : cases) {
        // Written as try/catch because the message matters: every row throws the same type, so
        // EXPECT_THROW could not tell a padding failure from a bad key length.
        try {
            DESUtil::Decrypt(c.text, c.key, c.iv);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const DESException& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // Encrypt checks the key length as well, so a bad key is refused before anything is written
    // with it.
    EXPECT_THROW(DESUtil::Encrypt("x", "short", IV), DESException);
}

// Compares the whole text and not just parsed fields, so a baked file that has fallen behind its
// JSON source fails here, even if the difference is only in spacing.
TEST_F(Storage, BakedClientConfigDeciphersToItsSource) {
    std::string baked = ReadFile(std::string(TILETRIO_BAKED_DIR) + "/ClientConfig.txt");
    ASSERT_FALSE(baked.empty());
    std::string text = DESUtil::DefaultDecrypt(baked);
    EXPECT_EQ(text, ReadFile(std::string(TILETRIO_SOURCE_DIR) + "/assets/src/ClientConfig.json"));
    JObjectPtr config = JObject::Parse(text);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->Get("VersionCode")->AsInt(), 1);
    EXPECT_TRUE(config->Get("SupportIAP")->AsBool());
}

// mkconfig is built beside the baked assets; it is run the way the build runs it.
TEST(MkConfig, EnciphersObjectsAndRefusesAnythingElse) {
    const std::string tool = std::string(TILETRIO_BAKED_DIR) + "/../tools/mkconfig/mkconfig";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    TempDir dir;
    WriteFile(dir.File("key.json"), R"({"key":"testkey1","iv":"initvec1"})");
    // Writes `config` to in.json, runs the tool on it and appends what it prints to `output`.
    // Returns the exit code, or -1 if the tool could not be started or did not exit normally; no
    // case expects -1.
    auto run = [&](const std::string& config, const std::string& key, std::string* output) {
        WriteFile(dir.File("in.json"), config);
        // popen with "r" reads standard output only, so standard error is merged into it to get at
        // the tool's messages.
        std::string command =
            tool + " " + dir.File("in.json") + " " + key + " " + dir.File("out/cfg.txt") + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[512];
        // Reads to the end before pclose, so the tool is not cut off while still printing. A line
        // longer than the buffer arrives in pieces, which append joins again.
        while (pipe && std::fgets(buffer, sizeof buffer, pipe))
            output->append(buffer);
        int status = pipe ? ::pclose(pipe) : -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    std::string output;
    // Nothing here creates the "out" folder, so success also shows that the tool makes it.
    ASSERT_EQ(run(R"({"VersionCode": 2})", dir.File("key.json"), &output), 0) << output;
    // The space after the colon survives: the tool enciphers the text as given and does not write
    // the JSON out anew.
    EXPECT_EQ(DESUtil::Decrypt(ReadFile(dir.File("out/cfg.txt")), KEY, IV), R"({"VersionCode": 2})");

    struct Case {
        const char* config;
        std::string key;
        int code; // 1 a bad input, 2 a usage error (a named input that does not exist)
        const char* says;
    };
    // "seven77" is one character short, while the IV is valid, so the key alone causes the
    // refusal.
    WriteFile(dir.File("short.json"), R"({"key":"seven77","iv":"initvec1"})");
    for (const Case& c : {Case{"[1, 2]", dir.File("key.json"), 1, "not a JSON object"},
                          Case{"{\"a\": ", dir.File("key.json"), 1, "not valid JSON"},
                          Case{"{}", dir.File("short.json"), 1, "8 characters"},
                          Case{"{}", dir.File("none.json"), 2, "KEY: File does not exist"}}) {
        // `run` only appends, so without this a message from an earlier case could satisfy the
        // search below.
        output.clear();
        // Clears the file left by the successful run; only then does its absence afterwards prove
        // that a refused input writes nothing.
        fs::remove(dir.File("out/cfg.txt"));
        EXPECT_EQ(run(c.config, c.key, &output), c.code) << c.config;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(dir.File("out/cfg.txt")));
    }
}

// ---- Key resources ----

TEST_F(Storage, KeyResources) {
    EXPECT_EQ(DESKey::Default().key.size(), DESKey::LENGTH);
    EXPECT_EQ(DESKey::Default().iv.size(), DESKey::LENGTH);
    EXPECT_FALSE(AESKey::Default().key.empty());

    struct Case {
        const char* text;
        const char* says;
    };
    // The number 12345678 has eight digits but is not a string. In the last row the key is six
    // ASCII letters plus a two-byte character: 8 bytes in all, so a byte count alone would accept
    // it, and it must be refused for not being ASCII.
    for (Case c :
         {Case{"not json", "not JSON"}, Case{"[]", "not a JSON object"},
          Case{R"({"key":"testkey1"})", "\"iv\""}, Case{R"({"key":12345678,"iv":"initvec1"})", "\"key\""},
          Case{R"({"key":"testkey","iv":"initvec1"})", "8 characters"},
          Case{"{\"key\":\"testke\xc3\xa9\",\"iv\":\"initvec1\"}", "ASCII"}}) {
        try {
            CipherKey::FromJson(c.text, "SomeKey", DESKey::LENGTH);
            ADD_FAILURE() << c.text;
        } catch (const CipherKeyException& e) {
            // The resource's name has to be in the message, since the same parser serves more than
            // one key.
            EXPECT_NE(std::string(e.what()).find("SomeKey"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    try {
        CipherKey::LoadResource("NoSuchKey");
        ADD_FAILURE();
    } catch (const CipherKeyException& e) {
        EXPECT_NE(std::string(e.what()).find("NoSuchKey"), std::string::npos) << e.what();
    }
}

// ---- DESFileUtil ----

TEST_F(Storage, DesFileRoundTripAndFailures) {
    const std::string path = data.File("index");
    ASSERT_TRUE(DESFileUtil::WriteAllText(path, "{\"files\":[]}", KEY, IV));
    // The file holds exactly what Encrypt returns, with no header or extra line.
    EXPECT_EQ(ReadFile(path), DESUtil::Encrypt("{\"files\":[]}", KEY, IV));
    EXPECT_EQ(DESFileUtil::ReadAllText(path, KEY, IV), "{\"files\":[]}");

    // Callers have two outcomes to handle: an absent file gives nullopt, while a file that is
    // there but cannot be deciphered throws.
    EXPECT_EQ(DESFileUtil::ReadAllText(data.File("absent"), KEY, IV), std::nullopt);
    WriteFile(data.File("garbage"), "this is not enciphered");
    EXPECT_THROW(DESFileUtil::ReadAllText(data.File("garbage"), KEY, IV), DESException);

    LogCapture log;
    // A folder at the target path makes the write fail for any user, whereas permission bits would
    // not stop root.
    fs::create_directory(data.File("folder"));
    EXPECT_FALSE(DESFileUtil::WriteAllText(data.File("folder"), "x", KEY, IV));
    EXPECT_TRUE(log.Contains(data.File("folder")));
}

// ---- CacheFile ----

TEST_F(Storage, CacheFileSaveAndRead) {
    EXPECT_EQ(CacheFile::RootDir(), data.path() + "/");

    LogCapture log;
    // Filled beforehand to show that a failed Read clears the caller's string and does not leave
    // old content in it.
    std::string content = "stale";
    EXPECT_FALSE(CacheFile::Read("SaveData", content));
    EXPECT_TRUE(content.empty()) << "no content for a missing file";
    EXPECT_EQ(CacheFile::Read("SaveData"), std::nullopt);
    EXPECT_TRUE(log.lines().empty()) << "a missing file is not an error";

    ASSERT_TRUE(CacheFile::Save("SaveData", "{}"));
    EXPECT_EQ(ReadFile(data.File("SaveData")), "{}");
    // The second save is read back alone, so saving replaces the file and does not append to it.
    const std::string save = "{\"ModGame\":{\"coins\":5}}";
    ASSERT_TRUE(CacheFile::Save("SaveData", save));
    EXPECT_EQ(CacheFile::Read("SaveData"), save);

    ASSERT_TRUE(CacheFile::Save("kelvo/deep/log", "line")) << "folders are created";
    EXPECT_EQ(CacheFile::Read("kelvo/deep/log"), "line");

    CacheFile::FileInfo info = CacheFile::GetFileInfo("SaveData");
    EXPECT_TRUE(info.exists);
    EXPECT_TRUE(info.isFile);
    EXPECT_EQ(info.size, save.size());
    EXPECT_GT(info.modifiedUnix, 1600000000);
    EXPECT_FALSE(CacheFile::GetFileInfo("nothing").exists);
    EXPECT_FALSE(CacheFile::GetFileInfo("kelvo").isFile);
}

TEST_F(Storage, CacheFileFailedWritesAreLoggedAndLoseNothing) {
    ASSERT_TRUE(CacheFile::Save("SaveData", "{\"old\":1}"));
    fs::create_directory(data.File("Folder"));

    struct Case {
        const char* file; // a path that cannot be written
    };
    // Two different obstacles: the target is itself a folder, or its parent is a regular file. The
    // log is captured anew for each, so one case's message cannot pass for the other's.
    for (Case c : {Case{"Folder"}, Case{"SaveData/inner"}}) {
        LogCapture log;
        EXPECT_FALSE(CacheFile::Save(c.file, "{\"new\":2}")) << c.file;
        EXPECT_TRUE(log.Contains(data.File(c.file))) << c.file;
    }
    EXPECT_EQ(ReadFile(data.File("SaveData")), "{\"old\":1}");
    EXPECT_TRUE(fs::is_directory(data.File("Folder")));
    // Counts leftovers in the top folder only, as the iterator does not descend.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(data.path()))
        if (entry.path().filename().string().find(".tmp") != std::string::npos) ++entries;
    EXPECT_EQ(entries, 0) << "no temporary file left behind";

    LogCapture log;
    std::string content;
    // The result is the same as for a missing file, but this time the path is logged; a missing
    // file stays silent.
    EXPECT_FALSE(CacheFile::Read("Folder", content)) << "unreadable is treated like missing";
    EXPECT_TRUE(log.Contains(data.File("Folder")));
}

// ---- PlayerPrefsAES ----

TEST_F(Storage, PreferenceValuesAreTextsUnderHashedKeys) {
    PlayerPrefsAES::SetInt("CurrentGrade", 3);
    EXPECT_EQ(PlayerPrefsAES::HashedKey("CurrentGrade"), "a181bad16930c214d9fcc9d17b31bc0a");
    // Reads past the wrapper to see what is really stored: the key is the MD5 of the name, and the
    // value is the number as plain decimal text.
    EXPECT_EQ(PlayerPrefs::GetString("a181bad16930c214d9fcc9d17b31bc0a"), "3");
    EXPECT_FALSE(PlayerPrefs::HasKey("CurrentGrade")) << "the plain key is never stored";
    EXPECT_EQ(PlayerPrefsAES::GetInt("CurrentGrade", 0), 3);
    // Asked with both defaults, so the answer can be seen to follow the default and not the stored
    // "3".
    EXPECT_TRUE(PlayerPrefsAES::GetBool("CurrentGrade", true)) << "\"3\" is not a boolean text";
    EXPECT_FALSE(PlayerPrefsAES::GetBool("CurrentGrade", false));

    PlayerPrefsAES::SetBool("is_Done", true);
    EXPECT_EQ(PlayerPrefsAES::GetString("is_Done"), "True");
    PlayerPrefsAES::SetBool("is_Done", false);
    EXPECT_EQ(PlayerPrefsAES::GetString("is_Done"), "False");
    // Too large for 32 bits, so a value cut to an int on the way in or out would show.
    PlayerPrefsAES::SetLong("PigTime", 1700000000123);
    EXPECT_EQ(PlayerPrefsAES::GetString("PigTime"), "1700000000123");
    EXPECT_EQ(PlayerPrefsAES::GetLong("PigTime", 0), 1700000000123);

    PlayerPrefsAES::SetString("lang", "");
    EXPECT_EQ(PlayerPrefsAES::GetString("lang", "en"), "en") << "an empty text gives the default";
    EXPECT_EQ(PlayerPrefsAES::TryGetString("lang"), std::nullopt);
    EXPECT_EQ(PlayerPrefsAES::TryGetString("UDID"), std::nullopt);
    EXPECT_EQ(PlayerPrefsAES::GetString("UDID", "none"), "none");
    PlayerPrefsAES::SetString("lang", "zh-Hans");
    EXPECT_EQ(PlayerPrefsAES::TryGetString("lang"), "zh-Hans");
    EXPECT_TRUE(PlayerPrefsAES::HasKey("lang"));
    // Takes the plain name, like the getters; hashing it is the wrapper's job.
    PlayerPrefsAES::DeleteKey("lang");
    EXPECT_FALSE(PlayerPrefsAES::HasKey("lang"));
}

TEST_F(Storage, PreferenceTextsParseOrGiveTheDefault) {
    struct Case {
        const char* stored;  // nullptr: nothing stored
        std::int32_t asInt;  // with default -1
        std::int64_t asLong; // with default -1
        int asBool;          // with default true: 1 true, 0 false
    };
    // Spaces around a value and a leading sign are accepted, but the whole text must be a number,
    // so "12abc" and "1.5" give the default. 2147483648 is one above the int32 maximum: GetInt
    // falls back to -1 without wrapping or clamping, while GetLong still reads it. Booleans know
    // only true and false, in any case, so "0" gives the default, true.
    const Case cases[] = {
        {nullptr, -1, -1, 1},
        {"", -1, -1, 1},
        {"3", 3, 3, 1},
        {" 42\n", 42, 42, 1},
        {"-7", -7, -7, 1},
        {"+5", 5, 5, 1},
        {"2147483648", -1, 2147483648LL, 1},
        {"9223372036854775808", -1, -1, 1},
        {"12abc", -1, -1, 1},
        {"1.5", -1, -1, 1},
        {"+", -1, -1, 1},
        {"True", -1, -1, 1},
        {"FALSE", -1, -1, 0},
        {" false ", -1, -1, 0},
        {"0", 0, 0, 1},
        {"no", -1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(nothing)");
        // Removes the previous row's value, so that the nullptr row really finds nothing stored.
        PlayerPrefsAES::DeleteKey("value");
        if (c.stored) PlayerPrefsAES::SetString("value", c.stored);
        EXPECT_EQ(PlayerPrefsAES::GetInt("value", -1), c.asInt);
        EXPECT_EQ(PlayerPrefsAES::GetLong("value", -1), c.asLong);
        EXPECT_EQ(PlayerPrefsAES::GetBool("value", true), c.asBool == 1);
    }
}

// While a SavedLines lives (a start), each entry of the save logs at most MAX_LINES lines about
// values dropped or changed, of every kind (wrong type, beyond the range, no time stamp), and one
// line counts the rest by entry; the next start logs afresh; without one every line is logged.
TEST(SavedLinesTest, EachEntryLogsAtMostItsShareAndOneLineCountsTheRest) {
    JObjectPtr doc = JObject::New();
    JObjectPtr wrongType = JObject::New(), beyondRange = JObject::New(), noStamp = JObject::New();
    for (int i = 0; i < 30; ++i)
        wrongType->Add("k" + std::to_string(i), "text");
    for (int i = 0; i < 25; ++i)
        beyondRange->Add("n" + std::to_string(i), static_cast<int64_t>(1) << 40);
    for (int i = 0; i < 3; ++i)
        noStamp->Add("s" + std::to_string(i), static_cast<int64_t>(-5));
    doc->Add("ModB", JObject::New());
    doc->Get("ModB")->AsObject()->Add("Nested", beyondRange);
    doc->Add("ModC", noStamp);
    auto readAll = [&] {
        const SavedReader a(wrongType, "ModA");
        for (const auto& [key, value] : *wrongType) {
            int field = 7;
            EXPECT_FALSE(a.Int(key.c_str(), field));
            EXPECT_EQ(field, 7);
        }
        const SavedReader b(beyondRange, "ModB.Nested");
        for (const auto& [key, value] : *beyondRange) {
            int field = 0;
            EXPECT_TRUE(b.Int(key.c_str(), field));
            EXPECT_EQ(field, INT32_MAX);
        }
        SavedMember c(doc, "ModC");
        for (const auto& [key, value] : *noStamp) {
            bool field = false;
            EXPECT_FALSE(c.Bool(key.c_str(), field));
        }
    };
    LogCapture log;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        log.Clear();
        {
            SavedLines lines("Save file X");
            readAll();
        }
        EXPECT_EQ(log.Count("ModA.k"), 20);
        EXPECT_EQ(log.Count("ModB.Nested.n"), 20);
        EXPECT_EQ(log.Count("ModC.s"), 3);
        EXPECT_EQ(log.Count("more lines"), 1);
        EXPECT_TRUE(log.Contains("Save file X: 15 more lines about values dropped or changed were not "
                                 "logged (by entry: ModA 10, ModB 5)"));
    }
    log.Clear();
    readAll();
    EXPECT_EQ(log.Count("ModA.k"), 30);
    EXPECT_EQ(log.Count("ModB.Nested.n"), 25);
    EXPECT_FALSE(log.Contains("more lines"));
}

} // namespace
