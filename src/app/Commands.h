#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct RunOptions {
    bool headless = false;
    bool showcase = false;
    std::string screenshot;
    int screenshotFrames = 90;
    // The console: nothing with `quiet`, every log line with `verbose`, else warnings and errors.
    bool quiet = false;
    bool verbose = false;
    std::string dataDir;
    std::optional<uint32_t> seed;
    int frames = 600;
    // Commands on standard input, answers on standard output (Automation.h); always headless.
    bool automation = false;
    // The automation also draws each frame into a window (the clock stays virtual).
    bool automationWindow = false;
    // The level whose pre-level dialog start-up opens; unset: the highest open level.
    std::optional<int> level;
    // --date: the wall clock starts fixed at this local time (local seconds) and runs on from there.
    std::optional<int64_t> date;
    // --lang: the language, as if stored as the "lang" preference (not stored); empty: none asked.
    std::string lang;
    // Leaves the data folder's files as they were found (the info report): only the lock and the
    // log file are written.
    bool leaveDataAsFound = false;
};

// After Engine::Init: the data folder exists (made if need be) and can be written; otherwise one line
// on stderr names it and the reason, the engine is shut down and the answer is false.
bool DataFolderWritable();
// A local time "YYYY-MM-DDTHH:MM[:SS]" (a space may replace the T), or with `dateAlone` also
// "YYYY-MM-DD" (midnight), as local seconds; nullopt for any other text or a date that does not exist.
std::optional<int64_t> ParseLocalTime(const std::string& text, bool dateAlone);
// Fixes the wall clock at --date (keeping the system's UTC offset), when it was given; after
// Engine::Init.
void ApplyStartDate(const RunOptions& options);
// Start-up plays in --lang, when it was given (Localization::Asked).
void ApplyStartLanguage(const RunOptions& options);
// Why `text` is no language the game ships ("" when it is one); what --lang refuses.
std::string LanguageRefusal(const std::string& text);

// `tiletrio json FILE`: 0 and the compact JSON text, or 1 and "FILE:LINE:COLUMN: error" on stderr.
int JsonCommand(const std::string& file);
// `tiletrio data FILE`: 0 and one line per table, or 1 and the error that stops the load on stderr.
int DataCommand(const std::string& file);
// `tiletrio info`: runs start-up headless and prints what it loaded (modules, tables, the save
// document); 1 when start-up does not complete.
int InfoCommand(const RunOptions& options);
// Starts the game in its window, or headless (start-up to its end, then a screenshot if asked).
// 1 when the window cannot open, start-up does not complete or the screenshot cannot be written.
int RunGame(const RunOptions& options);
// The engine's showcase screen, in a window or as a screenshot.
int RunShowcase(const RunOptions& options);
