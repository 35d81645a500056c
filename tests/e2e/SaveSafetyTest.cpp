// The player's files on a started client: a save or preference file that cannot be read is never
// written over, failing saves are told to the player once, a save with a damaged member is kept
// aside before the next save replaces it, and temporary files of dead processes are removed.
#include "core/Client.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "progress/BagModule.h"
#include "progress/ItemModule.h"
#include "support/ClientHarness.h"
#include "support/FaultFileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_support;
namespace fs = std::filesystem;
using Op = FaultFileSystem::Op;

namespace {

// Item 1 is the coin item of the shipped data.
const std::string SAVE = R"({"ModBag":{"1":{"ID":1,"Amount":4321}}})";
// A header line, then one entry made of three tab-separated fields. The first test reads the entry
// back through its key, "kept", and expects "from before".
const std::string PREFS = "tiletrio-prefs 1\ns\tkept\tfrom before\n";

// The save file and the preference file share this wording and differ only in the path, so notices
// about the two can be counted apart.
std::string NoticeFor(const std::string& path) {
    return "[toast] Your progress can't be saved right now. Your save file is at " + path;
}

// Reads the amount held in memory by the running client, not the file, so a session must have been
// started first.
int Coins() {
    const ItemData* gold = Client::Ins->Item->FindItemByType(ItemType::Gold);
    return gold->NowAmount();
}

// Full paths of the entries directly in `dir` whose names start with `prefix`; rfind with position
// 0 can match only at the start. The directory's order is unspecified, so callers should not rely
// on which match comes first.
std::vector<std::string> Named(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) out.push_back(entry.path().string());
    return out;
}

// Members are destroyed in reverse order, so `harness` goes before `dir`. A test that ends with
// its session still running therefore shuts the client down while the folder object still exists.
class SaveSafetyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(dir.File("SaveData"), SAVE);
        WriteFile(dir.File("prefs"), PREFS);
    }
    // A session on the data folder; the layer (when given) is in place from before the engine starts.
    bool Start() {
        // The new harness is built before the assignment destroys the old one. Call Stop first
        // when a session is running, or two would overlap on the same folder.
        harness = std::make_unique<ClientHarness>(dir.path());
        return harness->Start();
    }
    void Stop() { harness.reset(); }

    TempDir dir;
    std::unique_ptr<ClientHarness> harness;
};

// Two files times two failing calls. A case runs one session with the fault in place and one
// without it, then puts both files back for the next case.
TEST_F(SaveSafetyTest, AFileThatCannotBeReadIsNeverWrittenOverAndThePlayerIsTold) {
    struct Case {
        const char* file;
        Op op; // the reading call that fails
        int error;
    };
    // A failed open never yields a descriptor, while a failed read comes after an open that
    // worked. Neither may be mistaken for a missing or empty file, which would make a new save
    // look harmless.
    const Case cases[] = {
        {"SaveData", Op::Open, EACCES},
        {"SaveData", Op::Read, EIO},
        {"prefs", Op::Open, EACCES},
        {"prefs", Op::Read, EIO},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File(c.file);
        SCOPED_TRACE(std::string(c.file) + ": " + FaultFileSystem::Name(c.op) + " fails");
        // Taken before the fault layer exists, so this read succeeds and gives the bytes to
        // compare with afterwards.
        const std::string before = ReadFile(path);
        // Created before the start, because the file is first read during start-up, and once per
        // case, so the counts below begin at zero.
        LogCapture log;
        {
            FaultFileSystem layer(dir.path());
            // A non-zero result is the errno the call fails with; 0 lets it through. Only one
            // operation on one path fails, so the other file works normally.
            layer.fault = [&](const FaultFileSystem::Call& call) {
                return call.op == c.op && call.path == path ? c.error : 0;
            };
            ASSERT_TRUE(Start());
            harness->Frames(2);
            // The session runs on and changes things, but nothing reaches the held file.
            Client::Ins->Item->FindItemByType(ItemType::Gold)->ChangeAmount(5);
            Client::Ins->Save();
            PlayerPrefs::SetString("new", "value");
            // The result is checked only when the preference file is the one held back; in the
            // save cases that file is readable.
            if (std::string(c.file) == "prefs") {
                EXPECT_FALSE(PlayerPrefs::Save());
            }
            harness->Frames(2);
            // Stopped inside the scope, so whatever the shutdown reads or writes still meets the
            // fault.
            Stop();
        }
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_EQ(log.Count(path + " cannot be read"), 1) << "the log says why, once";
        EXPECT_EQ(log.Count(NoticeFor(path)), 1);

        // The next start, with the file readable again, has everything it held.
        ASSERT_TRUE(Start());
        // The 5 coins added under the fault must not appear: 4321 is expected, not 4326.
        if (std::string(c.file) == "SaveData")
            EXPECT_EQ(Coins(), 4321);
        else
            EXPECT_EQ(PlayerPrefs::GetString("kept"), "from before");
        Stop();
        // The file that was not held may have taken the session's changes, so both are rewritten.
        WriteFile(dir.File("SaveData"), SAVE);
        WriteFile(dir.File("prefs"), PREFS);
    }
}

