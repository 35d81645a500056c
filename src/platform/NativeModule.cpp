#include "platform/NativeModule.h"

#include "platform/host/HostFunctions.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/MainThread.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/HostBridge.h"
#include "storage/MD5Util.h"
#include "storage/PlayerPrefsAES.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <random>

namespace {

// Changing this key would orphan ids already stored: GetDeviceID would ask the host again and
// could report a different device.
constexpr const char* UDID_KEY = "UDID";
constexpr const char* ZERO_DEVICE_ID = "00000000-0000-0000-0000-000000000000";

// The process-wide side of the bridge: the host, whether it has been looked up, and the cached
// device id. The delegate belongs to the started module.
struct Bridge {
    std::shared_ptr<HostBridge> host;
    bool lookedUp = false;
    // Empty until the lookup succeeds; GetFunc treats empty as a host without functions and
    // throws.
    std::string nativeClass;
    // Memory copy only. SetHost drops it, but a stored preference still wins on the next
    // GetDeviceID.
    std::optional<std::string> deviceID;
    // Not owned: set by Init and cleared by the destructor of that same module.
    NativeModule* current = nullptr;
    // The host was made here for want of an installed one; it follows the engine's data folder.
    bool defaultHost = false;
};

Bridge& B() {
    static Bridge bridge;
    return bridge;
}

// The engine's data folder as `DesktopHost::NormalFolder` writes it (no trailing slashes), without
// a copy: every host call asks.
std::string_view DataFolderNow() {
    std::string_view folder = Application::persistentDataPath();
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    return folder;
}

HostBridge& LookedUpHost() {
    Bridge& b = B();
    // A default host made for an earlier engine run (another data folder) is replaced like a newly
    // installed host, so nothing is written into a folder the current run does not use.
    if (b.host && b.defaultHost && static_cast<DesktopHost&>(*b.host).DataDir() != DataFolderNow())
        NativeModule::SetHost(nullptr);
    if (!b.host) {
        DesktopHost::Options options;
        options.dataDir = Application::persistentDataPath();
        options.openPages = !Application::isHeadless();
        NativeModule::SetHost(std::make_shared<DesktopHost>(options));
        b.defaultHost = true;
    }
    if (!b.lookedUp) {
        b.lookedUp = true;
        b.host->LoadAll();
        b.nativeClass = b.host->GetV(2);
        if (b.nativeClass.empty())
            Debug::LogError("[Native] the host names no bridge class: every host operation fails");
        else
            Debug::Log("[Native] host bridge: " + b.nativeClass);
    }
    return *b.host;
}

// Calls a host function; a failed name lookup or a host error is logged and gives None.
HostValue CallHost(std::string_view name, const std::vector<HostValue>& args, bool* failed = nullptr) {
    try {
        // Resolved before the call, so an unknown name or a function the host lacks throws here
        // and no host method runs.
        std::string method = NativeModule::GetFunc(name);
        return LookedUpHost().Call(method, args);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("[Native] ") + std::string(name) + " failed: " + e.what());
        // Lets the caller tell a failure from a host method that simply answers None. It is only
        // ever set to true, so the caller must start it at false.
        if (failed) *failed = true;
        return {};
    }
}

// A callback that cannot be handed to the host still gets its "no result", one frame later like
// any answer, so its caller does not wait for ever.
void NoResultNextFrame(NativeCallback cb) {
    if (cb) MainThread::Post([cb = std::move(cb)]() { cb(nullptr); });
}

// Calls `name` with `args` followed by the callback ids of `callbacks`.
void CallWithCallbacks(std::string_view name, std::vector<HostValue> args,
                       std::vector<NativeCallback> callbacks) {
    NativeDelegate* delegate = NativeModule::Delegate();
    if (!delegate) {
        Debug::LogError("[Native] " + std::string(name) + " failed: the native module is not started");
        for (auto& cb : callbacks)
            NoResultNextFrame(std::move(cb));
        return;
    }
    std::vector<int> ids;
    for (auto& cb : callbacks) {
        // Ids follow the fixed arguments in the order of `callbacks`. If ShowVideoAds gets ids 4
        // and 5, the host receives the placement, 4, 5, so 4 answers `start` and 5 answers
        // `finish`.
        ids.push_back(delegate->AddCallback(std::move(cb)));
        args.push_back(HostValue::Integer(ids.back()));
    }
    bool failed = false;
    CallHost(name, args, &failed);
    if (!failed) return;
    // Nobody will answer these ids: deliver "no result" through the delegate, which also drops them.
    std::weak_ptr<NativeDelegate> weak = delegate->weak_from_this();
    for (int id : ids) {
        // A negative id stands for no callback, like the -1 that ShowCMP sends, so there is
        // nothing to answer.
        if (id < 0) continue;
        MainThread::Post([weak, id]() {
            if (auto d = weak.lock()) d->DeliverCallback(id, "");
        });
    }
}

