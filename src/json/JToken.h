#pragma once
// The JSON document model: a tree of reference-counted nodes with forgiving typed accessors.
//
// Every structured text of the client (configuration database, save document, client configuration,
// host and service messages) goes through these nodes. Module code relies on the exact fallback rules
// of the accessors:
//   As*   strict: the node's own value, or JInvalidTypeException when the kind has no such value;
//   Opt*  forgiving: the value when the kind has one (JString text is parsed), else the default;
//   Get*  null on a kind mismatch.
// Reading an absent key of an object gives a new JNone named after the key, whose Opt* give defaults.
//
// Ownership: nodes live on the heap and are shared through JPtr handles with an intrusive,
// non-atomic count. A tree belongs to one thread at a time. A null handle is a "missing reference";
// JNone and JNull are real nodes. Cycles (an object stored inside itself) are a programmer error:
// they are never freed and cannot be written or copied (the depth limit stops both).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

enum class JType { None = 0, Null = 1, Bool = 2, Number = 3, String = 4, Object = 5, Array = 6 };

// "None", "Null", "Bool", "Number", "String", "Object", "Array".
const char* JTypeName(JType type);

// Finer than JType: tells the four number classes apart.
enum class JKind : std::uint8_t { None, Null, Bool, Int, Long, Float, Double, String, Object, Array };

// Nesting limit of the reader, the writer and Copy. Deeper input is refused with a JsonException
// instead of exhausting the stack or (for a cycle built by code) looping forever.
inline constexpr int JSON_MAX_DEPTH = 1000;

// Syntax errors of the reader and misuse of the writer.
class JsonException : public std::runtime_error {
  public:
    static constexpr std::size_t NO_OFFSET = static_cast<std::size_t>(-1);
    explicit JsonException(const std::string& message) : std::runtime_error(message) {}
    JsonException(const std::string& message, std::size_t offset)
        : std::runtime_error(message), offset(offset) {}
    // The reader's errors: the byte offset in its input where the fault was found (the input's size
    // when the text ends too soon). NO_OFFSET for errors that have no place in a text.
    std::size_t Offset() const { return offset; }

  private:
    std::size_t offset = NO_OFFSET;
};

// The place of byte `offset` of `text` as 1-based "LINE:COLUMN", columns counted in characters
// (UTF-8 continuation bytes start none); an offset past the end is the end.
std::string JsonLineColumn(std::string_view text, std::size_t offset);

// An operation the node kind does not support: `Try to do {op}() on {kind} token! (name="{name}")`.
// (Conversions of unsupported value types into nodes are refused at compile time instead.)
class JInvalidTypeException : public JsonException {
  public:
    explicit JInvalidTypeException(const std::string& message) : JsonException(message) {}
    JInvalidTypeException(std::string_view operation, JType type, std::string_view name);
};

// `Index {index} out of array range! (count={count},name="{name}")`.
class JIndexOutOfRangeException : public JsonException {
  public:
    JIndexOutOfRangeException(int index, int count, std::string_view name);
};

// Number and boolean conventions used by JValue::ToString of numbers and by the JString parsing of
// the Opt* accessors. The language setting replaces it; the writer and reader never use it.
struct JCulture {
    std::string name = "en-US";
    char decimalSeparator = '.';
    char groupSeparator = ',';
};
// Set from the main thread before trees are used elsewhere (the culture is a plain global).
void SetJsonCulture(JCulture culture);
const JCulture& GetJsonCulture();

class JToken;
class JCollection;
class JObject;
class JArray;
class JValue;
class JInt;
class JLong;
class JFloat;
class JDouble;
class JString;
class JBool;
class JNull;
class JNone;
class JsonWriter;

