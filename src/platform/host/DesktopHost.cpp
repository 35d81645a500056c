#include "platform/host/DesktopHost.h"

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "platform/host/DesktopNotifier.h"
#include "platform/host/HostFunctions.h"
#include "storage/CacheFile.h"
#include "storage/MD5Util.h"
#include "json/JToken.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

struct DesktopHost::State {
    struct PendingVideo {
        double due; // engine real time
        int finishId;
        int serial; // which video of the run, so a late close cannot end a later one
    };
    std::shared_ptr<HostCallback> callback;
    std::vector<PendingVideo> videos;
    // "desktopVideosReady": false in HostConfig.json plays a desktop without rewarded videos (the
    // layouts and continues a phone without an advert shows).
    bool videosReady = true;
    int frameHook = 0;
    int shutdownHook = 0;
    int videosShown = 0;
    DesktopNotifier notifier;
    // Real time of the last look at the notifications (once a second is enough).
    double notesPolled = -1;
};

namespace {

// Returns a reference, so a missing argument needs an object that outlives the call: the static
// empty string.
const std::string& Text(const std::vector<HostValue>& args, size_t index) {
    static const std::string empty;
    return index < args.size() ? args[index].Text() : empty;
}

// Accepts the Integer kind alone. A missing argument or another kind, Long included, gives -1,
// which Answer takes as nobody waiting.
int Id(const std::vector<HostValue>& args, size_t index) {
    return index < args.size() && args[index].kind() == HostValue::Kind::Integer
               ? static_cast<int>(args[index].AsLong())
               : -1;
}

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    // Strips whitespace inside the line as well as at its ends, so a stray carriage return or
    // blank does not change the device id hashed from it.
    std::erase_if(line, [](unsigned char c) { return std::isspace(c); });
    return line;
}

// 32 hexadecimal digits grouped like a device id: 8-4-4-4-12.
std::string AsGuid(const std::string& hex) {
    // Needs at least 20 characters, since substr throws when its start lies past the end.
    // "0123456789abcdef0123456789abcdef" becomes "01234567-89ab-cdef-0123-456789abcdef".
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
           "-" + hex.substr(20, 12);
}

// Builds an object with one time member. The upload writes this text to the meta file and also
// sends it as its answer, so both have the same form.
std::string TimeAnswer(const char* member, std::int64_t value) {
    JObjectPtr answer = JObject::New();
    answer->Add(member, value);
    return answer->ToString();
}

// Whether `file` lies directly in `folder` (both resolved, so "a/../b" tricks do not pass).
bool IsDirectlyIn(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    // weakly_canonical accepts a path whose last parts do not exist yet, so a download can name a
    // local file that is still to be created.
    fs::path parent = fs::weakly_canonical(file.parent_path(), ec);
    if (ec) return false;
    fs::path base = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    // Equality, not a prefix test: with the base "/data", the file "/data/cloud/x" has the parent
    // "/data/cloud" and is refused.
    return parent == base;
}

} // namespace

DesktopHost::DesktopHost(Options opts) : options(std::move(opts)), state(std::make_shared<State>()) {
    // Reads the member, not the parameter: opts has already been moved from when the body runs.
    dataDir = NormalFolder(options.dataDir.empty() ? Application::persistentDataPath() : options.dataDir);
}