// None gives false without a warning, because it is also what CallHost returns after a failure it
// has already logged. Other kinds are not converted: an integer 1 is logged and counts as false.
bool BoolAnswer(std::string_view name, const HostValue& value) {
    if (value.kind() == HostValue::Kind::Boolean) return value.AsBool();
    if (!value.IsNone())
        Debug::LogWarning("[Native] " + std::string(name) + " answered " + value.Describe() +
                          ", not a boolean: false");
    return false;
}

// Follows the same rule as BoolAnswer. Empty text can therefore mean an empty answer, a wrong kind
// or a failed call, and callers cannot tell these apart.
std::string TextAnswer(std::string_view name, const HostValue& value) {
    if (value.kind() == HostValue::Kind::String) return value.Text();
    if (!value.IsNone())
        Debug::LogWarning("[Native] " + std::string(name) + " answered " + value.Describe() +
                          ", not a text: empty");
    return {};
}

std::string ReadMachineId() {
    // Tried in order; a file that is missing, unreadable or blank on its first line passes on to
    // the next.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        std::string id;
        if (in && std::getline(in, id)) {
            // Removes whitespace anywhere in the line, not just at its ends. The unsigned char
            // parameter matters: std::isspace is undefined for negative values, which a plain char
            // can hold.
            id.erase(std::remove_if(id.begin(), id.end(), [](unsigned char c) { return std::isspace(c); }),
                     id.end());
            if (!id.empty()) return id;
        }
    }
    return {};
}

} // namespace

const std::vector<std::pair<std::string_view, int>>& NativeModule::FuncIdMap() {
    return HostFunctions::Table();
}

int NativeModule::FuncId(std::string_view name) {
    return HostFunctions::Id(name);
}

std::string_view NativeModule::FuncName(int id) {
    return HostFunctions::Name(id);
}

NativeModule::NativeModule() = default;

NativeModule::~NativeModule() {
    // Clears the pointer only if it is still this module, so destroying an old module after a
    // newer one ran Init leaves the newer one in place.
    if (B().current == this) B().current = nullptr;
}

// Forgets what was derived from the previous host and leaves the new one unqueried until the next
// operation. Null is allowed: LookedUpHost then makes a default host. Only Init sends
// "setCallback" and "init", so a host installed after Init receives neither from here.
void NativeModule::SetHost(std::shared_ptr<HostBridge> host) {
    Bridge& b = B();
    b.host = std::move(host);
    b.defaultHost = false;
    b.lookedUp = false;
    b.nativeClass.clear();
    b.deviceID.reset();
}

// Can create the host and run its lookup as a side effect, just as an operation would.
HostBridge* NativeModule::Host() {
    return &LookedUpHost();
}

std::string NativeModule::GetFunc(std::string_view name) {
    int id = FuncId(name);
    if (id < 0) throw NativeException("NativeFunc " + std::string(name) + " not found in dict");
    // Must come before the nativeClass check, since the lookup inside it is what fills
    // nativeClass.
    HostBridge& host = LookedUpHost();
    if (B().nativeClass.empty()) throw NativeException("NativeFunc " + std::string(name) + " not found");
    std::string method = host.GetFunc(id);
    if (method.empty()) throw NativeException("NativeFunc " + std::string(name) + " not found");
    return method;
}

void NativeModule::Init(JsonLiteDB&, const JObjectPtr&, std::function<void()> cb) {
    nativeDelegate = NativeDelegate::Create();
    B().current = this;

    nativeDelegate->AddEvent("Config.Update", [](const JObjectPtr& payload) {
        if (Client::Ins && Client::Ins->Config)
            Client::Ins->Config->UpdateThirdConfig(payload);
        else
            Debug::LogWarning("[Native] Config.Update arrived without a client: ignored");
    });

    CallHost("setCallback", {HostValue::Callback(nativeDelegate->HostSink())});

    CallWithCallbacks("init", {}, {[cb = std::move(cb)](const JObjectPtr& result) {
                          if (!result) Debug::LogWarning("[Native] the host's start-up answer has no result");
                          JObjectPtr config = result ? result->Get("Config")->GetObject() : nullptr;
                          if (Client::Ins && Client::Ins->Config)
                              Client::Ins->Config->UpdateNativeConfig(config);
                          // The host's sign-in belongs to the login module.
                          if (OnLoginData)
                              OnLoginData(result ? result->Get("LoginData")->GetObject() : nullptr);
                          if (cb) cb();
                      }});
}

