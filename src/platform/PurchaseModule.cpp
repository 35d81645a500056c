/*
 * Sells store products and grants a paid order at most once, using a journal file to remember what
 * became of it. Init picks the store, lists its products, loads the journal and hands unfinished
 * orders to Deliver; the first Update tries the waiting ones again, and Buy delivers a new order
 * when the store answers. Deliver is the single path to a grant: it saves the Delivered state,
 * grants the goods, then finishes the order at the store. A saved Delivered or Refused state is
 * final. While the journal is unusable, nothing is delivered.
 */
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

void PurchaseModule::Init(JsonLiteDB&, const JObjectPtr&, std::function<void()> cb) {
    store = installed ? installed : SandboxStore::FromResources();
    // Must run before the first Deliver: with an empty product list a valid order would be saved
    // as Refused, which is final. The journal must be loaded by then too, or orders settled
    // earlier would not be recognised.
    ListProducts();
    LoadJournal();
    // Orders paid in an earlier run and never finished: kept as paid until start-up is done.
    for (const StoreOrder& order : store->UnfinishedOrders())
        Deliver(order);
    cb();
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

void PurchaseModule::LoadJournal() {
    journal.clear();
    // Stays false when the file is held or its content is bad, and Deliver then refuses to grant.
    // An empty journal must not pass for "nothing bought yet", or settled orders could be granted
    // again.
    journalUsable = false;
    std::string text;
    if (!CacheFile::Read(JOURNAL_FILE, text)) {
        // Missing: nothing was ever bought. Unreadable: CacheFile holds it (logged).
        journalUsable = !CacheFile::IsHeld(JOURNAL_FILE);
        return;
    }
    // Stays null when the text does not parse, which then fails the same check as a missing or
    // wrongly typed "Orders".
    JObjectPtr doc;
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
            // Orders read before the bad one go too, so StateOf and DeliverWaiting do not work
            // from part of a journal.
            journal.clear();
            return;
        }
        // `o` cannot be null here, because `product` was read through it.
        journal[id] = {*product, *state, o->Get("Time")->OptLong(0)};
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

// Returns the goods granted by this call. Empty does not always mean a lost purchase: the order
// may be waiting as Pending or have been delivered before.
PurchaseModule::Goods PurchaseModule::Deliver(const StoreOrder& order) {
    if (order.OrderId.empty()) {
        Debug::LogError("Purchase of \"" + order.ProductId + "\" reported without an order id; refused");
        return {};
    }
    if (!journalUsable) {
        Debug::LogError("Purchase " + Describe(order) +
                        " not delivered: the journal cannot be read this session");
        return {};
    }
    const std::optional<OrderState> state = StateOf(order.OrderId);
    // Pending falls through for another try. A run that ended between saving Delivered and
    // finishing leaves the store still reporting the order; it is then finished here without a
    // second grant.
    if (state && *state != OrderState::Pending) {
        Debug::Log("Purchase " + Describe(order) + " was " + NameOf(*state) + " before; nothing granted");
        if (store) store->Finish(order.OrderId);
        return {};
    }
    const IAPProduct* product = Find(order.ProductId);
    if (!product) {
        Debug::LogError("Purchase " + Describe(order) + " refused: the store lists no such product");
        // Finished only if the refusal was saved; otherwise the order stays open at the store.
        if (Record(order, OrderState::Refused) && store) store->Finish(order.OrderId);
        return {};
    }
    Client* client = Client::Ins.Get();
    // Grants before start-up is done would not be saved: the order waits as paid for the first frame.
    if (!client || !Client::IsInited() || !client->Game) {
        // An order already Pending keeps its entry and time. A failed write is tolerable because
        // the order is not finished, and DeliverWaiting asks the store as well.
        if (!state) Record(order, OrderState::Pending);
        return {};
    }
    // Written before the grant: whatever happens after this line, the order is never granted again.
    if (!Record(order, OrderState::Delivered)) return {};
    const Goods goods = product->Goods;
    client->Game->GrantPurchase(goods);
    Debug::Log("Purchase " + Describe(order) + " delivered");
    if (store) store->Finish(order.OrderId);
    return goods;
}

void PurchaseModule::Update(float) {
    if (waitingDelivered) return;
    // Set before the pass, so it is made once; an order it leaves Pending is not retried from
    // Update.
    waitingDelivered = true;
    DeliverWaiting();
}

void PurchaseModule::DeliverWaiting() {
    std::vector<StoreOrder> waiting;
    for (const auto& [id, entry] : journal)
        if (entry.State == OrderState::Pending) waiting.push_back({id, entry.ProductId});
    // Adds the store's orders that the journal does not already list as Pending. With A pending
    // and the store reporting A and B, the list becomes A, B.
    if (store)
        for (const StoreOrder& order : store->UnfinishedOrders())
            if (std::none_of(waiting.begin(), waiting.end(),
                             [&](const StoreOrder& w) { return w.OrderId == order.OrderId; }))
                waiting.push_back(order);
    for (const StoreOrder& order : waiting)
        Deliver(order);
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
