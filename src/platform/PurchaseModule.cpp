#include "platform/PurchaseModule.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "platform/host/SandboxStore.h"
#include "progress/GameModule.h"
#include "storage/CacheFile.h"
#include "json/JToken.h"

#include <algorithm>

namespace {

// The kinds a product may contain. A kind left out here makes KindOf fail, and ListProducts then
// drops the products that use it.
constexpr ItemTypeIAP KINDS[] = {
    ItemTypeIAP::Coin,
    ItemTypeIAP::Diamond,
    ItemTypeIAP::RevokeItem,
    ItemTypeIAP::MagicItem,
    ItemTypeIAP::ShufflingItem,
    ItemTypeIAP::Bank_GetCoin_1,
    ItemTypeIAP::Bank_GetCoin_3,
    ItemTypeIAP::Bank_GetCoin_5,
    ItemTypeIAP::FirstPackage,
    ItemTypeIAP::FirstLimitTimePackage,
    ItemTypeIAP::ChristmasPackage,
    ItemTypeIAP::WatchADGetCoin,
    ItemTypeIAP::NormalTurnPackage,
    ItemTypeIAP::DiscountTurnPackage,
    ItemTypeIAP::PigGradeZero,
    ItemTypeIAP::PigGradeOne,
};

// Compares the store's number with the listed kinds instead of casting it, so an unlisted code
// gives nullopt rather than an enum value that nothing handles.
std::optional<ItemTypeIAP> KindOf(int code) {
    for (ItemTypeIAP kind : KINDS)
        if (static_cast<int>(kind) == code) return kind;
    return std::nullopt;
}

// Record writes these names and LoadJournal reads them back. Renaming one makes saved journals
// that contain it unreadable, which stops delivery for the session.
constexpr std::pair<const char*, PurchaseModule::OrderState> STATE_NAMES[] = {
    {"Pending", PurchaseModule::OrderState::Pending},
    {"Delivered", PurchaseModule::OrderState::Delivered},
    {"Refused", PurchaseModule::OrderState::Refused},
};

const char* NameOf(PurchaseModule::OrderState state) {
    for (const auto& [name, value] : STATE_NAMES)
        if (value == state) return name;
    return "?";
}

std::string Describe(const StoreOrder& order) {
    return "order " + order.OrderId + " (product \"" + order.ProductId + "\")";
}

} // namespace

// Takes effect at the next Init; a store already in use is not swapped.
void PurchaseModule::SetStore(std::shared_ptr<Store> s) {
    installed = std::move(s);
}

void PurchaseModule::Init(JsonLiteDB&, const JObjectPtr& json, std::function<void()> cb) {
    store = installed ? installed : SandboxStore::FromResources();
    ListProducts();
    LoadJournal();
    ReadSaveMember(json);
    // Orders paid in an earlier run and never finished: those the save shows delivered are completed
    // now; the others are kept as paid until start-up is done.
    for (const StoreOrder& order : store->UnfinishedOrders())
        Deliver(order);
    cb();
}

void PurchaseModule::ReadSaveMember(const JObjectPtr& save) {
    inSave.clear();
    unsaved.clear();
    saveMemberUsable = true;
    unreadMember = nullptr;
    JTokenPtr member = save ? save->Get(SAVE_KEY) : JTokenPtr();
    if (!member || !member->IsValid()) return;
    JObjectPtr object = member->GetObject();
    JTokenPtr list = object ? object->Get("Delivered") : JTokenPtr();
    JArrayPtr ids = list ? list->GetArray() : JArrayPtr();
    bool readable = ids != nullptr;
    for (int i = 0; readable && i < ids->Count(); ++i) {
        const std::string* id = ids->Get(i)->GetString();
        if (id)
            inSave.insert(*id);
        else
            readable = false;
    }
    if (readable) {
        // Those the journal has recorded need the save no more.
        for (auto it = inSave.begin(); it != inSave.end();)
            it = StateOf(*it) == OrderState::Delivered ? inSave.erase(it) : std::next(it);
        return;
    }
    inSave.clear();
    saveMemberUsable = false;
    unreadMember = object;
    Debug::LogError(std::string("Save member \"") + SAVE_KEY + "\" cannot be read (" +
                    member->ToString().substr(0, 80) +
                    "); kept as it is, no purchase is delivered this session");
}

