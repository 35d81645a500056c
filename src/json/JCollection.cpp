// JObject and JArray: storage, key index, indexers, deep copy and merge.
#include "json/JToken.h"
#include "json/JTree.h"

#include "json/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>

using jtree::IsCollection;
using jtree::ThrowTooDeep;

namespace {

// Up to this many members a linear scan beats hashing; past it the object builds its key index.
constexpr std::size_t LINEAR_LIMIT = 8;

// Keys come from outside (save files, service answers), so the hash is seeded per process: a text
// crafted to make its keys collide cannot turn lookups quadratic without knowing the seed.
std::uint64_t MakeSeed() {
    int local = 0;
    // The clock differs between runs, and so does the address of a local where the system
    // randomises the stack.
    auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return now ^ (reinterpret_cast<std::uintptr_t>(&local) * 0x9E3779B97F4A7C15ull);
}
// Must stay constant while any KeyIndex lives, because the slots were chosen with it.
const std::uint64_t HASH_SEED = MakeSeed();

// The last 1 to 8 bytes of a key as one word, read without a byte loop: a key of eight bytes or more
// gives its last eight (overlapping bytes already mixed in); a shorter one is put together from
// overlapping loads. A memcpy of a variable length would be a loop of byte stores here, and reading
// the word back stalls on them.
inline std::uint64_t TailWord(const char* p, std::size_t size, std::size_t total) {
    std::uint64_t word = 0;
    if (total >= 8) {
        std::memcpy(&word, p + size - 8, 8);
    } else if (size >= 4) {
        std::uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + size - 4, 4);
        word = low | static_cast<std::uint64_t>(high) << 32;
    } else {
        const auto* bytes = reinterpret_cast<const unsigned char*>(p);
        word = bytes[0] | static_cast<std::uint64_t>(bytes[size / 2]) << 8 |
               static_cast<std::uint64_t>(bytes[size - 1]) << 16;
    }
    return word;
}

