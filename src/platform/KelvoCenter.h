#pragma once
// The maker's log service: play sessions (opened, closed, account logged in) recorded as log entries
// in files under "kelvo/" in the data folder, uploaded in batches of at most 50, and the service's
// configuration kept on disk and handed to the client configuration (KelvoConfigNotice).
//
// Files (JSON text): "kelvo/param" {"hbInterval"}, "kelvo/config" (the service configuration),
// "kelvo/session" {"se", "start", "last"}, "kelvo/event/<unix second>" (a log file: an array of
// entries), "kelvo/event/pending" (entries added while an upload runs). Every file is replaced
// atomically, so an entry is in a log file, in the pending file or in the upload that the service
// confirmed; a crash loses none of them.
//
// Times are whole Unix seconds. State is process-wide; a persistent object "KelvoCenter" receives
// the application's pause and quit and drives the uploads. Main thread only.
#include "config/ClientConfig.h"
#include "engine/MonoBehaviour.h"
#include "json/JToken.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the log service reads of the application; the analytics module supplies it.
class KelvoConfig {
  public:
    virtual ~KelvoConfig() = default;
    virtual std::string AppID() const = 0;
    virtual std::string UDID() const = 0;
    virtual std::string PkgType() const = 0;
    virtual std::string PkgVersion() const = 0;
    virtual JObjectPtr DeviceInfo() const = 0;
};

class KelvoCenter : public MonoBehaviour {
  public:
    // A return from the background later than this after the session's last time opens a new one.
    static constexpr int64_t SESSION_INTERVAL = 30;
    // Entries per log file and per upload.
    static constexpr int LOG_BATCH_LIMIT = 50;
    // Seconds between two upload attempts of the driver while the service answers.
    static constexpr int LOG_SEND_INTERVAL = 5;
    // The longest wait of the driver after failed uploads, seconds (it doubles from the interval).
    static constexpr int LOG_SEND_MAX_BACKOFF = 300;
    // Log files older than this (seconds; 14 days) are deleted when a file fills up.
    static constexpr int64_t LOG_MAX_AGE = 1209600;
    // At most this many log files are kept while the service cannot be reached; the oldest go first.
    static constexpr int LOG_MAX_FILES = 200;
    // Seconds a service request may take.
    static constexpr float REQUEST_TIME_OUT = 20;

    using ApiCallback = std::function<void(const std::optional<std::string>& netErr,
                                           const std::optional<std::string>& err, const JTokenPtr& result)>;

    // Starts (first call in a process: reads the files, moves the old preference keys) or resumes the
    // session, and hands the configuration to KelvoConfigNotice.
    static void Init(std::shared_ptr<KelvoConfig> config);
    static void SetAccount(const std::string& uid, const std::string& name);
    static void SetValid() {}
    static void NewSession();
    static void AddLog(const JObjectPtr& entry);
    static void CheckLogFull();
    static void MergePendingLog();
    // Starts an upload of the oldest log file; false when one runs, there is nothing to send or the
    // application id is missing.
    static bool SendLogs();
    static void SaveParam();
    // POSTs {"P": payload} as raw DEFLATE to the service's "/api/<action lower-cased, '.' as '/'>".
    static void RequestAPI(const std::string& action, const JObjectPtr& payload, ApiCallback callback);
    static void CheckFeedbackRedPoint(const std::string& uid, std::function<void(bool)> callback);
    static std::vector<int64_t> GetLogFileIdList();
    // Relative to the data folder ("kelvo/event/<n>").
    static std::string GetNextLogFileName();

    static std::string CheckUpdateURL();
    static std::string FeedBackURL();
    // The service's base address (ClientConfig::LogServiceURL); empty: nothing is sent.
    static std::string BaseURL();
    static void SetBaseURL(std::string url);

    static const std::string& CurUid();
    static JObjectPtr Config();
    static const std::string& SessionID();
    static int64_t SessionStart();
    static int HbInterval();
    static bool IsSendingLog();
    static const std::string& CurLogFile();
    static JArrayPtr LogList();
    static JArrayPtr PendingList();

    // Forgets the process-wide state (as a new process would start), for tests.
    static void ResetForTests();

  protected:
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
};