// A nullable, copyable handle to a node. Copies share the node; the last handle frees it.
// operator[] forwards to the node, so `doc["ModGame"]["coins"]->OptInt(0)` reads a nested value;
// on a null handle it throws JInvalidTypeException instead of dereferencing null.
template <class T> class JPtr {
  public:
    JPtr() noexcept = default;
    JPtr(std::nullptr_t) noexcept {}
    // Takes a share of `node` (the count lives in the node, so this is safe for any heap node).
    explicit JPtr(T* node) noexcept : p(node) { Acquire(); }
    JPtr(const JPtr& other) noexcept : p(other.p) { Acquire(); }
    JPtr(JPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
    template <class U>
    requires std::is_convertible_v<U*, T*> JPtr(const JPtr<U>& other)
    noexcept : p(other.Get()) { Acquire(); }
    template <class U>
    requires std::is_convertible_v<U*, T*> JPtr(JPtr<U>&& other)
    noexcept : p(other.Detach()) {}
    ~JPtr() { Drop(); }

    JPtr& operator=(const JPtr& other) noexcept {
        JPtr(other).Swap(*this);
        return *this;
    }
    JPtr& operator=(JPtr&& other) noexcept {
        JPtr(std::move(other)).Swap(*this);
        return *this;
    }
    JPtr& operator=(std::nullptr_t) noexcept {
        Drop();
        p = nullptr;
        return *this;
    }

    T* Get() const noexcept { return p; }
    T* operator->() const noexcept { return p; }
    T& operator*() const noexcept { return *p; }
    explicit operator bool() const noexcept { return p != nullptr; }

    JPtr<JToken> operator[](std::string_view name) const;
    JPtr<JToken> operator[](int index) const;

    // Gives up the share without releasing it.
    T* Detach() noexcept {
        T* node = p;
        p = nullptr;
        return node;
    }
    void Swap(JPtr& other) noexcept { std::swap(p, other.p); }

  private:
    void Acquire() noexcept;
    void Drop() noexcept;

    T* p = nullptr;
};

using JTokenPtr = JPtr<JToken>;
using JCollectionPtr = JPtr<JCollection>;
using JObjectPtr = JPtr<JObject>;
using JArrayPtr = JPtr<JArray>;
using JValuePtr = JPtr<JValue>;
using JIntPtr = JPtr<JInt>;
using JLongPtr = JPtr<JLong>;
using JFloatPtr = JPtr<JFloat>;
using JDoublePtr = JPtr<JDouble>;
using JStringPtr = JPtr<JString>;
using JBoolPtr = JPtr<JBool>;
using JNullPtr = JPtr<JNull>;
using JNonePtr = JPtr<JNone>;

namespace jdetail {
template <class T> struct IsJPtr : std::false_type {};
template <class T> struct IsJPtr<JPtr<T>> : std::true_type {};
template <class T>
concept Sequence =
    !std::is_convertible_v<const T&, std::string_view> && !IsJPtr<T>::value && requires(const T& r) {
    std::begin(r);
    std::end(r);
};
} // namespace jdetail

class JToken {
  public:
    virtual ~JToken();
    JToken(const JToken&) = delete;
    JToken& operator=(const JToken&) = delete;

    // The key under which the node was last stored in an object (for a JNone: the missing key).
    const std::string& Name() const { return name ? *name : NoName(); }
    void SetName(std::string_view value);
    JType Type() const;
    JKind Kind() const { return kind; }

    // Kind tests.
    bool Is(JType type) const { return Type() == type; }
    bool IsNone() const { return kind == JKind::None; }
    bool IsNull() const { return kind == JKind::Null; }
    bool IsValid() const { return kind != JKind::None && kind != JKind::Null; }
    bool IsObject() const { return kind == JKind::Object; }
    bool IsArray() const { return kind == JKind::Array; }

    // Indexers and count. On an object `Get(name)` of an absent key gives a new JNone named `name`,
    // and `Set` stores null as a new JNull, keeps an existing key's position and names the node. An
    // array reads a name as a decimal index; an object reads an index as its decimal text.
    virtual JTokenPtr Get(std::string_view name) const;
    virtual void Set(std::string_view name, JTokenPtr node);
    virtual JTokenPtr Get(int index) const;
    virtual void Set(int index, JTokenPtr node);
    virtual int Count() const;
    JTokenPtr operator[](std::string_view name) const { return Get(name); }
    JTokenPtr operator[](int index) const { return Get(index); }
    template <class T>
    requires(!std::is_convertible_v<T, JTokenPtr>) void Set(std::string_view name, const T& value);
    template <class T>
    requires(!std::is_convertible_v<T, JTokenPtr>) void Set(int index, const T& value);

    // Deep copy: collections copy every child, scalars their value, JNone/JNull give a new node of the
    // same kind. The copy carries this node's Name. Throws JsonException past JSON_MAX_DEPTH.
    virtual JTokenPtr Copy() const = 0;

    // Strict accessors.
    virtual bool AsBool() const;
    virtual std::int32_t AsInt() const;
    virtual std::int64_t AsLong() const;
    virtual float AsFloat() const;
    virtual double AsDouble() const;
    virtual const std::string& AsString() const;
    virtual JArrayPtr AsArray() const;
    virtual JObjectPtr AsObject() const;
    template <class T> T AsEnum() const { return static_cast<T>(AsInt()); }

    // Null when the node is not of that kind.
    virtual const std::string* GetString() const;
    virtual JArrayPtr GetArray() const;
    virtual JObjectPtr GetObject() const;

    // Forgiving accessors. Conversions of a float to an integer truncate toward zero and saturate at
    // the integer's range (NaN gives 0).
    virtual bool OptBool(bool def) const;
    virtual std::int32_t OptInt(std::int32_t def) const;
    virtual std::int64_t OptLong(std::int64_t def) const;
    virtual float OptFloat(float def) const;
    virtual double OptDouble(double def) const;
    virtual std::string OptString(std::string def) const;
    std::string OptString() const { return OptString(std::string()); }
    virtual JArrayPtr OptArray(JArrayPtr def) const;
    JArrayPtr OptArray() const;
    virtual JObjectPtr OptObject(JObjectPtr def) const;
    JObjectPtr OptObject() const;
    template <class T> T OptEnum(T def) const {
        return static_cast<T>(OptInt(static_cast<std::int32_t>(def)));
    }

    // Collections: compact JSON. JString: its raw text; JBool: "True"/"False"; numbers: formatted with
    // the current culture; JNull/JNone: "null".
    virtual std::string ToString() const;
    // Writes the node as one JSON value (a JNone is written as null).
    virtual void Write(JsonWriter& writer) const = 0;

    // Scalars equal a node of the same class with an equal value; any two JNull, any two JNone are
    // equal; objects and arrays only to themselves.
    virtual bool Equals(const JToken& other) const;

    // The first JSON value of `text`; null when the text holds no value; JsonException on a syntax
    // error. Text after the first complete value is not read.
    static JTokenPtr Parse(std::string_view text);
    static JTokenPtr OptParse(std::string_view text, JTokenPtr def);

    // Conversions of values into nodes. Unsupported types (char, unsigned 64-bit, pointers other than
    // const char*, long double) do not compile.
    static JTokenPtr Create(std::nullptr_t);
    static JTokenPtr Create(const JTokenPtr& node); // a null handle gives a new JNull
    template <class T> static JTokenPtr Create(const JPtr<T>& node) { return Create(JTokenPtr(node)); }
    static JTokenPtr Create(std::string_view text);
    static JTokenPtr Create(const std::string& text) { return Create(std::string_view(text)); }
    static JTokenPtr Create(const char* text); // null gives a new JNull
    template <class T>
    requires std::is_arithmetic_v<T>
    static JTokenPtr Create(T value);
    template <class T> static JTokenPtr Create(const std::optional<T>& value) {
        return value.has_value() ? Create(*value) : Create(nullptr);
    }
    template <class T>
    requires jdetail::Sequence<T>
    static JTokenPtr Create(const T& sequence);
    template <class T> static JTokenPtr Create(std::initializer_list<T> sequence);

    // Pooled allocation of nodes (per-thread free lists of fixed size classes).
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

  protected:
    explicit JToken(JKind kind) : kind(kind) {}
    [[noreturn]] void ThrowInvalid(std::string_view operation) const;

  private:
    template <class> friend class JPtr;
    friend class JObject;
    friend class JArray;
    friend class JsonParser;
    static void Destroy(JToken* node) noexcept;
    static void DestroyScalar(JToken* node) noexcept;
    static void DestroyCollection(JToken* node) noexcept;
    static const std::string& NoName() {
        static const std::string empty;
        return empty;
    }

    // A member node's name is the key of its member (`borrowedName`): the object that holds the key
    // re-points it when its member list moves and gives the node its own copy before the member lets
    // go of a node that lives on. Other names are owned here, out of line, since most nodes (array
    // elements, roots) have none. Null when empty.
    void BorrowName(std::string* key) noexcept {
        if (name && !borrowedName) ReleaseName();
        name = key;
        borrowedName = true;
    }
    void OwnName();
    void ReleaseName() noexcept;

    std::string* name = nullptr;
    mutable std::uint32_t refCount = 0;
    JKind kind;
    bool borrowedName = false;
};

// Node equality through handles: two null handles are equal; a null handle equals no node.
bool JEquals(const JToken* a, const JToken* b);
inline bool operator==(const JToken& a, const JToken& b) {
    return a.Equals(b);
}
template <class A, class B> bool operator==(const JPtr<A>& a, const JPtr<B>& b) {
    return JEquals(a.Get(), b.Get());
}
template <class A> bool operator==(const JPtr<A>& a, std::nullptr_t) {
    return !a;
}

class JCollection : public JToken {
  protected:
    using JToken::JToken;
};

namespace jpool {
void* AllocateBytes(std::size_t size);
void FreeBytes(void* block, std::size_t size) noexcept;

// Member lists of objects and element lists of arrays come from the node pool too: a small
// collection's list then lies next to its children, in document order, instead of somewhere in the
// general heap.
template <class T> struct Allocator {
    using value_type = T;
    Allocator() noexcept = default;
    template <class U> Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateBytes(n * sizeof(T))); }
    void deallocate(T* block, std::size_t n) noexcept { FreeBytes(block, n * sizeof(T)); }
    template <class U> bool operator==(const Allocator<U>&) const noexcept { return true; }
};
} // namespace jpool