std::string DesktopHost::NormalFolder(std::string folder) {
    // Stops at one character so that the root folder survives: "/data//" becomes "/data", "/"
    // stays "/" and an empty name stays empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

DesktopHost::~DesktopHost() {
    // The ids are zero when no video was queued or when the engine's shutdown hook has already
    // reset them, so no forgotten hook is removed here.
    if (state->frameHook) Engine::RemovePhaseHook(state->frameHook);
    if (state->shutdownHook) Engine::RemovePhaseHook(state->shutdownHook);
}

void DesktopHost::LoadAll() {
    Debug::Log("[DesktopHost] started, data folder " + dataDir);
}

std::string DesktopHost::GetV(int key) {
    if (key == 2) return "DesktopHost";
    if (key == 3) return "DesktopHostCallback";
    return {};
}

// The name given here is the text the client passes back to Call, so the function table and the
// comparisons in Call must be spelled alike.
std::string DesktopHost::GetFunc(int funcId) {
    return std::string(HostFunctions::Name(funcId));
}

int DesktopHost::PendingVideos() const {
    return static_cast<int>(state->videos.size());
}

void DesktopHost::Answer(int id, const std::string& content) {
    // A negative id means that no answer was asked for, so this is checked before the warning
    // about a missing callback.
    if (id < 0) return;
    if (!state->callback) {
        Debug::LogWarning("[DesktopHost] no callback object registered: answer " + std::to_string(id) +
                          " dropped");
        return;
    }
    // Runs the callback inside the current call. For init or showCMP the answer is thus delivered
    // before Call itself returns.
    state->callback->onCallback(id, content);
}

HostValue DesktopHost::Call(const std::string& method, const std::vector<HostValue>& args) {
    if (method == "setCallback") {
        state->callback = args.empty() ? nullptr : args[0].AsCallback();
        return {};
    }
    if (method == "init") return Init(Id(args, 0));
    if (method == "getDeviceID") return DeviceID();
    if (method == "getPkgType") return HostValue::String("desktop");
    if (method == "getDeviceInfo") return DeviceInfo();
    if (method == "reportEvent") return ReportEvent(args);
    if (method == "initAds") {
        Debug::Log("[DesktopHost] ads ready (substitute videos)");
        return {};
    }
    if (method == "isVideoAdsReady") return HostValue::Boolean(state->videosReady);
    if (method == "showVideoAds") return ShowVideo(args);
    if (method == "isCanShowCMP") return HostValue::Boolean(false);
    if (method == "showCMP") {
        // No consent form is needed on the desktop: it closes at once.
        Answer(Id(args, 0), "{}");
        return {};
    }
    if (method == "openWebView") return OpenWebView(Text(args, 0));
    if (method == "review") {
        // No store on the desktop: the project page stands in for the game's store page.
        Debug::Log("[DesktopHost] store page requested: the project page");
        return OpenWebView(options.projectPage);
    }
    if (method == "localNotification") {
        std::int64_t at = args.size() > 2 ? args[2].AsLong() : 0;
        bool daily = args.size() > 3 && args[3].AsBool();
        state->notifier.Schedule({Text(args, 0), Text(args, 1), at, daily});
        InstallFrameHooks();
        return {};
    }
    if (method == "cleanNotification") {
        state->notifier.Clear();
        return {};
    }
    if (method == "connectSNS") return ConnectSNS(Id(args, 1));
    if (method == "checkCloudArchive" || method == "uploadCloudArchive" || method == "downloadCloudArchive" ||
        method == "removeCloudArchive")
        return Cloud(method, args);
    if (method == "logout") {
        std::error_code ec;
        fs::remove(AccountFile(), ec);
        Debug::Log("[DesktopHost] signed out of the local account");
        return {};
    }
    if (method == "quit") {
        Application::Quit();
        return {};
    }
    if (method == "showBoxAds" || method == "showFloatAds" || method == "showNativeAds") {
        const std::string kind = method.substr(4, method.size() - 7); // "Box", "Float", "Native"
        float area[4];
        if (!ParseAdArea(Text(args, 1), area)) {
            Debug::LogWarning("[DesktopHost] " + method + ": the area \"" + Text(args, 1).substr(0, 80) +
                              "\" is not left|top|width|height inside the screen; nothing drawn");
            return {};
        }
        if (AdAreas.Show)
            AdAreas.Show(kind, area[0], area[1], area[2], area[3]);
        else
            Debug::Log("[DesktopHost] " + method + " " + Text(args, 1) + " (no view to draw it)");
        return {};
    }
    if (method == "hideBoxAds" || method == "hideFloatAds" || method == "hideNativeAds") {
        if (AdAreas.Hide) AdAreas.Hide(method.substr(4, method.size() - 7));
        return {};
    }
    Debug::LogWarning("[DesktopHost] " + method + " is not supported");
    return {};
}

// Every path ends in an answer with a "Config" object. It starts out empty and is replaced only by
// a file that parses to an object, so a bad file costs its settings but does not stop the
// start-up.
HostValue DesktopHost::Init(int id) {
    // The host's configuration layer: "HostConfig.json" in the data folder lets a desktop run set
    // configuration values the way a phone's host would.
    JObjectPtr config = JObject::New();
    const std::string path = dataDir + "/HostConfig.json";
    std::string text, error;
    // Tells an absent file, which is normal and passes silently, from one that exists but cannot
    // be read, which is logged.
    bool missing = false;
    if (dataDir.empty()) {
        // No data folder: no configuration file either.
    } else if (AtomicFile::Read(path, text, &error, &missing)) {
        try {
            if (JObjectPtr parsed = JObject::Parse(text))
                config = parsed;
            else
                Debug::LogWarning("[DesktopHost] " + path + " is not a JSON object: ignored");
        } catch (const JsonException& e) {
            Debug::LogWarning("[DesktopHost] " + path + " is not JSON (" + e.what() + "): ignored");
        }
    } else if (!missing) {
        Debug::LogWarning("[DesktopHost] " + path + " cannot be read: " + error);
    }
    // Set anew on each init: a configuration without this member turns videos back on, even if an
    // earlier one had switched them off.
    state->videosReady = config->Get("desktopVideosReady")->OptBool(true);
    JObjectPtr answer = JObject::New();
    answer->Add("Config", config);
    Answer(id, answer->ToString());
    return {};
}

HostValue DesktopHost::DeviceID() {
    std::string machine = FirstLine(options.machineIdPath);
    // Without this exit the prefix alone would be hashed, and all machines lacking an id would
    // share one device id.
    if (machine.empty()) {
        Debug::LogWarning("[DesktopHost] no machine id in " + options.machineIdPath);
        return HostValue::String("");
    }
    // Hashed, so the system's own id is not handed to analytics.
    return HostValue::String(AsGuid(MD5Util::GetMD5("tiletrio-host:" + machine)));
}

HostValue DesktopHost::DeviceInfo() {
    JObjectPtr info = JObject::New();
    struct utsname u {};
    // If uname fails, the three system members are left out and the answer still carries "model".
    if (uname(&u) == 0) {
        info->Add("os", std::string(u.sysname));
        info->Add("osVersion", std::string(u.release));
        info->Add("arch", std::string(u.machine));
    }
    info->Add("model", "desktop");
    return HostValue::String(info->ToString());
}

HostValue DesktopHost::ReportEvent(const std::vector<HostValue>& args) {
    std::string line = "{\"time\":" + std::to_string(Clock::UnixSeconds()) +
                       ",\"platform\":" + HostValue::String(Text(args, 0)).ToJson() +
                       ",\"event\":" + HostValue::String(Text(args, 1)).ToJson() +
                       ",\"params\":" + (args.size() > 2 && args[2].AsMap() ? args[2].ToJson() : "{}") +
                       "}\n";
    if (dataDir.empty()) {
        Debug::LogWarning("[DesktopHost] no data folder: event " + Text(args, 1) + " not recorded");
        return {};
    }
    // A run that leaves the data folder as it found it (`tiletrio info`) records no events.
    if (CacheFile::IsHeld(std::filesystem::path(AnalyticsFile()).filename().string())) return {};
    const std::string path = AnalyticsFile();
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << line;
    out.flush();
    if (!out)
        Debug::LogWarning("[DesktopHost] cannot append to " + path + ": event " + Text(args, 1) + " lost");
    return {};
}

HostValue DesktopHost::ShowVideo(const std::vector<HostValue>& args) {
    int startId = Id(args, 1);
    int finishId = Id(args, 2);
    // The client's videos come with the empty placement; the log says so rather than print "".
    const std::string placement = Text(args, 0).empty() ? "(no placement)" : "\"" + Text(args, 0) + "\"";
    if (!state->videos.empty()) {
        // One screen, one video: a request while one plays is not watched.
        Debug::LogWarning("[DesktopHost] a substitute video is already playing: " + placement + " refused");
        Answer(finishId, "{\"Status\":false}");
        return {};
    }
    Debug::Log("[DesktopHost] substitute video " + placement + " for " +
               std::to_string(static_cast<int>(options.videoSeconds * 1000)) + " ms");
    Answer(startId, "{}");
    if (options.videoSeconds <= 0) {
        Answer(finishId, "{\"Status\":true}");
        return {};
    }
    const int serial = ++state->videosShown;
    state->videos.push_back({Time::realtimeSinceStartup() + options.videoSeconds, finishId, serial});
    InstallFrameHooks();
    if (Video.Show) {
        std::weak_ptr<State> weak = state;
        Video.Show(options.videoSeconds, [weak, serial, finishId] {
            auto s = weak.lock();
            if (!s) return;
            const bool pending = std::erase_if(s->videos, [&](const State::PendingVideo& v) {
                                     return v.serial == serial;
                                 }) > 0;
            if (!pending) return;
            Debug::Log("[DesktopHost] substitute video closed before its end: not watched");
            if (Video.Hide) Video.Hide();
            if (s->callback && finishId >= 0) s->callback->onCallback(finishId, "{\"Status\":false}");
        });
    }
    return {};
}

void DesktopHost::InstallFrameHooks() {
    if (state->frameHook != 0) return;
    std::weak_ptr<State> weak = state;
    state->frameHook = Engine::AddPhaseHook(EnginePhase::Delays, [weak]() {
        auto s = weak.lock();
        if (!s) return;
        double now = Time::realtimeSinceStartup();
        if (!s->notifier.Scheduled().empty() && (s->notesPolled < 0 || now - s->notesPolled >= 1.0)) {
            s->notesPolled = now;
            s->notifier.Poll(Clock::UnixMilliseconds());
        }
        std::vector<State::PendingVideo> due;
        std::erase_if(s->videos, [&](const State::PendingVideo& v) {
            if (v.due > now) return false;
            due.push_back(v);
            return true;
        });
        if (!due.empty() && Video.Hide) Video.Hide();
        for (const auto& v : due)
            if (s->callback && v.finishId >= 0) s->callback->onCallback(v.finishId, "{\"Status\":true}");
    });
    // The engine forgets its hooks when it shuts down; the next video or notification installs them
    // again.
    state->shutdownHook = Engine::AddPhaseHook(EnginePhase::Shutdown, [weak]() {
        if (auto s = weak.lock()) {
            s->frameHook = 0;
            s->shutdownHook = 0;
            s->videos.clear();
        }
    });
}

bool DesktopHost::IsWebAddress(std::string_view url) {
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    size_t rest;
    if (lower.starts_with("https://"))
        rest = 8;
    else if (lower.starts_with("http://"))
        rest = 7;
    else
        return false;
    if (url.size() <= rest) return false;
    // The address goes to xdg-open as one argument; still refuse anything that is not a plain URL.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    char first = url[rest];
    return first != '/' && first != '-';
}

bool DesktopHost::IsCloudFileName(std::string_view name) {
    // The ban on a leading dot also rules out "." and "..". With no slash among the allowed
    // characters, the name stays a single path part.
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.'; });
}

HostValue DesktopHost::OpenWebView(const std::string& url) {
    if (!IsWebAddress(url)) {
        Debug::LogWarning("[DesktopHost] refused to open \"" + url + "\": only http and https addresses");
        return {};
    }
    if (!options.openPages) {
        Debug::Log("[DesktopHost] page (not opened): " + url);
        return {};
    }
    // No shell: the address is one argument of xdg-open.
    std::string program = "xdg-open";
    std::string arg = url;
    // The array must end with a null pointer and takes writable strings, hence the two local
    // copies.
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so rc, not errno, goes to strerror.
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Debug::LogWarning("[DesktopHost] cannot start xdg-open for " + url + ": " + std::strerror(rc));
        return {};
    }
    Debug::Log("[DesktopHost] opening " + url);
    // A finished child stays a zombie until it is waited for. The detached thread does that
    // without holding up the main thread.
    std::thread([pid]() { waitpid(pid, nullptr, 0); }).detach();
    return {};
}

