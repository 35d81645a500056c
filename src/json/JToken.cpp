// Base rules of the accessors, errors, conversions into nodes, node allocation and release.
#include "json/JToken.h"

#include "json/JPool.h"
#include "json/JsonWriter.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#if defined(__linux__)
#include <sys/mman.h>
#endif

// ---- errors ----

const char* JTypeName(JType type) {
    switch (type) {
    case JType::None:
        return "None";
    case JType::Null:
        return "Null";
    case JType::Bool:
        return "Bool";
    case JType::Number:
        return "Number";
    case JType::String:
        return "String";
    case JType::Object:
        return "Object";
    case JType::Array:
        return "Array";
    }
    return "None";
}

namespace {

std::string InvalidTypeMessage(std::string_view operation, JType type, std::string_view name) {
    std::string text = "Try to do ";
    text.append(operation);
    text += "() on ";
    text += JTypeName(type);
    text += " token! (name=\"";
    text.append(name);
    text += "\")";
    return text;
}

std::string IndexMessage(int index, int count, std::string_view name) {
    std::string text = "Index " + std::to_string(index) +
                       " out of array range! (count=" + std::to_string(count) + ",name=\"";
    text.append(name);
    text += "\")";
    return text;
}

} // namespace

JInvalidTypeException::JInvalidTypeException(std::string_view operation, JType type, std::string_view name)
    : JsonException(InvalidTypeMessage(operation, type, name)) {}

JIndexOutOfRangeException::JIndexOutOfRangeException(int index, int count, std::string_view name)
    : JsonException(IndexMessage(index, count, name)) {}

void JThrowMissingNode(std::string_view operation) {
    std::string text = "Try to do ";
    text.append(operation);
    text += "() on a missing node!";
    throw JInvalidTypeException(text);
}

void JToken::ThrowInvalid(std::string_view operation) const {
    throw JInvalidTypeException(operation, Type(), Name());
}

// ---- culture ----

namespace {
JCulture& CurrentCulture() {
    static JCulture culture;
    return culture;
}
} // namespace

void SetJsonCulture(JCulture culture) {
    CurrentCulture() = std::move(culture);
}
const JCulture& GetJsonCulture() {
    return CurrentCulture();
}

// ---- names ----

JToken::~JToken() {
    ReleaseName();
}

void JToken::ReleaseName() noexcept {
    if (name && !borrowedName) {
        name->~basic_string();
        jpool::Free(name, sizeof(std::string));
    }
    name = nullptr;
    borrowedName = false;
}

void JToken::OwnName() {
    if (!borrowedName) return;
    const std::string* key = name;
    name = nullptr;
    borrowedName = false;
    if (!key->empty()) name = jpool::Make<std::string>(*key);
}

void JToken::SetName(std::string_view value) {
    // `value` may be the borrowed key itself, which outlives this call.
    if (borrowedName) {
        name = nullptr;
        borrowedName = false;
    }
    if (name) {
        name->assign(value.data(), value.size());
    } else if (!value.empty()) {
        name = jpool::Make<std::string>();
        name->assign(value.data(), value.size());
    }
}

// ---- base rules ----

JTokenPtr JToken::Get(std::string_view) const {
    ThrowInvalid("Get[string]");
}
void JToken::Set(std::string_view, JTokenPtr) {
    ThrowInvalid("Set[string]");
}
JTokenPtr JToken::Get(int) const {
    ThrowInvalid("Get[int]");
}
void JToken::Set(int, JTokenPtr) {
    ThrowInvalid("Set[int]");
}
int JToken::Count() const {
    ThrowInvalid("Count");
}

bool JToken::AsBool() const {
    ThrowInvalid("AsBool");
}
std::int32_t JToken::AsInt() const {
    ThrowInvalid("AsInt");
}
std::int64_t JToken::AsLong() const {
    ThrowInvalid("AsLong");
}
float JToken::AsFloat() const {
    ThrowInvalid("AsFloat");
}
double JToken::AsDouble() const {
    ThrowInvalid("AsDouble");
}
const std::string& JToken::AsString() const {
    ThrowInvalid("AsString");
}
JArrayPtr JToken::AsArray() const {
    ThrowInvalid("AsArray");
}
JObjectPtr JToken::AsObject() const {
    ThrowInvalid("AsObject");
}

const std::string* JToken::GetString() const {
    return nullptr;
}
JArrayPtr JToken::GetArray() const {
    return nullptr;
}
JObjectPtr JToken::GetObject() const {
    return nullptr;
}

