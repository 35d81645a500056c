#include "core/Client.h"
#include "storage/SavedNumber.h"

#include "core/AsyncExt.h"
#include "core/EventModule.h"
#include "core/Notices.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/audio/Audio.h"
#include "features/ActivityModule.h"
#include "features/DailyChallengeModule.h"
#include "features/DailySignModule.h"
#include "features/LuckyTurnModule.h"
#include "features/WallPaperModule.h"
#include "platform/AdsModule.h"
#include "platform/AnalytcsModule.h"
#include "platform/LoginModule.h"
#include "platform/NativeBackPress.h"
#include "platform/NativeModule.h"
#include "platform/NotificationModule.h"
#include "platform/PurchaseModule.h"
#include "platform/WordFilterModule.h"
#include "platform/host/SandboxStore.h"
#include "play/LevelModule.h"
#include "play/PlayStatsModule.h"
#include "progress/BagModule.h"
#include "progress/GameModule.h"
#include "progress/ItemModule.h"
#include "progress/PlayerModule.h"
#include "storage/CacheFile.h"
#include "tables/JsonLiteDB.h"
#include "tables/TableSchema.h"
#include "tables/UResources.h"
#include "time/SUtility.h"

#include <cxxabi.h>
#include <filesystem>
#include <map>
#include <typeinfo>
#include <utility>

namespace {

std::string ModuleName(const BaseModule& module) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(module).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(module).name();
    std::free(demangled);
    return name;
}

// The name a damaged save is kept under beside the save file: "SaveData.corrupt-<unix seconds>",
// with "-<n>" added when that name is taken. Relative to the data folder.
std::string AsideName() {
    namespace fs = std::filesystem;
    const std::string base =
        std::string(Client::SAVE_FILE) + ".corrupt-" + std::to_string(TimeUtil::Timestamp());
    std::string aside = base;
    std::error_code ec;
    for (int n = 1; fs::exists(CacheFile::RootDir() + aside, ec); ++n)
        aside = base + "-" + std::to_string(n);
    return aside;
}

// Keeps a save document that cannot be read beside the save file instead of overwriting it with the
// next save. When it cannot be moved, the save file is held: nothing is saved over it this session.
void MoveCorruptSaveAside(const std::string& problem) {
    const std::string path = CacheFile::RootDir() + Client::SAVE_FILE;
    if (CacheFile::IsHeld(Client::SAVE_FILE)) {
        // Held (a read-only save, a run that leaves the folder as it found it): never saved over, so
        // it stays where it is.
        Debug::LogError("Save file " + path + " is damaged (" + problem +
                        "); it is left as it is and the game starts from an empty document");
        return;
    }
    const std::string aside = CacheFile::RootDir() + AsideName();
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec)
        CacheFile::Hold(Client::SAVE_FILE, "is damaged (" + problem + ") and could not be moved aside (" +
                                               ec.message() + "); the game starts from an empty document");
    else
        Debug::LogError("Save file " + path + " is damaged (" + problem + "); kept as " + aside +
                        ", starting from an empty document");
}

} // namespace

Client* Client::Create() {
    // Reading the configuration first: a build resource that cannot be read stops creation before
    // any object exists.
    std::unique_ptr<ClientConfig> config = ClientConfig::Load();
    if (Client* previous = Ins.Get()) Object::Destroy(previous->gameObject());
    GameObject* go = GameObject::Create("Client");
    Object::DontDestroyOnLoad(go);
    Client* client = go->AddComponent<Client>();
    go->AddComponent<NativeBackPress>();
    client->Config = std::move(config);
    Ins = client;
    return client;
}

bool Client::IsInited() {
    return Ins && Ins->Inited;
}

Client::Client() = default;
Client::~Client() = default;

void Client::Awake() {
    Utility::Modules = this;
    Ref<Client> self(this);
    SavedReader::KeepAside = [self](const std::string& problem) {
        if (self) self->KeepDamagedSaveAside(problem);
    };
}

void Client::OnDestroy() {
    if (Utility::Modules == this) Utility::Modules = nullptr;
    SavedReader::KeepAside = nullptr;
}

void Client::UpdateModules(float deltaTime) {
    for (auto& module : modList)
        module->Update(deltaTime);
}

const LevelCounters* Client::LevelReads() const {
    return Level;
}

bool Client::DeliverChristmasPackage() {
    if (!Activity) return false;
    Activity->OnPackageBought();
    return true;
}

