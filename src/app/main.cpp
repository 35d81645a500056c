// The game's command line: the game itself, and the maintainers' sub-commands.
#include "app/Automation.h"
#include "app/Commands.h"

#include <CLI/CLI.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    CLI::App app{"Tiletrio: a triple tile-matching puzzle game."};
    app.set_version_flag("--version", "Tiletrio 0.1");

    RunOptions options;
    app.add_flag("--headless", options.headless, "Run without a window on a virtual clock");
    app.add_option("--data-dir", options.dataDir, "Folder for the save file, preferences and logs");
    app.add_option("--seed", options.seed, "Seed of the shared random generator (a reproducible run)");
    app.add_option("--frames", options.frames, "Headless: frames to run at most before stopping")
        ->check(CLI::PositiveNumber);
    app.add_flag("--quiet", options.quiet, "No log lines on the console");
    app.add_flag("--window", options.window, "Open the game window (the menu scene) instead of the start-up report");
    app.add_flag("--showcase", options.showcase, "Show the engine's showcase screen");
    app.add_option("--screenshot", options.screenshot, "Write a PNG of the screen after --screenshot-frames frames, then quit");
    app.add_option("--screenshot-frames", options.screenshotFrames, "Frames to run before the screenshot")
        ->check(CLI::PositiveNumber);
    app.add_flag("--automation", options.automation,
                 "Headless: read commands on standard input, answer each with a JSON line (docs/automation.md)");
    app.add_option("--level", options.level, "Open the pre-level dialog of level N after start-up")->type_name("N");

    std::string jsonFile;
    auto* json = app.add_subcommand("json", "Read FILE with the client's JSON reader and print it back compact");
    json->add_option("FILE", jsonFile, "A JSON file")->required();

    std::string dataFile;
    auto* data = app.add_subcommand("data", "Load FILE as a configuration database and list its tables");
    data->add_option("FILE", dataFile, "A configuration database (JSON)")->required();

    CLI11_PARSE(app, argc, argv);

    if (*json) return JsonCommand(jsonFile);
    if (*data) return DataCommand(dataFile);
    if (options.automation) return RunAutomation(options);
    if (options.showcase) return RunShowcase(options);
    return RunGame(options);
}