JObjectPtr PurchaseModule::ToJsonValue() {
    if (!saveMemberUsable) return unreadMember;
    if (inSave.empty()) return nullptr;
    JArrayPtr ids = JArray::New();
    for (const std::string& id : inSave)
        ids->Add(JToken::Create(id));
    JObjectPtr member = JObject::New();
    member->Add("Delivered", ids);
    return member;
}

void PurchaseModule::ListProducts() {
    products.clear();
    for (const StoreProduct& p : store->Products()) {
        IAPProduct product{p.Id, p.Type, p.PigType, {}, p.Price, p.Name, p.Icon};
        // One unknown kind drops the whole product, since offering it without that part would
        // grant less than the store lists.
        bool known = true;
        for (const auto& [code, amount] : p.Goods) {
            std::optional<ItemTypeIAP> kind = KindOf(code);
            if (!kind) {
                Debug::LogError("Store product \"" + p.Id + "\" has goods of unknown kind " +
                                std::to_string(code) + "; it is not offered");
                known = false;
                break;
            }
            product.Goods.emplace_back(*kind, amount);
        }
        if (known) products.push_back(std::move(product));
    }
}

// The pointers lead into `products` and become invalid when ListProducts rebuilds it; the same
// holds for Find.
std::vector<const IAPProduct*> PurchaseModule::ProductsOf(ProductType type) const {
    std::vector<const IAPProduct*> out;
    for (const IAPProduct& p : products)
        if (p.Type == type) out.push_back(&p);
    return out;
}

const IAPProduct* PurchaseModule::Find(const std::string& productId) const {
    for (const IAPProduct& p : products)
        if (p.Id == productId) return &p;
    return nullptr;
}

namespace {

// The orders a journal lists twice, with the state of the earlier listing (the document keeps the
// later).
struct RepeatedOrders : JRepeatedKeyWatch {
    struct Repeat {
        const JObject* owner;
        std::string id;
        std::string earlier; // the earlier listing's text
        std::string earlierState;
    };
    void Repeated(const JObject& object, std::string_view key, const JToken& earlier,
                  const JToken&) override {
        JObjectPtr entry = earlier.GetObject();
        const std::string* state = entry ? entry->Get("State")->GetString() : nullptr;
        repeats.push_back({&object, std::string(key), earlier.ToString(), state ? *state : std::string()});
    }
    std::vector<Repeat> repeats;
};

bool IsFinal(std::optional<PurchaseModule::OrderState> state) {
    return state && *state != PurchaseModule::OrderState::Pending;
}

} // namespace

void PurchaseModule::LoadJournal() {
    journal.clear();
    journalUsable = false;
    journalLines = std::make_unique<SavedLines>("Purchase journal " + CacheFile::RootDir() + JOURNAL_FILE,
                                                SavedLines::Detached{"its entries"});
    std::string text;
    if (!CacheFile::Read(JOURNAL_FILE, text)) {
        // Missing: nothing was ever bought. Unreadable: CacheFile holds it (logged).
        journalUsable = !CacheFile::IsHeld(JOURNAL_FILE);
        return;
    }
    JObjectPtr doc;
    RepeatedOrders repeated;
    try {
        doc = JObject::Parse(text);
    } catch (const JsonException&) {
    }
    JTokenPtr orders = doc ? doc->Get("Orders") : nullptr;
    JObjectPtr list = orders ? orders->GetObject() : nullptr;
    if (!list) {
        CacheFile::Hold(JOURNAL_FILE, "is not a journal of orders; no purchase is delivered this session");
        return;
    }
    for (const auto& [id, value] : *list) {
        JObjectPtr o = value->GetObject();
        const std::string* product = o ? o->Get("Product")->GetString() : nullptr;
        const std::string* stateName = o ? o->Get("State")->GetString() : nullptr;
        std::optional<OrderState> state;
        for (const auto& [name, s] : STATE_NAMES)
            if (stateName && *stateName == name) state = s;
        if (!product || !state) {
            CacheFile::Hold(JOURNAL_FILE, "has an order that cannot be read (" + id +
                                              "); no purchase is delivered this session");
            journal.clear();
            return;
        }
        journal[id] = {*product, *state, o->Get("Time")->OptLong(0)};
    }
    // An order listed twice was dealt with when either listing says so: a later "Pending" never
    // undoes an earlier "Delivered".
    for (const RepeatedOrders::Repeat& r : repeated.repeats) {
        auto entry = r.owner == list.Get() ? journal.find(r.id) : journal.end();
        if (entry == journal.end()) continue;
        std::optional<OrderState> earlier;
        for (const auto& [name, s] : STATE_NAMES)
            if (r.earlierState == name) earlier = s;
        const bool keepEarlier = IsFinal(earlier) && !IsFinal(entry->second.State);
        if (keepEarlier) entry->second.State = *earlier;
        JournalLine("Purchase journal " + CacheFile::RootDir() + JOURNAL_FILE + ": order " + r.id +
                    " is listed twice; the earlier listing " + r.earlier.substr(0, 120) +
                    (keepEarlier ? " is kept" : " is dropped"));
    }
    journalUsable = true;
}

