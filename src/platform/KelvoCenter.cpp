#include "platform/KelvoCenter.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "platform/HttpManager.h"
#include "storage/CacheFile.h"
#include "time/SUtility.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;

constexpr const char* DIR = "kelvo/";
constexpr const char* EVENT_DIR = "kelvo/event/";
constexpr const char* PARAM_FILE = "kelvo/param";
constexpr const char* CONFIG_FILE = "kelvo/config";
constexpr const char* SESSION_FILE = "kelvo/session";
constexpr const char* PENDING_FILE = "kelvo/event/pending";

constexpr const char* KV_HB_INTERVAL = "KV_HB_INTERVAL";
constexpr const char* KV_CONFIG = "KV_CONFIG";
constexpr const char* KV_ALIVE = "KV_ALIVE";
constexpr const char* KV_SESSION_NOW = "KV_SESSION_NOW";
constexpr const char* KV_SESSION_LOG = "KV_SESSION_LOG";

struct State {
    bool valuesRead = false;
    std::string root;
    std::shared_ptr<KelvoConfig> appConfig;
    std::string curUid;
    JObjectPtr config = JObject::New();
    std::string sessionID;
    int64_t sessionStart = 0;
    int hbInterval = 0;
    bool isSendingLog = false;
    JArrayPtr logList = JArray::New();
    JArrayPtr pendingList = JArray::New();
    std::string curLogFile;
    std::string baseURL;
    Ref<KelvoCenter> object;
    // The upload driver: real time of its next attempt, and the current wait after failures.
    double nextSend = 0;
    int backoff = KelvoCenter::LOG_SEND_INTERVAL;
};

State& S() {
    static State state;
    return state;
}

int64_t Now() {
    return TimeUtil::Timestamp();
}

std::string Abs(const std::string& file) {
    return CacheFile::RootDir() + file;
}

bool Exists(const std::string& file) {
    std::error_code ec;
    return fs::is_regular_file(Abs(file), ec);
}

void Remove(const std::string& file) {
    std::error_code ec;
    fs::remove(Abs(file), ec);
    if (ec) Debug::LogError("[KelvoCenter] cannot delete " + Abs(file) + ": " + ec.message());
}

void Write(const std::string& file, const JTokenPtr& node) {
    CacheFile::Save(file, node->ToString());
}

// A file's JSON array; an empty array when it is missing or not an array (logged).
JArrayPtr ReadArray(const std::string& file) {
    auto text = CacheFile::Read(file);
    if (!text) return JArray::New();
    JArrayPtr list = JArray::OptParse(*text);
    if (!list || (list->Count() == 0 && text->find_first_not_of(" \t\r\n[]") != std::string::npos)) {
        Debug::LogError("[KelvoCenter] " + Abs(file) + " is not a JSON array of entries; read as empty");
        return JArray::New();
    }
    return list;
}

JObjectPtr ReadObject(const std::string& file) {
    auto text = CacheFile::Read(file);
    if (!text) return nullptr;
    JObjectPtr object = JObject::OptParse(*text, nullptr);
    if (!object) Debug::LogError("[KelvoCenter] " + Abs(file) + " is not a JSON object; ignored");
    return object;
}

std::string LogFile(int64_t id) {
    return std::string(EVENT_DIR) + std::to_string(id);
}

// A new GUID as 32 lower-case hexadecimal digits.
std::string NewGuid() {
    static std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id(32, '0');
    for (char& c : id)
        c = "0123456789abcdef"[digit(device)];
    id[12] = '4';
    id[16] = "89ab"[digit(device) & 3];
    return id;
}

JObjectPtr OpenEntry() {
    State& s = S();
    JObjectPtr entry = JObject::New();
    entry->Add("type", "open");
    entry->Add("sid", s.sessionID);
    entry->Add("time", s.sessionStart);
    if (!s.curUid.empty()) entry->Add("uid", s.curUid);
    return entry;
}

JObjectPtr CloseEntry(int64_t time) {
    JObjectPtr entry = JObject::New();
    entry->Add("type", "close");
    entry->Add("sid", S().sessionID);
    entry->Add("time", time);
    return entry;
}

void WriteSession(const std::string& id, int64_t start, int64_t last) {
    JObjectPtr session = JObject::New();
    session->Add("se", id);
    session->Add("start", start);
    session->Add("last", last);
    Write(SESSION_FILE, session);
}