// Keys are short, so an inline multiply-mix over 8-byte words beats a general byte hash here. The
// size is mixed in first, so the overlapping tail reads cannot make two keys of different sizes equal.
inline std::size_t HashKey(std::string_view key) {
    constexpr std::uint64_t MUL = 0x9E3779B97F4A7C15ull;
    const char* p = key.data();
    const std::size_t total = key.size();
    std::size_t size = total;
    std::uint64_t h = (HASH_SEED ^ size) * MUL;
    while (size > 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * MUL;
        h ^= h >> 29;
        p += 8;
        size -= 8;
    }
    if (size > 0) {
        h = (h ^ TailWord(p, size, total)) * MUL;
        h ^= h >> 29;
    }
    h *= MUL;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

// Whether the first and the last sizeof(Word) bytes of two texts of `size` bytes (at least that many)
// are the same: together they cover every byte.
template <class Word> inline bool SameEnds(const char* x, const char* y, std::size_t size) {
    Word x0, x1, y0, y1;
    std::memcpy(&x0, x, sizeof(Word));
    std::memcpy(&y0, y, sizeof(Word));
    std::memcpy(&x1, x + size - sizeof(Word), sizeof(Word));
    std::memcpy(&y1, y + size - sizeof(Word), sizeof(Word));
    return ((x0 ^ y0) | (x1 ^ y1)) == 0;
}

// Keys are mostly shorter than 16 bytes: those are compared in two overlapping loads each way
// instead of a call.
inline bool SameKey(const std::string& a, std::string_view b) {
    const std::size_t size = b.size();
    if (a.size() != size) return false;
    const char* x = a.data();
    const char* y = b.data();
    if (size > 16) return std::memcmp(x, y, size) == 0;
    if (size >= 8) return SameEnds<std::uint64_t>(x, y, size);
    if (size >= 4) return SameEnds<std::uint32_t>(x, y, size);
    for (std::size_t i = 0; i < size; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

} // namespace

// Open addressing over member positions (position + 1; 0 marks an empty slot). Members are never
// removed, so the table only grows.
struct JObject::KeyIndex {
    std::vector<std::uint32_t> slots;
    // One less than the slot count, which is a power of two, so "& mask" wraps a slot number
    // around the table.
    std::size_t mask = 0;

    // Keeps at least twice as many slots as members, plus two: 15 members need 32 and fit in 32,
    // while 16 need 34 and get 64. The empty slots this guarantees are what end the probe loops in
    // Place and Find.
    void Rebuild(const JMemberList& members) {
        std::size_t capacity = 32;
        while (capacity < members.size() * 2 + 2)
            capacity *= 2;
        slots.assign(capacity, 0);
        mask = capacity - 1;
        for (std::size_t i = 0; i < members.size(); ++i)
            Place(members[i].key, i);
    }
    // Does not look for an equal key, so the caller must know that the key is new. A taken slot
    // sends the search to the next one, wrapping at the end.
    void Place(std::string_view key, std::size_t position) {
        std::size_t slot = HashKey(key) & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = static_cast<std::uint32_t>(position + 1);
    }
    // Call this after the push_back, since it reads the new member from the back of the list. A
    // rebuild places that member along with the others.
    void Added(const JMemberList& members) {
        if (members.size() * 2 + 2 > slots.size())
            Rebuild(members);
        else
            Place(members.back().key, members.size() - 1);
    }
    // Slots hold positions, not keys, so each candidate is compared with the member's real key. An
    // empty slot proves absence, because Place would have used it.
    int Find(const JMemberList& members, std::string_view key) const {
        std::size_t slot = HashKey(key) & mask;
        while (std::uint32_t entry = slots[slot]) {
            if (SameKey(members[entry - 1].key, key)) return static_cast<int>(entry - 1);
            slot = (slot + 1) & mask;
        }
        return -1;
    }
};

namespace {

// The tables in which AdoptParsed looks for repeated keys: open addressing over member positions
// (position + 1, low half) stamped with the number of their use (high half), so an entry of an earlier
// use reads as empty and a table is not cleared between objects. One per thread, kept between uses up
// to 64 Ki slots; a use that starts while another runs on the thread (a repeated-key watch may read
// JSON) gets a table of its own.
struct RepeatTable {
    std::vector<std::uint64_t> slots;
    std::uint64_t stamp = 0; // of the last use
    bool busy = false;
};
thread_local RepeatTable repeatTable;

class RepeatLease {
  public:
    static constexpr std::uint64_t POSITION = 0xFFFFFFFFull;

    explicit RepeatLease(std::size_t keys) : table(repeatTable.busy ? own : repeatTable) {
        table.busy = true;
        std::size_t capacity = 32;
        while (capacity < keys * 2 + 2)
            capacity *= 2;
        if (table.slots.size() < capacity || table.stamp >= POSITION) {
            table.slots.assign(std::max(capacity, table.slots.size()), 0);
            table.stamp = 0;
        }
        mask = capacity - 1;
        stamp = ++table.stamp << 32;
    }
    ~RepeatLease() {
        constexpr std::size_t KEPT_SLOTS = 1 << 16;
        if (table.slots.size() > KEPT_SLOTS) std::vector<std::uint64_t>().swap(table.slots);
        table.busy = false;
    }
    RepeatLease(const RepeatLease&) = delete;
    RepeatLease& operator=(const RepeatLease&) = delete;

    // The slot of `key`: its entry, or the empty slot where it goes (then 0).
    std::uint64_t* Probe(std::string_view key, const JMemberList& members) {
        std::size_t at = HashKey(key) & mask;
        while (true) {
            std::uint64_t* slot = &table.slots[at];
            if ((*slot & ~POSITION) != stamp) {
                *slot = 0; // of an earlier use: empty
                return slot;
            }
            if (SameKey(members[(*slot & POSITION) - 1].key, key)) return slot;
            at = (at + 1) & mask;
        }
    }
    void Take(std::uint64_t* slot, std::size_t position) { *slot = stamp | (position + 1); }
    void Place(std::string_view key, std::size_t position) {
        std::size_t at = HashKey(key) & mask;
        while ((table.slots[at] & ~POSITION) == stamp)
            at = (at + 1) & mask;
        Take(&table.slots[at], position);
    }

  private:
    RepeatTable own;
    RepeatTable& table;
    std::size_t mask;
    std::uint64_t stamp;
};

} // namespace

// ---- JObject ----

JObjectPtr JObject::New() {
    return JObjectPtr(new JObject());
}

JObject::~JObject() {
    // Only the index needs freeing by hand. JToken::Destroy has already detached the child nodes
    // when it deletes an object, so destroying the members does not recurse.
    delete index;
}

void JObject::ReleaseIndex() noexcept {
    delete index;
    index = nullptr;
}

// Despite being const, the first lookup with more than LINEAR_LIMIT members builds the index.
// Threads sharing an object must therefore not make that lookup at the same time.
int JObject::Find(std::string_view name) const {
    if (!index) {
        if (members.size() <= LINEAR_LIMIT) {
            for (std::size_t i = 0; i < members.size(); ++i)
                if (SameKey(members[i].key, name)) return static_cast<int>(i);
            return -1;
        }
        index = new KeyIndex();
        index->Rebuild(members);
    }
    return index->Find(members, name);
}

void JObject::Grow(std::size_t capacity) {
    JMemberList grown;
    grown.reserve(capacity);
    for (JMember& member : members) {
        JMember& moved = grown.emplace_back(std::move(member));
        JToken* value = moved.value.Get();
        if (value && value->borrowedName && value->name == &member.key) value->name = &moved.key;
    }
    members.swap(grown);
}

void JObject::Replace(std::size_t position, JTokenPtr node) {
    JMember& member = members[position];
    JToken* old = member.value.Get();
    if (old == node.Get()) return;
    if (old && old->refCount > 1 && old->borrowedName && old->name == &member.key) old->OwnName();
    member.value = std::move(node);
}

std::size_t JObject::Store(std::string_view name, JTokenPtr node) {
    int position = Find(name);
    if (position >= 0) {
        Replace(static_cast<std::size_t>(position), std::move(node));
        return static_cast<std::size_t>(position);
    }
    JMember member{std::string(name), std::move(node)}; // before a move of the list: `name` may be a key
    if (members.size() == members.capacity()) Grow(std::max<std::size_t>(4, members.capacity() * 2));
    members.push_back(std::move(member));
    if (index) index->Added(members);
    return members.size() - 1;
}

namespace {
thread_local JRepeatedKeyWatch* currentWatch = nullptr;
}

JRepeatedKeyWatch::JRepeatedKeyWatch() : outer(currentWatch) {
    currentWatch = this;
}

JRepeatedKeyWatch::~JRepeatedKeyWatch() {
    currentWatch = outer;
}

JRepeatedKeyWatch* JRepeatedKeyWatch::Current() {
    return currentWatch;
}

void JObject::AdoptParsed(ParsedMember* first, std::size_t count) {
    // Repeats are rare: the watch is looked up only when one is found. The later node is named before
    // the watch sees it; the earlier one keeps its name if the watch took a share of it.
    auto repeat = [this](std::size_t position, ParsedMember& member) {
        JTokenPtr later(member.value);
        member.value = nullptr;
        later->BorrowName(&members[position].key);
        if (JRepeatedKeyWatch* watch = currentWatch)
            watch->Repeated(*this, member.key, *members[position].value, *later);
        Replace(position, std::move(later));
    };
    if (members.empty())
        members.reserve(count); // a new object from the reader: nothing to move
    else if (members.size() + count > members.capacity())
        Grow(members.size() + count);
    // The key is written into the member in place (cheaper than building a string and moving it); the
    // list does not move below, so the node can take the key as its name at once.
    auto add = [this](ParsedMember& member) {
        JMember& added = members.emplace_back();
        added.key.assign(member.key.data(), member.key.size());
        added.value = JTokenPtr(member.value);
        member.value->BorrowName(&added.key);
        member.value = nullptr;
    };
    if (members.size() + count <= LINEAR_LIMIT && !index) {
        for (std::size_t i = 0; i < count; ++i) {
            ParsedMember& member = first[i];
            std::size_t j = 0;
            while (j < members.size() && !SameKey(members[j].key, member.key))
                ++j;
            if (j < members.size())
                repeat(j, member);
            else
                add(member);
        }
        return;
    }
    if (index) {
        // Members added to an object that has its index keep the index up to date.
        std::size_t capacity = 32;
        while (capacity < (members.size() + count) * 2 + 2)
            capacity *= 2;
        if (index->slots.size() < capacity) {
            index->slots.assign(capacity, 0);
            index->mask = capacity - 1;
            for (std::size_t i = 0; i < members.size(); ++i)
                index->Place(members[i].key, i);
        }
        for (std::size_t i = 0; i < count; ++i) {
            ParsedMember& member = first[i];
            std::size_t slot = HashKey(member.key) & index->mask;
            std::uint32_t entry;
            while ((entry = index->slots[slot]) != 0 && !SameKey(members[entry - 1].key, member.key))
                slot = (slot + 1) & index->mask;
            if (entry != 0) {
                repeat(entry - 1, member);
            } else {
                index->slots[slot] = static_cast<std::uint32_t>(members.size() + 1);
                add(member);
            }
        }
        return;
    }
    // Without an index, repeats are found in the thread's reused table, and the object builds its own
    // index on its first lookup: a parse allocates and clears no table per large object, and the
    // thread's table stays in the cache from object to object.
    RepeatLease table(members.size() + count);
    for (std::size_t i = 0; i < members.size(); ++i)
        table.Place(members[i].key, i);
    for (std::size_t i = 0; i < count; ++i) {
        ParsedMember& member = first[i];
        std::uint64_t* slot = table.Probe(member.key, members);
        if (*slot != 0) {
            repeat(static_cast<std::size_t>((*slot & RepeatLease::POSITION) - 1), member);
        } else {
            table.Take(slot, members.size());
            add(member);
        }
    }
}

// The pointer is borrowed and carries no share, so it is good only while the member keeps this
// node.
JToken* JObject::TryGet(std::string_view name) const {
    int position = Find(name);
    return position >= 0 ? members[static_cast<std::size_t>(position)].value.Get() : nullptr;
}

JTokenPtr JObject::Get(std::string_view name) const {
    int position = Find(name);
    if (position >= 0) return members[static_cast<std::size_t>(position)].value;
    // The None node carries the requested name but is not stored, so reading an absent key does
    // not create a member.
    return JNone::New(name);
}

void JObject::Set(std::string_view name, JTokenPtr node) {
    if (!node) node = JNull::New();
    JToken* stored = node.Get();
    std::size_t position = Store(name, std::move(node));
    stored->BorrowName(&members[position].key);
}

// The number is used as a key, not as a position: Get(7) reads the member "7". The longest int
// takes 11 characters, so the buffer is large enough.
JTokenPtr JObject::Get(int index) const {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, index);
    return Get(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

void JObject::Set(int index, JTokenPtr node) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, index);
    Set(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)), std::move(node));
}