// Writes the whole journal with this order in its new state and returns true only once it is
// saved. Callers must not grant or finish an order on false.
bool PurchaseModule::Record(const StoreOrder& order, OrderState state) {
    const auto old = journal.find(order.OrderId);
    const std::optional<JournalEntry> before =
        old == journal.end() ? std::nullopt : std::optional<JournalEntry>(old->second);
    journal[order.OrderId] = {order.ProductId, state, Clock::UnixSeconds()};
    JObjectPtr orders = JObject::New();
    for (const auto& [id, entry] : journal) {
        JObjectPtr o = JObject::New();
        o->Add("Product", entry.ProductId);
        o->Add("State", std::string(NameOf(entry.State)));
        o->Add("Time", entry.Time);
        orders->Add(id, o);
    }
    JObjectPtr doc = JObject::New();
    doc->Add("Orders", orders);
    if (CacheFile::Save(JOURNAL_FILE, doc->ToString())) return true;
    // Memory goes back to what it held before. Otherwise an unsaved Delivered would look final,
    // and the next Deliver would finish the order at the store without granting it.
    if (before)
        journal[order.OrderId] = *before;
    else
        journal.erase(order.OrderId);
    Debug::LogError("Purchase " + Describe(order) +
                    ": the journal cannot be written; it waits for a later run");
    return false;
}

std::optional<PurchaseModule::OrderState> PurchaseModule::StateOf(const std::string& orderId) const {
    auto it = journal.find(orderId);
    if (it == journal.end()) return std::nullopt;
    return it->second.State;
}

PurchaseModule::Goods PurchaseModule::Deliver(const StoreOrder& order) {
    if (order.OrderId.empty()) {
        Debug::LogError("Purchase of \"" + order.ProductId + "\" reported without an order id; refused");
        return {};
    }
    if (!journalUsable || !saveMemberUsable) {
        Debug::LogError("Purchase " + Describe(order) + " not delivered: " +
                        (journalUsable ? "the save member of purchases" : "the journal") +
                        " cannot be read this session");
        return {};
    }
    const std::optional<OrderState> state = StateOf(order.OrderId);
    if (IsFinal(state)) {
        Debug::Log("Purchase " + Describe(order) + " was " + NameOf(*state) + " before; nothing granted");
        if (store) store->Finish(order.OrderId);
        return {};
    }
    if (inSave.count(order.OrderId) != 0) {
        if (unsaved.count(order.OrderId) != 0) {
            Debug::Log("Purchase " + Describe(order) + " was granted in this session; nothing granted");
            return {};
        }
        // The save holds its goods: a run ended before the journal recorded the delivery.
        Debug::Log("Purchase " + Describe(order) + " was delivered before; nothing granted");
        Complete(order);
        return {};
    }
    if (state) {
        const std::string& named = journal[order.OrderId].ProductId;
        if (named != order.ProductId)
            JournalLine("Purchase journal: order " + order.OrderId + " names product \"" + named +
                        "\"; the store's product \"" + order.ProductId + "\" is the one delivered");
    }
    const IAPProduct* product = Find(order.ProductId);
    if (!product) {
        Debug::LogError("Purchase " + Describe(order) + " refused: the store lists no such product");
        if (Record(order, OrderState::Refused) && store) store->Finish(order.OrderId);
        return {};
    }
    Client* client = Client::Ins.Get();
    // Grants before start-up is done would not be saved: the order waits as paid for the first frame.
    if (!client || !Client::IsInited() || !client->Game) {
        if (!state) Record(order, OrderState::Pending);
        return {};
    }
    const Goods goods = product->Goods;
    // The goods and the order's id reach the save file in one write, or neither does.
    const bool saved = client->SaveTogether([&] {
        client->Game->GrantPurchase(goods);
        inSave.insert(order.OrderId);
    });
    if (!saved) {
        unsaved.insert(order.OrderId);
        Debug::LogError(
            "Purchase " + Describe(order) +
            " granted, but the save failed; the next start delivers it unless a later save keeps it");
        return goods;
    }
    Debug::Log("Purchase " + Describe(order) + " delivered");
    Complete(order);
    return goods;
}

