#pragma once
// Units of baking work with stamps: a job runs only when the hash of its recipe and input files
// differs from the one stamped after its last success, or an output is missing.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace baker {

// Bumped when the baking machinery itself (stamps, file layout) changes.
inline constexpr int BAKER_VERSION = 1;

struct Job {
    std::string name;                    // unique; names the stamp file
    std::vector<std::string> outputs;    // relative to the output folder
    std::string recipe;                  // text that changes whenever the drawing would change
    std::vector<std::string> inputFiles; // absolute paths whose contents enter the hash
    bool needsGlyphs = false;            // needs the emoji pictures rendered first
    int weight = 1;                      // rough cost, heavier jobs start first
    std::function<bool(const std::string& outDir)> run;
};

// The whole file as bytes (empty when it cannot be read).
std::string ReadAll(const std::string& file);

uint64_t HashBytes(const void* data, size_t size, uint64_t seed = 1469598103934665603ull);

// Jobs run at once at the most, whatever the thread count asked: a wallpaper job holds some 20 MB
// while it draws, so the bake's peak memory stays under 500 MB on a machine of any size (more
// workers gain little: the heaviest jobs set the wall time).
inline constexpr int MAX_WORKERS = 16;

struct BakeReport {
    int ran = 0, skipped = 0, failed = 0;
};

class Baker {
  public:
    Baker(std::string outDir, int threads, bool force);
    // Hash of a job's inputs as it would be stamped.
    uint64_t InputHash(const Job& job);
    // Jobs whose stamp is stale or whose outputs are missing.
    std::vector<const Job*> Stale(const std::vector<Job>& jobs);
    // Runs the stale jobs on min(threads, MAX_WORKERS) threads; `beforeGlyphJobs` runs once on this thread
    // before the first job that needs glyphs.
    BakeReport Run(const std::vector<Job>& jobs, const std::function<void()>& beforeGlyphJobs);

  private:
    std::string out;
    int threadCount;
    bool forceAll;
    std::map<std::string, uint64_t> fileHashes;
    uint64_t FileHash(const std::string& path);
    std::string StampFile(const Job& job) const;
};

} // namespace baker