// Returns another share of this same object, not a copy, so changes made through it show here. The
// object must be one made on the heap, as New does.
JObjectPtr JObject::AsObject() const {
    return JObjectPtr(const_cast<JObject*>(this));
}
JObjectPtr JObject::GetObject() const {
    return JObjectPtr(const_cast<JObject*>(this));
}
JObjectPtr JObject::OptObject(JObjectPtr) const {
    return JObjectPtr(const_cast<JObject*>(this));
}
void JObject::Write(JsonWriter& writer) const {
    writer.Write(static_cast<const JToken&>(*this));
}

// ---- JArray ----

JArrayPtr JArray::New() {
    return JArrayPtr(new JArray());
}

void JArray::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw JIndexOutOfRangeException(index, Count(), Name());
}

// from_chars accepts neither leading blanks nor a plus sign, so both are stripped first: " +3 "
// gives 3. Empty text, "3x" and a number too large for int throw the invalid type error, while
// "-1" parses and is left to CheckIndex.
int JArray::ParseIndex(std::string_view name, std::string_view operation) const {
    std::string_view text = name;
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r')))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int index = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) ThrowInvalid(operation);
    return index;
}

JTokenPtr JArray::Get(std::string_view name) const {
    return Get(ParseIndex(name, "Get[string]"));
}
void JArray::Set(std::string_view name, JTokenPtr node) {
    Set(ParseIndex(name, "Set[string]"), std::move(node));
}

