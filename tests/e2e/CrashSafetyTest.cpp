// A process killed while it saves leaves a save file that parses: the old document or the new one.
#include "json/JToken.h"
#include "storage/CacheFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace testing_support;

namespace {

std::string Document(int generation, int members) {
    JObjectPtr doc = JObject::New();
    doc->Add("generation", generation);
    JObjectPtr bulk = JObject::New();
    for (int i = 0; i < members; ++i) bulk->Add("k" + std::to_string(i), std::string(40, static_cast<char>('a' + i % 26)));
    doc->Add("ModBulk", bulk);
    return doc->ToString();
}

[[noreturn]] void SaveForever(const std::string& folder) {
    CacheFile::SetRootDirForTests(folder);
    for (int generation = 1;; ++generation) {
        // Alternate small and large documents so kills land in every phase of a write.
        CacheFile::Save("SaveData", Document(generation, generation % 2 ? 50 : 20000));
    }
}

TEST(CrashSafetyTest, KillingTheProcessWhileItSavesNeverLeavesATornSaveFile) {
    TempDir dir;
    const std::string save = dir.File("SaveData");
    std::mt19937 random(12345);
    for (int round = 0; round < 25; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever(dir.path());

        // Let it write at least once, then kill it at a random moment.
        for (int i = 0; i < 2000 && !std::filesystem::exists(save); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string text = ReadFile(save);
        JObjectPtr doc;
        ASSERT_NO_THROW(doc = JObject::Parse(text)) << "round " << round << ", " << text.size() << " bytes";
        ASSERT_TRUE(doc) << "round " << round;
        EXPECT_GT(doc->Get("generation")->OptInt(0), 0);
    }
}

} // namespace