void UpgradeFromOldVersion() {
    if (PlayerPrefs::HasKey(KV_HB_INTERVAL)) {
        JObjectPtr param = JObject::New();
        param->Add("hbInterval", PlayerPrefs::GetInt(KV_HB_INTERVAL, 0));
        Write(PARAM_FILE, param);
        PlayerPrefs::DeleteKey(KV_HB_INTERVAL);
    }
    if (PlayerPrefs::HasKey(KV_CONFIG)) {
        CacheFile::Save(CONFIG_FILE, PlayerPrefs::GetString(KV_CONFIG));
        PlayerPrefs::DeleteKey(KV_CONFIG);
    }
    int64_t alive = 0;
    if (PlayerPrefs::HasKey(KV_ALIVE)) {
        try {
            alive = std::stoll(PlayerPrefs::GetString(KV_ALIVE));
        } catch (const std::exception&) {
            alive = 0;
        }
        PlayerPrefs::DeleteKey(KV_ALIVE);
    }
    if (PlayerPrefs::HasKey(KV_SESSION_NOW)) {
        const std::string now = PlayerPrefs::GetString(KV_SESSION_NOW);
        PlayerPrefs::DeleteKey(KV_SESSION_NOW);
        const auto comma = now.find(',');
        if (comma != std::string::npos) {
            const std::string id = now.substr(0, comma);
            int64_t start = 0;
            try {
                size_t used = 0;
                start = std::stoll(now.substr(comma + 1), &used);
                if (used != now.size() - comma - 1) start = 0;
            } catch (const std::exception&) {
                start = 0;
            }
            if (start > 0 && !id.empty() && alive >= start) WriteSession(id, start, alive);
        }
    }
    if (PlayerPrefs::HasKey(KV_SESSION_LOG)) {
        CacheFile::Save(KelvoCenter::GetNextLogFileName(), PlayerPrefs::GetString(KV_SESSION_LOG));
        PlayerPrefs::DeleteKey(KV_SESSION_LOG);
    }
}

void ReadValues() {
    State& s = S();
    std::error_code ec;
    // A run that leaves the data folder as it found it (CacheFile::HoldAll) makes no folder either.
    if (!CacheFile::IsHeld(EVENT_DIR)) fs::create_directories(Abs(EVENT_DIR), ec);
    if (ec) Debug::LogError("[KelvoCenter] cannot create " + Abs(EVENT_DIR) + ": " + ec.message());
    UpgradeFromOldVersion();
    if (JObjectPtr param = ReadObject(PARAM_FILE)) s.hbInterval = param->Get("hbInterval")->OptInt(0);
    JObjectPtr config = ReadObject(CONFIG_FILE);
    s.config = config ? config : JObject::New();
    auto ids = KelvoCenter::GetLogFileIdList();
    s.logList = JArray::New();
    if (!ids.empty()) {
        std::string newest = LogFile(ids.back());
        JArrayPtr list = ReadArray(newest);
        if (list->Count() < KelvoCenter::LOG_BATCH_LIMIT) {
            s.logList = list;
            s.curLogFile = newest;
        } else {
            s.curLogFile = KelvoCenter::GetNextLogFileName();
        }
    } else {
        s.curLogFile = KelvoCenter::GetNextLogFileName();
    }
    if (Exists(PENDING_FILE)) {
        s.pendingList = ReadArray(PENDING_FILE);
        KelvoCenter::MergePendingLog();
    }
}

void StoreAlive() {
    PlayerPrefs::SetString(KV_ALIVE, std::to_string(Now()));
}

bool HasOpenEntry(const JArrayPtr& batch) {
    for (const auto& entry : *batch)
        if (entry->Get("type")->OptString() == "open") return true;
    return false;
}

// Raw DEFLATE (RFC 1951, no zlib header or trailer).
std::string Deflate(const std::string& text) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

} // namespace

void KelvoCenter::ResetForTests() {
    State& s = S();
    if (s.object) Object::Destroy(s.object->gameObject());
    s = State();
}

std::string KelvoCenter::BaseURL() {
    return S().baseURL;
}

void KelvoCenter::SetBaseURL(std::string url) {
    S().baseURL = std::move(url);
}

