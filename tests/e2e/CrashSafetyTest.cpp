// The save file through failures, power cuts and killed processes, driven through Client::Save with
// the real modules and the shipped data: after each, the next start loads exactly the old document
// or the new one (never a mix, never nothing), and no temporary file outlives that start.
#include "core/Client.h"
#include "engine/AtomicFile.h"
#include "engine/Clock.h"
#include "progress/BagModule.h"
#include "progress/GameModule.h"
#include "progress/ItemModule.h"
#include "support/ChildCase.h"
#include "support/ClientHarness.h"
#include "support/FaultFileSystem.h"
#include "support/TestSupport.h"
#include "time/SUtility.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

using Op = FaultFileSystem::Op;

BagItemInfo& CoinItem() {
    const ItemData* gold = Client::Ins->Item->FindItemByType(ItemType::Gold);
    return *Client::Ins->Bag->AcquireItemInfo(gold->ID);
}

// The coin amount a save document holds, or -1.
int CoinsIn(const std::string& text) {
    JObjectPtr doc = JObject::OptParse(text);
    if (!doc) return -1;
    const ItemData* gold = Client::Ins->Item->FindItemByType(ItemType::Gold);
    JObjectPtr bag = doc->Get("ModBag")->GetObject();
    JObjectPtr entry = bag ? bag->Get(std::to_string(gold->ID))->GetObject() : nullptr;
    return entry ? entry->Get("Amount")->OptInt(-1) : -1;
}

std::vector<std::string> Temporaries(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            out.push_back(entry.path().string());
    return out;
}

// A client started in `dir`, as the next start after whatever happened to the save.
struct Start {
    explicit Start(const std::string& dir) : harness(dir) {
        Clock::Set(testing_support::CHILD_NOW, 0);
        ok = harness.Start();
    }
    ClientHarness harness;
    bool ok = false;
};

// What a test point does to one Client::Save.
struct Point {
    int call;  // the call that fails, or where the power goes
    int error; // errno of the failing call; 0 for a power cut
    Op op;     // what that call is
};

TEST(CrashSafetyTest, EveryFailingCallAndEveryPowerCutDuringASaveLeavesTheOldOrTheNewDocument) {
    TempDir dir;
    const std::string save = dir.File(Client::SAVE_FILE);
    auto running = std::make_unique<Start>(dir.path());
    ASSERT_TRUE(running->ok);
    CoinItem().Amount += 1;
    Client::Ins->Save();
    const std::string first = ReadFile(save);
    ASSERT_GT(CoinsIn(first), 0);

    // One clean save through the layer finds the calls a save makes; writes are cut into three so
    // the middle of the document is a point of its own.
    std::vector<Point> points;
    {
        FaultFileSystem layer(dir.path());
        layer.maxWrite = first.size() / 3 + 1;
        CoinItem().Amount += 1;
        Client::Ins->Save();
        ASSERT_EQ(ReadFile(save), Client::Ins->BuildSaveDocument()->ToString());
        for (const auto& call : layer.Calls()) {
            for (int error : {ENOSPC, EIO})
                points.push_back({call.index, error, call.op});
            points.push_back({call.index, 0, call.op});
        }
        points.push_back({static_cast<int>(layer.Calls().size()), 0, Op::Open}); // after the last call
    }
    for (Op op : {Op::Open, Op::Write, Op::Fsync, Op::Close, Op::Rename, Op::SyncFolder}) {
        bool seen = false;
        for (const Point& p : points)
            seen = seen || p.op == op;
        EXPECT_TRUE(seen) << "a save makes no " << FaultFileSystem::Name(op) << " call";
    }

    int failures = 0, cuts = 0, survived = 0, gotOld = 0, gotNew = 0;
    for (const Point& point : points) {
        const std::string what = point.error ? std::string(FaultFileSystem::Name(point.op)) + " #" +
                                                   std::to_string(point.call) + " fails with " +
                                                   std::strerror(point.error)
                                             : "power cut before call #" + std::to_string(point.call);
        SCOPED_TRACE(what);
        const std::string old = ReadFile(save);
        CoinItem().Amount += 1;
        {
            FaultFileSystem layer(dir.path());
            layer.maxWrite = old.size() / 3 + 1;
            if (point.error)
                layer.fault = [&](const FaultFileSystem::Call& c) {
                    return c.index == point.call ? point.error : 0;
                };
            else
                layer.cutAt = point.call;
            Client::Ins->Save();
            if (!point.error) layer.PowerCut();
        }
        (point.error ? failures : cuts)++;
        const std::string fresh = Client::Ins->BuildSaveDocument()->ToString();
        const std::string left = ReadFile(save);
        ASSERT_TRUE(left == old || left == fresh)
            << left.size() << " bytes, neither the old nor the new document";
        (left == old ? gotOld : gotNew)++;

        // The process ends here; the next start must load exactly what the file holds.
        running.reset();
        running = std::make_unique<Start>(dir.path());
        ASSERT_TRUE(running->ok);
        const bool loaded = CoinItem().Amount == CoinsIn(left);
        const std::vector<std::string> temporaries = Temporaries(dir.path());
        EXPECT_TRUE(loaded) << "the next start holds " << CoinItem().Amount << " coins, the file "
                            << CoinsIn(left);
        EXPECT_EQ(temporaries, std::vector<std::string>{});
        if (loaded && temporaries.empty()) ++survived;
    }
    std::cout << "[ fault points ] " << failures << " failing calls (ENOSPC, EIO) and " << cuts
              << " power cuts tried, " << survived << " survived (" << gotOld << " kept the old document, "
              << gotNew << " the new)\n";
    RecordProperty("fault_points", failures + cuts);
    RecordProperty("survived", survived);
    EXPECT_EQ(survived, failures + cuts);
    EXPECT_GT(gotNew, 0) << "a power cut after the folder sync keeps the new document";
    running.reset();
}

