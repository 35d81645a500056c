// levellab: measures and generates the tile-match levels.
//   levellab report [--deals N] [--levels a-b] [--jobs N] [--file F] [--budget NODES]
//   levellab generate --count N --out F [--keep K] [--jobs N]
//   levellab times [--levels a-b] [--deals N] [--jobs N]   (solve time distribution)
#include "Lab.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace levellab;

namespace {

struct Args {
    std::map<std::string, std::string> values;
    bool Has(const std::string& k) const { return values.count(k) > 0; }
    std::string Get(const std::string& k, const std::string& def) const {
        auto it = values.find(k);
        return it == values.end() ? def : it->second;
    }
    long Int(const std::string& k, long def) const { return Has(k) ? std::stol(values.at(k)) : def; }
};

void Progress(int done, int total) {
    static auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    const auto now = std::chrono::steady_clock::now();
    if (done != total && now - last < std::chrono::milliseconds(200)) return;
    last = now;
    const int width = 40;
    const int filled = total ? done * width / total : width;
    std::fprintf(stderr, "\r[%s%s] %d/%d deals", std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(width - filled), '.').c_str(), done, total);
    if (done == total) std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

std::pair<int, int> Range(const std::string& text, int last) {
    if (text.empty()) return {1, last};
    const size_t dash = text.find('-');
    if (dash == std::string::npos) return {std::stoi(text), std::stoi(text)};
    return {std::stoi(text.substr(0, dash)), std::stoi(text.substr(dash + 1))};
}

int Jobs(const Args& args) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return static_cast<int>(args.Int("--jobs", cores));
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

int Report(const Args& args) {
    const auto start = std::chrono::steady_clock::now();
    auto layouts = LoadLayouts(args.Get("--file", LEVELLAB_DEFAULT_LEVELS));
    auto [from, to] = Range(args.Get("--levels", ""), static_cast<int>(layouts.size()));
    std::vector<const Layout*> chosen;
    for (const Layout& l : layouts)
        if (l.level >= from && l.level <= to) chosen.push_back(&l);
    const int deals = static_cast<int>(args.Int("--deals", 200));
    const auto stats = Measure(chosen, deals, Jobs(args), static_cast<std::uint64_t>(args.Int("--budget", 2000000)),
                               Progress);
    std::printf("%6s %6s %6s %6s %9s %7s %9s %9s  %s\n", "level", "tiles", "floors", "kinds", "solvable",
                "unknown", "median", "p90", "grade");
    std::vector<double> all;
    int below = 0;
    for (const LevelStats& s : stats) {
        std::printf("%6d %6d %6d %6d %8.1f%% %7d %7.2fms %7.2fms  %s\n", s.level, s.tiles, s.floors, s.kinds,
                    100.0 * s.Share(), s.unknown, s.medianMs, s.p90Ms, Grade(s).c_str());
        all.insert(all.end(), s.times.begin(), s.times.end());
        if (s.Share() < 0.90) ++below;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("levels %zu, deals %d each; solve time median %.2f ms, p90 %.2f ms, p99 %.2f ms, max %.2f ms; "
                "levels below 90%%: %d; wall %.1f s\n",
                stats.size(), deals, Percentile(all, 0.5), Percentile(all, 0.9), Percentile(all, 0.99),
                Percentile(all, 1.0), below, secs);
    return 0;
}

// Share wanted at level n when measuring a candidate on `deals` deals.
bool Accept(int level, const LevelStats& s) {
    if (s.unknown > 0) return false;
    if (level <= 20) return s.wins == s.deals;
    const double floorShare = level <= 60 ? 0.99 : level <= 200 ? 0.97 : 0.955;
    return s.Share() >= floorShare;
}

int Generate(const Args& args) {
    const int count = static_cast<int>(args.Int("--count", 500));
    const std::string out = args.Get("--out", LEVELLAB_DEFAULT_LEVELS);
    const int keep = static_cast<int>(args.Int("--keep", 3));
    const int checkDeals = static_cast<int>(args.Int("--check-deals", 120));
    const int jobs = Jobs(args);
    std::vector<Layout> levels;
    if (keep > 0) {
        // The first hand-made levels stay as they are.
        auto existing = LoadLayouts(args.Get("--keep-from", out));
        for (int i = 0; i < keep && i < static_cast<int>(existing.size()); ++i)
            levels.push_back(existing[static_cast<size_t>(i)]);
    }
    for (int n = static_cast<int>(levels.size()) + 1; n <= count; ++n) {
        LevelShape shape = PlannedShape(n);
        // Never fewer tiles than the level before; one triple per kind at least.
        const int previous = levels.empty() ? 0 : levels.back().TileCount();
        const int target = std::max(shape.tiles, previous);
        shape.kinds = std::min(shape.kinds, target / 3);
        bool done = false;
        for (int attempt = 0; attempt < 60 && !done; ++attempt) {
            LevelShape asked = shape;
            asked.tiles = target + 36; // trimmed back to the target
            asked.floors = shape.floors + attempt / 15;
            Layout layout = GenerateLayout(asked, static_cast<std::uint64_t>(n) * 1000 + static_cast<std::uint64_t>(attempt));
            layout.level = n;
            const int exact = target - target % 3;
            if (layout.TileCount() < exact) continue;
            for (int total = layout.TileCount(); total > exact; --total) {
                auto& top = layout.floors.back().positions;
                top.erase(top.begin() + static_cast<std::ptrdiff_t>((static_cast<unsigned>(total) * 7919u) % top.size()));
                if (top.empty()) layout.floors.pop_back();
            }
            BuildLayout(layout);
            const int deals = n <= 20 ? 200 : checkDeals;
            auto stats = Measure({&layout}, deals, jobs, 2000000);
            if (Accept(n, stats[0])) {
                std::fprintf(stderr, "level %d: %d tiles, %d floors, %d kinds, %.1f%% of %d deals\n", n,
                             layout.TileCount(), layout.FloorCount(), layout.kinds, 100 * stats[0].Share(), deals);
                levels.push_back(std::move(layout));
                done = true;
            } else if (attempt % 2 == 1) {
                // Easier: fewer kinds, then fewer floors.
                if (shape.kinds > 3) --shape.kinds;
                else if (shape.floors > 1) --shape.floors;
            }
        }
        if (!done) {
            std::fprintf(stderr, "level %d: no layout met the curve\n", n);
            return 1;
        }
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << TablesJson(levels);
    std::fprintf(stderr, "wrote %zu levels to %s\n", levels.size(), out.c_str());
    return file ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: levellab report|generate [options]\n");
        return 2;
    }
    Args args;
    for (int i = 2; i < argc; ++i) {
        std::string k = argv[i];
        if (k.rfind("--", 0) == 0 && i + 1 < argc) args.values[k] = argv[++i];
    }
    try {
        const std::string command = argv[1];
        if (command == "report") return Report(args);
        if (command == "generate") return Generate(args);
        std::fprintf(stderr, "unknown command %s\n", command.c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "levellab: %s\n", e.what());
        return 1;
    }
}
