// The game's command line: the game itself, and the maintainers' sub-commands. A command line that
// does not parse is refused before anything runs: the error names the option and the value, exit 2.
#include "app/Automation.h"
#include "app/Commands.h"
#include "app/Gallery.h"

#include <CLI/CLI.hpp>

#include <optional>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>

namespace {

// Succeeds only when the whole text is one number that fits T. from_chars skips no blanks and
// takes no plus sign, and it stops at the first character that does not belong: "12x" yields 12
// with stop on the x, so the comparison with end refuses it. The value may already be written by
// then, so callers must go by the result alone.
template <class T> bool WholeNumber(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && !text.empty();
}

// A count of frames: a whole number of at least 1.
const CLI::Validator FRAME_COUNT(
    [](std::string& text) -> std::string {
        // The parsed number is only a probe; the validator hands back a message, and an empty one
        // means the text is accepted. "0" parses but fails the lower bound, while a number too
        // large for int already fails in WholeNumber.
        int value = 0;
        if (WholeNumber(text, value) && value >= 1) return {};
        return text + " is not a whole number of 1 or more";
    },
    "");

const CLI::Validator SEED(
    [](std::string& text) -> std::string {
        // Zero is a valid seed. "4294967296" is one past the largest uint32_t and "-1" has a sign
        // that an unsigned parse does not take, so both are refused.
        uint32_t value = 0;
        if (WholeNumber(text, value)) return {};
        return text + " is not a whole number from 0 to " +
               std::to_string(std::numeric_limits<uint32_t>::max());
    },
    "");

// A level number: a whole number from 1 (whether the game has that level is known after start-up).
const CLI::Validator LEVEL(
    [](std::string& text) -> std::string {
        int value = 0;
        if (!WholeNumber(text, value)) return text + " is not a level number (a whole number from 1)";
        if (value < 1) return text + " is not a level; the levels start at 1";
        return {};
    },
    "");

// A local date or time for --date.
const CLI::Validator LOCAL_TIME(
    [](std::string& text) -> std::string {
        if (ParseLocalTime(text, true)) return {};
        return text + " is not a local date or time of the form 2027-03-01 or 2027-03-01T09:30:00";
    },
    "");

// A language the game ships, by name (any case), for --lang.
const CLI::Validator LANGUAGE([](std::string& text) { return LanguageRefusal(text); }, "");

// A folder that exists or can be made: not a file, not an empty path.
const CLI::Validator FOLDER(
    [](std::string& path) -> std::string {
        if (path.empty()) return "an empty path is not a folder";
        // The error_code overloads report a failed lookup without throwing out of the validator. A
        // path that does not exist yet is accepted, and nothing is created here.
        std::error_code ec;
        if (std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec))
            return path + " is a file, not a folder";
        return {};
    },
    "");

// A file to write: not empty, not a folder, in a folder that exists.
const CLI::Validator NEW_FILE(
    [](std::string& path) -> std::string {
        if (path.empty()) return "an empty path is not a file";
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) return path + " is a folder, not a file";
        // A bare name such as "shot.png" has an empty parent, which means the current folder, so
        // only a path like "out/shot.png" has its folder looked up.
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
            return "the folder " + folder.string() + " does not exist";
        return {};
    },
    "");

// The options a start-up needs, on the game and on `info`.
void AddStartUpOptions(CLI::App& app, RunOptions& options) {
    // The options write straight into the given RunOptions, so it must outlive the parse. Each
    // caller passes its own object, which keeps the game's values apart from those of `info`.
    app.add_option("--data-dir", options.dataDir, "Folder for the save file, preferences and logs")
        ->check(FOLDER)
        ->type_name("DIR");
    app.add_option("--seed", options.seed, "Seed of the shared random generator (a reproducible run)")
        ->check(SEED)
        ->type_name("N");
    auto* quiet = app.add_flag("--quiet", options.quiet, "No log lines on the console, not even errors");
    app.add_flag("--verbose", options.verbose,
                 "Every log line on the console (the log file has them all anyway)")
        ->excludes(quiet);
}

// The help with each option's constraints (what it needs, what it excludes) on a line of its own
// under its description, so the name column stays a name and its value.
class HelpFormatter : public CLI::Formatter {
  public:
    std::string make_option_opts(const CLI::Option* opt) const override {
        std::string out;
        if (opt->get_type_size() != 0 && !opt->get_type_name().empty()) out += " " + opt->get_type_name();
        if (opt->get_required()) out += " (required)";
        return out;
    }
    std::string make_option_desc(const CLI::Option* opt) const override {
        std::string rules;
        auto list = [&rules](const char* what, const std::set<CLI::Option*>& options) {
            if (options.empty()) return;
            rules += rules.empty() ? "" : "; ";
            rules += what;
            for (const CLI::Option* o : options)
                rules += " " + o->get_name();
        };
        list("needs", opt->get_needs());
        list("excludes", opt->get_excludes());
        return rules.empty() ? opt->get_description() : opt->get_description() + "\n(" + rules + ")";
    }
};

