#include "platform/host/SandboxStore.h"

#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/MainThread.h"
#include "storage/CacheFile.h"
#include "tables/UResources.h"
#include "json/JToken.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace {

constexpr std::pair<std::string_view, ProductType> TYPE_NAMES[] = {
    {"Coin", ProductType::Coin},           {"Prop", ProductType::Prop},
    {"PiggyBank", ProductType::PiggyBank}, {"Package", ProductType::Package},
    {"LuckyTurn", ProductType::LuckyTurn},
};

// Accepts a null token and answers false, so callers can pass the result of a lookup directly.
bool IsWhole(const JTokenPtr& t) {
    return t && (t->Kind() == JKind::Int || t->Kind() == JKind::Long);
}

// Product and order ids: 1 to 64 of letters, digits, '_', '-', '.'.
bool IsId(const std::string& id) {
    // The unsigned char parameter matters: std::isalnum is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-' || c == '.';
    });
}

// The pointer refers to text inside the token, and the local reference to that token ends here. It
// is valid only while the object keeps the token, so callers copy the text before letting the
// object go.
const std::string* Text(const JObjectPtr& o, std::string_view key) {
    JTokenPtr t = o->Get(key);
    return t ? t->GetString() : nullptr;
}

// One product, or the reason it is not one.
std::optional<StoreProduct> ParseProduct(const JObjectPtr& o, std::string& why) {
    // Checks stop at the first broken rule, so `why` names one reason even when several fields are
    // wrong.
    StoreProduct p;
    const std::string* id = Text(o, "Id");
    if (!id || !IsId(*id)) {
        why = "\"Id\" is not 1 to 64 of letters, digits, '_', '-', '.'";
        return std::nullopt;
    }
    p.Id = *id;
    const std::string* type = Text(o, "Type");
    auto parsed = type ? ParseProductType(*type) : std::nullopt;
    if (!parsed) {
        why = "\"Type\" is not one of Coin, Prop, PiggyBank, Package, LuckyTurn";
        return std::nullopt;
    }
    p.Type = *parsed;
    // An absent or null PigType is accepted and leaves the default of -1; any other value must be
    // a whole number.
    if (JTokenPtr pig = o->Get("PigType"); pig && !pig->IsNone()) {
        if (!IsWhole(pig)) {
            why = "\"PigType\" is not a whole number";
            return std::nullopt;
        }
        p.PigType = pig->AsInt();
    }
    JTokenPtr goods = o->Get("Goods");
    JArrayPtr list = goods ? goods->GetArray() : nullptr;
    if (!list || list->Count() == 0) {
        why = "\"Goods\" is not a list of [code, amount] pairs";
        return std::nullopt;
    }
    for (const JTokenPtr& good : *list) {
        JArrayPtr pair = good->GetArray();
        // The order of the tests matters: the count is checked before the elements are fetched,
        // and their kind before their value is read. The amount is compared as a 64-bit number
        // before AsInt narrows it. [5, 0] and [5, 1000001] are refused, [5, 1000000] passes.
        if (!pair || pair->Count() != 2 || !IsWhole(pair->Get(0)) || !IsWhole(pair->Get(1)) ||
            pair->Get(1)->AsLong() <= 0 || pair->Get(1)->AsLong() > 1'000'000) {
            why = "a good is not [code, amount] with an amount of 1 to 1000000";
            return std::nullopt;
        }
        p.Goods.emplace_back(pair->Get(0)->AsInt(), pair->Get(1)->AsInt());
    }
    const std::string* price = Text(o, "Price");
    if (!price || price->empty()) {
        why = "\"Price\" is missing";
        return std::nullopt;
    }
    p.Price = *price;
    // Name and Icon are optional: a missing or non-text value leaves the field empty and the
    // product stays on sale.
    if (const std::string* name = Text(o, "Name")) p.Name = *name;
    if (const std::string* icon = Text(o, "Icon")) p.Icon = *icon;
    return p;
}

} // namespace

// The comparison is exact and case-sensitive, so "coin" gives nullopt.
std::optional<ProductType> ParseProductType(std::string_view name) {
    for (const auto& [text, type] : TYPE_NAMES)
        if (text == name) return type;
    return std::nullopt;
}

SandboxStore::SandboxStore(const std::string& productsText, const std::string& source) {
    std::vector<std::string> problems;
    products = ParseProducts(productsText, source, problems);
    for (const std::string& problem : problems)
        Debug::LogError(problem);
}