void Client::AddModules() {
    if (modulesAdded) return;
    modulesAdded = true;
    // The order is the order of Init, Ready, Destroy and of the members of the save document.
    Native = AddModule(std::make_unique<NativeModule>());
    Event = AddModule(std::make_unique<EventModule>());
    Ads = AddModule(std::make_unique<AdsModule>());
    Analytcs = AddModule(std::make_unique<AnalytcsModule>());
    Login = AddModule(std::make_unique<LoginModule>());
    // Before the game state: its daily check at start-up reaches the wheel's counters.
    LuckyTurn = AddModule(std::make_unique<LuckyTurnModule>());
    Game = AddModule(std::make_unique<GameModule>());
    Notification = AddModule(std::make_unique<NotificationModule>());
    WordFilter = AddModule(std::make_unique<WordFilterModule>());
    Player = AddModule(std::make_unique<PlayerModule>());
    Level = AddModule(std::make_unique<LevelModule>());
    Sign = AddModule(std::make_unique<DailySignModule>());
    Item = AddModule(std::make_unique<ItemModule>());
    Bag = AddModule(std::make_unique<BagModule>());
    WallPaper = AddModule(std::make_unique<WallPaperModule>());
    DailyChallenge = AddModule(std::make_unique<DailyChallengeModule>());
    Activity = AddModule(std::make_unique<ActivityModule>());
    // The purchase layer saves nothing in the document and delivers after every module is ready.
    Purchase = AddModule(std::make_unique<PurchaseModule>());
    // The record of play: a member of its own after the game's, which builds without it carry.
    PlayStats = AddModule(std::make_unique<PlayStatsModule>());
}

void Client::Init(std::function<void(const std::optional<std::string>&)> onDone) {
    Debug::Log("客户端开始初始化");
    AddModules();
    if (!Inited) StartCoroutine(StartUp(std::move(onDone)));
}

namespace {

// The keys a save text repeats (the document keeps the later value), for the log.
struct RepeatedSaveKeys : JRepeatedKeyWatch {
    struct Repeat {
        const JObject* object;
        std::string line;
    };
    void Repeated(const JObject& object, std::string_view key, const JToken& earlier,
                  const JToken& later) override {
        repeats.push_back(
            {&object, (object.Name().empty() ? std::string("the document") : "\"" + object.Name() + "\"") +
                          " repeats the key \"" + std::string(key) +
                          "\": " + earlier.ToString().substr(0, 80) + " is dropped, " +
                          later.ToString().substr(0, 80) + " is read"});
    }
    // Each repeat's line, logged for the entry (top-level member) of `doc` that holds its object; a
    // repeat in the document itself or in a value that was dropped counts for the document.
    void Log(const JObjectPtr& doc, const std::string& path) const {
        if (repeats.empty()) return;
        std::map<const JToken*, std::string> entryOf;
        for (const auto& [key, value] : *doc) {
            std::vector<const JToken*> pending{value.Get()};
            while (!pending.empty()) {
                const JToken* node = pending.back();
                pending.pop_back();
                if (node->IsObject()) {
                    entryOf.emplace(node, key);
                    for (const JMember& member : *static_cast<const JObject*>(node))
                        pending.push_back(member.value.Get());
                } else if (node->IsArray()) {
                    for (const JTokenPtr& element : *static_cast<const JArray*>(node))
                        pending.push_back(element.Get());
                }
            }
        }
        for (const Repeat& r : repeats) {
            const auto it = entryOf.find(r.object);
            SavedLines::Log(it == entryOf.end() ? std::string_view() : std::string_view(it->second),
                            "Save file " + path + ": " + r.line);
        }
    }
    std::vector<Repeat> repeats;
};

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

} // namespace