// One member of an object. Iterating an object yields `const JMember&` in insertion order
// (`for (const auto& [key, value] : *obj)`).
struct JMember {
    std::string key;
    JTokenPtr value;
};

using JMemberList = std::vector<JMember, jpool::Allocator<JMember>>;

// A key-to-node map that keeps insertion order. Replacing a key's value keeps its position; there is
// no removal. Above a few members a hash index beside the member list keeps lookups constant-time.
class JObject final : public JCollection {
  public:
    static JObjectPtr New();
    ~JObject() override;

    JTokenPtr Get(std::string_view name) const override;
    void Set(std::string_view name, JTokenPtr node) override;
    JTokenPtr Get(int index) const override;
    void Set(int index, JTokenPtr node) override;
    using JToken::Get;
    using JToken::Set;
    int Count() const override { return static_cast<int>(members.size()); }

    void Add(std::string_view name, JTokenPtr node) { Set(name, std::move(node)); }
    template <class T> void Add(std::string_view name, const T& value) { Set(name, JToken::Create(value)); }
    bool Has(std::string_view name) const { return Find(name) >= 0; }
    // The stored node without a share, or null (no JNone is made).
    JToken* TryGet(std::string_view name) const;

    const JMemberList& Members() const { return members; }
    JMemberList::const_iterator begin() const { return members.begin(); }
    JMemberList::const_iterator end() const { return members.end(); }
    void Reserve(int count) {
        if (static_cast<std::size_t>(count) > members.capacity()) Grow(static_cast<std::size_t>(count));
    }