void PurchaseModule::Complete(const StoreOrder& order) {
    // Until the journal records it, the save member keeps the order's id, so that no run grants it.
    if (!Record(order, OrderState::Delivered)) return;
    inSave.erase(order.OrderId);
    if (store) store->Finish(order.OrderId);
}

void PurchaseModule::Update(float) {
    if (waitingDelivered) return;
    // Set before the pass, so it is made once; an order it leaves Pending is not retried from
    // Update.
    waitingDelivered = true;
    DeliverWaiting();
}

void PurchaseModule::DeliverWaiting() {
    std::vector<StoreOrder> waiting = store ? store->UnfinishedOrders() : std::vector<StoreOrder>{};
    // A journal entry the store holds no paid order for is no purchase: logged, kept in the journal.
    for (const auto& [id, entry] : journal)
        if (entry.State == OrderState::Pending &&
            std::none_of(waiting.begin(), waiting.end(),
                         [&](const StoreOrder& w) { return w.OrderId == id; }))
            JournalLine("Purchase journal: order " + id + " (product \"" + entry.ProductId +
                        "\") is pending, but the store holds no such paid order; left as it is");
    for (const StoreOrder& order : waiting)
        Deliver(order);
    journalLines.reset(); // the summary of what was held back
}

void PurchaseModule::JournalLine(const std::string& line) {
    // Every line counts for the journal's one entry, "Orders".
    if (journalLines)
        journalLines->Write("Orders", line);
    else
        Debug::LogError(line);
}

void PurchaseModule::Buy(const std::string& productId, std::function<void(const Goods&)> done) {
    Client* client = Client::Ins.Get();
    std::string why;
    if (!client || !client->Config || !client->Config->SupportIAP)
        why = "purchases are not supported in this build";
    else if (!Find(productId))
        why = "the store lists no such product";
    else if (buying)
        why = "another purchase is under way";
    else if (!store)
        why = "there is no store";
    if (!why.empty()) {
        Debug::LogError("Purchase of \"" + productId + "\" refused: " + why);
        // A refusal answers before Buy returns, with empty goods.
        if (done) done({});
        return;
    }
    // Set before calling the store, which might answer inside Purchase. Set afterwards, it would
    // then stay true and block later purchases.
    buying = true;
    store->Purchase(productId, [done](std::optional<StoreOrder> order) {
        // The answer may come after this client is gone: then the order stays with the store and the
        // next run delivers it.
        PurchaseModule* module = Client::Ins ? Client::Ins->Purchase : nullptr;
        // The module is looked up through the client again rather than captured, so a late answer
        // does not touch a destroyed one. Without an order or a module `goods` stays empty, and
        // `done` still runs.
        if (module) module->buying = false;
        Goods goods;
        if (order && module) goods = module->Deliver(*order);
        if (done) done(goods);
    });
}