std::shared_ptr<SandboxStore> SandboxStore::FromResources() {
    auto text = UResources::LoadText(PRODUCTS_RESOURCE);
    if (!text)
        Debug::LogError(std::string("Sandbox store: the product list \"") + PRODUCTS_RESOURCE +
                        "\" is missing; nothing is on sale");
    // The fallback text is a valid, empty list, so a missing resource is logged once above and
    // adds no parse problem. The store has to be held by a shared_ptr because Purchase calls
    // weak_from_this.
    return std::make_shared<SandboxStore>(text.value_or("{\"Products\":[]}"), PRODUCTS_RESOURCE);
}

std::vector<StoreProduct> SandboxStore::ParseProducts(const std::string& text, const std::string& source,
                                                      std::vector<std::string>& problems) {
    std::vector<StoreProduct> out;
    JObjectPtr doc;
    try {
        doc = JObject::Parse(text);
    } catch (const JsonException& e) {
        problems.push_back("Store file " + source + ": " + e.what() + "; nothing is on sale");
        return out;
    }
    JTokenPtr list = doc ? doc->Get("Products") : nullptr;
    JArrayPtr products = list ? list->GetArray() : nullptr;
    if (!products) {
        problems.push_back("Store file " + source + ": no \"Products\" list; nothing is on sale");
        return out;
    }
    std::set<std::string> ids;
    // Messages count entries from 0, so "product 1" is the second entry of the list.
    for (int i = 0; i < products->Count(); ++i) {
        JObjectPtr entry = products->Get(i)->GetObject();
        std::string why = "it is not an object";
        std::optional<StoreProduct> product = entry ? ParseProduct(entry, why) : std::nullopt;
        // The id is recorded only for an entry that parsed, so a broken entry does not block a
        // later good one with the same id. Of two good entries, the first stays on sale and the
        // second is reported.
        if (product && !ids.insert(product->Id).second) {
            why = "the id \"" + product->Id + "\" is listed twice";
            product.reset();
        }
        if (product)
            out.push_back(std::move(*product));
        else
            problems.push_back("Store file " + source + ": product " + std::to_string(i) +
                               " left out: " + why);
    }
    return out;
}

const StoreProduct* SandboxStore::Find(const std::string& productId) const {
    for (const StoreProduct& p : products)
        if (p.Id == productId) return &p;
    return nullptr;
}

void SandboxStore::Purchase(const std::string& productId,
                            std::function<void(std::optional<StoreOrder>)> done) {
    // Every refusal goes through here, and the post keeps `done` from running inside Purchase. An
    // empty reason logs nothing; it is used when the player says no or the store is gone.
    auto decline = [done](const std::string& why) {
        if (!why.empty()) Debug::LogError("Sandbox store: " + why);
        MainThread::Post([done] {
            if (done) done(std::nullopt);
        });
    };
    const StoreProduct* product = Find(productId);
    if (!product) return decline("no product \"" + productId + "\"; nothing charged");
    if (!LoadLedger()) return decline("the order ledger cannot be used; nothing charged");
    if (!Confirm) return decline("no confirmation dialog to ask the player; nothing charged");
    // A dialog can stay open longer than the store lives. The weak pointer keeps the dialog from
    // prolonging that life, and the copied product stays valid without the store.
    std::weak_ptr<SandboxStore> weak = weak_from_this();
    // The flag is shared because std::function may copy the lambda, and all copies must see the
    // same answer.
    auto answered = std::make_shared<bool>(false);
    const StoreProduct shown = *product;
    Confirm(shown, [weak, shown, done, answered, decline](bool pay) {
        // Only the first answer counts. A second tap on the dialog would otherwise create a second
        // order or call `done` again.
        if (std::exchange(*answered, true)) return;
        std::shared_ptr<SandboxStore> self = weak.lock();
        if (!pay || !self) return decline("");
        self->Paid(shown, done);
    });
}