JObjectPtr Client::ReadSaveDocument() {
    std::string& text = saveText;
    carriedMembers.clear();
    readLines.reset(); // one at a time: the new one would otherwise sit inside the old
    readLines = std::make_unique<SavedLines>("Save file " + CacheFile::RootDir() + SAVE_FILE);
    if (!CacheFile::Read(SAVE_FILE, text)) {
        // A file that exists but cannot be read is held by CacheFile: the player is told at once that
        // this session keeps nothing.
        if (CacheFile::IsHeld(SAVE_FILE)) WarnSaveFailed(CacheFile::RootDir() + SAVE_FILE);
        return JObject::New();
    }
    // A byte-order mark (editors on some systems write one) is no damage.
    std::string_view body = text;
    if (body.substr(0, UTF8_BOM.size()) == UTF8_BOM) body.remove_prefix(UTF8_BOM.size());
    const std::string path = CacheFile::RootDir() + SAVE_FILE;
    try {
        RepeatedSaveKeys repeats;
        JObjectPtr doc = JObject::Parse(body);
        if (doc) {
            repeats.Log(doc, path);
            if (!repeats.repeats.empty()) KeepDamagedSaveAside("keys are repeated");
            std::set<std::string> read;
            for (const auto& module : modList)
                read.insert(module->ToJsonKey());
            // A member of a saving module that is no object loses that module's state at the next
            // save: the whole file is kept aside first.
            for (const auto& module : modList) {
                const std::string key = module->ToJsonKey();
                const JToken* member = key.empty() ? nullptr : doc->TryGet(key);
                if (member && !member->IsNone() && !member->IsObject())
                    KeepDamagedSaveAside("member \"" + key + "\" is " + member->ToString().substr(0, 40) +
                                         ", not an object");
            }
            for (const auto& [key, value] : *doc)
                if (!read.count(key)) carriedMembers.emplace_back(key, value);
            if (CacheFile::IsHeld(SAVE_FILE)) WarnSaveFailed(path);
            return doc;
        }
        MoveCorruptSaveAside(text.empty() ? "the file is empty" : "the text is not a JSON object");
    } catch (const JsonException& e) {
        MoveCorruptSaveAside(e.Offset() == JsonException::NO_OFFSET
                                 ? std::string(e.what())
                                 : JsonLineColumn(text, e.Offset() + (text.size() - body.size())) + ": " +
                                       e.what());
    }
    if (CacheFile::IsHeld(SAVE_FILE)) WarnSaveFailed(path);
    return JObject::New();
}

void Client::KeepDamagedSaveAside(const std::string& problem) {
    if (keptAside) return;
    keptAside = true;
    const std::string path = CacheFile::RootDir() + SAVE_FILE;
    const std::string aside = AsideName();
    if (CacheFile::Save(aside, saveText)) {
        Debug::LogError("Save file " + path + ": " + problem + "; the whole file is kept as " +
                        CacheFile::RootDir() + aside);
        return;
    }
    CacheFile::Hold(SAVE_FILE,
                    "has a damaged member (" + problem + ") and no copy of it could be kept aside");
    WarnSaveFailed(path);
}

void Client::WarnSaveFailed(const std::string& path) {
    if (!warnedPaths.insert(path).second) return;
    // Before start-up completes no screen shows toasts yet: the notice waits for the main menu.
    if (Inited)
        Notices::Tip(SAVE_FAILED_TIP, path);
    else
        pendingWarnings.push_back(path);
}

namespace {

// The files the game writes in the data folder, by folder: start-up removes the leftovers of their
// interrupted writes and nothing else (a data folder may be shared with other programs).
std::vector<CacheFile::OwnFiles> OwnFiles() {
    const std::string save = Client::SAVE_FILE;
    std::vector<std::string> top = {save, PurchaseModule::JOURNAL_FILE, SandboxStore::LEDGER_FILE,
                                    "device-id"}; // the engine's made-up device id
    if (!PlayerPrefs::FilePath().empty())
        top.push_back(std::filesystem::path(PlayerPrefs::FilePath()).filename().string());
    // The desktop host's cloud copy of the save and its time.
    return {{"", top}, {"cloud/", {save, save + ".meta"}}};
}

} // namespace