TEST_F(SaveSafetyTest, SavesThatFailAreToldToThePlayerOncePerSession) {
    for (int error : {ENOSPC, EROFS}) {
        SCOPED_TRACE(std::strerror(error));
        const std::string save = dir.File("SaveData");
        ASSERT_TRUE(Start());
        LogCapture log;
        {
            FaultFileSystem layer(dir.path());
            layer.fault = [&](const FaultFileSystem::Call& call) {
                return call.op == Op::Open && call.path.find(".tmp-") != std::string::npos ? error : 0;
            };
            Client::Ins->Item->FindItemByType(ItemType::Gold)->ChangeAmount(5);
            Client::Ins->Item->FindItemByType(ItemType::Gold)->ChangeAmount(5);
            // A value of its own each time: setting the one the store holds writes nothing.
            PlayerPrefs::SetString("new", std::strerror(error));
            harness->Frames(3);
        }
        EXPECT_EQ(ReadFile(save), SAVE);
        EXPECT_EQ(log.Count(NoticeFor(save)), 1);
        EXPECT_EQ(log.Count(NoticeFor(dir.File("prefs"))), 1);

        // Once the disk takes writes again, the next save keeps the change.
        Client::Ins->Save();
        Stop();
        ASSERT_TRUE(Start());
        EXPECT_EQ(Coins(), 4331);
        Stop();
        WriteFile(save, SAVE);
    }
}