    // Merges `other` into this object and returns this object: objects under the same key merge
    // recursively, arrays merge by index, everything else is stored as a deep copy.
    JObjectPtr Merge(const JObjectPtr& other);

    JTokenPtr Copy() const override;
    JObjectPtr AsObject() const override;
    JObjectPtr GetObject() const override;
    JObjectPtr OptObject(JObjectPtr def) const override;
    using JToken::OptObject;
    void Write(JsonWriter& writer) const override;

    // The parsed node if it is an object, else null; JsonException on a syntax error.
    static JObjectPtr Parse(std::string_view text);
    // The parsed object, or a new empty object on any error or a non-object.
    static JObjectPtr OptParse(std::string_view text);
    static JObjectPtr OptParse(std::string_view text, JObjectPtr def);

  private:
    friend class JToken;
    friend class JsonParser;
    struct KeyIndex;
    JObject() : JCollection(JKind::Object) {}
    int Find(std::string_view name) const;
    void ReleaseIndex() noexcept; // where the index is defined
    // Stores `node` under `name`, replacing in place, and gives the position; the caller converts null.
    std::size_t Store(std::string_view name, JTokenPtr node);
    // Replaces the value of member `position`; a replaced node that lives on keeps its name.
    void Replace(std::size_t position, JTokenPtr node);
    // Moves the members into a list with room for `capacity`, re-pointing the names that are keys.
    void Grow(std::size_t capacity);
    // For the reader: takes all members at once (a repeated key replaces the earlier value in place).
    // The keys are views the reader keeps valid for the call; the values are new nodes no handle
    // counts yet, and each is set to null as the object takes it.
    struct ParsedMember {
        std::string_view key;
        JToken* value;
    };
    void AdoptParsed(ParsedMember* first, std::size_t count);

