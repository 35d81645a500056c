#include "app/Commands.h"
#include "app/DataFolderLock.h"
#include "app/ResourceFolder.h"

#include "app/StartLevel.h"
#include "core/Client.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/audio/Audio.h"
#include "engine/render/Renderer.h"
#include "engine/showcase/Showcase.h"
#include "play/LevelModule.h"
#include "screens/startup/MenuScene.h"
#include "screens/startup/ModMenu.h"
#include "storage/CacheFile.h"
#include "tables/JsonLiteDB.h"
#include "tables/TableSchema.h"
#include "ui/Localization.h"
#include "json/JToken.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

void Fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "%s %s\n", where.c_str(), what.c_str());
}

// Reads `file` whole. A missing or unreadable file, a folder and a file of only blanks are errors
// ("FILE: why" on stderr).
bool ReadDocument(const std::string& file, std::string& out) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        Fail(file + ":", "is a folder, not a file");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Fail(file + ":", std::string("cannot be opened: ") + std::strerror(errno));
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        Fail(file + ":", "cannot be read");
        return false;
    }
    out = text.str();
    if (out.find_first_not_of(" \t\r\n") == std::string::npos) {
        Fail(file + ":", "the file is empty");
        return false;
    }
    return true;
}

// "FILE:LINE:COLUMN:" of a byte offset in `text` (lines and columns from 1, columns in characters),
// or "FILE:" for an error with no place in the text.
std::string Where(const std::string& file, std::string_view text, std::size_t offset) {
    if (offset == JsonException::NO_OFFSET) return file + ":";
    return file + ":" + JsonLineColumn(text, offset) + ":";
}

// The JSON text of any node. The writer takes only a collection as a document, so a scalar is
// written as the one element of an array and the brackets dropped.
std::string JsonText(const JTokenPtr& node) {
    if (node->Kind() == JKind::Object || node->Kind() == JKind::Array) return node->ToString();
    JArrayPtr holder = JArray::New();
    holder->Add(node);
    const std::string text = holder->ToString();
    return text.substr(1, text.size() - 2);
}

void PrintStartup(const Client& client) {
    std::printf("Tiletrio started: language %s, version %s (code %d), data folder %s\n",
                LanguageName(Localization::Language()), client.Config->Version.c_str(),
                client.Config->VersionCode, Application::persistentDataPath().c_str());
    std::printf("resources folder: %s\n", Resources::Root().c_str());
    // Each module by the member it keeps in the save document, in start-up order; "-" saves nothing.
    std::printf("modules (%zu, by save member; - saves none):", client.Modules().size());
    for (const auto& module : client.Modules()) {
        std::string key = module->ToJsonKey();
        std::printf(" %s", key.empty() ? "-" : key.c_str());
    }
    std::printf("\n");
    if (const JsonLiteDB* db = client.Database()) {
        std::printf("configuration database: %zu tables\n", db->Tables().size());
        for (const auto& table : db->Tables())
            std::printf("  %-26s %6d rows %3zu columns\n", table->Name().c_str(), table->RowsCount(),
                        table->Columns().size());
    }
    std::printf("save document: %s\n", client.BuildSaveDocument()->ToString().c_str());
}

} // namespace

int JsonCommand(const std::string& file) {
    std::string text;
    if (!ReadDocument(file, text)) return 1;
    try {
        JTokenPtr node = JToken::Parse(text);
        if (!node) {
            Fail(file + ":", "the file holds no JSON value");
            return 1;
        }
        std::printf("%s\n", JsonText(node).c_str());
        return 0;
    } catch (const JsonException& e) {
        Fail(Where(file, text, e.Offset()), e.what());
        return 1;
    }
}

int DataCommand(const std::string& file) {
    std::string text;
    if (!ReadDocument(file, text)) return 1;
    DataReport report = JsonLiteDB::Inspect(text);
    if (report.Ok() && report.tables.empty()) report.error = "the database has no tables";
    if (!report.Ok()) {
        Fail(Where(file, text, report.errorOffset), report.error);
        return 1;
    }
    const std::vector<std::string> findings = TableSchema::CheckText(text);
    for (const std::string& finding : findings)
        Fail(file + ":", finding);
    if (!findings.empty()) return 1;
    for (const auto& table : report.tables)
        std::printf("%s\t%d rows\t%d columns\n", table.name.c_str(), table.rows, table.columns);
    return 0;
}