TEST_F(SaveSafetyTest, ASaveWithADamagedMemberIsKeptWholeBeforeAnythingIsSavedOverIt) {
    // Four kinds of damage: a section that is an array, a section that is a number, an item
    // without its ID, and an item whose amount is text. The JSON itself is well formed in all
    // four, so a syntax check alone would not notice them.
    const char* const saves[] = {
        R"({"ModBag":{"1":{"ID":1,"Amount":4321}},"ModLevel":[1,2]})",
        R"({"ModBag":5,"ModGame":{}})",
        R"({"ModBag":{"1":{"ID":1,"Amount":4321},"2":{"Amount":17}}})",
        R"({"ModBag":{"1":{"ID":1,"Amount":4321},"3":{"ID":3,"Amount":"17"}}})",
    };
    for (const char* text : saves) {
        SCOPED_TRACE(text);
        // Copies from the previous pass are removed so that the count of one below belongs to this
        // text. Named has already finished listing, so nothing is deleted during the directory
        // walk.
        for (const std::string& old : Named(dir.path(), "SaveData.corrupt-"))
            fs::remove(old);
        WriteFile(dir.File("SaveData"), text);
        LogCapture log;
        ASSERT_TRUE(Start());
        Client::Ins->Save();
        const std::vector<std::string> aside = Named(dir.path(), "SaveData.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        // The copy must match byte for byte, including the members that could not be used.
        EXPECT_EQ(ReadFile(aside[0]), text);
        EXPECT_TRUE(log.Contains("the whole file is kept as " + aside[0]));
        EXPECT_NE(ReadFile(dir.File("SaveData")), text) << "the save goes on";
        Stop();
    }

    // A save without damage is not copied.
    for (const std::string& old : Named(dir.path(), "SaveData.corrupt-"))
        fs::remove(old);
    // The counterpart: the same start and save with a sound file must leave no copy, or copies
    // would pile up in normal use.
    WriteFile(dir.File("SaveData"), SAVE);
    ASSERT_TRUE(Start());
    Client::Ins->Save();
    EXPECT_EQ(Named(dir.path(), "SaveData.corrupt-"), std::vector<std::string>{});
}

// Only the game's own files with the temporary suffix of a dead process, only in the folders the game
// writes: a data folder may be shared, and other programs' files (hidden folders included) stay.
TEST_F(SaveSafetyTest, StartUpRemovesOnlyTheGamesOwnTemporaryFilesOfProcessesThatNoLongerRun) {
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string gone = ".tmp-" + std::to_string(dead);
    const std::string alive = ".tmp-" + std::to_string(getpid());
    for (const char* folder : {"kelvo", "cloud", ".hidden", "other"})
        fs::create_directories(dir.File(folder));
    const std::vector<std::string> stale = {dir.File("SaveData" + gone),
                                            dir.File("prefs" + gone),
                                            dir.File("Purchases.json" + gone),
                                            dir.File("SandboxStore.json" + gone),
                                            dir.File("SaveData.corrupt-17" + gone),
                                            dir.File("prefs.corrupt-17-2" + gone),
                                            dir.File("cloud/SaveData" + gone),
                                            dir.File("cloud/SaveData.meta" + gone)};
    const std::vector<std::string> kept = {
        dir.File("SaveData" + alive),      dir.File("notes.tmp-abc"),
        dir.File("SaveData.corrupt-17"),   dir.File(".tmp-1"),
        dir.File("notes.txt" + gone),      dir.File("SaveData.old" + gone),
        dir.File("kelvo/log" + gone),      dir.File(".hidden/SaveData" + gone),
        dir.File("other/SaveData" + gone), dir.File("cloud/notes" + gone)};
    for (const auto& path : stale)
        WriteFile(path, std::string(1000, 'x'));
    for (const auto& path : kept)
        WriteFile(path, "keep");
    // A link with a name of the game's to a file of someone else's: neither is removed.
    fs::create_symlink(dir.File("notes.txt" + gone), dir.File("device-id" + gone));

    LogCapture log;
    ASSERT_TRUE(Start());
    for (const auto& path : stale) {
        EXPECT_FALSE(fs::exists(path)) << path;
        EXPECT_TRUE(log.Contains("removed " + path)) << path;
    }
    for (const auto& path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::is_symlink(dir.File("device-id" + gone)));
    EXPECT_EQ(Coins(), 4321);
}

// A save that is no regular file, or a huge one, is refused at once with one line and kept (a FIFO
// would block start-up, a link to /dev/zero would be read until memory runs out).
TEST_F(SaveSafetyTest, ASaveThatIsNoRegularFileOrTooLargeIsRefusedInOneLineAndKept) {
    struct Case {
        const char* what;
        std::function<void(const std::string& save)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& save) { ASSERT_EQ(mkfifo(save.c_str(), 0644), 0); },
         "not a regular file"},
        {"a link to a device", [](const std::string& save) { fs::create_symlink("/dev/zero", save); },
         "not a regular file"},
        {"a file over 64 MB",
         [](const std::string& save) {
             WriteFile(save, "{}");
             fs::resize_file(save, (64u << 20) + 1);
         },
         "larger than 64 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string save = dir.File("SaveData");
        fs::remove(save);
        c.make(save);
        const auto type = fs::symlink_status(save).type();
        LogCapture log;
        ASSERT_TRUE(Start());
        Client::Ins->Item->FindItemByType(ItemType::Gold)->ChangeAmount(5);
        Client::Ins->Save();
        Stop();
        EXPECT_EQ(log.Count(save + ": " + c.reason), 1);
        EXPECT_EQ(log.Count(NoticeFor(save)), 1);
        EXPECT_EQ(fs::symlink_status(save).type(), type) << "kept as it was";
        fs::remove(save);
    }
}

// The save as the player arranged it: a link is written through to its target and stays a link, the
// file's mode is kept, and a read-only save is played but never written over.
TEST_F(SaveSafetyTest, ALinkedSaveIsWrittenThroughItsModeIsKeptAndAReadOnlyOneIsNotOverwritten) {
    const std::string save = dir.File("SaveData");
    fs::create_directories(dir.File("elsewhere"));
    const std::string target = dir.File("elsewhere/real-save");
    fs::rename(save, target);
    fs::create_symlink("elsewhere/real-save", save);
    ::chmod(target.c_str(), 0600);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Coins(), 4321);
    Client::Ins->Item->FindItemByType(ItemType::Gold)->ChangeAmount(5);
    Client::Ins->Save();
    Stop();
    EXPECT_TRUE(fs::is_symlink(save));
    EXPECT_NE(ReadFile(target).find("4326"), std::string::npos) << ReadFile(target);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    fs::remove(save);
    WriteFile(save, SAVE);
    ::chmod(save.c_str(), 0444);
    LogCapture log;
    ASSERT_TRUE(Start());
    EXPECT_EQ(Coins(), 4321);
    Client::Ins->Item->FindItemByType(ItemType::Gold)->ChangeAmount(5);
    Client::Ins->Save();
    Stop();
    EXPECT_EQ(ReadFile(save), SAVE);
    EXPECT_EQ(log.Count(save + " is read-only"), 1);
    EXPECT_EQ(log.Count(NoticeFor(save)), 1);
}