const std::string& KelvoCenter::CurUid() {
    return S().curUid;
}
JObjectPtr KelvoCenter::Config() {
    return S().config;
}
const std::string& KelvoCenter::SessionID() {
    return S().sessionID;
}
int64_t KelvoCenter::SessionStart() {
    return S().sessionStart;
}
int KelvoCenter::HbInterval() {
    return S().hbInterval;
}
bool KelvoCenter::IsSendingLog() {
    return S().isSendingLog;
}
const std::string& KelvoCenter::CurLogFile() {
    return S().curLogFile;
}
JArrayPtr KelvoCenter::LogList() {
    return S().logList;
}
JArrayPtr KelvoCenter::PendingList() {
    return S().pendingList;
}

void KelvoCenter::Init(std::shared_ptr<KelvoConfig> config) {
    State& s = S();
    // Another data folder (a new engine run in the same process, as tests and tools make) starts
    // from that folder's files, as a new process would.
    if (s.valuesRead && s.root != CacheFile::RootDir()) ResetForTests();
    if (!s.valuesRead) {
        s.valuesRead = true;
        s.root = CacheFile::RootDir();
        ReadValues();
    }
    s.appConfig = std::move(config);
    ClientConfig::ServiceURLs = [] { return std::make_pair(CheckUpdateURL(), FeedBackURL()); };

    int64_t last = 0;
    if (JObjectPtr session = ReadObject(SESSION_FILE)) {
        s.sessionID = session->Get("se")->OptString();
        s.sessionStart = session->Get("start")->OptLong(0);
        last = session->Get("last")->OptLong(0);
    }
    const int64_t now = Now();
    if (s.sessionID.empty() || last < s.sessionStart || now < last) {
        NewSession();
    } else if (now - last > SESSION_INTERVAL) {
        AddLog(CloseEntry(last));
        NewSession();
    }

    if (!s.object) {
        GameObject* go = GameObject::Create("KelvoCenter");
        Object::DontDestroyOnLoad(go);
        s.object = go->AddComponent<KelvoCenter>();
        // The first upload waits one interval: start-up's own entries go in one batch.
        s.nextSend = Time::realtimeSinceStartup() + LOG_SEND_INTERVAL;
    }
    if (KelvoConfigNotice::OnConfigInited) KelvoConfigNotice::OnConfigInited(s.config);
}

void KelvoCenter::NewSession() {
    State& s = S();
    s.sessionID = NewGuid();
    s.sessionStart = Now();
    WriteSession(s.sessionID, s.sessionStart, s.sessionStart);
    AddLog(OpenEntry());
}

void KelvoCenter::SetAccount(const std::string& uid, const std::string& name) {
    State& s = S();
    if (uid == s.curUid) return;
    if (!s.curUid.empty()) {
        AddLog(CloseEntry(Now()));
        NewSession();
    }
    s.curUid = uid;
    JObjectPtr entry = JObject::New();
    entry->Add("type", "login");
    entry->Add("time", Now());
    entry->Add("sid", s.sessionID);
    entry->Add("uid", uid);
    entry->Add("name", name);
    AddLog(entry);
}

void KelvoCenter::AddLog(const JObjectPtr& entry) {
    State& s = S();
    if (s.isSendingLog) {
        s.pendingList->Add(entry);
        Write(PENDING_FILE, s.pendingList);
        return;
    }
    CheckLogFull();
    s.logList->Add(entry);
    Write(s.curLogFile, s.logList);
}

void KelvoCenter::CheckLogFull() {
    State& s = S();
    if (s.logList->Count() < LOG_BATCH_LIMIT) return;
    const int64_t now = Now();
    auto ids = GetLogFileIdList();
    // Older files than the current one: those past the age limit go, and beyond the file limit the
    // oldest go too, so a service that never answers cannot fill the disk.
    std::vector<int64_t> older;
    for (int64_t id : ids) {
        if (LogFile(id) == s.curLogFile) break;
        older.push_back(id);
    }
    const size_t excess =
        ids.size() >= static_cast<size_t>(LOG_MAX_FILES) ? ids.size() - LOG_MAX_FILES + 1 : 0;
    for (size_t i = 0; i < older.size(); ++i) {
        if (now - older[i] >= LOG_MAX_AGE || i < excess) {
            Debug::LogWarning("[KelvoCenter] dropping the unsent log file " + Abs(LogFile(older[i])));
            Remove(LogFile(older[i]));
        }
    }
    s.curLogFile = GetNextLogFileName();
    s.logList = JArray::New();
}

