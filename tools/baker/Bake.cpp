#include "Bake.h"

#include "Atlas.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace baker {

std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// FNV-1a: xor a byte in, then multiply. Passing an earlier result as `h` chains blocks as if they
// were one run of bytes; a size of 0 returns `h` unchanged.
uint64_t HashBytes(const void* data, size_t size, uint64_t h) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; i++) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// At least one thread is kept, since with none Run would start no workers and leave the stale jobs
// undone.
Baker::Baker(std::string outDir, int threads, bool force)
    : out(std::move(outDir)), threadCount(std::max(1, threads)), forceAll(force) {}

// Cached by path for the life of the Baker, so a font shared by many jobs is read once, and a
// change made to a file after its first hash goes unnoticed by this object. The path is hashed as
// well, so the same bytes under another path give another hash.
uint64_t Baker::FileHash(const std::string& path) {
    if (auto it = fileHashes.find(path); it != fileHashes.end()) return it->second;
    uint64_t h = HashBytes(path.data(), path.size());
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A missing input hashes as missing, so its later appearance re-runs the job.
        h = HashBytes("<missing>", 9, h);
    } else {
        std::vector<char> buf(1 << 20);
        // Eight independent lanes keep the hash of a large font file quick.
        uint64_t lanes[8];
        for (int i = 0; i < 8; i++)
            lanes[i] = h + i;
        while (in) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            size_t got = static_cast<size_t>(in.gcount());
            size_t words = got / 8;
            // Word w goes to lane w & 7, so words 0 and 8 both feed lane 0. A 20-byte file puts
            // two words in lanes 0 and 1 and sends the last 4 bytes through HashBytes.
            for (size_t w = 0; w < words; w++) {
                uint64_t v;
                std::memcpy(&v, buf.data() + w * 8, 8);
                uint64_t& l = lanes[w & 7];
                l = (l ^ v) * 0x100000001B3ull;
                l ^= l >> 29;
            }
            h = HashBytes(buf.data() + words * 8, got - words * 8, h);
            h = HashBytes(&got, sizeof got, h);
        }
        h = HashBytes(lanes, sizeof lanes, h);
    }
    fileHashes[path] = h;
    return h;
}

// Output names are part of the hash, so renaming an output re-runs the job. Input files are
// chained in list order; reordering them changes the result as well.
uint64_t Baker::InputHash(const Job& job) {
    std::string head = "baker " + std::to_string(BAKER_VERSION) + "\n" + job.recipe + "\n";
    for (auto& o : job.outputs)
        head += o + "\n";
    uint64_t h = HashBytes(head.data(), head.size());
    for (auto& f : job.inputFiles) {
        uint64_t fh = FileHash(f);
        h = HashBytes(&fh, sizeof fh, h);
    }
    return h;
}

std::string Baker::StampFile(const Job& job) const {
    return out + "/.bake/" + job.name + ".stamp";
}

// The returned pointers point into `jobs`, which must stay alive and unmodified while they are
// used.
std::vector<const Job*> Baker::Stale(const std::vector<Job>& jobs) {
    std::vector<const Job*> stale;
    for (const Job& job : jobs) {
        bool need = forceAll;
        if (!need) {
            std::ifstream in(StampFile(job));
            std::string text;
            std::getline(in, text);
            std::ostringstream want;
            want << std::hex << InputHash(job);
            // A missing stamp leaves `text` empty, which never equals a hex number, so a job that
            // was never stamped counts as stale.
            need = text != want.str();
        }
        for (size_t i = 0; !need && i < job.outputs.size(); i++)
            need = !std::filesystem::exists(out + "/" + job.outputs[i]);
        if (need) stale.push_back(&job);
    }
    return stale;
}

BakeReport Baker::Run(const std::vector<Job>& jobs, const std::function<void()>& beforeGlyphJobs) {
    BakeReport report;
    std::vector<const Job*> todo = Stale(jobs);
    report.skipped = static_cast<int>(jobs.size() - todo.size());
    if (todo.empty()) return report;
    if (std::any_of(todo.begin(), todo.end(), [](const Job* j) { return j->needsGlyphs; }) && beforeGlyphJobs)
        beforeGlyphJobs();
    std::stable_sort(todo.begin(), todo.end(),
                     [](const Job* a, const Job* b) { return a->weight > b->weight; });
    // Hashes are computed up front, on this thread; the workers only run and stamp.
    std::vector<uint64_t> hashes;
    for (const Job* j : todo)
        hashes.push_back(InputHash(*j));

    std::atomic<size_t> next{0};
    std::atomic<int> ran{0}, failed{0};
    std::mutex logMutex;
    auto worker = [&] {
        for (size_t i; (i = next.fetch_add(1)) < todo.size();) {
            const Job& job = *todo[i];
            auto t0 = std::chrono::steady_clock::now();
            bool ok = false;
            try {
                ok = job.run(out);
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> lock(logMutex);
                std::fprintf(stderr, "baker: %s failed: %s\n", job.name.c_str(), e.what());
            }
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (ok) {
                std::ostringstream text;
                text << std::hex << hashes[i] << "\n";
                ok = WriteTextFile(StampFile(job), text.str());
            }
            std::lock_guard<std::mutex> lock(logMutex);
            if (ok) {
                ran++;
                std::printf("baker: %-40s %7.0f ms\n", job.name.c_str(), ms);
            } else {
                failed++;
                std::error_code ec;
                std::filesystem::remove(StampFile(job), ec);
                std::fprintf(stderr, "baker: %s FAILED\n", job.name.c_str());
            }
        }
    };
    std::vector<std::thread> pool;
    int n = std::min({threadCount, MAX_WORKERS, static_cast<int>(todo.size())});
    for (int i = 0; i < n; i++)
        pool.emplace_back(worker);
    for (auto& t : pool)
        t.join();
    report.ran = ran;
    report.failed = failed;
    return report;
}

} // namespace baker
