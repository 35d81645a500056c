// The job runner: however many threads are asked for, at most MAX_WORKERS jobs run at once (the
// bake's memory is bounded by that), and every job still runs once.
#include "Bake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

using namespace baker;

TEST(Bake, ManyThreadsRunAtMostMaxWorkersJobsAtOnceAndEveryJobOnce) {
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("baker-test-" + std::to_string(::getpid()) + "-run");
    std::atomic<int> running{0}, most{0}, ran{0};
    std::vector<Job> jobs;
    for (int i = 0; i < 3 * MAX_WORKERS; ++i) {
        Job job;
        job.name = "job-" + std::to_string(i);
        job.run = [&](const std::string&) {
            const int now = ++running;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            --running;
            ++ran;
            return true;
        };
        jobs.push_back(std::move(job));
    }
    Baker bake(out.string(), 4 * MAX_WORKERS, true);
    const BakeReport report = bake.Run(jobs, {});
    std::filesystem::remove_all(out);
    EXPECT_EQ(report.ran, 3 * MAX_WORKERS);
    EXPECT_EQ(report.failed, 0);
    EXPECT_EQ(ran.load(), 3 * MAX_WORKERS);
    EXPECT_LE(most.load(), MAX_WORKERS);
    EXPECT_GT(most.load(), 1); // the jobs did run side by side
}