    JMemberList members;
    mutable KeyIndex* index = nullptr; // owned; built on the first lookup past a few members
};

// Watches the reader on this thread while it lives: each key that an object of a parsed text repeats
// is reported with the value read so far and the value that replaces it (the object keeps the later,
// as it does without a watch). The innermost watch of the thread gets the reports.
class JRepeatedKeyWatch {
  public:
    JRepeatedKeyWatch();
    virtual ~JRepeatedKeyWatch();
    JRepeatedKeyWatch(const JRepeatedKeyWatch&) = delete;
    JRepeatedKeyWatch& operator=(const JRepeatedKeyWatch&) = delete;

    // `object` is the object being read (its members are not all there yet).
    virtual void Repeated(const JObject& object, std::string_view key, const JToken& earlier,
                          const JToken& later) = 0;
    static JRepeatedKeyWatch* Current();

  private:
    JRepeatedKeyWatch* outer;
};

using JItemList = std::vector<JTokenPtr, jpool::Allocator<JTokenPtr>>;

// An ordered list of nodes. Null handles are stored as new JNull nodes.
class JArray final : public JCollection {
  public:
    static JArrayPtr New();
    // Each element goes through JToken::Create.
    template <class T> static JArrayPtr From(const T& sequence);

    JTokenPtr Get(std::string_view name) const override;
    void Set(std::string_view name, JTokenPtr node) override;
    JTokenPtr Get(int index) const override;
    void Set(int index, JTokenPtr node) override;
    using JToken::Get;
    using JToken::Set;
    int Count() const override { return static_cast<int>(items.size()); }
    bool IsReadOnly() const { return false; }

    void Add(JTokenPtr node);
    template <class T> void Add(const T& value) { Add(JToken::Create(value)); }
    // 0 <= index <= Count, else JIndexOutOfRangeException.
    void Insert(int index, JTokenPtr node);
    // Removes the first element equal to `node` (node equality); false when there is none.
    bool Remove(const JTokenPtr& node);
    int IndexOf(const JTokenPtr& node) const;
    bool Contains(const JTokenPtr& node) const { return IndexOf(node) >= 0; }
    void RemoveAt(int index);
    void Clear() { items.clear(); }
    // Copies the elements (shared, not deep) into `array` from `index` on, growing it when short.
    void CopyTo(std::vector<JTokenPtr>& array, int index) const;
    void Reserve(int count) { items.reserve(static_cast<std::size_t>(count)); }

    const JItemList& Items() const { return items; }
    JItemList::const_iterator begin() const { return items.begin(); }
    JItemList::const_iterator end() const { return items.end(); }

    // Merges `other` into this array by index and returns this array: objects with objects and arrays
    // with arrays merge recursively, other elements are replaced by a copy, extra elements appended.
    JArrayPtr Merge(const JArrayPtr& other);