bool DesktopHost::ParseAdArea(std::string_view info, float (&area)[4]) {
    std::string text(info);
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        size_t bar = text.find('|', pos);
        if ((bar == std::string::npos) != (i == 3)) return false;
        const std::string part = text.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos);
        char* end = nullptr;
        const float v = std::strtof(part.c_str(), &end);
        if (part.empty() || end != part.c_str() + part.size() || !(v >= 0 && v <= 1)) return false;
        area[i] = v;
        pos = bar + 1;
    }
    return area[0] + area[2] <= 1.0001f && area[1] + area[3] <= 1.0001f;
}

HostValue DesktopHost::ConnectSNS(int id) {
    // The desktop's sign-in is a local account: an id made on the first sign-in and kept in the data
    // folder until the player signs out.
    std::string text;
    AtomicFile::Read(AccountFile(), text);
    std::string uid = JObject::OptParse(text)->Get("UID")->OptString();
    if (uid.size() != 32 || uid.find_first_not_of("0123456789abcdef") != std::string::npos) {
        std::random_device device;
        uid.clear();
        for (int i = 0; i < 32; ++i)
            uid += "0123456789abcdef"[device() & 15];
        JObjectPtr account = JObject::New();
        account->Add("UID", uid);
        std::string error;
        if (!AtomicFile::Write(AccountFile(), account->ToString(), &error)) {
            Debug::LogWarning("[DesktopHost] the local account cannot be kept: " + error);
            Answer(id, "");
            return {};
        }
    }
    JObjectPtr answer = JObject::New();
    answer->Add("UID", uid);
    Debug::Log("[DesktopHost] signed in to the local account");
    Answer(id, answer->ToString());
    return {};
}