// Walks the sub-commands that were parsed, so an error after `tiletrio info` starts with "tiletrio
// info" and one in the game's own options with just "tiletrio".
std::string CommandName(const CLI::App* app) {
    std::string name = "tiletrio";
    for (const CLI::App* sub : app->get_subcommands())
        name += " " + sub->get_name();
    return name;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Tiletrio: a triple tile-matching puzzle game. Without options it opens the game window."};
    app.formatter(std::make_shared<HelpFormatter>());
    app.set_version_flag("--version", "Tiletrio 0.1");
    app.failure_message([](const CLI::App* failed, const CLI::Error& e) {
        return CommandName(failed) + ": " + e.what() + "\nRun with --help for more information.\n";
    });

    RunOptions options;
    auto* headless =
        app.add_flag("--headless", options.headless,
                     "No window: run start-up on a virtual clock, then quit (or take the --screenshot)");
    AddStartUpOptions(app, options);
    app.add_option("--frames", options.frames, "Headless: frames start-up may take at most (default 600)")
        ->check(FRAME_COUNT)
        ->type_name("N")
        ->needs(headless);
    auto* showcase = app.add_flag("--showcase", options.showcase, "Show the engine's showcase screen");
    auto* screenshot = app.add_option("--screenshot", options.screenshot,
                                      "Write a PNG of the screen after --screenshot-frames frames, then quit")
                           ->check(NEW_FILE)
                           ->type_name("FILE");
    app.add_option("--screenshot-frames", options.screenshotFrames,
                   "Frames to run before the screenshot, headless from the end of start-up (default 90)")
        ->check(FRAME_COUNT)
        ->type_name("N")
        ->needs(screenshot);
    auto* automation =
        app.add_flag("--automation", options.automation,
                     "Headless: commands on standard input, a JSON answer line each (docs/automation.md)")
            ->excludes(showcase)
            ->excludes(screenshot);
    app.add_flag("--automation-window", options.automationWindow,
                 "Also draw every frame of the automation into a window (memory and drawing measurements)")
        ->needs(automation);
    app.add_option_function<std::string>(
           "--date", [&options](const std::string& text) { options.date = ParseLocalTime(text, true); },
           "Start with the wall clock at this local date or time (YYYY-MM-DD[THH:MM[:SS]]); it runs on from "
           "there")
        ->check(LOCAL_TIME)
        ->type_name("TIME");
    app.add_option("--lang", options.lang,
                   "Play in this language (zh, zht, en, de, es, fr, ja, ko, rBR, ru, th), as if it were the "
                   "stored language preference, without storing it")
        ->check(LANGUAGE)
        ->type_name("CODE");
    app.add_option("--level", options.level,
                   "Open level N's pre-level dialog over the main menu after start-up")
        ->check(LEVEL)
        ->type_name("N");

    std::string jsonFile;
    auto* json =
        app.add_subcommand("json", "Read FILE with the client's JSON reader and print it back compact");
    json->add_option("FILE", jsonFile, "A JSON file")->required();

    std::string dataFile;
    auto* data = app.add_subcommand("data", "Load FILE as a configuration database and list its tables");
    data->add_option("FILE", dataFile, "A configuration database (JSON)")->required();

    RunOptions infoOptions;
    auto* info = app.add_subcommand(
        "info", "Run start-up headless and print what it loaded: modules, tables, the save");
    AddStartUpOptions(*info, infoOptions);
    info->add_option("--frames", infoOptions.frames, "Frames start-up may take at most (default 600)")
        ->check(FRAME_COUNT)
        ->type_name("N");

    std::string galleryDir;
    std::optional<uint32_t> gallerySeed;
    auto* gallery =
        app.add_subcommand("gallery", "Write a PNG of every screen and dialog and DIR/index.html");
    gallery->add_option("DIR", galleryDir, "The folder for the pictures")->required();
    gallery->add_option("--seed", gallerySeed, "Seed of the deals shown (default 7)");
    std::string galleryLang = "en";
    gallery->add_option("--lang", galleryLang,
                        "The language (zh, zht, en, de, es, fr, ja, ko, rBR, ru, th), or all");
    GallerySize gallerySize;
    gallery
        ->add_option_function<std::string>(
            "--size",
            [&gallerySize](const std::string& text) {
                const std::optional<GallerySize> parsed = ParseGallerySize(text);
                if (!parsed)
                    throw CLI::ValidationError("--size", text + ": not WIDTHxHEIGHT in pixels, each side " +
                                                             std::to_string(GallerySize::MIN) + " to " +
                                                             std::to_string(GallerySize::MAX));
                gallerySize = *parsed;
            },
            "Size of the pictures in pixels, as a window of that size shows the screen (default 1080x1920)")
        ->type_name("WxH");
    bool galleryNoPictures = false;
    gallery->add_flag("--no-pictures", galleryNoPictures,
                      "Lay out and check every screen without drawing it (collisions.txt only)");

    app.require_subcommand(0, 1);
    try {
        app.parse(argc, argv);
        // The game's own options mean nothing to a sub-command: refuse them rather than ignore them.
        for (const CLI::App* sub : app.get_subcommands())
            for (const CLI::Option* option : app.get_options())
                if (option->count() > 0)
                    throw CLI::ExtrasError(option->get_name() + " is an option of the game, not of " +
                                               sub->get_name(),
                                           CLI::ExitCodes::ExtrasError);
        if (options.showcase && options.headless && options.screenshot.empty())
            throw CLI::RequiresError(showcase->get_name() + " with --headless needs --screenshot FILE",
                                     CLI::ExitCodes::RequiresError);
    } catch (const CLI::ParseError& e) {
        // Help and version print to stdout and exit 0; every real error exits 2.
        return app.exit(e) == 0 ? 0 : 2;
    }

    if (*json) return JsonCommand(jsonFile);
    if (*data) return DataCommand(dataFile);
    if (*info) return InfoCommand(infoOptions);
    if (*gallery)
        return GalleryCommand(galleryDir, gallerySeed, galleryLang, gallerySize, !galleryNoPictures);
    if (options.automation) return RunAutomation(options);
    if (options.showcase) return RunShowcase(options);
    return RunGame(options);
}
