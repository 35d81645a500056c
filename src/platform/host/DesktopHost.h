#pragma once
// The host of the desktop build: what the phone's host application does, answered on a desktop.
//
// Supports: configuration at start (the object in "HostConfig.json" in the data folder, when there
// is one), a device id hashed from the system's machine id, package type "desktop", device
// information, rewarded videos (ready unless HostConfig.json sets "desktopVideosReady" false; one at
// a time, shown through `Video` while the screens have registered a view; the finish answer
// {"Status": true} comes after `videoSeconds` of real time, {"Status": false} when the player closes
// it before then or asks for a second video while one plays), analytics events appended as JSON lines to
// "analytics.jsonl", a local "cloud" folder for the cloud archive calls, the consent form (never needed;
// showing it closes at once), the store page of the rating flow (the project page `projectPage`, opened like
// any web page), local notifications (DesktopNotifier: shown when due while the game runs, through
// the desktop's notification service or the log), web pages (http and https only, opened with xdg-open when
// `openPages`, else logged), quit.
// Social sign-in is a local account kept in "account.json" (signing out forgets it); a cloud copy
// that is not a save document is never downloaded over the local save.
// The box, float and native ad slots are drawn through `AdAreas` (a framed panel) when the screens
// registered a view. Answers go through the callback
// object; they reach the game one frame later like any host's.
// Depends on: the engine (data folder, real time, main-thread posts), POSIX spawn for xdg-open.
#include "platform/host/HostBridge.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class DesktopHost : public HostBridge {
  public:
    struct Options {
        // Empty: the engine's persistent data folder.
        std::string dataDir;
        // Open web pages with xdg-open; false: only log them (headless runs, tests).
        bool openPages = true;
        // What the store page is on the desktop: the project's page, opened in the browser.
        std::string projectPage = "https://tiletrio.example.org/";
        // Real seconds between a video's start and its finish answer.
        double videoSeconds = 3.0;
        // Where the system's machine id is read from.
        std::string machineIdPath = "/etc/machine-id";
    };

    // The screens' picture of the substitute video. Show gets the video's length in real seconds
    // and `close`, which ends it at once as not watched (calling it again, or after the end, does
    // nothing); Hide takes the picture away when the video ends either way. Empty functions: the
    // video only takes its time (tests, tools).
    struct VideoView {
        std::function<void(double seconds, std::function<void()> close)> Show;
        std::function<void()> Hide;
    };
    static inline VideoView Video;

    // The screens' picture of the box, float and native ad slots: Show gets the kind ("Box",
    // "Float", "Native") and the area as fractions of the screen (left, distance of the top edge
    // from the screen's top, width, height); Hide takes that kind's area away. Empty: only logged.
    struct AdAreaView {
        std::function<void(const std::string& kind, float left, float top, float width, float height)> Show;
        std::function<void(const std::string& kind)> Hide;
    };
    static inline AdAreaView AdAreas;
    // Reads "left|top|width|height" (each a number in 0..1, the area inside the screen); false for
    // anything else.
    static bool ParseAdArea(std::string_view info, float (&area)[4]);

    explicit DesktopHost(Options options);
    ~DesktopHost() override;

    void LoadAll() override;
    std::string GetV(int key) override;
    std::string GetFunc(int funcId) override;
    HostValue Call(const std::string& method, const std::vector<HostValue>& args) override;

    // http:// or https:// followed by a host, no spaces or control characters.
    static bool IsWebAddress(std::string_view url);
    // A cloud copy's name: 1 to 64 of letters, digits, '_', '-', '.', not starting with '.'.
    static bool IsCloudFileName(std::string_view name);

    // The data folder without trailing slashes.
    const std::string& DataDir() const { return dataDir; }
    static std::string NormalFolder(std::string folder);
    std::string CloudFolder() const { return dataDir + "/cloud"; }
    std::string AnalyticsFile() const { return dataDir + "/analytics.jsonl"; }
    // The local account of the desktop's sign-in: {"UID": 32 hexadecimal digits}.
    std::string AccountFile() const { return dataDir + "/account.json"; }

    // Videos started and not yet answered (0 or 1).
    int PendingVideos() const;

  private:
    struct State;

    HostValue Init(int id);
    HostValue DeviceID();
    HostValue DeviceInfo();
    HostValue ReportEvent(const std::vector<HostValue>& args);
    HostValue ShowVideo(const std::vector<HostValue>& args);
    void InstallFrameHooks();
    HostValue OpenWebView(const std::string& url);
    HostValue Cloud(std::string_view function, const std::vector<HostValue>& args);
    HostValue ConnectSNS(int id);
    void Answer(int id, const std::string& content);

    Options options;
    std::string dataDir;
    std::shared_ptr<State> state;
};