NativeDelegate* NativeModule::Delegate() {
    NativeModule* current = B().current;
    return current ? current->nativeDelegate.get() : nullptr;
}

void NativeModule::AddEvent(const std::string& evt, NativeCallback cb) {
    if (NativeDelegate* delegate = Delegate())
        delegate->AddEvent(evt, std::move(cb));
    else
        Debug::LogError("[Native] cannot listen to " + evt + ": the native module is not started");
}

std::string NativeModule::GetDeviceID() {
    Bridge& b = B();
    if (b.deviceID) return *b.deviceID;
    // An id stored by an earlier run beats the host's answer, so the device keeps its identity
    // even if the host would now report another.
    std::string stored = PlayerPrefsAES::GetString(UDID_KEY);
    if (!stored.empty()) {
        b.deviceID = stored;
        return stored;
    }
    std::string id = TextAnswer("getDeviceID", CallHost("getDeviceID", {}));
    std::erase(id, ' ');
    // Checked after the spaces are removed, so an answer of spaces alone also falls back. The
    // fallback is stored like a host id, which keeps even a random one unchanged in later runs
    // while the preference survives.
    if (id.empty() || id == ZERO_DEVICE_ID) id = EngineDeviceIdentifier();
    PlayerPrefsAES::SetString(UDID_KEY, id);
    b.deviceID = id;
    return id;
}

std::string NativeModule::GetPkgType() {
    return TextAnswer("getPkgType", CallHost("getPkgType", {}));
}

JObjectPtr NativeModule::GetDeviceInfo() {
    std::string text = TextAnswer("getDeviceInfo", CallHost("getDeviceInfo", {}));
    // A failed call arrives here as empty text, so the caller sees null for it as for other text
    // that is not an object.
    return NativeDelegate::ParseContent(text, "the device information");
}

void NativeModule::Logout() {
    CallHost("logout", {});
}

void NativeModule::Quit() {
    CallHost("quit", {});
}

// The order of the tests decides the host type: Int32 is taken out before the general number test,
// or 5 would go as the Double 5.0. Numbers that reach Double are exact for whole values only up to
// 2^53.
HostValue NativeModule::ToHostValue(const StatValue& value) {
    if (value.IsText()) return HostValue::String(value.Text());
    if (value.kind() == StatValue::Kind::Int32)
        return HostValue::Integer(static_cast<std::int32_t>(value.AsInt64()));
    if (value.kind() == StatValue::Kind::Bool) return HostValue::Boolean(value.AsBool());
    if (value.IsJsonArray()) return HostValue::JsonArray(value.ToText());
    // The number itself, not a culture-formatted text the host would have to parse back.
    if (value.IsNumber()) return HostValue::Double(value.AsDouble());
    Debug::LogWarning("[Native] reportEvent parameter " + value.ToText() + " is not a number: sent as text");
    return HostValue::String(value.ToText());
}

void NativeModule::ReportEvent(const std::string& platform, const std::string& actionId,
                               const StatMap& parameters) {
    HostMap map;
    map.capacity = static_cast<int>(parameters.size());
    for (const auto& [key, value] : parameters)
        map.Put(key, ToHostValue(value));
    CallHost("reportEvent",
             {HostValue::String(platform), HostValue::String(actionId), HostValue::Map(std::move(map))});
}

void NativeModule::OpenNativeView(const std::string& url) {
    CallHost("openWebView", {HostValue::String(url)});
}

void NativeModule::Review() {
    CallHost("review", {});
}

void NativeModule::InitAds() {
    CallHost("initAds", {});
}

bool NativeModule::IsVideoAdsReady(const std::string& placement) {
    // Asked every few seconds by an idle menu (the free coins' hint): the argument list is kept, so
    // the question allocates nothing. Main thread only, and the host answers without asking back.
    static std::vector<HostValue> args(1);
    args[0] = HostValue::String(placement);
    return BoolAnswer("isVideoAdsReady", CallHost("isVideoAdsReady", args));
}

void NativeModule::ShowVideoAds(const std::string& placement, NativeCallback start, NativeCallback finish) {
    CallWithCallbacks("showVideoAds", {HostValue::String(placement)}, {std::move(start), std::move(finish)});
}