JTokenPtr JArray::Get(int index) const {
    CheckIndex(index);
    return items[static_cast<std::size_t>(index)];
}

void JArray::Set(int index, JTokenPtr node) {
    CheckIndex(index);
    // Null becomes a JNull node here, in Add and in Insert, which lets IndexOf call Equals on an
    // element without a null check.
    items[static_cast<std::size_t>(index)] = node ? std::move(node) : JTokenPtr(JNull::New());
}

void JArray::Add(JTokenPtr node) {
    items.push_back(node ? std::move(node) : JTokenPtr(JNull::New()));
}

void JArray::Insert(int index, JTokenPtr node) {
    // Unlike CheckIndex, this accepts index == Count(), which appends.
    if (index < 0 || index > Count()) throw JIndexOutOfRangeException(index, Count(), Name());
    items.insert(items.begin() + index, node ? std::move(node) : JTokenPtr(JNull::New()));
}

int JArray::IndexOf(const JTokenPtr& node) const {
    if (!node) return -1;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->Equals(*node)) return static_cast<int>(i);
    return -1;
}

// Removes the first element that is equal by Equals, which need not be the same node.
bool JArray::Remove(const JTokenPtr& node) {
    int position = IndexOf(node);
    if (position < 0) return false;
    items.erase(items.begin() + position);
    return true;
}

