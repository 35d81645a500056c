// levellab: measures and generates the tile-match levels (docs/levellab.md).
//   levellab report [--file F] [--levels a-b] [--deals N] [--jobs N] [--budget NODES]
//   levellab generate --out F [--force] [--count N] [--keep K] [--keep-from F] [--check-deals N] [--jobs N]
// Usage errors exit 2 before any work (common/Cli.h); `generate` writes nothing but --out.
#include "Lab.h"
#include "common/Cli.h"
#include "engine/AtomicFile.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace levellab;

namespace {

constexpr int MAX_JOBS = 1024;

int DefaultJobs() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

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

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

struct ReportOptions {
    std::string file = LEVELLAB_SHIPPED_LEVELS;
    std::string levels; // empty: every level of the file
    int deals = 200;
    int jobs = DefaultJobs();
    std::uint64_t budget = 2'000'000;
};

int Report(const CLI::App& command, const ReportOptions& o) {
    const auto start = std::chrono::steady_clock::now();
    auto layouts = LoadLayouts(o.file);
    if (layouts.empty()) throw std::runtime_error(o.file + " holds no levels");
    const auto byLevel = [](const Layout& a, const Layout& b) { return a.level < b.level; };
    const auto [lowest, highest] = std::minmax_element(layouts.begin(), layouts.end(), byLevel);
    toolcli::Range range{lowest->level, highest->level};
    if (!o.levels.empty()) {
        range = *toolcli::ParseRange(o.levels); // the option's validator accepted it
        if (range.first < lowest->level || range.last > highest->level)
            return toolcli::UsageError(command, "--levels " + o.levels + ": " + o.file +
                                                    " holds the levels " + std::to_string(lowest->level) +
                                                    " to " + std::to_string(highest->level));
    }
    std::vector<const Layout*> chosen;
    for (const Layout& l : layouts)
        if (l.level >= range.first && l.level <= range.last) chosen.push_back(&l);
    const auto stats = Measure(chosen, o.deals, o.jobs, o.budget, Progress);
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
    std::printf(
        "levels %zu, deals %d each; solve time median %.2f ms, p90 %.2f ms, p99 %.2f ms, max %.2f ms; "
        "levels below 90%%: %d; wall %.1f s\n",
        stats.size(), o.deals, Percentile(all, 0.5), Percentile(all, 0.9), Percentile(all, 0.99),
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

struct GenerateOptions {
    std::string out; // no default: the shipped table is written only when named
    bool force = false;
    int count = 500;
    int keep = 3;
    std::string keepFrom = LEVELLAB_SHIPPED_LEVELS;
    int checkDeals = 120;
    int jobs = DefaultJobs();
};

// Why `out` cannot be written as asked, or empty. Checked before the generation, which takes minutes.
std::string OutProblem(const GenerateOptions& o) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(o.out);
    if (fs::is_directory(path, ec)) return "--out " + o.out + ": is a folder";
    if (fs::exists(path, ec) && !o.force)
        return "--out " + o.out + ": the file exists; add --force to write over it";
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    if (!fs::is_directory(folder, ec))
        return "--out " + o.out + ": the folder " + folder.string() + " does not exist";
    return {};
}

int Generate(const CLI::App& command, const GenerateOptions& o) {
    if (o.out.empty())
        return toolcli::UsageError(command,
                                   "--out FILE is needed: generate writes the levels only to the file "
                                   "--out names (the shipped table too, with --force)");
    if (const std::string problem = OutProblem(o); !problem.empty())
        return toolcli::UsageError(command, problem);
    if (o.keep > o.count)
        return toolcli::UsageError(command, "--keep " + std::to_string(o.keep) + ": more than --count " +
                                                std::to_string(o.count));
    std::vector<Layout> levels;
    if (o.keep > 0) {
        // The first hand-made levels stay as they are.
        auto existing = LoadLayouts(o.keepFrom);
        if (static_cast<int>(existing.size()) < o.keep)
            return toolcli::UsageError(command, "--keep " + std::to_string(o.keep) + ": " + o.keepFrom +
                                                    " holds only " + std::to_string(existing.size()) +
                                                    " levels");
        levels.assign(existing.begin(), existing.begin() + o.keep);
    }
    for (int n = static_cast<int>(levels.size()) + 1; n <= o.count; ++n) {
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
            Layout layout = GenerateLayout(asked, static_cast<std::uint64_t>(n) * 1000 +
                                                      static_cast<std::uint64_t>(attempt));
            layout.level = n;
            const int exact = target - target % 3;
            if (layout.TileCount() < exact) continue;
            for (int total = layout.TileCount(); total > exact; --total) {
                auto& top = layout.floors.back().positions;
                top.erase(top.begin() +
                          static_cast<std::ptrdiff_t>((static_cast<unsigned>(total) * 7919u) % top.size()));
                if (top.empty()) layout.floors.pop_back();
            }
            BuildLayout(layout);
            const int deals = n <= 20 ? 200 : o.checkDeals;
            auto stats = Measure({&layout}, deals, o.jobs, 2000000);
            if (Accept(n, stats[0])) {
                std::fprintf(stderr, "level %d: %d tiles, %d floors, %d kinds, %.1f%% of %d deals\n", n,
                             layout.TileCount(), layout.FloorCount(), layout.kinds, 100 * stats[0].Share(),
                             deals);
                levels.push_back(std::move(layout));
                done = true;
            } else if (attempt % 2 == 1) {
                // Easier: fewer kinds, then fewer floors.
                if (shape.kinds > 3)
                    --shape.kinds;
                else if (shape.floors > 1)
                    --shape.floors;
            }
        }
        if (!done) {
            std::fprintf(stderr, "levellab generate: level %d: no layout met the curve; nothing written\n",
                         n);
            return 1;
        }
    }
    // The file may have appeared during the generation; without --force it is still not ours to replace.
    if (const std::string problem = OutProblem(o); !problem.empty())
        throw std::runtime_error(problem + "; nothing written");
    std::string error;
    if (!AtomicFile::Write(o.out, TablesJson(levels), &error))
        throw std::runtime_error("cannot write " + error);
    std::fprintf(stderr, "wrote %zu levels to %s\n", levels.size(), o.out.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"The level lab: measures the tile-match levels and generates new ones.", "levellab"};

    ReportOptions report;
    CLI::App* reportCommand = app.add_subcommand(
        "report",
        "Solve random deals of every chosen level; print a table of the solvable share, solve times and "
        "grade (the table on stdout, the progress on stderr)");
    reportCommand->add_option("--file", report.file, "The levels' database file")
        ->type_name("FILE")
        ->check(toolcli::ExistingFile())
        ->capture_default_str();
    reportCommand->add_option("--levels", report.levels, "The levels to measure, a-b or n (default: all)")
        ->check(toolcli::RangeText());
    reportCommand->add_option("--deals", report.deals, "Random deals solved per level")
        ->transform(toolcli::Whole(1))
        ->capture_default_str();
    reportCommand->add_option("--jobs", report.jobs, "Worker threads (default: the machine's cores)")
        ->transform(toolcli::Whole(1, MAX_JOBS));
    reportCommand
        ->add_option("--budget", report.budget, "States searched per deal before it counts as unknown")
        ->transform(toolcli::Whole(1, LLONG_MAX))
        ->capture_default_str();

    GenerateOptions generate;
    CLI::App* generateCommand = app.add_subcommand(
        "generate", "Generate levels along the difficulty curve and write their tables to --out");
    generateCommand
        ->add_option("--out", generate.out, "The database file to write (required; the only file written)")
        ->type_name("FILE");
    generateCommand->add_flag("--force", generate.force, "Write over --out when it exists");
    generateCommand->add_option("--count", generate.count, "Levels in the output")
        ->transform(toolcli::Whole(1))
        ->capture_default_str();
    generateCommand
        ->add_option("--keep", generate.keep, "The first K levels of --keep-from are kept as they are")
        ->transform(toolcli::Whole(0))
        ->capture_default_str();
    generateCommand->add_option("--keep-from", generate.keepFrom, "The file the kept levels are read from")
        ->type_name("FILE")
        ->check(toolcli::ExistingFile())
        ->capture_default_str();
    generateCommand
        ->add_option("--check-deals", generate.checkDeals,
                     "Deals a candidate of level 21 on is measured on (levels 1 to 20: 200)")
        ->transform(toolcli::Whole(1))
        ->capture_default_str();
    generateCommand->add_option("--jobs", generate.jobs, "Worker threads (default: the machine's cores)")
        ->transform(toolcli::Whole(1, MAX_JOBS));

    // Arguments before or instead of a command are collected to be named in the error; the commands,
    // made before this, still reject what they do not know.
    app.allow_extras();

    if (auto code = toolcli::Parse(app, argc, argv)) return *code;
    if (!app.remaining().empty()) {
        const std::string extra = app.remaining().front();
        return toolcli::UsageError(app, "'" + extra + "' is not " +
                                            (extra[0] == '-' ? "an option" : "a command") +
                                            " of levellab (its commands: report, generate)");
    }
    if (!*reportCommand && !*generateCommand)
        return toolcli::UsageError(app, "a command is needed: report or generate");
    const CLI::App& command = toolcli::Selected(app);
    try {
        if (*reportCommand) return Report(command, report);
        return Generate(command, generate);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", toolcli::CommandName(command).c_str(), e.what());
        return 1;
    }
}