// What the loader cannot take as it stands it says, and the whole file is kept beside the save; what
// it does not know it carries over; a byte-order mark is no damage.
TEST_F(SaveSafetyTest, TheLoaderSaysWhatItDropsAndKeepsTheFile) {
    struct Case {
        const char* what;
        std::string save;
        int coins;          // after the start
        const char* logged; // "" for nothing logged at error level about the save
    };
    const Case cases[] = {
        {"a repeated key", R"({"ModBag":{"1":{"ID":1,"Amount":777,"Amount":0}}})", 0,
         "\"1\" repeats the key \"Amount\": 777 is dropped, 0 is read"},
        {"two documents", SAVE + SAVE, 200, "Invalid token '{' in input string"},
        {"a value of the wrong type", R"({"ModGame":{"IsLoggedIn":5},"ModBag":{"1":{"ID":1,"Amount":4321}}})",
         4321, "ModGame.IsLoggedIn holds 5"},
        {"a byte-order mark", "\xEF\xBB\xBF" + SAVE, 4321, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& old : Named(dir.path(), "SaveData.corrupt-"))
            fs::remove(old);
        WriteFile(dir.File("SaveData"), c.save);
        LogCapture log;
        ASSERT_TRUE(Start());
        EXPECT_EQ(Coins(), c.coins);
        Client::Ins->Save();
        Stop();
        const std::vector<std::string> aside = Named(dir.path(), "SaveData.corrupt-");
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
            ASSERT_EQ(aside.size(), 1u) << "the whole file kept once";
            EXPECT_EQ(ReadFile(aside[0]), c.save);
        } else {
            EXPECT_EQ(aside, std::vector<std::string>{});
            EXPECT_FALSE(log.Contains("SaveData"));
        }
    }

    // A member no module reads and a bag entry of an item the table lacks pass through unchanged.
    WriteFile(
        dir.File("SaveData"),
        R"({"ModBag":{"1":{"ID":1,"Amount":4321},"999":{"ID":999,"Amount":3}},"ModFuture":{"x":[1,"two"]}})");
    ASSERT_TRUE(Start());
    Client::Ins->Save();
    Stop();
    const std::string kept = ReadFile(dir.File("SaveData"));
    EXPECT_NE(kept.find(R"("ModFuture":{"x":[1,"two"]})"), std::string::npos) << kept;
    EXPECT_NE(kept.find(R"("999":{"ID":999,"Amount":3})"), std::string::npos) << kept;
}

// A save damaged in thousands of places logs at most twenty lines an entry of every kind (here
// repeated keys and bag entries without an item), one line counting the rest, and is kept once.
TEST_F(SaveSafetyTest, AManyTimesDamagedSaveLogsAFewLinesAnEntryAndCountsTheRest) {
    std::string save = R"({"ModBag":{)";
    for (int i = 0; i < 40; ++i)
        save += "\"r" + std::to_string(i) + R"(":{"ID":1,"Amount":1,"Amount":2},)";
    for (int i = 0; i < 30; ++i)
        save += "\"x" + std::to_string(i) + R"(":{"Amount":3},)";
    save += R"("1":{"ID":1,"Amount":5}},"ModLevel":{"LevelInfo":{)";
    for (int i = 0; i < 25; ++i)
        save += (i ? "," : "") + std::string("\"") + std::to_string(900000 + i) + R"(":{"Stars":1})";
    save += "}}}";
    WriteFile(dir.File("SaveData"), save);
    LogCapture log;
    ASSERT_TRUE(Start());
    EXPECT_EQ(Coins(), 5);
    EXPECT_EQ(log.Count("repeats the key") + log.Count("has no item ID"), 20);
    EXPECT_EQ(log.Count("is not in the table"), 20);
    EXPECT_EQ(log.Count("more lines"), 1);
    EXPECT_TRUE(log.Contains(": 55 more lines about values dropped or changed were not logged (by entry: "
                             "ModBag 50, ModLevel 5)"));
    Stop();
    const std::vector<std::string> aside = Named(dir.path(), "SaveData.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), save);
}

} // namespace