namespace {

bool screenshotFailed = false;

// While it lives, what the process writes to its standard error goes nowhere: the sound libraries
// under SDL (ALSA, PulseAudio, JACK) print their own lines there as the device opens, which
// --quiet must keep off the console too. The game's log does not use it while the device opens.
class StderrHush {
  public:
    explicit StderrHush(bool on) {
        if (!on) return;
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved >= 0) ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    ~StderrHush() {
        if (saved < 0) return;
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    StderrHush(const StderrHush&) = delete;
    StderrHush& operator=(const StderrHush&) = delete;

  private:
    int saved = -1;
};

void NoSdlLog(void*, int, SDL_LogPriority, const char*) {}

// The engine, the renderer and the sound for one run. A window opens only when asked for; a
// screenshot request draws the same frames into a software surface. False when another process holds
// the data folder, or the window was asked for and cannot open: the reason is then on stderr in one
// line and the engine is shut down (or was never started).
// Takes the --screenshot after --screenshot-frames frames from now and quits.
void ArmScreenshot(const RunOptions& options) {
    if (options.screenshot.empty()) return;
    // The renderer logs the written file or the reason it could not be written.
    Renderer::ScreenshotAfterFrames(options.screenshotFrames, options.screenshot, [](bool ok) {
        if (!ok) screenshotFailed = true;
        Engine::Quit();
    });
}

bool StartEngine(const RunOptions& options, bool window, const char* withoutWindow) {
    if (!DataFolderLock::Hold(options.dataDir)) return false;
    // Headless runs never touch the sound card (a machine without one would only print noise).
    if (!window) setenv("SDL_AUDIODRIVER", "dummy", 0);
    Debug::SetConsole(!options.quiet);
    Debug::SetConsoleLevel(options.verbose ? LogLevel::Debug : LogLevel::Warning);
    EngineOptions engine;
    engine.headless = !window;
    engine.dataDir = options.dataDir;
    engine.seed = options.seed;
    engine.resourcesDir = ResourceFolder();
    engine.holdPreferences = options.leaveDataAsFound;
    // A data folder the engine cannot make is reported below in one line, not also by the engine.
    Debug::SetConsole(false);
    Engine::Init(engine);
    Debug::SetConsole(!options.quiet);
    if (!DataFolderWritable()) return false;
    ApplyStartDate(options);
    Debug::Init(Application::persistentDataPath(), !options.quiet);
    Localization::DeviceLanguage = Application::systemLanguage;
    ApplyStartLanguage(options);
    RendererOptions render;
    render.window = window;
    // The menu entry's picture for the title bar and the task switcher (the baker's 128-pixel icon,
    // also installed beside the resources).
    render.iconFile = ResourceFolder() + "/AppIcon/128.png";
    // The renderer logs why a window fails; the log file keeps that and the console gets the one line
    // below instead.
    Debug::SetConsole(false);
    const bool opened = Renderer::Init(render);
    Debug::SetConsole(!options.quiet);
    if (window && !opened) {
        const std::string reason = SDL_GetError();
        std::fprintf(stderr, "tiletrio: no window could be opened%s%s%s; %s\n", reason.empty() ? "" : " (",
                     reason.c_str(), reason.empty() ? "" : ")", withoutWindow);
        Engine::Shutdown();
        return false;
    }
    // SDL's own log lines (its audio and video drivers) go with --quiet as well.
    if (options.quiet) SDL_LogSetOutputFunction(NoSdlLog, nullptr);
    const bool quiet = options.quiet;
    if (Renderer::HasWindow()) {
        Audio::InitAfterFirstFrame([quiet](const std::function<void()>& open) {
            StderrHush hush(quiet);
            open();
        });
    } else {
        StderrHush hush(quiet);
        Audio::Init(!opened);
    }
    screenshotFailed = false;
    // A window counts the frames from its first; a headless run from the end of its start-up
    // (RunScreenshotFrames), so a shot taken early cannot quit the engine before the menu exists.
    if (Renderer::HasWindow()) ArmScreenshot(options);
    return true;
}

// Steps a headless run until the client has started (true) or `options.frames` frames have passed.
bool StartUpHeadless(const RunOptions& options) {
    MenuScene::Register();
    SceneManager::LoadScene(MenuScene::NAME);
    const double frame = 1.0 / 60.0;
    int frames = 0;
    while (!Client::IsInited() && frames < options.frames) {
        Engine::Step(frame);
        ++frames;
    }
    if (Client::IsInited()) return true;
    std::fprintf(stderr, "tiletrio: start-up did not complete within %d frame%s; see the log in %s\n", frames,
                 frames == 1 ? "" : "s", Application::persistentDataPath().c_str());
    return false;
}

void RunScreenshotFrames(const RunOptions& options) {
    if (options.screenshot.empty()) return;
    ArmScreenshot(options);
    Engine::RunUntilFrames([] { return !Engine::IsRunning(); }, options.screenshotFrames + 10);
}

int Finish(int code) {
    Engine::Quit();
    Engine::Shutdown();
    return code != 0 ? code : screenshotFailed ? 1 : 0;
}

} // namespace

int RunShowcase(const RunOptions& options) {
    if (!StartEngine(options, !options.headless,
                     "start with --headless --screenshot FILE to draw it without one"))
        return 1;
    SceneManager::RegisterScene("Showcase", [](Scene&) { Showcase::Build(); });
    SceneManager::LoadScene("Showcase");
    if (Renderer::HasWindow()) return Finish(Engine::Run());
    RunScreenshotFrames(options);
    return Finish(0);
}

namespace {

// The levels of the shipped database (build/resources/Data.json); none when it cannot be read,
// and start-up then reports the database itself.
std::optional<int> ShippedLevelCount() {
    std::ifstream in(std::string(TILETRIO_BAKED_DIR) + "/Data.json", std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    const DataReport report = JsonLiteDB::Inspect(text.str());
    if (!report.Ok()) return std::nullopt;
    for (const auto& table : report.tables)
        if (table.name == "Level") return table.rows;
    return std::nullopt;
}

} // namespace

int RunGame(const RunOptions& options) {
    // A level past the shipped ones is refused before start-up writes the save, the preferences or
    // the log; the check after start-up still holds for a database an update brought.
    if (options.level)
        if (const std::optional<int> count = ShippedLevelCount();
            count && !StartLevel::Fits(*options.level, *count))
            return 2;
    if (!StartEngine(options, !options.headless, "start with --headless to run without one")) return 1;
    // The game opens on its start screen (the info command's start-up opens nothing).
    StartLevel::Request(options.level);
    if (Renderer::HasWindow()) {
        MenuScene::Register();
        SceneManager::LoadScene(MenuScene::NAME);
        StartLevel::CheckWhenStarted();
        const int code = Engine::Run();
        return Finish(StartLevel::Refused() ? 2 : code);
    }
    if (!StartUpHeadless(options)) return Finish(1);
    if (!StartLevel::Check()) return Finish(2);
    // One frame of the screen start-up opened: it has started and takes input.
    Engine::Step(1.0 / 60);
    RunScreenshotFrames(options);
    return Finish(0);
}

int InfoCommand(const RunOptions& options) {
    RunOptions headless = options;
    headless.headless = true;
    headless.leaveDataAsFound = true;
    if (!StartEngine(headless, false, "")) return 1;
    // A report only: start-up and quitting would otherwise save, deliver orders and migrate the save.
    CacheFile::HoldAll("`tiletrio info` leaves the data folder as it found it");
    if (!StartUpHeadless(headless)) return Finish(1);
    PrintStartup(*Client::Ins);
    return Finish(0);
}

bool DataFolderWritable() {
    const std::string dir = Application::persistentDataPath();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec && ::access(dir.c_str(), W_OK | X_OK) == 0) return true;
    const std::string why = ec ? ec.message() : std::strerror(errno);
    std::fprintf(stderr,
                 "tiletrio: the data folder %s cannot be written (%s); choose another with --data-dir\n",
                 dir.c_str(), why.c_str());
    Engine::Shutdown();
    return false;
}

std::optional<int64_t> ParseLocalTime(const std::string& text, bool dateAlone) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char sep = 0;
    int used = 0;
    bool shape = false;
    if (dateAlone && text.size() == 10) {
        const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used);
        shape = n == 3 && used == 10 && text[4] == '-' && text[7] == '-';
    } else {
        const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d%n:%2d%n", &year, &month, &day, &sep,
                                  &hour, &minute, &used, &second, &used);
        shape = (n == 6 || n == 7) && (sep == 'T' || sep == ' ') && used == static_cast<int>(text.size()) &&
                text.size() >= 16 && text[4] == '-' && text[7] == '-';
    }
    if (!shape || month < 1 || month > 12 || day < 1 || day > Clock::DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0 || year < 1970)
        return std::nullopt;
    return Clock::FromDateTime(year, month, day, hour, minute, second);
}

void ApplyStartLanguage(const RunOptions& options) {
    Localization::Asked = options.lang.empty() ? std::nullopt : ParseLanguage(options.lang);
}

std::string LanguageRefusal(const std::string& text) {
    const std::optional<LanguageEnum> lang = ParseLanguage(text);
    const auto shipped = SupportedLanguages();
    if (lang && std::find(shipped.begin(), shipped.end(), *lang) != shipped.end()) return {};
    std::string names;
    for (LanguageEnum each : shipped)
        names += (names.empty() ? "" : ", ") + std::string(LanguageName(each));
    return text + " is not a language of the game; the languages are " + names;
}

void ApplyStartDate(const RunOptions& options) {
    if (!options.date) return;
    const int offset = Clock::UtcOffsetSeconds();
    Clock::Set(*options.date - offset, offset);
}