Routine Client::StartUp(std::function<void(const std::optional<std::string>&)> onDone) {
    co_await NextFrame{};
    exception.reset();
    CacheFile::RemoveStaleTemporaries(OwnFiles());
    Ref<Client> client(this);
    PlayerPrefs::SetWriteFailureListener([client](const std::string& path, const std::string&) {
        if (client) client->WarnSaveFailed(path);
    });
    if (!PlayerPrefs::HeldReason().empty()) WarnSaveFailed(PlayerPrefs::FilePath());

    auto dataText = UResources::LoadText("Data");
    if (!dataText) {
        Debug::LogError("[客户端]初始化失败: the configuration database \"Data\" is missing");
        co_return;
    }
    try {
        JObjectPtr data = JObject::Parse(*dataText);
        if (!data) throw JsonException("the text is not a JSON object");
        db = std::make_unique<JsonLiteDB>();
        db->Load(data);
        // A cell of the wrong type would make a module skip its row; refused here, before the save
        // is read, so such a database never leads to a save.
        TableSchema::Require(*db);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("[客户端]初始化失败: configuration database \"Data\": ") + e.what());
        co_return;
    }
    JObjectPtr save = ReadSaveDocument();

    // A module that throws ends start-up there: nothing after it starts and Inited stays false.
    auto failed = std::make_shared<bool>(false);
    AsyncExt::ForEachAsync(
        modList,
        [this, save, failed](std::unique_ptr<BaseModule>& module, std::function<void()> next) {
            try {
                module->Init(*db, save, std::move(next));
            } catch (const std::exception& e) {
                *failed = true;
                Debug::LogError("[客户端]初始化失败: " + ModuleName(*module) + ".Init: " + e.what());
            }
        },
        [this, onDone, failed]() {
            // What reading the save held back is summed up once the modules have read it.
            struct EndOfReading {
                std::unique_ptr<SavedLines>& lines;
                ~EndOfReading() { lines.reset(); }
            } endOfReading{readLines};
            if (*failed) return;
            for (auto& module : modList) {
                try {
                    module->Ready();
                } catch (const std::exception& e) {
                    Debug::LogError("[客户端]初始化失败: " + ModuleName(*module) + ".Ready: " + e.what());
                    return;
                }
            }
            if (exception)
                Debug::LogError(*exception);
            else
                Debug::Log("[客户端]初始化完成");
            Ref<Client> self(this);
            auto needsForm = NeedsConsentForm ? NeedsConsentForm
                                              : std::function<bool()>(NativeModule::NeedsConsentAtStart);
            auto showForm =
                ShowConsentForm
                    ? ShowConsentForm
                    : std::function<void(std::function<void()>)>(NativeModule::ShowConsentAtStart);
            if (needsForm()) {
                showForm([self, onDone]() {
                    if (self) self->Finish(onDone);
                });
            } else {
                Finish(onDone);
            }
        });
}

void Client::Finish(const std::function<void(const std::optional<std::string>&)>& onDone) {
    Inited = true;
    if (onDone) onDone(exception);
    for (const std::string& path : std::exchange(pendingWarnings, {}))
        Notices::Tip(SAVE_FAILED_TIP, path);
}

JObjectPtr Client::BuildSaveDocument() const {
    JObjectPtr doc = JObject::New();
    for (const auto& module : modList) {
        std::string key = module->ToJsonKey();
        if (key.empty()) continue;
        JObjectPtr value = module->ToJsonValue();
        if (value) doc->Set(key, value);
    }
    for (const auto& [key, value] : carriedMembers)
        if (!doc->TryGet(key)) doc->Set(key, value->Copy());
    return doc;
}

bool Client::Save() {
    if (!Inited || savesHeldBack > 0) return false;
    if (Game) Game->LocalSaveTime = SUtility::Stamp_NowDateTime();
    return SaveData();
}

bool Client::SaveTogether(const std::function<void()>& change) {
    ++savesHeldBack;
    try {
        change();
    } catch (...) {
        --savesHeldBack;
        throw;
    }
    if (--savesHeldBack > 0) return false; // the enclosing call saves
    return Save();
}

bool Client::SaveData() {
    if (isSaving) {
        Debug::LogError("IsSaving");
        return false;
    }
    isSaving = true;
    struct Guard {
        ~Guard() { isSaving = false; }
    } guard;
    try {
        if (CacheFile::Save(SAVE_FILE, BuildSaveDocument()->ToString())) return true;
        WarnSaveFailed(CacheFile::RootDir() + SAVE_FILE);
    } catch (const std::exception& e) {
        exception = e.what();
        Debug::LogError(std::string("Saving failed: ") + e.what());
    }
    return false;
}

void Client::Destroy() {
    for (auto& module : modList)
        module->Destroy();
}

void Client::RestartGame() {
    for (int i = 0; i < SceneManager::sceneCount(); ++i) {
        Scene* scene = SceneManager::GetSceneAt(i);
        for (GameObject* root : scene->GetRootGameObjects())
            Object::Destroy(root);
    }
    Destroy();
    SceneManager::LoadScene("Menu");
}

void Client::OnApplicationPause(bool paused) {
    // Sound follows the application whether or not start-up has completed.
    Audio::SetPaused(paused);
    if (!Inited) return;
    for (auto& module : modList)
        module->OnApplicationPause(paused);
}

void Client::OnApplicationQuit() {
    if (!Inited) return;
    for (auto& module : modList)
        module->OnApplicationQuit();
}
