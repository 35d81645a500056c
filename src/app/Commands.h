#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct RunOptions {
    bool headless = false;
    bool window = false;
    bool showcase = false;
    std::string screenshot;
    int screenshotFrames = 90;
    bool quiet = false;
    std::string dataDir;
    std::optional<uint32_t> seed;
    int frames = 600;
    // Commands on standard input, answers on standard output (Automation.h); always headless.
    bool automation = false;
    // The level whose pre-level dialog start-up opens; unset: the highest open level.
    std::optional<int> level;
};

// `tiletrio json FILE`: 0 and the compact text, or 1 and the reader's error.
int JsonCommand(const std::string& file);
// `tiletrio data FILE`: 0 and one line per table, or 1 and the error that stops the load.
int DataCommand(const std::string& file);
// Starts the game; headless it runs start-up to its end and reports what was loaded.
int RunGame(const RunOptions& options);
// The engine's showcase screen, in a window or as a screenshot.
int RunShowcase(const RunOptions& options);