void SandboxStore::Paid(const StoreProduct& product,
                        const std::function<void(std::optional<StoreOrder>)>& done) {
    // The id joins the time and the counter, as in "sandbox-1000-3", so two orders within one
    // millisecond still differ. It uses only characters IsId accepts and stays below 64 of them,
    // which LoadLedger requires when it reads the order back.
    StoreOrder order{"sandbox-" + std::to_string(Clock::UnixMilliseconds()) + "-" + std::to_string(nextOrder),
                     product.Id};
    // Raised before the write so that the ledger stores the number for the following order. A
    // failed write does not lower it again; the number is skipped.
    ++nextOrder;
    unfinished.push_back(order);
    // The order is on disk before anyone hears of it: a run that ends now delivers it next time.
    if (!WriteLedger()) {
        // Takes back the order just added, or the next successful write would save an order the
        // caller was told was not charged.
        unfinished.pop_back();
        Debug::LogError("Sandbox store: the order ledger cannot be written; " + product.Id + " not charged");
        MainThread::Post([done] {
            if (done) done(std::nullopt);
        });
        return;
    }
    MainThread::Post([done, order] {
        if (done) done(order);
    });
}

std::vector<StoreOrder> SandboxStore::UnfinishedOrders() {
    // The result can be ignored: an unusable ledger leaves the list empty.
    LoadLedger();
    return unfinished;
}

void SandboxStore::Finish(const std::string& orderId) {
    if (!LoadLedger()) return;
    auto it = std::find_if(unfinished.begin(), unfinished.end(),
                           [&](const StoreOrder& o) { return o.OrderId == orderId; });
    if (it == unfinished.end()) return;
    const StoreOrder finished = *it;
    // The order leaves memory even when the write below fails, so this session stops reporting it,
    // and a later successful write drops it from the file too.
    unfinished.erase(it);
    if (!WriteLedger()) {
        // Still on disk as unfinished: the next run reports it again and the client's journal,
        // which has it as dealt with, ignores it.
        Debug::LogError("Sandbox store: the order ledger cannot be written; " + orderId +
                        " stays unfinished");
    }
}

bool SandboxStore::LoadLedger() {
    if (ledgerLoaded) return ledgerUsable;
    ledgerLoaded = true;
    std::string text;
    if (!CacheFile::Read(LEDGER_FILE, text)) {
        // Missing: no order was ever paid. Unreadable: CacheFile holds it and logs why.
        ledgerUsable = !CacheFile::IsHeld(LEDGER_FILE);
        return ledgerUsable;
    }
    JObjectPtr doc;
    try {
        doc = JObject::Parse(text);
    } catch (const JsonException&) {
    }
    JTokenPtr orders = doc ? doc->Get("Orders") : nullptr;
    JArrayPtr list = orders ? orders->GetArray() : nullptr;
    if (!list) {
        CacheFile::Hold(LEDGER_FILE, "is not a ledger of orders");
        return ledgerUsable = false;
    }
    for (const JTokenPtr& entry : *list) {
        JObjectPtr o = entry->GetObject();
        const std::string* id = o ? Text(o, "OrderId") : nullptr;
        const std::string* product = o ? Text(o, "ProductId") : nullptr;
        if (!id || !product || !IsId(*id)) {
            CacheFile::Hold(LEDGER_FILE,
                            "holds an order that cannot be read: " + entry->ToString().substr(0, 80));
            unfinished.clear();
            return ledgerUsable = false;
        }
        unfinished.push_back({*id, *product});
    }
    if (JTokenPtr next = doc->Get("NextOrder"); IsWhole(next)) {
        // Counted up once a payment: a number past MAX_ORDER is damage, and at the end of the type
        // the next payment would overflow. Order ids stay unique by their time in milliseconds.
        nextOrder = std::clamp<int64_t>(next->AsLong(), 1, MAX_ORDER);
        if (nextOrder != next->AsLong())
            Debug::LogError("Sandbox store: " + CacheFile::RootDir() + LEDGER_FILE + " holds NextOrder " +
                            next->ToString() + ", outside 1 to " + std::to_string(MAX_ORDER) + "; read as " +
                            std::to_string(nextOrder));
    }
    return ledgerUsable = true;
}

// Writes the state in memory, so callers change the list first and handle a false result
// themselves.
bool SandboxStore::WriteLedger() {
    JObjectPtr doc = JObject::New();
    doc->Add("NextOrder", nextOrder);
    JArrayPtr orders = JArray::New();
    for (const StoreOrder& o : unfinished) {
        JObjectPtr entry = JObject::New();
        entry->Add("OrderId", o.OrderId);
        entry->Add("ProductId", o.ProductId);
        orders->Add(entry);
    }
    doc->Add("Orders", orders);
    return CacheFile::Save(LEDGER_FILE, doc->ToString());
}