// ---- killed processes ----

// The child: a client on the shipped data saving forever. Before each Client::Save it appends the
// exact document that save writes to the journal, one line each (the clock is fixed and no frame
// runs in between, so the save's time stamp is known).
[[noreturn]] void SaveForever(const std::string& dir) {
    Start client(dir);
    if (!client.ok) _exit(3);
    const int journal = ::open((dir + "/journal").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (journal < 0) _exit(4);
    for (int generation = 1;; ++generation) {
        CoinItem().Amount = generation;
        Client::Ins->Game->LocalSaveTime = SUtility::Stamp_NowDateTime();
        const std::string line = Client::Ins->BuildSaveDocument()->ToString() + "\n";
        if (::write(journal, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(5);
        Client::Ins->Save();
    }
}

std::vector<std::string> CompleteLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The saving child: a fresh process of this test program (support/ChildCase.h).
TEST(CrashSafetyChild, DISABLED_SavesForeverWhenAsked) {
    if (const char* dir = std::getenv("TILETRIO_SAVE_FOREVER_DIR")) SaveForever(dir);
}

pid_t StartSavingChild(const std::string& dir) {
    return StartChildCase("CrashSafetyChild.DISABLED_SavesForeverWhenAsked", "TILETRIO_SAVE_FOREVER_DIR",
                          dir);
}

TEST(CrashSafetyTest, KillingTheProcessWhileItSavesLeavesTheOldOrTheNewDocumentAndNoTemporaryFile) {
    std::mt19937 random(12345);
    int rounds = 0, leftTemporaries = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const std::string save = dir.File(Client::SAVE_FILE);
        const pid_t child = StartSavingChild(dir.path());
        ASSERT_GT(child, 0);

        // Two journal lines: the first of them has been saved completely.
        for (int i = 0; i < 20000 && CompleteLines(ReadFile(dir.File("journal"))).size() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);

        const std::string left = ReadFile(save);
        const std::vector<std::string> journal = CompleteLines(ReadFile(dir.File("journal")));
        ASSERT_GE(journal.size(), 2u);
        // The save being written when the kill came, or the one before it.
        const bool isNew = left == journal.back();
        const bool isOld = left == journal[journal.size() - 2];
        ASSERT_TRUE(isNew || isOld) << left.size() << " bytes, after " << journal.size() << " saves";
        leftTemporaries += static_cast<int>(Temporaries(dir.path()).size());

        Start next(dir.path());
        ASSERT_TRUE(next.ok);
        EXPECT_EQ(CoinItem().Amount, CoinsIn(left));
        EXPECT_EQ(Temporaries(dir.path()), std::vector<std::string>{})
            << "a temporary file outlived the start";
        ++rounds;
    }
    std::cout << "[ kills ] " << rounds << " processes killed while saving, " << leftTemporaries
              << " temporary files left by them, all removed by the next start\n";
}

} // namespace