void NativeModule::HideNativeAds() {
    CallHost("hideNativeAds", {});
}
void NativeModule::HideFloatAds() {
    CallHost("hideFloatAds", {});
}
void NativeModule::HideBoxAds() {
    CallHost("hideBoxAds", {});
}

void NativeModule::ShowNativeAds(const std::string& placement, const std::string& info) {
    CallHost("showNativeAds", {HostValue::String(placement), HostValue::String(info)});
}
void NativeModule::ShowFloatAds(const std::string& placement, const std::string& info) {
    CallHost("showFloatAds", {HostValue::String(placement), HostValue::String(info)});
}
void NativeModule::ShowBoxAds(const std::string& placement, const std::string& info) {
    CallHost("showBoxAds", {HostValue::String(placement), HostValue::String(info)});
}

void NativeModule::LocalNotification(const std::string& title, const std::string& message, std::int64_t time,
                                     bool isRepeatDay) {
    // The time needs the 64-bit Long: a 32-bit integer of milliseconds runs out after about 24.8
    // days.
    CallHost("localNotification", {HostValue::String(title), HostValue::String(message),
                                   HostValue::Long(time), HostValue::Boolean(isRepeatDay)});
}

void NativeModule::CleanNotification() {
    CallHost("cleanNotification", {});
}

void NativeModule::ConnectSNS(const std::string& snsName, NativeCallback cb) {
    CallWithCallbacks("connectSNS", {HostValue::String(snsName)}, {std::move(cb)});
}

void NativeModule::CheckCloudArchive(const std::string& fileName, NativeCallback cb) {
    CallWithCallbacks("checkCloudArchive", {HostValue::String(fileName)}, {std::move(cb)});
}
void NativeModule::UploadCloudArchive(const std::string& fileName, NativeCallback cb) {
    CallWithCallbacks("uploadCloudArchive", {HostValue::String(fileName)}, {std::move(cb)});
}
void NativeModule::DownloadCloudArchive(const std::string& fileName, NativeCallback cb) {
    CallWithCallbacks("downloadCloudArchive", {HostValue::String(fileName)}, {std::move(cb)});
}
void NativeModule::RemoveCloudArchive(const std::string& fileName, NativeCallback cb) {
    CallWithCallbacks("removeCloudArchive", {HostValue::String(fileName)}, {std::move(cb)});
}

bool NativeModule::isCanShowCMP(bool isFirst, bool isLoading) {
    return BoolAnswer("isCanShowCMP",
                      CallHost("isCanShowCMP", {HostValue::Boolean(isFirst), HostValue::Boolean(isLoading)}));
}

void NativeModule::ShowCMP(NativeCallback cb) {
    // Goes straight to CallHost with the "no callback" id, so this form also works before Init,
    // when there is no delegate to register with.
    if (!cb) {
        CallHost("showCMP", {HostValue::Integer(-1)});
        return;
    }
    CallWithCallbacks("showCMP", {}, {std::move(cb)});
}

void NativeModule::RequestTracking(NativeCallback cb) {
    if (!cb) return;
    // Unlike the host operations, this runs the callback before returning, so the caller must be
    // ready for the answer at the time of the call.
    JObjectPtr answer = JObject::New();
    answer->Add("Status", 1);
    cb(answer);
}

bool NativeModule::NeedsConsentAtStart() {
    return isCanShowCMP(true, true);
}

void NativeModule::ShowConsentAtStart(std::function<void()> done) {
    // The result is ignored, so a form that fails to open continues start-up just as a closed one
    // does.
    ShowCMP([done = std::move(done)](const JObjectPtr&) {
        if (done) done();
    });
}

std::string NativeModule::EngineDeviceIdentifier() {
    // The static runs the lambda once per process, which keeps a random id the same between calls.
    // Across runs that depends on GetDeviceID having stored it.
    static const std::string id = [] {
        std::string machine = ReadMachineId();
        // The prefix is part of the identity: changing it gives a different id to a machine that
        // has none stored yet.
        if (!machine.empty()) return MD5Util::GetMD5("tiletrio-device:" + machine);
        std::random_device rd;
        std::string hex;
        const char* digits = "0123456789abcdef";
        // Each pass adds one hex digit: a draw of 29 gives 29 % 16 = 13, which is 'd'.
        for (int i = 0; i < 32; ++i)
            hex += digits[rd() % 16];
        return hex;
    }();
    return id;
}