void KelvoCenter::MergePendingLog() {
    State& s = S();
    if (s.pendingList->Count() == 0) return;
    CheckLogFull();
    for (const auto& entry : *s.pendingList)
        s.logList->Add(entry);
    s.pendingList = JArray::New();
    Write(s.curLogFile, s.logList);
    if (Exists(PENDING_FILE)) Remove(PENDING_FILE);
    CheckLogFull();
}

std::vector<int64_t> KelvoCenter::GetLogFileIdList() {
    std::vector<int64_t> ids;
    std::error_code ec;
    for (fs::directory_iterator it(Abs(EVENT_DIR), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.size() > 18 ||
            !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        ids.push_back(std::stoll(name));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string KelvoCenter::GetNextLogFileName() {
    // Never below an existing file: the numbers' order is the files' order even when the clock
    // went back or the name of an uploaded file would come free again.
    auto ids = GetLogFileIdList();
    int64_t id = ids.empty() ? Now() : std::max(Now(), ids.back() + 1);
    while (Exists(LogFile(id)))
        ++id;
    return LogFile(id);
}

void KelvoCenter::SaveParam() {
    JObjectPtr param = JObject::New();
    param->Add("hbInterval", S().hbInterval);
    Write(PARAM_FILE, param);
}

bool KelvoCenter::SendLogs() {
    State& s = S();
    if (s.isSendingLog) return false;
    auto ids = GetLogFileIdList();
    if (ids.empty()) return false;
    s.isSendingLog = true;
    const std::string sent = LogFile(ids.front());
    JArrayPtr all = ReadArray(sent);
    JArrayPtr batch = JArray::New();
    JArrayPtr rest = JArray::New();
    for (int i = 0; i < all->Count(); ++i)
        (i < LOG_BATCH_LIMIT ? batch : rest)->Add(all->Get(i));

    JObjectPtr body = JObject::New();
    body->Add("logs", batch);
    body->Add("time", Now());
    if (HasOpenEntry(batch)) {
        const std::string appId = s.appConfig ? s.appConfig->AppID() : std::string();
        if (appId.empty()) {
            Debug::LogError("[KelvoCenter] Report failed: AppID is null");
            s.isSendingLog = false;
            return false;
        }
        body->Add("appId", appId);
        body->Add("pkgType", s.appConfig->PkgType());
        body->Add("pkgVersion", s.appConfig->PkgVersion());
        body->Add("udid", s.appConfig->UDID());
        JObjectPtr info = s.appConfig->DeviceInfo();
        body->Add("info", info ? JToken::Create(info) : JToken::Create(nullptr));
    }

    RequestAPI("Report.Upload", body,
               [sent, rest](const std::optional<std::string>& netErr, const std::optional<std::string>& err,
                            const JTokenPtr& result) {
                   State& s = S();
                   if (netErr) {
                       Debug::LogError("[KelvoCenter] Report failed: " + *netErr);
                       MergePendingLog();
                       s.isSendingLog = false;
                       s.nextSend = Time::realtimeSinceStartup() + s.backoff;
                       s.backoff = std::min(s.backoff * 2, LOG_SEND_MAX_BACKOFF);
                       return;
                   }
                   if (err) Debug::LogError("[KelvoCenter] Report error: " + *err);
                   const bool current = sent == s.curLogFile;
                   if (rest->Count() == 0) {
                       Remove(sent);
                       if (current) {
                           s.logList = JArray::New();
                           s.curLogFile = GetNextLogFileName();
                       }
                   } else {
                       Write(sent, rest);
                       if (current) s.logList = rest;
                   }
                   MergePendingLog();
                   s.isSendingLog = false;
                   s.backoff = LOG_SEND_INTERVAL;
                   if (result && result->IsObject()) {
                       const int hb = result->Get("hbTime")->OptInt(0);
                       if (hb != s.hbInterval) {
                           s.hbInterval = hb;
                           SaveParam();
                       }
                       JTokenPtr config = result->Get("config");
                       if (config->IsObject()) {
                           s.config = config->AsObject();
                           Write(CONFIG_FILE, s.config);
                       }
                       if (KelvoConfigNotice::OnConfigInited) KelvoConfigNotice::OnConfigInited(s.config);
                   }
               });
    return true;
}

void KelvoCenter::RequestAPI(const std::string& action, const JObjectPtr& payload, ApiCallback callback) {
    const std::string base = BaseURL();
    if (base.empty()) {
        if (callback) callback(std::string("no log service address is set"), std::nullopt, nullptr);
        return;
    }
    std::string path = action;
    for (char& c : path)
        c = c == '.' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    JObjectPtr wrapped = JObject::New();
    wrapped->Add("P", payload ? JTokenPtr(payload) : JToken::Create(nullptr));
    HttpManager::Ins().PostRaw(
        base + "/api/" + path, {{"Content-Type", "application/json"}, {"Content-Encoding", "deflate"}},
        Deflate(wrapped->ToString()),
        [callback = std::move(callback)](const std::optional<std::string>& error,
                                         const HttpResponse& response) {
            if (!callback) return;
            if (error) {
                callback(error, std::nullopt, nullptr);
                return;
            }
            JObjectPtr answer;
            try {
                answer = JObject::OptParse(response.body, nullptr);
            } catch (const std::exception& e) {
                // A reading failure ends the request like a transport error, so no caller's flag
                // stays set.
                Debug::LogError(std::string("[KelvoCenter] reading the answer failed: ") + e.what());
                callback(std::string(e.what()), std::nullopt, nullptr);
                return;
            }
            if (!answer) {
                callback(std::nullopt, std::string("Response format error!"), nullptr);
                return;
            }
            if (const std::string* e = answer->Get("E")->GetString()) {
                callback(std::nullopt, *e, nullptr);
                return;
            }
            callback(std::nullopt, std::nullopt, answer->Get("P"));
        },
        REQUEST_TIME_OUT);
}

void KelvoCenter::CheckFeedbackRedPoint(const std::string&, std::function<void(bool)> callback) {
    State& s = S();
    JObjectPtr payload = JObject::New();
    payload->Add("appId", s.appConfig ? s.appConfig->AppID() : std::string());
    payload->Add("udid", s.appConfig ? s.appConfig->UDID() : std::string());
    payload->Add("uid", s.curUid);
    RequestAPI("Feedback.RedPoint", payload,
               [callback = std::move(callback)](const std::optional<std::string>&,
                                                const std::optional<std::string>&, const JTokenPtr& result) {
                   if (callback) callback(result && result->Is(JType::Bool) && result->OptBool(false));
               });
}

std::string KelvoCenter::CheckUpdateURL() {
    return BaseURL() + "/api/update/check";
}

std::string KelvoCenter::FeedBackURL() {
    State& s = S();
    if (!s.appConfig) return BaseURL() + "/feedback?uid=" + s.curUid;
    return BaseURL() + "/feedback?appId=" + s.appConfig->AppID() + "&udid=" + s.appConfig->UDID() +
           "&uid=" + s.curUid;
}

void KelvoCenter::Update() {
    // The upload driver: one batch every LOG_SEND_INTERVAL seconds of real time while the service
    // answers; after a failed attempt the wait doubles up to LOG_SEND_MAX_BACKOFF.
    State& s = S();
    if (s.baseURL.empty() || s.isSendingLog) return;
    const double now = Time::realtimeSinceStartup();
    if (now < s.nextSend) return;
    // A failed answer moves nextSend further out from its callback.
    s.nextSend = now + LOG_SEND_INTERVAL;
    if (GetLogFileIdList().empty()) return;
    if (!SendLogs()) {
        // Not started (no application id): wait longer each time instead of logging every interval.
        s.nextSend = now + s.backoff;
        s.backoff = std::min(s.backoff * 2, LOG_SEND_MAX_BACKOFF);
    }
}

void KelvoCenter::OnApplicationPause(bool paused) {
    if (paused)
        StoreAlive();
    else if (S().appConfig)
        Init(S().appConfig);
}

void KelvoCenter::OnApplicationQuit() {
    StoreAlive();
}

void KelvoCenter::OnDestroy() {
    StoreAlive();
}