    JTokenPtr Copy() const override;
    JArrayPtr AsArray() const override;
    JArrayPtr GetArray() const override;
    JArrayPtr OptArray(JArrayPtr def) const override;
    using JToken::OptArray;
    void Write(JsonWriter& writer) const override;

    static JArrayPtr Parse(std::string_view text);
    static JArrayPtr OptParse(std::string_view text);
    static JArrayPtr OptParse(std::string_view text, JArrayPtr def);

  private:
    friend class JToken;
    friend class JObject;
    friend class JsonParser;
    JArray() : JCollection(JKind::Array) {}
    int ParseIndex(std::string_view name, std::string_view operation) const;
    void CheckIndex(int index) const;

    JItemList items;
};

// A scalar. ToString gives the plain text of the value, not JSON.
class JValue : public JToken {
  protected:
    using JToken::JToken;
};

class JInt final : public JValue {
  public:
    static JIntPtr New(std::int32_t value = 0);
    std::int32_t Value() const { return value; }
    void SetValue(std::int32_t v) { value = v; }

    JTokenPtr Copy() const override;
    std::int32_t AsInt() const override { return value; }
    std::int64_t AsLong() const override { return value; }
    float AsFloat() const override { return static_cast<float>(value); }
    double AsDouble() const override { return value; }
    std::int32_t OptInt(std::int32_t) const override { return value; }
    std::int64_t OptLong(std::int64_t) const override { return value; }
    float OptFloat(float) const override { return static_cast<float>(value); }
    double OptDouble(double) const override { return value; }
    std::string OptString(std::string def) const override;
    using JToken::OptString;
    std::string ToString() const override;
    void Write(JsonWriter& writer) const override;
    bool Equals(const JToken& other) const override;

  private:
    friend class JsonParser;
    explicit JInt(std::int32_t v) : JValue(JKind::Int), value(v) {}
    std::int32_t value;
};

class JLong final : public JValue {
  public:
    static JLongPtr New(std::int64_t value = 0);
    std::int64_t Value() const { return value; }
    void SetValue(std::int64_t v) { value = v; }

    JTokenPtr Copy() const override;
    // The low 32 bits.
    std::int32_t AsInt() const override {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    std::int64_t AsLong() const override { return value; }
    float AsFloat() const override { return static_cast<float>(value); }
    double AsDouble() const override { return static_cast<double>(value); }
    std::int32_t OptInt(std::int32_t) const override { return AsInt(); }
    std::int64_t OptLong(std::int64_t) const override { return value; }
    float OptFloat(float) const override { return static_cast<float>(value); }
    double OptDouble(double) const override { return static_cast<double>(value); }
    std::string OptString(std::string def) const override;
    using JToken::OptString;
    std::string ToString() const override;
    void Write(JsonWriter& writer) const override;
    bool Equals(const JToken& other) const override;

  private:
    friend class JsonParser;
    explicit JLong(std::int64_t v) : JValue(JKind::Long), value(v) {}
    std::int64_t value;
};

class JFloat final : public JValue {
  public:
    static JFloatPtr New(float value = 0);
    float Value() const { return value; }
    void SetValue(float v) { value = v; }

    JTokenPtr Copy() const override;
    std::int32_t AsInt() const override;
    std::int64_t AsLong() const override;
    float AsFloat() const override { return value; }
    double AsDouble() const override { return value; }
    std::int32_t OptInt(std::int32_t) const override { return AsInt(); }
    std::int64_t OptLong(std::int64_t) const override { return AsLong(); }
    float OptFloat(float) const override { return value; }
    double OptDouble(double) const override { return value; }
    std::string OptString(std::string def) const override;
    using JToken::OptString;
    std::string ToString() const override;
    void Write(JsonWriter& writer) const override;
    bool Equals(const JToken& other) const override;

  private:
    friend class JsonParser;
    explicit JFloat(float v) : JValue(JKind::Float), value(v) {}
    float value;
};

class JDouble final : public JValue {
  public:
    static JDoublePtr New(double value = 0);
    double Value() const { return value; }
    void SetValue(double v) { value = v; }