bool JToken::OptBool(bool def) const {
    return def;
}
std::int32_t JToken::OptInt(std::int32_t def) const {
    return def;
}
std::int64_t JToken::OptLong(std::int64_t def) const {
    return def;
}
float JToken::OptFloat(float def) const {
    return def;
}
double JToken::OptDouble(double def) const {
    return def;
}
std::string JToken::OptString(std::string def) const {
    return def;
}
JArrayPtr JToken::OptArray(JArrayPtr def) const {
    return def;
}
JObjectPtr JToken::OptObject(JObjectPtr def) const {
    return def;
}

JArrayPtr JToken::OptArray() const {
    JArrayPtr array = OptArray(nullptr);
    return array ? array : JArray::New();
}

JObjectPtr JToken::OptObject() const {
    JObjectPtr object = OptObject(nullptr);
    return object ? object : JObject::New();
}

std::string JToken::ToString() const {
    JsonWriter writer;
    writer.Write(*this);
    return writer.TakeText();
}

bool JToken::Equals(const JToken& other) const {
    if (this == &other) return true;
    return kind == other.kind && (kind == JKind::Null || kind == JKind::None);
}

bool JEquals(const JToken* a, const JToken* b) {
    if (!a || !b) return a == b;
    return a->Equals(*b);
}

// ---- conversions into nodes ----

JTokenPtr JToken::Create(std::nullptr_t) {
    return JNull::New();
}
JTokenPtr JToken::Create(const JTokenPtr& node) {
    return node ? node : JTokenPtr(JNull::New());
}
JTokenPtr JToken::Create(std::string_view text) {
    return JString::New(text);
}
JTokenPtr JToken::Create(const char* text) {
    if (!text) return JNull::New();
    return JString::New(std::string_view(text));
}

// ---- JNull and JNone ----

JNullPtr JNull::New() {
    return JNullPtr(new JNull());
}
JTokenPtr JNull::Copy() const {
    JNullPtr copy = New();
    copy->SetName(Name());
    return copy;
}

JNonePtr JNone::New(std::string_view name) {
    JNonePtr node(new JNone());
    node->SetName(name);
    return node;
}
JTokenPtr JNone::Copy() const {
    return New(Name());
}

// ---- allocation ----

namespace jpool {

constinit thread_local ThreadPool threadPool{};

namespace {

// Chunks start small and double up to 2 MiB, so a program with a few small documents keeps little
// memory while a big document lives in few, large chunks. The large ones are aligned to 2 MiB and
// offered to the kernel as huge pages: a tree of a few MiB is then walked with a handful of address
// translations instead of one per 4 KiB page, which is a large part of writing such a tree.
constexpr std::size_t FIRST_CHUNK = 64 * 1024;
constexpr std::size_t LARGE_CHUNK = 2 * 1024 * 1024;

// Keeps every chunk reachable for the life of the process (leak checkers see them as owned).
struct ChunkRegistry {
    std::mutex mutex;
    std::vector<void*> chunks;
};

ChunkRegistry& Registry() {
    static ChunkRegistry* registry = new ChunkRegistry();
    return *registry;
}

void* NewChunk(std::size_t size) {
    if (size < LARGE_CHUNK) return std::malloc(size);
    void* chunk = std::aligned_alloc(LARGE_CHUNK, size);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (chunk) madvise(chunk, size, MADV_HUGEPAGE); // advice only: a refusal changes nothing
#endif
    return chunk;
}

} // namespace

void* CarveSlow(ThreadPool& pool, std::size_t bytes) {
    std::size_t size = pool.nextChunk ? pool.nextChunk : FIRST_CHUNK;
    void* chunk = NewChunk(size);
    if (!chunk) throw std::bad_alloc();
    {
        ChunkRegistry& registry = Registry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.chunks.push_back(chunk);
    }
    pool.nextChunk = std::min(size * 2, LARGE_CHUNK);
    pool.bump = static_cast<char*>(chunk) + bytes;
    pool.bumpEnd = static_cast<char*>(chunk) + size;
    JPOOL_POISON(pool.bump, size - bytes);
    return chunk;
}

} // namespace jpool

void* jpool::AllocateBytes(std::size_t size) {
    return Allocate(size);
}
void jpool::FreeBytes(void* block, std::size_t size) noexcept {
    Free(block, size);
}

void* JToken::operator new(std::size_t size) {
    return jpool::Allocate(size);
}
void JToken::operator delete(void* block, std::size_t size) noexcept {
    jpool::Free(block, size);
}