HostValue DesktopHost::Cloud(std::string_view function, const std::vector<HostValue>& args) {
    const std::string& localPath = Text(args, 0);
    int id = Id(args, 1);
    if (dataDir.empty()) {
        Debug::LogWarning("[DesktopHost] " + std::string(function) + ": no data folder, no result");
        Answer(id, "");
        return {};
    }
    fs::path local(localPath);
    std::string name = local.filename().string();
    if (!IsCloudFileName(name) || !IsDirectlyIn(local, dataDir)) {
        Debug::LogWarning("[DesktopHost] " + std::string(function) + ": \"" + localPath +
                          "\" is not a file of the data folder with a plain name: no result");
        Answer(id, "");
        return {};
    }
    const std::string copy = CloudFolder() + "/" + name;
    const std::string meta = copy + ".meta";
    std::error_code ec;
    auto fail = [&](const std::string& why) {
        Debug::LogWarning("[DesktopHost] " + std::string(function) + " " + name + ": " + why);
        Answer(id, "");
        return HostValue();
    };

    if (function == "checkCloudArchive") {
        if (!fs::is_regular_file(copy, ec)) {
            Answer(id, "");
            return {};
        }
        std::string text;
        AtomicFile::Read(meta, text);
        JObjectPtr info = JObject::OptParse(text);
        Answer(id, TimeAnswer("UpdatedTime", info->Get("UpdatedTime")->OptLong(0)));
        return {};
    }
    if (function == "uploadCloudArchive") {
        std::string content, error;
        if (!AtomicFile::Read(localPath, content, &error))
            return fail("the local file cannot be read: " + error);
        fs::create_directories(CloudFolder(), ec);
        std::int64_t now = Clock::UnixMilliseconds();
        if (!AtomicFile::Write(copy, content, &error))
            return fail("the cloud copy cannot be written: " + error);
        if (!AtomicFile::Write(meta, TimeAnswer("UpdatedTime", now), &error))
            return fail("the cloud copy's time cannot be written: " + error);
        Answer(id, TimeAnswer("UpdatedTime", now));
        return {};
    }
    if (function == "downloadCloudArchive") {
        std::string content, error;
        if (!AtomicFile::Read(copy, content, &error)) return fail("no cloud copy: " + error);
        // Only a save document replaces the local one: a damaged or foreign cloud copy leaves the
        // local save as it is.
        if (!JObject::OptParse(content, nullptr))
            return fail("the cloud copy is not a save document; the local save is kept");
        if (!AtomicFile::Write(localPath, content, &error))
            return fail("the local file cannot be replaced: " + error);
        Answer(id, TimeAnswer("DownloadTime", Clock::UnixMilliseconds()));
        return {};
    }
    // removeCloudArchive
    if (!fs::is_regular_file(copy, ec)) return fail("no cloud copy");
    fs::remove(meta, ec);
    if (!fs::remove(copy, ec) || ec) return fail("the cloud copy cannot be removed: " + ec.message());
    Answer(id, "{}");
    return {};
}