    JTokenPtr Copy() const override;
    std::int32_t AsInt() const override;
    std::int64_t AsLong() const override;
    float AsFloat() const override { return static_cast<float>(value); }
    double AsDouble() const override { return value; }
    std::int32_t OptInt(std::int32_t) const override { return AsInt(); }
    std::int64_t OptLong(std::int64_t) const override { return AsLong(); }
    float OptFloat(float) const override { return static_cast<float>(value); }
    double OptDouble(double) const override { return value; }
    std::string OptString(std::string def) const override;
    using JToken::OptString;
    std::string ToString() const override;
    void Write(JsonWriter& writer) const override;
    bool Equals(const JToken& other) const override;

  private:
    friend class JsonParser;
    explicit JDouble(double v) : JValue(JKind::Double), value(v) {}
    double value;
};

// Text is UTF-8 (lone UTF-16 surrogates read from \u escapes are kept as their 3-byte forms, so a
// text read and written again is unchanged).
//
// The reader keeps a text of 16 to INLINE_TEXT_MAX bytes (too long for a short std::string) in the
// node's own pool block, right after the node, instead of on the heap; the std::string that Value,
// AsString and GetString hand out is made from it on the first such call (a tree belongs to one
// thread at a time, so the lazy copy needs no lock). Text() reads either without a copy.
class JString final : public JValue {
  public:
    static constexpr std::size_t INLINE_TEXT_MAX = 72;

    static JStringPtr New(std::string_view value = {});
    static JStringPtr New(const char* value) { return New(std::string_view(value ? value : "")); }
    static JStringPtr New(const std::string& value) { return New(std::string_view(value)); }
    static JStringPtr New(std::string&& value);
    const std::string& Value() const { return Materialized(); }
    std::string_view Text() const {
        if (HasInlineText()) return {InlineText(), inlineSize};
        return value;
    }
    void SetValue(std::string v) {
        value = std::move(v);
        materialized = true;
    }

    JTokenPtr Copy() const override;
    const std::string& AsString() const override { return Materialized(); }
    const std::string* GetString() const override { return &Materialized(); }
    // The text parsed with the current culture; the default when it does not parse.
    bool OptBool(bool def) const override;
    std::int32_t OptInt(std::int32_t def) const override;
    std::int64_t OptLong(std::int64_t def) const override;
    float OptFloat(float def) const override;
    double OptDouble(double def) const override;
    std::string OptString(std::string) const override { return std::string(Text()); }
    using JToken::OptString;
    std::string ToString() const override { return std::string(Text()); }
    void Write(JsonWriter& writer) const override;
    bool Equals(const JToken& other) const override;

  private:
    friend class JsonParser;
    friend class JToken;
    explicit JString(std::string&& v) : JValue(JKind::String), value(std::move(v)) {}
    // A node whose `size` bytes of text the caller copies to InlineText() (a block of
    // sizeof(JString) + size bytes).
    explicit JString(std::uint8_t size) : JValue(JKind::String), inlineSize(size), materialized(false) {}
    bool HasInlineText() const { return !materialized; }
    const char* InlineText() const { return reinterpret_cast<const char*>(this + 1); }
    char* InlineText() { return reinterpret_cast<char*>(this + 1); }
    // The pool block's size, whatever became of its text.
    std::size_t BlockSize() const { return sizeof(JString) + inlineSize; }
    const std::string& Materialized() const {
        if (!materialized) [[unlikely]]
            Materialize();
        return value;
    }
    void Materialize() const;

    // Declared first, so they sit in the base's tail padding and the node stays 56 bytes.
    std::uint8_t inlineSize = 0;      // bytes of text after the node (kept after materialization)
    mutable bool materialized = true; // false while the text is only the inline copy
    mutable std::string value;
};

class JBool final : public JValue {
  public:
    static JBoolPtr New(bool value = false);
    bool Value() const { return value; }
    void SetValue(bool v) { value = v; }

    JTokenPtr Copy() const override;
    bool AsBool() const override { return value; }
    bool OptBool(bool) const override { return value; }
    // "True" or "False".
    std::string OptString(std::string) const override { return ToString(); }
    using JToken::OptString;
    std::string ToString() const override { return value ? "True" : "False"; }
    void Write(JsonWriter& writer) const override;
    bool Equals(const JToken& other) const override;