void JArray::RemoveAt(int index) {
    CheckIndex(index);
    items.erase(items.begin() + index);
}

// Copies shares, not nodes. The target grows when needed and never shrinks: 3 items at index 2
// into a vector of 1 make it 5 long, with slot 1 null.
void JArray::CopyTo(std::vector<JTokenPtr>& array, int index) const {
    if (index < 0) throw JIndexOutOfRangeException(index, Count(), Name());
    std::size_t start = static_cast<std::size_t>(index);
    if (array.size() < start + items.size()) array.resize(start + items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        array[start + i] = items[i];
}

JArrayPtr JArray::AsArray() const {
    return JArrayPtr(const_cast<JArray*>(this));
}
JArrayPtr JArray::GetArray() const {
    return JArrayPtr(const_cast<JArray*>(this));
}
JArrayPtr JArray::OptArray(JArrayPtr) const {
    return JArrayPtr(const_cast<JArray*>(this));
}
void JArray::Write(JsonWriter& writer) const {
    writer.Write(static_cast<const JToken&>(*this));
}

// ---- deep copy ----

namespace {

// The caller must pass a collection, since whatever is not an Object becomes an array.
JTokenPtr EmptyLike(const JToken& node) {
    JTokenPtr copy;
    if (node.Kind() == JKind::Object)
        copy = JObject::New();
    else
        copy = JArray::New();
    copy->SetName(node.Name());
    return copy;
}

} // namespace

// Collections are copied with an explicit stack, so a deep tree cannot exhaust the call stack.
static JTokenPtr CopyTree(const JToken& root) {
    // Plain pointers are enough: the caller keeps the source alive, and a target is owned by the
    // result tree before it is pushed.
    struct Item {
        const JToken* source;
        JToken* target;
        std::size_t next;
    };
    JTokenPtr result = EmptyLike(root);
    std::vector<Item> items;
    items.push_back({&root, result.Get(), 0});
    while (!items.empty()) {
        Item& top = items.back();
        const JToken* child;
        std::string_view key;
        if (top.source->Kind() == JKind::Object) {
            const auto& members = static_cast<const JObject*>(top.source)->Members();
            if (top.next == members.size()) {
                items.pop_back();
                continue;
            }
            const JMember& member = members[top.next++];
            child = member.value.Get();
            key = member.key;
        } else {
            const auto& elements = static_cast<const JArray*>(top.source)->Items();
            if (top.next == elements.size()) {
                items.pop_back();
                continue;
            }
            child = elements[top.next++].Get();
        }
        JTokenPtr copy;
        bool nested = IsCollection(child);
        if (nested) {
            // The stack holds one entry for each open collection, the root included, so its size
            // is the current depth. On a throw, result frees the partial copy.
            if (items.size() >= static_cast<std::size_t>(JSON_MAX_DEPTH)) ThrowTooDeep();
            copy = EmptyLike(*child);
        } else {
            copy = child->Copy();
        }
        // Taken before the move below empties copy.
        JToken* target = copy.Get();
        JToken* parent = top.target;
        if (parent->Kind() == JKind::Object) {
            static_cast<JObject*>(parent)->Set(key, std::move(copy));
        } else {
            static_cast<JArray*>(parent)->Add(std::move(copy));
        }
        // Must come last, because growing the vector can leave top dangling. The child is attached
        // while still empty and filled in later rounds.
        if (nested) items.push_back({child, target, 0});
    }
    return result;
}

JTokenPtr JObject::Copy() const {
    return CopyTree(*this);
}
JTokenPtr JArray::Copy() const {
    return CopyTree(*this);
}

// ---- merge ----
//
// The recursion of the merge rules runs on an explicit stack in the same order as a recursive walk.
// Frames hold shares of their nodes, so replacing a member cannot free a node still being merged.

namespace {

struct MergeFrame {
    JTokenPtr target;
    JTokenPtr source;
    std::size_t next;
};

// Objects merge by key and arrays by position, and anything else is replaced by a copy. Merging
// {"a":{"x":1},"b":2} with {"a":{"y":3},"b":[4]} gives {"a":{"x":1,"y":3},"b":[4]}, and [1,2,3]
// with [9] gives [9,2,3]. The two nodes of a frame must be of the same collection kind, which
// push's callers check.
void RunMerge(std::vector<MergeFrame>& frames) {
    auto push = [&](const JTokenPtr& target, const JTokenPtr& source) {
        if (target.Get() == source.Get()) return; // merging a node into itself changes nothing
        if (frames.size() >= static_cast<std::size_t>(JSON_MAX_DEPTH)) ThrowTooDeep();
        frames.push_back({target, source, 0});
    };
    while (!frames.empty()) {
        MergeFrame& top = frames.back();
        if (top.target->Kind() == JKind::Object) {
            auto* target = static_cast<JObject*>(top.target.Get());
            const auto& members = static_cast<const JObject*>(top.source.Get())->Members();
            if (top.next >= members.size()) {
                frames.pop_back();
                continue;
            }
            // Copied rather than referenced: if the source object is also reached through the
            // target tree, a change could move its member list.
            JMember member = members[top.next++];
            JToken* existing = target->TryGet(member.key);
            JKind kind = member.value->Kind();
            if (existing && existing->Kind() == kind && (kind == JKind::Object || kind == JKind::Array)) {
                // push may move the frames, so top must not be used after it.
                push(JTokenPtr(existing), member.value);
            } else {
                // The copy keeps the two trees from sharing nodes, so a later change to the source
                // does not reach the target.
                target->Set(member.key, member.value->Copy());
            }
        } else {
            auto* target = static_cast<JArray*>(top.target.Get());
            const auto& elements = static_cast<const JArray*>(top.source.Get())->Items();
            if (top.next >= elements.size()) {
                frames.pop_back();
                continue;
            }
            std::size_t i = top.next++;
            JTokenPtr element = elements[i];
            if (i < target->Items().size()) {
                JTokenPtr existing = target->Items()[i];
                JKind kind = element->Kind();
                if (existing->Kind() == kind && (kind == JKind::Object || kind == JKind::Array))
                    push(existing, element);
                else
                    target->Set(static_cast<int>(i), element->Copy());
            } else {
                // Reached only past the target's end, so the surplus source elements are appended
                // in their order.
                target->Add(element->Copy());
            }
        }
    }
}

} // namespace

// Changes this object in place and returns a share of it. A null other, or the object itself,
// changes nothing. If the depth limit throws midway, the members merged so far stay.
JObjectPtr JObject::Merge(const JObjectPtr& other) {
    JObjectPtr self(this);
    if (other && other.Get() != this) {
        std::vector<MergeFrame> frames;
        frames.push_back({self, other, 0});
        RunMerge(frames);
    }
    return self;
}

JArrayPtr JArray::Merge(const JArrayPtr& other) {
    JArrayPtr self(this);
    if (other && other.Get() != this) {
        std::vector<MergeFrame> frames;
        frames.push_back({self, other, 0});
        RunMerge(frames);
    }
    return self;
}