// Frees a scalar. Numbers, booleans and strings own nothing besides their block, their name and (a
// string) its text, so those go straight back to the pool (their destructors would do no more).
inline void JToken::DestroyScalar(JToken* node) noexcept {
    std::size_t size;
    switch (node->Kind()) {
    case JKind::Int:
        size = sizeof(JInt);
        break;
    case JKind::Float:
        size = sizeof(JFloat);
        break;
    case JKind::Long:
        size = sizeof(JLong);
        break;
    case JKind::Double:
        size = sizeof(JDouble);
        break;
    case JKind::Bool:
        size = sizeof(JBool);
        break;
    case JKind::String:
        static_cast<JString*>(node)->value.~basic_string();
        size = static_cast<JString*>(node)->BlockSize();
        break;
    default:
        delete node;
        return;
    }
    if (node->name && !node->borrowedName) {
        node->name->~basic_string();
        jpool::Free(node->name, sizeof(std::string));
    }
    jpool::Free(node, size);
}

// Frees a collection whose children were all released by Destroy (its list holds keys and null
// handles only): keys, list, index and name go straight back, without the virtual destructor and a
// second walk over null handles.
inline void JToken::DestroyCollection(JToken* node) noexcept {
    std::size_t size;
    if (node->kind == JKind::Object) {
        auto* object = static_cast<JObject*>(node);
        if (object->index) object->ReleaseIndex();
        JMemberList& members = object->members;
        for (JMember& member : members)
            member.key.~basic_string();
        jpool::FreeBytes(members.data(), members.capacity() * sizeof(JMember));
        size = sizeof(JObject);
    } else {
        JItemList& items = static_cast<JArray*>(node)->items;
        jpool::FreeBytes(items.data(), items.capacity() * sizeof(JTokenPtr));
        size = sizeof(JArray);
    }
    // The lists' storage is gone, so their destructors must not run: the node's block is freed as is.
    if (node->name && !node->borrowedName) {
        node->name->~basic_string();
        jpool::Free(node->name, sizeof(std::string));
    }
    jpool::Free(node, size);
}

// Frees a node whose count reached zero. Children are released through an explicit stack, so freeing
// a tree of any depth uses constant call stack. Nodes are freed in exactly the reverse of document
// order (last child first, a collection after its children): the reader allocates in document order,
// so the pool's free lists hand the same blocks back in the same order to the next document read.
namespace {
// Trivially destructible, so it can still be read after the thread's other thread-locals are gone.
thread_local bool stackGone = false;
} // namespace

void JToken::Destroy(JToken* node) noexcept {
    if (node->kind != JKind::Object && node->kind != JKind::Array) {
        DestroyScalar(node);
        return;
    }
    struct Frame {
        JToken* node;
        std::size_t remaining; // children not yet released, counted from the end
    };
    // The stack is per thread. Nodes may still be released after this thread's thread-locals are
    // gone (by static objects at exit); those releases use a stack of their own.
    struct Stack {
        std::vector<Frame> frames;
        bool draining = false;
        ~Stack() { stackGone = true; }
    };
    static thread_local Stack stack;
    std::vector<Frame> ownFrames;
    bool ownDraining = false;
    std::vector<Frame>& frames = stackGone ? ownFrames : stack.frames;
    bool& draining = stackGone ? ownDraining : stack.draining;
    auto childCount = [](JToken* collection) {
        return collection->kind == JKind::Object ? static_cast<JObject*>(collection)->members.size()
                                                 : static_cast<JArray*>(collection)->items.size();
    };
    frames.push_back({node, childCount(node)});
    if (draining) return; // an outer Destroy on this thread is running the stack
    draining = true;
    while (!frames.empty()) {
        Frame& top = frames.back();
        JToken* current = top.node;
        std::size_t i = top.remaining;
        JToken* inner = nullptr; // a child collection to free before the rest
        // One loop per kind, the position in a register: a tree is mostly long runs of scalars.
        if (current->kind == JKind::Object) {
            JMember* members = static_cast<JObject*>(current)->members.data();
            while (i > 0) {
                JMember& member = members[--i];
                JToken* child = member.value.Detach();
                if (!child) continue;
                if (--child->refCount != 0) {
                    // It lives on elsewhere: its name must not stay this dying object's key.
                    if (child->borrowedName && child->name == &member.key) child->OwnName();
                    continue;
                }
                if (child->kind == JKind::Object || child->kind == JKind::Array) {
                    inner = child;
                    break;
                }
                DestroyScalar(child);
            }
        } else {
            JTokenPtr* items = static_cast<JArray*>(current)->items.data();
            while (i > 0) {
                JToken* child = items[--i].Detach();
                if (!child || --child->refCount != 0) continue;
                if (child->kind == JKind::Object || child->kind == JKind::Array) {
                    inner = child;
                    break;
                }
                DestroyScalar(child);
            }
        }
        if (inner) {
            top.remaining = i; // before the push, which may move `top`
            frames.push_back({inner, childCount(inner)});
            continue;
        }
        frames.pop_back();
        DestroyCollection(current);
    }
    draining = false;
}

std::string JsonLineColumn(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    int line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}