  private:
    friend class JsonParser;
    explicit JBool(bool v) : JValue(JKind::Bool), value(v) {}
    bool value;
};

class JNull final : public JToken {
  public:
    static JNullPtr New();
    JTokenPtr Copy() const override;
    std::string ToString() const override { return "null"; }
    void Write(JsonWriter& writer) const override;

  private:
    friend class JsonParser;
    JNull() : JToken(JKind::Null) {}
};

class JNone final : public JToken {
  public:
    static JNonePtr New(std::string_view name = {});
    JTokenPtr Copy() const override;
    std::string ToString() const override { return "null"; }
    void Write(JsonWriter& writer) const override;

  private:
    JNone() : JToken(JKind::None) {}
};

// ---- inline and template definitions ----

inline JType JToken::Type() const {
    switch (kind) {
    case JKind::None:
        return JType::None;
    case JKind::Null:
        return JType::Null;
    case JKind::Bool:
        return JType::Bool;
    case JKind::String:
        return JType::String;
    case JKind::Object:
        return JType::Object;
    case JKind::Array:
        return JType::Array;
    default:
        return JType::Number;
    }
}

template <class T> void JPtr<T>::Acquire() noexcept {
    if (p) ++static_cast<JToken*>(p)->refCount;
}
template <class T> void JPtr<T>::Drop() noexcept {
    if (p && --static_cast<JToken*>(p)->refCount == 0) JToken::Destroy(p);
}

// Thrown by operator[] of a null handle.
[[noreturn]] void JThrowMissingNode(std::string_view operation);

template <class T> JTokenPtr JPtr<T>::operator[](std::string_view name) const {
    if (!p) JThrowMissingNode("Get[string]");
    return p->Get(name);
}
template <class T> JTokenPtr JPtr<T>::operator[](int index) const {
    if (!p) JThrowMissingNode("Get[int]");
    return p->Get(index);
}

template <class T>
requires(!std::is_convertible_v<T, JTokenPtr>) void JToken::Set(std::string_view name, const T& value) {
    Set(name, Create(value));
}
template <class T>
requires(!std::is_convertible_v<T, JTokenPtr>) void JToken::Set(int index, const T& value) {
    Set(index, Create(value));
}

template <class T>
requires std::is_arithmetic_v<T> JTokenPtr JToken::Create(T value) {
    if constexpr (std::is_same_v<T, bool>) {
        return JBool::New(value);
    } else if constexpr (std::is_same_v<T, float>) {
        return JFloat::New(value);
    } else if constexpr (std::is_same_v<T, double>) {
        return JDouble::New(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        static_assert(sizeof(T) == 0, "long double has no JSON node");
    } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, wchar_t> ||
                         std::is_same_v<T, char8_t> || std::is_same_v<T, char16_t> ||
                         std::is_same_v<T, char32_t>) {
        static_assert(sizeof(T) == 0, "characters have no JSON node; store a string");
    } else if constexpr (std::is_signed_v<T> && sizeof(T) <= 4) {
        return JInt::New(static_cast<std::int32_t>(value));
    } else if constexpr (std::is_signed_v<T> && sizeof(T) == 8) {
        return JLong::New(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_unsigned_v<T> && sizeof(T) < 4) {
        return JInt::New(static_cast<std::int32_t>(value));
    } else if constexpr (std::is_unsigned_v<T> && sizeof(T) == 4) {
        return JLong::New(static_cast<std::int64_t>(value));
    } else {
        static_assert(sizeof(T) == 0, "unsigned 64-bit values have no lossless JSON node");
    }
}

template <class T> JArrayPtr JArray::From(const T& sequence) {
    JArrayPtr array = New();
    for (const auto& element : sequence)
        array->Add(JToken::Create(element));
    return array;
}

template <class T>
requires jdetail::Sequence<T> JTokenPtr JToken::Create(const T& sequence) {
    return JArray::From(sequence);
}
template <class T> JTokenPtr JToken::Create(std::initializer_list<T> sequence) {
    return JArray::From(sequence);
}
