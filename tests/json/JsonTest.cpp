// The JSON document model: accessor rules per node kind, reader, writer, tree operations.
#include "json/JToken.h"
#include "json/JsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---- helpers ----

std::string Num(double value) {
    // Nine significant digits are enough to tell any two floats apart. The long sample 4294967301
    // becomes the float 4294967296 and prints as 4.2949673e+09. The small e is this helper's; the
    // library's own number text uses E+09.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

// Runs `op` and renders its outcome, so one table can hold values and errors alike.
std::string Outcome(const std::function<std::string()>& op) {
    // Handlers are tried in order, so JsonException has to come last: placed first it would also
    // take exceptions derived from it, and the "range: " and "type: " prefixes would be lost. An
    // exception of another kind passes through and fails the test.
    try {
        return op();
    } catch (const JIndexOutOfRangeException& e) {
        return std::string("range: ") + e.what();
    } catch (const JInvalidTypeException& e) {
        return std::string("type: ") + e.what();
    } catch (const JsonException& e) {
        return std::string("json: ") + e.what();
    }
}

// Any node as JSON text: scalars are wrapped in an array, since only collections make a document.
std::string Json(const JTokenPtr& node) {
    // A null handle has to be caught before the first call through it. The marker cannot be
    // confused with a stored null, which comes out as [null].
    if (!node) return "<missing>";
    if (node->IsObject() || node->IsArray()) return node->ToString();
    JArrayPtr wrapper = JArray::New();
    wrapper->Add(node);
    return wrapper->ToString();
}

// Returns the node it was given, so a sample can be created and named in a single expression.
// JNone needs no such step because its New takes the name.
JTokenPtr Named(JTokenPtr node, const char* name) {
    node->SetName(name);
    return node;
}

// One node of every kind; each is named after itself so error texts show the name.
struct Sample {
    const char* label;
    // A factory rather than a finished node: some operations change their node, such as Set[int]
    // on the object, and a shared one would carry that change into the next case.
    std::function<JTokenPtr()> make;
};

const std::vector<Sample>& Samples() {
    // The values are picked to make conversions visible. 0x100000005 is 2^32 + 5, so cutting it to
    // 32 bits leaves 5. -2.75 becomes -2 when truncated but -3 when rounded or floored. "12"
    // parses as a number but not as a boolean.
    static const std::vector<Sample> samples = {
        {"none", [] { return JTokenPtr(JNone::New("none")); }},
        {"null", [] { return Named(JNull::New(), "null"); }},
        {"bool", [] { return Named(JBool::New(true), "bool"); }},
        {"int", [] { return Named(JInt::New(-7), "int"); }},
        {"long", [] { return Named(JLong::New(0x100000005ll), "long"); }},
        {"float", [] { return Named(JFloat::New(-2.75f), "float"); }},
        {"double", [] { return Named(JDouble::New(3.5), "double"); }},
        {"string", [] { return Named(JString::New("12"), "string"); }},
        {"object", [] { return Named(JObject::New(), "object"); }},
        {"array", [] { return Named(JArray::New(), "array"); }},
    };
    return samples;
}

JTokenPtr Make(const std::string& label) {
    // Compares std::string with the label's characters, so the label text and not the pointer
    // decides the match.
    for (const Sample& sample : Samples())
        if (label == sample.label) return sample.make();
    ADD_FAILURE() << "no sample " << label;
    return nullptr;
}

// The accessors by name, each rendering its result.
std::string Apply(const std::string& op, const JTokenPtr& n) {
    // The defaults passed below (99, 99.5, "def") differ from what the samples hold, so a result
    // shows whether the node's value or the default came back. OptBool is the exception: its
    // default false equals a possible value.
    if (op == "AsBool") return n->AsBool() ? "true" : "false";
    if (op == "AsInt") return std::to_string(n->AsInt());
    if (op == "AsLong") return std::to_string(n->AsLong());
    if (op == "AsFloat") return Num(n->AsFloat());
    if (op == "AsString") return n->AsString();
    // Compares addresses, because a successful AsArray must hand back the very node and not a copy
    // of it.
    if (op == "AsArray") return n->AsArray().Get() == n.Get() ? "self" : "other";
    if (op == "AsObject") return n->AsObject().Get() == n.Get() ? "self" : "other";
    if (op == "GetString") return n->GetString() ? *n->GetString() : "<null>";
    if (op == "GetArray") return n->GetArray() ? "self" : "<null>";
    if (op == "GetObject") return n->GetObject() ? "self" : "<null>";
    if (op == "OptBool") return n->OptBool(false) ? "true" : "false";
    if (op == "OptInt") return std::to_string(n->OptInt(99));
    if (op == "OptLong") return std::to_string(n->OptLong(99));
    if (op == "OptFloat") return Num(n->OptFloat(99.5f));
    if (op == "OptString") return n->OptString("def");
    if (op == "OptString()") return std::string("[").append(n->OptString()).append("]");
    if (op == "OptArray") return n->OptArray(nullptr) ? "self" : "<null>";
    // Without an argument the fallback is a new empty array, shown as []; with an explicit nullptr
    // the call gives a null handle instead.
    if (op == "OptArray()") return n->OptArray().Get() == n.Get() ? "self" : Json(n->OptArray());
    if (op == "OptObject") return n->OptObject(nullptr) ? "self" : "<null>";
    if (op == "OptObject()") return n->OptObject().Get() == n.Get() ? "self" : Json(n->OptObject());
    if (op == "Count") return std::to_string(n->Count());
    // The key "0" is also a valid array position. On the empty array sample it therefore ends in a
    // range error, not in the type error that a non-numeric key would give.
    if (op == "Get[string]") return Json(n->Get("0"));
    if (op == "Set[string]") {
        n->Set("0", JInt::New(1));
        return "ok";
    }
    if (op == "Get[int]") return Json(n->Get(0));
    if (op == "Set[int]") {
        n->Set(0, JInt::New(1));
        return "ok";
    }
    if (op == "ToString") return n->ToString();
    ADD_FAILURE() << "no op " << op;
    return "";
}

std::string TypeError(const char* op, const char* kind, const char* name) {
    // The leading "type: " is what Outcome puts before a JInvalidTypeException. The kind is the
    // general one, so int, long, float and double nodes are all reported as Number.
    return std::string("type: Try to do ") + op + "() on " + kind + " token! (name=\"" + name + "\")";
}

// ---- accessors ----

struct AccessorCase {
    const char* op;
    const char* sample;
    std::string expected;
};

class AccessorRules : public testing::TestWithParam<AccessorCase> {};

TEST_P(AccessorRules, FollowKindRules) {
    const AccessorCase& c = GetParam();
    // Each case gets a fresh node, so the order in which cases run does not matter.
    JTokenPtr node = Make(c.sample);
    EXPECT_EQ(Outcome([&] { return Apply(c.op, node); }), c.expected) << c.op << " on " << c.sample;
}

std::vector<AccessorCase> AccessorCases() {
    // The OptBool rows for "int" and "string" expect false, which is the default they are given.
    // That a default of true comes back as well is checked with the text "maybe" in a later test.
    std::vector<AccessorCase> cases = {
        // Strict accessors: the node's own value or a typed error naming operation, kind and name.
        {"AsBool", "bool", "true"},
        {"AsBool", "string", TypeError("AsBool", "String", "string")},
        {"AsBool", "int", TypeError("AsBool", "Number", "int")},
        {"AsInt", "int", "-7"},
        {"AsInt", "long", "5"},   // low 32 bits
        {"AsInt", "float", "-2"}, // truncated toward zero
        {"AsInt", "double", "3"},
        {"AsInt", "string", TypeError("AsInt", "String", "string")},
        {"AsInt", "none", TypeError("AsInt", "None", "none")},
        {"AsInt", "bool", TypeError("AsInt", "Bool", "bool")},
        {"AsLong", "long", "4294967301"},
        {"AsFloat", "int", "-7"},
        {"AsFloat", "long", "4.2949673e+09"},
        {"AsFloat", "double", "3.5"},
        {"AsFloat", "null", TypeError("AsFloat", "Null", "null")},
        {"AsString", "string", "12"},
        {"AsString", "bool", TypeError("AsString", "Bool", "bool")},
        {"AsString", "int", TypeError("AsString", "Number", "int")},
        {"AsArray", "array", "self"},
        {"AsArray", "object", TypeError("AsArray", "Object", "object")},
        {"AsObject", "object", "self"},
        {"AsObject", "array", TypeError("AsObject", "Array", "array")},
        // Get*: null on a mismatch.
        {"GetString", "string", "12"},
        {"GetString", "int", "<null>"},
        {"GetArray", "array", "self"},
        {"GetArray", "object", "<null>"},
        {"GetObject", "object", "self"},
        {"GetObject", "none", "<null>"},
        // Opt*: the value where the kind has one, text parsed for strings, else the default.
        {"OptBool", "bool", "true"},
        {"OptBool", "int", "false"},
        {"OptBool", "string", "false"}, // "12" is no boolean: default
        {"OptInt", "int", "-7"},
        {"OptInt", "long", "5"},
        {"OptInt", "float", "-2"}, // default ignored
        {"OptInt", "double", "3"},
        {"OptInt", "string", "12"},
        {"OptInt", "bool", "99"},
        {"OptInt", "none", "99"},
        {"OptInt", "object", "99"},
        {"OptLong", "long", "4294967301"},
        {"OptLong", "float", "-2"},
        {"OptLong", "string", "12"},
        {"OptLong", "null", "99"},
        {"OptFloat", "int", "-7"},
        {"OptFloat", "float", "-2.75"},
        {"OptFloat", "string", "12"},
        {"OptFloat", "array", "99.5"},
        {"OptString", "string", "12"},
        {"OptString", "bool", "True"},
        {"OptString", "int", "-7"},
        {"OptString", "long", "4294967301"},
        {"OptString", "float", "-2.75"},
        {"OptString", "double", "3.5"},
        {"OptString", "null", "def"},
        {"OptString", "none", "def"},
        {"OptString", "object", "def"},
        {"OptString()", "none", "[]"},
        {"OptString()", "string", "[12]"},
        {"OptArray", "array", "self"},
        {"OptArray", "object", "<null>"},
        {"OptArray()", "array", "self"},
        {"OptArray()", "none", "[]"},
        {"OptObject", "object", "self"},
        {"OptObject", "string", "<null>"},
        {"OptObject()", "object", "self"},
        {"OptObject()", "null", "{}"},
        // Indexers and Count on scalars.
        {"Count", "int", TypeError("Count", "Number", "int")},
        {"Count", "none", TypeError("Count", "None", "none")},
        {"Get[string]", "string", TypeError("Get[string]", "String", "string")},
        {"Set[string]", "bool", TypeError("Set[string]", "Bool", "bool")},
        {"Get[int]", "null", TypeError("Get[int]", "Null", "null")},
        {"Set[int]", "double", TypeError("Set[int]", "Number", "double")},
        // Indexers on collections.
        {"Get[string]", "object", "[null]"}, // a JNone, written as null
        {"Get[int]", "array", "range: Index 0 out of array range! (count=0,name=\"array\")"},
        {"Get[string]", "array", "range: Index 0 out of array range! (count=0,name=\"array\")"},
        {"Set[int]", "object", "ok"},
        {"Count", "object", "0"},
        // Plain text of scalars; JSON of collections.
        {"ToString", "bool", "True"},
        {"ToString", "string", "12"},
        {"ToString", "float", "-2.75"},
        {"ToString", "long", "4294967301"},
        {"ToString", "null", "null"},
        {"ToString", "none", "null"},
        {"ToString", "object", "{}"},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Json, AccessorRules, testing::ValuesIn(AccessorCases()));

TEST(JsonAccessors, MissingKeyGivesNamedNoneWithDefaults) {
    JObjectPtr object = JObject::New();
    // The returned JNone carries the requested key as its name. That is how a strict accessor
    // called on it later can name the absent key in its error.
    JTokenPtr missing = object->Get("missing");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->IsNone());
    EXPECT_FALSE(missing->IsValid());
    EXPECT_EQ(missing->Name(), "missing");
    EXPECT_EQ(missing->OptInt(7), 7);
    EXPECT_EQ(Outcome([&] { return std::to_string(missing->AsInt()); }),
              TypeError("AsInt", "None", "missing"));
    EXPECT_EQ(object->Count(), 0) << "reading a key must not add it";
    // A chained read is forgiving below a present object; a missing parent is no object to index.
    object->Set("ModGame", JObject::New());
    // Only the last step of the chain is missing here: ModGame exists, so its absent key gives a
    // JNone and the default 5. ModLevel itself is absent, so the next index is applied to a JNone
    // and throws.
    EXPECT_EQ(object["ModGame"]["coins"]->OptInt(5), 5);
    EXPECT_EQ(Outcome([&] { return Json(object["ModLevel"]["stars"]); }),
              TypeError("Get[string]", "None", "ModLevel"));
}

TEST(JsonAccessors, NullHandleIndexThrowsInsteadOfCrashing) {
    // Empty text gives a null handle and not a JNone, so there is no node to ask. The handle's own
    // index operator has to notice this and throw.
    JTokenPtr missing = JToken::Parse("");
    ASSERT_FALSE(missing);
    EXPECT_THROW(missing["x"], JInvalidTypeException);
    EXPECT_THROW(missing[0], JInvalidTypeException);
}

TEST(JsonAccessors, StringTextIsParsedForOptAccessors) {
    // The numeric columns hold -1 where the text does not parse, since -1 is the default passed
    // in.
    struct Case {
        const char* text;
        int optInt;
        long long optLong;
        float optFloat;
        bool optBool;
    };
    // Integer parsing takes whole numbers only, so "1.5" and "1e3" give the default for int and
    // long but parse as float. 2147483648 is one above the int range and still fits long;
    // 9223372036854775808 is one above the long range and parses only as float. Booleans ignore
    // letter case and surrounding spaces.
    const Case cases[] = {
        {"12", 12, 12, 12, false},
        {" -12 ", -12, -12, -12, false},
        {"+7", 7, 7, 7, false},
        {"1.5", -1, -1, 1.5f, false},
        {"2147483648", -1, 2147483648ll, 2147483648.0f, false},
        {"9223372036854775808", -1, -1, 9223372036854775808.0f, false},
        {"true", -1, -1, -1, true},
        {"FALSE", -1, -1, -1, false},
        {" True ", -1, -1, -1, true},
        {"yes", -1, -1, -1, false},
        {"", -1, -1, -1, false},
        {"1e3", -1, -1, 1000, false},
        {"12abc", -1, -1, -1, false},
    };
    for (const Case& c : cases) {
        JStringPtr node = JString::New(c.text);
        EXPECT_EQ(node->OptInt(-1), c.optInt) << c.text;
        EXPECT_EQ(node->OptLong(-1), c.optLong) << c.text;
        EXPECT_FLOAT_EQ(node->OptFloat(-1), c.optFloat) << c.text;
        EXPECT_EQ(node->OptBool(false), c.optBool) << c.text;
        // The strict accessor goes by the node's kind, so it throws even for "12", which OptInt
        // parses.
        EXPECT_THROW(node->AsInt(), JInvalidTypeException) << c.text;
    }
    EXPECT_TRUE(JString::New("maybe")->OptBool(true)) << "unparsable text gives the default";
}

TEST(JsonAccessors, FloatToIntegerSaturatesInsteadOfOverflowing) {
    // Converting a floating value that does not fit the integer type is undefined in C++, so the
    // library has to clamp it: 3e9 gives the largest int. This differs from a long node, where
    // AsInt keeps the low 32 bits.
    EXPECT_EQ(JFloat::New(3e9f)->AsInt(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(JDouble::New(-1e300)->OptInt(0), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(JDouble::New(1e300)->AsLong(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(JFloat::New(std::numeric_limits<float>::quiet_NaN())->AsInt(), 0);
    // The fraction is dropped before the range matters: -2147483648.9 truncates to -2147483648,
    // which is exactly the smallest int.
    EXPECT_EQ(JDouble::New(-2147483648.9)->AsInt(), std::numeric_limits<std::int32_t>::min());
}

enum class Fruit { Apple = 1, Pear = 2, Unknown = 42 };

TEST(JsonAccessors, EnumsGoThroughIntegers) {
    // Three routes to an integer: 2 directly, the text "42" by parsing, and 1.9 by truncation to
    // 1. The text route exists for OptEnum alone, so AsEnum on "g" throws.
    JObjectPtr object = JObject::Parse("{\"f\":2,\"g\":\"42\",\"x\":1.9}");
    EXPECT_EQ(object["f"]->AsEnum<Fruit>(), Fruit::Pear);
    EXPECT_EQ(object["g"]->OptEnum(Fruit::Apple), Fruit::Unknown);
    EXPECT_EQ(object["x"]->AsEnum<Fruit>(), Fruit::Apple);
    EXPECT_EQ(object["none"]->OptEnum(Fruit::Pear), Fruit::Pear);
    EXPECT_THROW(object["g"]->AsEnum<Fruit>(), JInvalidTypeException);
}

// ---- conversions into nodes ----

TEST(JsonCreate, ConvertsValuesToTheMatchingNode) {
    JTokenPtr existing = JInt::New(4);
    const char* nullText = nullptr;
    struct Case {
        JTokenPtr node;
        JKind kind;
        std::string json;
    };
    // The C++ type picks the node, not the size of the value: 5 makes an Int and 5LL a Long. A
    // uint32 becomes a Long because 4000000000 exceeds the int range. Null pointers, null handles
    // and empty optionals become Null, and vectors are converted element by element, nested ones
    // included.
    const Case cases[] = {
        {JToken::Create(nullptr), JKind::Null, "[null]"},
        {JToken::Create(JTokenPtr()), JKind::Null, "[null]"},
        {JToken::Create(nullText), JKind::Null, "[null]"},
        {JToken::Create("text"), JKind::String, "[\"text\"]"},
        {JToken::Create(std::string("s")), JKind::String, "[\"s\"]"},
        {JToken::Create(true), JKind::Bool, "[true]"},
        {JToken::Create(5), JKind::Int, "[5]"},
        {JToken::Create(std::int16_t{-3}), JKind::Int, "[-3]"},
        {JToken::Create(std::int64_t{5}), JKind::Long, "[5]"},
        {JToken::Create(5LL), JKind::Long, "[5]"},
        {JToken::Create(std::uint32_t{4000000000u}), JKind::Long, "[4000000000]"},
        {JToken::Create(2.0f), JKind::Float, "[2.0]"},
        {JToken::Create(2.5), JKind::Double, "[2.5]"},
        {JToken::Create(std::optional<int>()), JKind::Null, "[null]"},
        {JToken::Create(std::optional<bool>(false)), JKind::Bool, "[false]"},
        {JToken::Create(std::optional<double>(0.5)), JKind::Double, "[0.5]"},
        {JToken::Create(std::vector<int>{1, 2}), JKind::Array, "[1,2]"},
        {JToken::Create(std::vector<std::vector<std::string>>{{"a"}, {}}), JKind::Array, "[[\"a\"],[]]"},
        {JToken::Create({1.5f, 2.0f}), JKind::Array, "[1.5,2.0]"},
        {JToken::Create(std::vector<JTokenPtr>{JInt::New(1), nullptr}), JKind::Array, "[1,null]"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.node) << c.json;
        EXPECT_EQ(c.node->Kind(), c.kind) << c.json;
        EXPECT_EQ(Json(c.node), c.json);
    }
    // Compares addresses: Create makes no copy of a node, so the caller and whatever stores the
    // result share it.
    EXPECT_EQ(JToken::Create(existing).Get(), existing.Get()) << "a node is returned unchanged";
}

TEST(JsonCreate, TemplateAddAndSetConvert) {
    JObjectPtr object = JObject::New();
    object->Add("i", 1);
    object->Add("s", "x");
    object->Set("v", std::vector<long long>{1, 2});
    object->Add("n", nullptr);
    JArrayPtr array = JArray::New();
    array->Add(false);
    // The object is stored as the node it is, while the other arguments are first turned into
    // nodes. The null handle below ends up as a written null, so the array has no empty slot.
    array->Add(object);
    array->Add(JTokenPtr());
    EXPECT_EQ(array->ToString(), "[false,{\"i\":1,\"s\":\"x\",\"v\":[1,2],\"n\":null},null]");
}

// ---- indexers ----

TEST(JsonIndexers, ObjectKeepsInsertionOrderAndReplacesInPlace) {
    JObjectPtr object = JObject::New();
    object->Set("b", JInt::New(1));
    object->Set("a", JInt::New(2));
    // The key exists already, so the value changes but the member keeps its first place, giving b
    // before a.
    object->Set("b", JInt::New(3));
    EXPECT_EQ(object->ToString(), "{\"b\":3,\"a\":2}");
    // A null handle is stored as a JNull named after the key. A later read therefore gets a real
    // node, which IsNull tells apart from the JNone of an absent key.
    object->Set("c", JTokenPtr());
    EXPECT_TRUE(object["c"]->IsNull());
    EXPECT_EQ(object["c"]->Name(), "c");
    // On an object a number is just a key: 7 and "7" reach the same member.
    object->Set(7, JString::New("seven"));
    EXPECT_EQ(object["7"]->AsString(), "seven");
    EXPECT_EQ(object[7]->AsString(), "seven");
    std::vector<std::string> keys;
    // Pairs each key with the name stored in its node; the two must agree for replaced, null and
    // number-keyed members alike.
    for (const auto& [key, value] : *object)
        keys.push_back(key + "=" + value->Name());
    EXPECT_EQ(keys, (std::vector<std::string>{"b=b", "a=a", "c=c", "7=7"}));
}

TEST(JsonIndexers, ObjectStoredNodeTakesTheKeyAsName) {
    JObjectPtr first = JObject::New();
    JObjectPtr second = JObject::New();
    JTokenPtr node = JInt::New(1);
    first->Set("one", node);
    // A node holds one name, so storing it a second time renames it for both owners. The first
    // object still finds it, because lookup uses the member's key and not the node's name.
    second->Set("uno", node);
    EXPECT_EQ(node->Name(), "uno") << "the key it was last stored under";
    EXPECT_EQ(first["one"].Get(), node.Get());
}

// A member node's name is its member's key: it must stay readable however the object grows, replaces
// the node or dies. The long keys live on the heap, so a name left pointing at a freed key is reported
// by the sanitized build.
TEST(JsonIndexers, NamesOutliveTheObjectsThatGaveThem) {
    const std::string longKey(40, 'k');
    JTokenPtr parsed, replaced, kept, shared;
    {
        JObjectPtr doc = JObject::Parse("{\"" + longKey + "\":1,\"b\":{\"c\":2},\"d\":3}");
        parsed = doc[longKey];
        replaced = doc["b"];
        doc->Set("b", 4);
        kept = doc["d"];
        for (int i = 0; i < 100; ++i)
            doc->Set("member" + std::to_string(i) + longKey, i); // the member list moves
        doc->Reserve(1000);
        EXPECT_EQ(kept->Name(), "d");
        EXPECT_EQ(doc["member99" + longKey]->Name(), "member99" + longKey);
        shared = JInt::New(5);
        doc->Set("first", shared);
        JObjectPtr other = JObject::Parse("{\"x\":0}");
        other->Set(longKey + "2", shared);
        other = nullptr; // the object of the last key dies before the one that holds it too
        EXPECT_EQ(shared->Name(), longKey + "2");
    }
    EXPECT_EQ(parsed->Name(), longKey);
    EXPECT_EQ(replaced->Name(), "b");
    EXPECT_EQ(replaced["c"]->Name(), "c");
    EXPECT_EQ(kept->Name(), "d");
    EXPECT_EQ(shared->Name(), longKey + "2");
}

TEST(JsonIndexers, ManyMembersStayCorrectPastTheKeyIndex) {
    JObjectPtr object = JObject::New();
    const int count = 5000;
    auto key = [](int i) { return std::string("k").append(std::to_string(i)); };
    for (int i = 0; i < count; ++i)
        object->Set(key(i), i);
    // Replaces a member in the middle of a large object. The count must stay 5000 and the member
    // must stay at position 2500.
    object->Set("k2500", JString::New("replaced"));
    ASSERT_EQ(object->Count(), count);
    EXPECT_EQ(object->Members()[2500].key, "k2500");
    EXPECT_EQ(object["k2500"]->AsString(), "replaced");
    for (int i = 0; i < count; i += 7) {
        if (i == 2500) continue;
        ASSERT_EQ(object[key(i)]->AsInt(), i);
    }
    EXPECT_FALSE(object->Has("k5000"));
    // TryGet gives a null handle for an absent key, whereas the index operator gives a JNone, so
    // code that calls methods on the result without checking needs the latter.
    EXPECT_EQ(object->TryGet("nope"), nullptr);
    EXPECT_TRUE(object["nope"]->IsNone());
    // The reader's path (all members at once) agrees, including a repeated key past the index size.
    std::string text = "{";
    for (int i = 0; i < 20; ++i)
        text.append("\"").append(key(i)).append("\":").append(std::to_string(i)).append(",");
    text += "\"k3\":\"again\"}";
    // The text has 21 members, of which the last repeats k3. The result must hold 20, with "again"
    // at position 3, so the lookup for repeats has to work while the object is being read.
    JObjectPtr parsed = JObject::Parse(text);
    ASSERT_EQ(parsed->Count(), 20);
    EXPECT_EQ(parsed->Members()[3].key, "k3");
    EXPECT_EQ(parsed["k3"]->AsString(), "again");
    EXPECT_EQ(parsed["k19"]->AsInt(), 19);
}

// Keys are hashed and compared a word at a time: keys of every short length that differ in a single
// byte (first, middle or last) stay apart, and a repeat of one is found, with and without the index.
TEST(JsonIndexers, KeysThatDifferInOneByteStayApart) {
    for (int padding : {0, 20}) {
        for (std::size_t length = 1; length <= 20; ++length) {
            for (std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
                std::string a(length, 'q');
                for (std::size_t i = 0; i < length; ++i)
                    a[i] = static_cast<char>('a' + (i * 7) % 26);
                std::string b = a;
                b[at] = a[at] == 'Z' ? 'Y' : 'Z';
                std::string text = "{";
                for (int i = 0; i < padding; ++i)
                    text += "\"pad" + std::to_string(i) + "\":0,";
                text += "\"" + a + "\":1,\"" + b + "\":2,\"" + a + "\":3}";
                JObjectPtr object = JObject::Parse(text);
                ASSERT_TRUE(object);
                ASSERT_EQ(object->Count(), padding + 2) << a << " " << b;
                EXPECT_EQ(object[a]->AsInt(), 3) << a;
                EXPECT_EQ(object[b]->AsInt(), 2) << b;
                EXPECT_FALSE(object->Has(a + "x"));
                EXPECT_FALSE(object->Has(a.substr(1)));
            }
        }
    }
}

TEST(JsonIndexers, ArrayIndexByNumberOrNumericName) {
    JArrayPtr array = JArray::Parse("[10,20,30]");
    array->SetName("arr");
    EXPECT_EQ(array["1"]->AsInt(), 20);
    // Spaces around the number are accepted. "x" and "1.5" are not whole numbers, so they raise a
    // type error that names the string operation, and not a range error.
    EXPECT_EQ(array[" 2 "]->AsInt(), 30);
    array->Set("0", JTokenPtr());
    EXPECT_TRUE(array[0]->IsNull());
    EXPECT_EQ(Outcome([&] { return Json(array->Get(3)); }),
              "range: Index 3 out of array range! (count=3,name=\"arr\")");
    EXPECT_EQ(Outcome([&] { return Json(array->Get(-1)); }),
              "range: Index -1 out of array range! (count=3,name=\"arr\")");
    EXPECT_EQ(Outcome([&] { return Json(array->Get("x")); }), TypeError("Get[string]", "Array", "arr"));
    EXPECT_EQ(Outcome([&] {
                  array->Set("1.5", JInt::New(1));
                  return std::string("set");
              }),
              TypeError("Set[string]", "Array", "arr"));
    // Setting at an index equal to the count does not append; it is out of range just like reading
    // there. Add and Insert are what make an array grow.
    EXPECT_EQ(Outcome([&] {
                  array->Set(3, JInt::New(1));
                  return std::string("set");
              }),
              "range: Index 3 out of array range! (count=3,name=\"arr\")");
}

TEST(JsonArray, ListOperations) {
    JArrayPtr array = JArray::New();
    array->Add(1);
    array->Add(2);
    array->Add(JTokenPtr());
    array->Insert(0, JString::New("first"));
    // The array holds four elements at this point, so index 4 equals the count and the insertion
    // appends. With five elements afterwards, 6 is the first index that Insert refuses.
    array->Insert(4, JInt::New(2));
    EXPECT_EQ(array->ToString(), "[\"first\",1,2,null,2]");
    EXPECT_THROW(array->Insert(6, JInt::New(0)), JIndexOutOfRangeException);
    EXPECT_EQ(array->IndexOf(JInt::New(2)), 2);
    EXPECT_EQ(array->IndexOf(JLong::New(2)), -1) << "equality is by class and value";
    EXPECT_TRUE(array->Contains(JNull::New()));
    // A null handle matches nothing, although the array has a JNull, which was itself made from a
    // null handle by Add.
    EXPECT_FALSE(array->Contains(nullptr));
    // Takes out the first equal element only: the 2 at the end is still there in the text below.
    EXPECT_TRUE(array->Remove(JInt::New(2)));
    EXPECT_EQ(array->ToString(), "[\"first\",1,null,2]");
    EXPECT_FALSE(array->Remove(JString::New("absent")));
    array->RemoveAt(0);
    EXPECT_THROW(array->RemoveAt(3), JIndexOutOfRangeException);
    // The target starts with one slot and the copy begins at index 1, so CopyTo has to enlarge it
    // to 1 + 3 = 4 while leaving slot 0 untouched. The copied handles refer to the same nodes as
    // the array.
    std::vector<JTokenPtr> target(1);
    array->CopyTo(target, 1);
    ASSERT_EQ(target.size(), 4u);
    EXPECT_FALSE(target[0]);
    EXPECT_EQ(target[1].Get(), array->Items()[0].Get());
    EXPECT_FALSE(array->IsReadOnly());
    array->Clear();
    EXPECT_EQ(array->Count(), 0);
}

// ---- reader ----

struct ReadCase {
    const char* text;
    const char* json; // the parsed node as JSON, "<missing>" for none, or the error outcome
};

class ReaderCases : public testing::TestWithParam<ReadCase> {};

TEST_P(ReaderCases, ReadAsExpected) {
    const ReadCase& c = GetParam();
    // Goes through Json, so a null handle, a value and an error all become text and fit the same
    // table.
    EXPECT_EQ(Outcome([&] { return Json(JToken::Parse(c.text)); }), c.json) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Deviations, ReaderCases,
    testing::Values(ReadCase{"{'a': 1, /* note */ \"b\": [1, 2] // end\n}", "{\"a\":1,\"b\":[1,2]}"},
                    ReadCase{"'single \"quoted\"'", "[\"single \\\"quoted\\\"\"]"},
                    ReadCase{"\"\\\" \\' \\\\ \\/ \\b \\f \\n \\r \\t\"",
                             "[\"\\\" ' \\\\ / \\b \\f \\n \\r \\t\"]"},
                    ReadCase{"\"\\u00fc\\u65E5\\uD83D\\uDE00\"", "[\"\\u00FC\\u65E5\\uD83D\\uDE00\"]"},
                    ReadCase{"\"\\ud800x\\udc00\"", "[\"\\uD800x\\uDC00\"]"}, // lone surrogates survive
                    ReadCase{"\v\f[1,\r\n\t2 ]", "[1,2]"}, ReadCase{"/* a */ // b\n [] // c", "[]"},
                    // One text, one document: what follows is refused at its first character.
                    ReadCase{"[1] trailing @ garbage", "json: Invalid token 't' in input string"},
                    ReadCase{"{}{", "json: Invalid token '{' in input string"},
                    ReadCase{"{\"a\":1} /* c */ \n", "{\"a\":1}"}, ReadCase{"", "<missing>"},
                    ReadCase{" \n\t ", "<missing>"}, ReadCase{"// only a comment", "<missing>"},
                    ReadCase{"[true,false,null]", "[true,false,null]"},
                    ReadCase{"\"tab\tinside\"", "[\"tab\\tinside\"]"}));

// "Invalid token" names a readable token in the wrong place, such as the second number in [1 2].
// "Invalid character" names a byte that cannot continue what has begun: for [tru] that is the
// closing bracket. A lone slash is reported itself, not the byte after it. Text that stops too
// early gives the "Unexpected end" message.
INSTANTIATE_TEST_SUITE_P(
    Errors, ReaderCases,
    testing::Values(ReadCase{"[1,]", "json: Invalid token ']' in input string"},
                    ReadCase{"{\"a\":1,}", "json: Invalid token '}' in input string"},
                    ReadCase{"[1 2]", "json: Invalid token '2' in input string"},
                    ReadCase{"{\"a\" 1}", "json: Invalid token '1' in input string"},
                    ReadCase{"{1:2}", "json: Invalid token '1' in input string"},
                    ReadCase{"{\"a\":1 \"b\":2}", "json: Invalid token 'b' in input string"},
                    ReadCase{"]", "json: Invalid token ']' in input string"},
                    ReadCase{"[,1]", "json: Invalid token ',' in input string"},
                    ReadCase{"[@]", "json: Invalid character '@' in input string"},
                    ReadCase{"[tru]", "json: Invalid character ']' in input string"},
                    ReadCase{"[True]", "json: Invalid character 'T' in input string"},
                    ReadCase{"[-]", "json: Invalid character ']' in input string"},
                    ReadCase{"[1e]", "json: Invalid character ']' in input string"},
                    ReadCase{"\"\\q\"", "json: Invalid character 'q' in input string"},
                    ReadCase{"\"\\u12G4\"", "json: Invalid character 'G' in input string"},
                    ReadCase{"/x", "json: Invalid character '/' in input string"},
                    ReadCase{"[\x01]", "json: Invalid character '\\x01' in input string"},
                    ReadCase{"{", "json: Unexpected end of input string"},
                    ReadCase{"[\"abc", "json: Unexpected end of input string"},
                    ReadCase{"[1,", "json: Unexpected end of input string"},
                    ReadCase{"/* open", "json: Unexpected end of input string"},
                    ReadCase{"\"\\u12", "json: Unexpected end of input string"}));

struct NumberCase {
    const char* text;
    JKind kind;
    // Compared as text, so a case checks the stored value as well as the kind.
    const char* value; // as written back
};

TEST(JsonReader, NumberTypingFollowsTheText) {
    // Plain digits give Int when they fit 32 bits, else Long. From 2^63 up to 2^64 - 1 the 64 bits
    // are kept and read as signed, so 18446744073709551615 becomes -1. A fraction or exponent
    // gives Float, or Double when the magnitude is too large or too small for a float. What fits
    // nowhere becomes Int 0.
    const NumberCase cases[] = {
        {"3", JKind::Int, "3"},
        {"-3", JKind::Int, "-3"},
        {"007", JKind::Int, "7"},
        {"2147483647", JKind::Int, "2147483647"},
        {"-2147483648", JKind::Int, "-2147483648"},
        {"2147483648", JKind::Long, "2147483648"},
        {"-2147483649", JKind::Long, "-2147483649"},
        {"4294967296", JKind::Long, "4294967296"},
        {"9223372036854775807", JKind::Long, "9223372036854775807"},
        {"-9223372036854775808", JKind::Long, "-9223372036854775808"},
        {"9223372036854775808", JKind::Long, "-9223372036854775808"}, // unsigned bits
        {"18446744073709551615", JKind::Long, "-1"},
        {"18446744073709551616", JKind::Int, "0"}, // out of every range
        {"-9223372036854775809", JKind::Int, "0"},
        {"3.0", JKind::Float, "3.0"},
        {"3e0", JKind::Float, "3.0"},
        {"1E2", JKind::Float, "100.0"},
        {"1.5", JKind::Float, "1.5"},
        {"0.1", JKind::Float, "0.1"},
        {"-0.0", JKind::Float, "-0.0"},
        {"0.30000000000000004", JKind::Float, "0.3"}, // a fraction keeps only float precision
        {"123456789.5", JKind::Float, "1.2345679E+08"},
        {"1e39", JKind::Double, "1E+39"}, // beyond float range
        {"-1e-50", JKind::Double, "-1E-50"},
        {"1e400", JKind::Int, "0"},
    };
    for (const NumberCase& c : cases) {
        JTokenPtr node = JToken::Parse(c.text);
        ASSERT_TRUE(node) << c.text;
        EXPECT_EQ(node->Kind(), c.kind) << c.text;
        EXPECT_EQ(node->Type(), JType::Number) << c.text;
        EXPECT_EQ(Json(node), std::string("[") + c.value + "]") << c.text;
    }
    // -0.0 and 0.0 compare equal, so the sign bit is the only way to see the difference on the
    // value itself.
    EXPECT_TRUE(std::signbit(JToken::Parse("-0.0")->AsFloat()));
}

TEST(JsonReader, RepeatedKeyReplacesAtFirstPosition) {
    // The second "b" wins with its value but takes the place of the first. Its node is named after
    // the key like any other, and so are the nodes nested inside it.
    JObjectPtr object = JObject::Parse("{\"b\":1,\"a\":2,\"b\":{\"x\":3}}");
    EXPECT_EQ(object->ToString(), "{\"b\":{\"x\":3},\"a\":2}");
    EXPECT_EQ(object["b"]->Name(), "b");
    EXPECT_EQ(object["b"]["x"]->Name(), "x");
}

// Strings are scanned several bytes at a time; whatever stops the scan (an escape, a byte of 0x80 or
// more, the other quote) must be found at every position of a string of every short length, as a value
// and as a key.
TEST(JsonReader, StringTextIsExactWhereverTheSpecialByteLies) {
    struct Special {
        std::string raw;   // as written inside a single-quoted string
        // For the byte 0xFF this is the UTF-8 form of U+FFFD, so the text that is read is two
        // bytes longer than the text that was written.
        std::string value; // as read
    } specials[] = {{"\\n", "\n"}, {"\xc3\xa9", "\xc3\xa9"}, {"\"", "\""}, {"\xff", "\xef\xbf\xbd"}};
    for (const Special& special : specials) {
        // Lengths 0 to 20 with the special part at every place give 231 combinations for each of
        // the four specials, so it falls on every position of any block of bytes that the scan
        // takes at once.
        for (int length = 0; length <= 20; ++length) {
            for (int at = 0; at <= length; ++at) {
                std::string raw = std::string(at, 'a') + special.raw + std::string(length - at, 'b');
                std::string expected = std::string(at, 'a') + special.value + std::string(length - at, 'b');
                JTokenPtr array = JToken::Parse("['" + raw + "']");
                ASSERT_TRUE(array);
                EXPECT_EQ(array[0]->AsString(), expected) << raw;
                // The same raw text serves as outer key, inner key and value, since the three may
                // be read along different paths and must give the same result.
                JObjectPtr object = JObject::Parse("{'" + raw + "':{'" + raw + "':'" + raw + "'}}");
                ASSERT_TRUE(object);
                ASSERT_EQ(object->Count(), 1);
                EXPECT_EQ(object->Members()[0].key, expected) << raw;
                JTokenPtr inner = object->Members()[0].value;
                EXPECT_EQ(inner->Name(), expected);
                EXPECT_EQ(inner->AsObject()->Members()[0].key, expected);
                EXPECT_EQ(inner[expected]->AsString(), expected);
            }
        }
    }
}

// A text read from a document stays in place until a std::string of it is asked for; every length on
// both sides of the short-string buffer and of the room beside the node must read, compare, write and
// change alike.
TEST(JsonReader, TextsOfEveryLengthReadTheSameEveryWay) {
    for (std::size_t length = 0; length <= JString::INLINE_TEXT_MAX + 2; ++length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>('a' + i % 26);
        const std::string json = "[\"" + text + "\",\"" + text + "\"]";
        JArrayPtr array = JArray::Parse(json);
        ASSERT_TRUE(array);
        const JToken& read = *array->Items()[0];
        EXPECT_EQ(array->ToString(), json) << length;
        EXPECT_EQ(read.ToString(), text);
        EXPECT_EQ(read.OptString(), text);
        EXPECT_TRUE(read.Equals(*JString::New(text))) << length;
        EXPECT_TRUE(JString::New(text)->Equals(read)) << length;
        EXPECT_FALSE(read.Equals(*JString::New(text + "!"))) << length;
        EXPECT_EQ(read.AsString(), text);
        EXPECT_EQ(read.GetString(), &read.AsString()) << "one string, made once";
        EXPECT_EQ(static_cast<const JString&>(read).Value(), text);
        EXPECT_EQ(array->ToString(), json) << "the same after the string is made";
        auto& second = static_cast<JString&>(*array->Items()[1]);
        second.SetValue("changed"); // before a string of the text was made
        EXPECT_EQ(array->ToString(), "[\"" + text + "\",\"changed\"]");
        EXPECT_EQ(second.Copy()->AsString(), "changed");
        EXPECT_EQ(second.Text(), "changed");
    }
    EXPECT_EQ(JToken::Parse("\" 1234567890123456789\"")->OptLong(0), 1234567890123456789);
    EXPECT_TRUE(JToken::Parse("\"  true                 \"")->OptBool(false));
}

// A watch on repeated keys may read JSON itself while the reader works, and sees the objects it is
// told about by their names.
TEST(JsonReader, RepeatedKeyWatchSeesNamesAndMayReadJson) {
    struct Watch : JRepeatedKeyWatch {
        void Repeated(const JObject& object, std::string_view key, const JToken& earlier,
                      const JToken& later) override {
            JObjectPtr inner = JObject::Parse("{\"n\":[1,{\"m\":3}],\"s\":\"a text of some length\"}");
            lines.push_back(object.Name() + "." + std::string(key) + ": " + earlier.ToString() + " -> " +
                            later.ToString() + " (" + inner->ToString() + ")");
        }
        std::vector<std::string> lines;
    } watch;
    JObjectPtr doc =
        JObject::Parse("{\"ModGame\":{\"coin\":1,\"coin\":[2]},\"list\":[{\"k\":\"x\",\"k\":\"y\"}]}");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->ToString(), "{\"ModGame\":{\"coin\":[2]},\"list\":[{\"k\":\"y\"}]}");
    const std::string inner = " ({\"n\":[1,{\"m\":3}],\"s\":\"a text of some length\"})";
    ASSERT_EQ(watch.lines.size(), 2u);
    EXPECT_EQ(watch.lines[0], "ModGame.coin: 1 -> [2]" + inner);
    EXPECT_EQ(watch.lines[1], ".k: x -> y" + inner);
}

// Large objects find their repeats in a table the thread reuses from object to object: a key of an
// earlier object is no repeat, a watch that reads large objects itself does not disturb the object
// being read, and lookups and changes after the parse find every key.
TEST(JsonReader, RepeatsInLargeObjectsAreFoundAcrossObjectsAndNestedReads) {
    auto object = [](int from, int to, const std::string& extra) {
        std::string text = "{";
        for (int i = from; i < to; ++i)
            text += (i > from ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
        return text + extra + "}";
    };
    struct Watch : JRepeatedKeyWatch {
        void Repeated(const JObject&, std::string_view key, const JToken& earlier,
                      const JToken& later) override {
            seen.push_back(std::string(key) + ":" + earlier.ToString() + "->" + later.ToString());
            if (nested) return;
            nested = true;
            JObjectPtr inner = JObject::Parse(object(100, 140, ",\"k100\":7"));
            nested = false;
            innerText = inner->ToString();
        }
        std::function<std::string(int, int, const std::string&)> object;
        std::vector<std::string> seen;
        std::string innerText;
        bool nested = false;
    } watch;
    watch.object = object;
    for (int round = 0; round < 2; ++round) {
        watch.seen.clear();
        // Keys k0..k39 of an earlier object, then an object of k40..k79 that repeats k41 and k79 only.
        JObjectPtr first = JObject::Parse(object(0, 40, ""));
        ASSERT_EQ(first->Count(), 40);
        JObjectPtr doc = JObject::Parse(object(40, 80, ",\"k0\":-1,\"k79\":-79,\"k41\":[41]"));
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->Count(), 41) << "k0 is new here; k79 and k41 replace their first";
        EXPECT_EQ(doc->Members()[1].key, "k41");
        EXPECT_EQ(doc->Members()[1].value->ToString(), "[41]");
        EXPECT_EQ(doc->Members()[39].value->AsInt(), -79);
        EXPECT_EQ(doc->Members()[40].key, "k0");
        // Each repeat of the outer object reads an object with a repeat of its own in between.
        EXPECT_EQ(watch.seen,
                  (std::vector<std::string>{"k79:79->-79", "k100:100->7", "k41:41->[41]", "k100:100->7"}))
            << round;
        EXPECT_EQ(watch.innerText.substr(0, 21), "{\"k100\":7,\"k101\":101,");
        for (int i = 40; i < 80; ++i)
            EXPECT_TRUE(doc->Has("k" + std::to_string(i))) << i;
        EXPECT_FALSE(doc->Has("k1"));
        doc->Set("k60", JInt::New(600));
        doc->Set("new", JInt::New(1));
        EXPECT_EQ(doc->Count(), 42);
        EXPECT_EQ(doc["k60"]->AsInt(), 600);
        EXPECT_EQ(doc->Members()[20].value->AsInt(), 600);
        EXPECT_EQ(first["k39"]->AsInt(), 39);
    }
}

// Keys that are not in the text as they stand (escaped or repaired) are kept apart while their object
// is open; nesting, repeats and escaped values in between must not mix them up.
TEST(JsonReader, EscapedKeysKeepTheirTextAcrossNesting) {
    // The inner object with the escaped key b\t is read while the key a\n is still waiting for its
    // value to end. The bytes \" in the value and the repeated f\" key come between other escaped
    // keys, so a mix-up would move a wrong key into the text below.
    JObjectPtr object =
        JObject::Parse("{\"a\\n\":{\"b\\t\":\"x\\\"y\",\"plain\":[{\"c\\u00e9\":1,\"\xff\":2}],\"d\\/\":3},"
                       "\"e\\\\\":{\"f\\\"\":4,\"f\\\"\":5},\"g\":6}");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->ToString(),
              "{\"a\\n\":{\"b\\t\":\"x\\\"y\",\"plain\":[{\"c\\u00E9\":1,\"\\uFFFD\":2}],\"d/\":3},"
              "\"e\\\\\":{\"f\\\"\":5},\"g\":6}");
    // Lookups use the decoded key: a real line break and a real tab, not the escapes in the source
    // text.
    EXPECT_EQ(object["a\n"]["b\t"]->Name(), "b\t");
    EXPECT_EQ(object["a\n"]["plain"][0]["c\xc3\xa9"]->Name(), "c\xc3\xa9");
    EXPECT_EQ(object["e\\"]["f\""]->AsInt(), 5);
    EXPECT_EQ(object["g"]->Name(), "g");
}

TEST(JsonReader, EntryPointsGiveTheirDefaults) {
    JObjectPtr def = JObject::New();
    JArrayPtr defArray = JArray::New();
    // Parse separates two failures: no document or a root of the wrong kind gives a null handle,
    // bad syntax throws. OptParse answers both with the default.
    EXPECT_FALSE(JObject::Parse(""));
    EXPECT_FALSE(JObject::Parse("[]"));
    EXPECT_THROW(JObject::Parse("{"), JsonException);
    EXPECT_EQ(JObject::OptParse("{")->Count(), 0);
    EXPECT_EQ(JObject::OptParse("[1]")->ToString(), "{}");
    EXPECT_EQ(JObject::OptParse("{\"a\":1}")->ToString(), "{\"a\":1}");
    EXPECT_EQ(JObject::OptParse("{", def).Get(), def.Get());
    EXPECT_EQ(JObject::OptParse("", def).Get(), def.Get());
    // An explicit nullptr is respected as the default. Leaving the argument out is different and
    // gives a new empty object, as in the lines above.
    EXPECT_FALSE(JObject::OptParse("[]", nullptr));
    EXPECT_FALSE(JArray::Parse("{}"));
    EXPECT_EQ(JArray::OptParse("x")->ToString(), "[]");
    EXPECT_EQ(JArray::OptParse("[1,", defArray).Get(), defArray.Get());
    EXPECT_EQ(JArray::Parse("[1]")->ToString(), "[1]");
    JTokenPtr fallback = JInt::New(1);
    EXPECT_EQ(JToken::OptParse("[", fallback).Get(), fallback.Get());
    EXPECT_EQ(JToken::OptParse("2", fallback)->AsInt(), 2);
}

TEST(JsonReader, NestingIsLimitedWithoutCrashing) {
    // Builds depth opening brackets followed by as many closing ones, so nested(3) is [[[]]].
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The limit itself is still allowed, for reading, writing and copying. One level more must be
    // refused with an exception that callers can catch.
    JTokenPtr atLimit = JToken::Parse(nested(JSON_MAX_DEPTH));
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(atLimit->ToString(), nested(JSON_MAX_DEPTH));
    EXPECT_EQ(atLimit->Copy()->ToString(), nested(JSON_MAX_DEPTH));
    EXPECT_THROW(JToken::Parse(nested(JSON_MAX_DEPTH + 1)), JsonException);
    // These texts are never closed. They must end in a JsonException before the depth can use up
    // the stack, and objects are tried separately from arrays.
    EXPECT_THROW(JToken::Parse(std::string(100000, '[')), JsonException);
    std::string objects;
    for (int i = 0; i < 100000; ++i)
        objects += "{\"a\":";
    EXPECT_THROW(JToken::Parse(objects), JsonException);
    EXPECT_EQ(JObject::OptParse(objects)->Count(), 0);
}

// ---- writer ----

TEST(JsonWriter, EscapesExactly) {
    struct Case {
        const char* text;
        const char* json;
    };
    const Case cases[] = {
        {"plain ASCII 019 ~/", "\"plain ASCII 019 ~/\""},
        {"\xC3\xBC", "\"\\u00FC\""},                // U+00FC
        {"\xE6\x97\xA5", "\"\\u65E5\""},            // U+65E5
        {"\xF0\x9F\x98\x80", "\"\\uD83D\\uDE00\""}, // U+1F600 as a surrogate pair
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
        {"\x01\x1F\x7F", "\"\\u0001\\u001F\\u007F\""},
        {"\xFF", "\"\\uFFFD\""},            // not UTF-8
        {"\xE6\x97", "\"\\uFFFD\\uFFFD\""}, // truncated sequence
        {"\xC0\xAF", "\"\\uFFFD\\uFFFD\""}, // overlong form
        {"\xED\xA0\x80", "\"\\uD800\""},    // a lone surrogate read from \uD800
        {"abcdefgh\"ijklmnopq", "\"abcdefgh\\\"ijklmnopq\""},
        {"0123456789abcdef\xC3\xBC"
         "0123456789abcdef",
         "\"0123456789abcdef\\u00FC0123456789abcdef\""},
    };
    for (const Case& c : cases) {
        std::string out;
        // AppendEscaped adds the surrounding quotes itself, which is why the expected texts
        // contain them.
        JsonWriter::AppendEscaped(out, c.text);
        EXPECT_EQ(out, c.json) << c.text;
    }
    // The length 3 is needed: built from the literal alone, the string would end at the zero byte
    // and hold just "a".
    std::string withNul("a\0b", 3);
    EXPECT_EQ(JArray::From(std::vector<std::string>{withNul})->ToString(), "[\"a\\u0000b\"]");
}

TEST(JsonWriter, FloatsUseTheGeneralFormat) {
    struct Case {
        JTokenPtr node;
        const char* json;
        const char* text; // ToString: no ".0"
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // In JSON a whole number gets ".0", so it reads back as a Float and not as an Int; with an
    // exponent that is not needed. Floats change to exponent form between 1234567 and 12345678,
    // doubles between 1e14 and 1e15, and small numbers below 0.0001.
    const Case cases[] = {
        {JFloat::New(2), "2.0", "2"},
        {JFloat::New(1.5f), "1.5", "1.5"},
        {JFloat::New(0.1f), "0.1", "0.1"},
        {JFloat::New(100), "100.0", "100"},
        {JFloat::New(1234567), "1234567.0", "1234567"},
        {JFloat::New(12345678), "1.2345678E+07", "1.2345678E+07"},
        {JFloat::New(16777216), "1.6777216E+07", "1.6777216E+07"},
        {JFloat::New(0.0001f), "0.0001", "0.0001"},
        {JFloat::New(0.00001f), "1E-05", "1E-05"},
        {JFloat::New(1e20f), "1E+20", "1E+20"},
        {JFloat::New(-0.0f), "-0.0", "-0"},
        {JFloat::New(3.4028235e38f), "3.4028235E+38", "3.4028235E+38"},
        {JFloat::New(1e-45f), "1E-45", "1E-45"},
        {JFloat::New(-123.456f), "-123.456", "-123.456"},
        {JFloat::New(0.5f), "0.5", "0.5"}, // exact binary fractions: no leading digits lost
        {JFloat::New(-0.125f), "-0.125", "-0.125"},
        {JFloat::New(0.0625f), "0.0625", "0.0625"},
        {JFloat::New(1234.75f), "1234.75", "1234.75"},
        {JFloat::New(8388607.5f), "8388607.5", "8388607.5"},
        {JFloat::New(0.15f), "0.15", "0.15"}, // not exact in binary: the nearest short decimal
        {JFloat::New(0.99999994f), "0.99999994", "0.99999994"},
        {JFloat::New(1.0000001f), "1.0000001", "1.0000001"},
        {JFloat::New(0.00012345f), "0.00012345", "0.00012345"},
        {JFloat::New(std::ldexp(1.0f, -20)), "9.536743E-07", "9.536743E-07"}, // narrower gap below 2^k
        {JDouble::New(2), "2.0", "2"},
        {JDouble::New(0.1), "0.1", "0.1"},
        {JDouble::New(0.1 + 0.2), "0.30000000000000004", "0.30000000000000004"},
        {JDouble::New(1e14), "100000000000000.0", "100000000000000"},
        {JDouble::New(1e15), "1E+15", "1E+15"},
        {JDouble::New(1.5e-7), "1.5E-07", "1.5E-07"},
        {JDouble::New(5e-324), "5E-324", "5E-324"},
        {JDouble::New(1.7976931348623157e308), "1.7976931348623157E+308", "1.7976931348623157E+308"},
        {JFloat::New(nan), "null", "NaN"}, // non-finite numbers have no JSON form
        {JDouble::New(inf), "null", "Infinity"},
        {JDouble::New(-inf), "null", "-Infinity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Json(c.node), std::string("[") + c.json + "]") << c.json;
        // Plain text differs from JSON in two ways: it has no added ".0", and it names NaN and the
        // infinities, which JSON writes as null.
        EXPECT_EQ(c.node->ToString(), c.text) << c.json;
        EXPECT_EQ(c.node->OptString(), c.text) << c.json;
    }
}

TEST(JsonWriter, WrittenNumbersReadBackUnchanged) {
    // Every float written reads back as the same float (the writer's fast path checks its digits).
    std::vector<float> values;
    // A fixed seed makes the same sequence in every run, so a failure can be repeated.
    std::uint32_t bits = 12345;
    for (int i = 0; i < 200000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        // Random bits also form NaN and infinities. They are left out because they are written as
        // null and could not be read back as numbers.
        if (std::isfinite(value)) values.push_back(value);
    }
    for (int i = -2000; i <= 2000; ++i)
        values.push_back(static_cast<float>(i) / 100.0f);
    JArrayPtr array = JArray::From(values);
    JArrayPtr back = JArray::Parse(array->ToString());
    ASSERT_EQ(back->Count(), array->Count());
    for (int i = 0; i < array->Count(); ++i) {
        float expected = values[static_cast<std::size_t>(i)];
        float actual = back[i]->AsFloat();
        // Compares the bits and not the values, so a zero that lost its sign would be noticed
        // although 0.0 == -0.0.
        ASSERT_EQ(std::memcmp(&expected, &actual, sizeof expected), 0) << array[i]->ToString();
    }
}

TEST(JsonWriter, IntegersAndPlainStringsAtEveryLength) {
    // Integers around every change in digit count (the writer stores whole words of digits).
    std::vector<std::int64_t> values{0, -1, 1, std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max()};
    // Powers of ten up to 10^18, the largest an int64 holds (the step past it would overflow).
    for (std::int64_t p = 1;; p *= 10) {
        for (std::int64_t v : {p - 1, p, p + 1, -p})
            values.push_back(v);
        if (p > std::numeric_limits<std::int64_t>::max() / 10) break;
    }
    for (std::int64_t v : values) {
        JTokenPtr node = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()
                             ? JTokenPtr(JInt::New(static_cast<int>(v)))
                             : JTokenPtr(JLong::New(v));
        EXPECT_EQ(Json(node), "[" + std::to_string(v) + "]");
    }
    // Every value of up to five digits, each digit at each place.
    JArrayPtr all = JArray::New();
    std::string expected = "[";
    for (int v = 0; v <= 10100; ++v) {
        all->Add(v);
        expected += (v ? "," : "") + std::to_string(v);
    }
    EXPECT_EQ(all->ToString(), expected + "]");
    // Every group of four digits at each place of numbers of 9 to 16 digits (millisecond times),
    // whose halves are converted side by side.
    JArrayPtr wide = JArray::New();
    expected = "[";
    for (std::int64_t place = 1; place <= 1000000000000; place *= 10000) {
        for (std::int64_t group = 0; group <= 9999; ++group) {
            for (std::int64_t base :
                 {std::int64_t{100000000}, std::int64_t{1700000000000}, std::int64_t{9000000000000000}}) {
                const std::int64_t v = base + group * place;
                wide->Add(JLong::New(v));
                expected += (expected.size() > 1 ? "," : "") + std::to_string(v);
            }
        }
    }
    EXPECT_EQ(wide->ToString(), expected + "]");
    // Strings of 0 to 40 bytes, plain and with one byte to escape at each position.
    for (std::size_t size = 0; size <= 40; ++size) {
        std::string plain;
        for (std::size_t i = 0; i < size; ++i)
            plain += static_cast<char>('a' + i % 26);
        EXPECT_EQ(JArray::From(std::vector<std::string>{plain})->ToString(), "[\"" + plain + "\"]");
        for (std::size_t at = 0; at < size; ++at) {
            std::string text = plain;
            text[at] = '"';
            std::string expected = plain.substr(0, at) + "\\\"" + plain.substr(at + 1);
            EXPECT_EQ(JArray::From(std::vector<std::string>{text})->ToString(), "[\"" + expected + "\"]")
                << size << " " << at;
        }
    }
}

TEST(JsonWriter, EscapeDenseTextMatchesAByteByByteReference) {
    // Text holding JSON of its own (a quote every few bytes) and mixes of every kind of byte to
    // escape, at every alignment, against the rules written out one byte at a time.
    auto reference = [](const std::string& text) {
        // Deliberately simple, one byte at a time, so it can be checked by eye. It has no rule for
        // bytes of 0x80 and above; the alphabet used below contains none.
        std::string out = "\"";
        for (unsigned char c : text) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 32 || c == 127) {
                    char unit[8];
                    std::snprintf(unit, sizeof unit, "\\u%04X", c);
                    out += unit;
                } else {
                    out += static_cast<char>(c);
                }
            }
        }
        return out + "\"";
    };
    // A braced list adds no terminating zero, so sizeof is exactly the number of choices, ten.
    const char alphabet[] = {'a', '"', '\\', '\n', '\x01', '\x7F', ' ', ',', '4', '\t'};
    std::uint32_t seed = 7;
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // Lengths run from 0 to 69 and start over, so each length comes up many times in 2000
        // rounds with different content.
        int length = round % 70;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Every third round draws from the first four entries, three of which need an escape,
            // which makes the text dense with them. The shift uses the upper bits because the low
            // bits of such a generator repeat after a short cycle.
            text += alphabet[(seed >> 16) % (round % 3 == 0 ? 4 : sizeof alphabet)];
        }
        std::string out;
        JsonWriter::AppendEscaped(out, text);
        ASSERT_EQ(out, reference(text)) << round;
    }
    // A JSON text stored inside a string: quotes appear every few bytes, with short plain runs in
    // between.
    std::string floors = "[\"4,4\",\"4,5\",\"4,6\",\"5,4\",\"5,5\"]";
    EXPECT_EQ(JArray::From(std::vector<std::string>{floors})->ToString(), "[" + reference(floors) + "]");
}

TEST(JsonWriter, ChecksStructure) {
    using Step = std::function<void(JsonWriter&)>;
    Step objectStart = [](JsonWriter& w) { w.WriteObjectStart(); };
    Step objectEnd = [](JsonWriter& w) { w.WriteObjectEnd(); };
    Step arrayStart = [](JsonWriter& w) { w.WriteArrayStart(); };
    Step arrayEnd = [](JsonWriter& w) { w.WriteArrayEnd(); };
    Step property = [](JsonWriter& w) { w.WritePropertyName("p"); };
    Step value = [](JsonWriter& w) { w.Write(1); };
    struct Case {
        std::vector<Step> steps;
        const char* outcome;
    };
    // In the failing cases the last step is the one that must throw; the steps before it are
    // valid. A bare value is refused at the top level, which is why scalars are wrapped in an
    // array elsewhere in these tests. The final case shows that the writer does not look for
    // repeated property names.
    const Case cases[] = {
        {{objectStart, objectEnd, arrayStart}, "json: A complete JSON symbol has already been written"},
        {{arrayStart, arrayEnd, value}, "json: A complete JSON symbol has already been written"},
        {{arrayStart, objectEnd}, "json: Can't close an object here"},
        {{objectStart, property, objectEnd}, "json: Can't close an object here"},
        {{objectStart, arrayEnd}, "json: Can't close an array here"},
        {{arrayEnd}, "json: Can't close an array here"},
        {{objectStart, value}, "json: Expected a property"},
        {{objectStart, arrayStart}, "json: Expected a property"},
        {{arrayStart, property}, "json: Can't add a property here"},
        {{objectStart, property, property}, "json: Can't add a property here"},
        {{property}, "json: Can't add a property here"},
        {{value}, "json: Can't add a value here"},
        {{objectStart, property, arrayStart, value, arrayEnd, property, value, objectEnd},
         "{\"p\":[1],\"p\":1}"},
    };
    for (const Case& c : cases) {
        JsonWriter writer;
        // A throwing step ends the loop, so the outcome is either the first error or the finished
        // text.
        EXPECT_EQ(Outcome([&] {
                      for (const Step& step : c.steps)
                          step(writer);
                      return writer.Text();
                  }),
                  c.outcome);
    }
}

TEST(JsonWriter, WritesValuesAndTreesCompactly) {
    JsonWriter writer;
    writer.WriteArrayStart();
    writer.Write(true);
    writer.WriteNull();
    writer.Write(std::int64_t{-9000000000});
    writer.Write(2.0f);
    writer.Write(0.5);
    writer.Write("\xC3\xBC");
    // A whole tree can be written as one value inside a document that is being written by hand.
    // Its source spacing disappears, because the tree is written anew from its nodes.
    writer.Write(*JObject::Parse("{ \"a\" : [ 1 , { } ] }"));
    writer.WriteObjectStart();
    writer.WritePropertyName("k");
    writer.Write(*JArray::New());
    writer.WriteObjectEnd();
    writer.WriteArrayEnd();
    // Holds only now that the outermost array is closed; writing another value after this point
    // would be an error.
    EXPECT_TRUE(writer.IsComplete());
    EXPECT_EQ(writer.Text(), "[true,null,-9000000000,2.0,0.5,\"\\u00FC\",{\"a\":[1,{}]},{\"k\":[]}]");
    JObjectPtr object = JObject::New();
    // Storing a JNone on purpose does create a member, unlike reading an absent key, which leaves
    // the object as it was.
    object->Set("gone", JNone::New("x"));
    EXPECT_EQ(object->ToString(), "{\"gone\":null}") << "a JNone stored in an object is saved as null";
}

TEST(JsonWriter, EdgeDocumentsRoundTrip) {
    // The texts are already in the writer's own form: no spaces, capital hex digits, shortest
    // number text. That is what allows the output to be compared with the input directly.
    const char* texts[] = {
        "{\"x\":1}", "{\"x\":1.5}", "{\"a\":{\"b\":[1,-2,3000000000,true,null,\"t\"]},\"c\":[]}",
        // Collections first, between scalars and last, rows of tables, empty ones.
        "[[1,[2,[]],3],[],[[]],{\"a\":[[1],{}],\"b\":{\"c\":[]}},[{\"d\":1},2]]",
        "{\"T\":{\"Columns\":[\"Id\",\"Name\"],\"Values\":[[1,\"a\"],[2,\"b\",[3]],[]]},\"U\":{}}",
        "[[[[[1]]],2],[[],[[],[]]],{\"x\":{\"y\":{\"z\":[0.5]}}}]", "[\"\\u00FC\\u65E5\\uD83D\\uDE00\"]"};
    for (const char* text : texts)
        EXPECT_EQ(JToken::Parse(text)->ToString(), text);
}

// ---- culture ----

class JsonCulture : public testing::Test {
  protected:
    // The culture is shared state outside the fixture. Restoring it here also happens after a
    // failed assertion; left in place, the comma as decimal sign would change number texts in
    // later tests.
    void TearDown() override { SetJsonCulture(JCulture{}); }
};

TEST_F(JsonCulture, NumberTextFollowsTheCultureButJsonDoesNot) {
    EXPECT_EQ(GetJsonCulture().name, "en-US");
    EXPECT_FLOAT_EQ(JString::New("1,5")->OptFloat(0), 15) << "en-US reads ',' as a group separator";
    // The second field is the decimal sign and the third the group separator, so "1.234,5" is
    // 1234.5 and "1,5" is 1.5, where en-US read 15.
    SetJsonCulture(JCulture{"vi", ',', '.'});
    EXPECT_EQ(JFloat::New(1.5f)->ToString(), "1,5");
    EXPECT_EQ(JDouble::New(-0.25)->OptString(), "-0,25");
    EXPECT_FLOAT_EQ(JString::New("1,5")->OptFloat(0), 1.5f);
    EXPECT_DOUBLE_EQ(JString::New("1.234,5")->OptDouble(0), 1234.5);
    // Under this culture the text is a fraction, so parsing it as an integer fails and gives the
    // default.
    EXPECT_EQ(JString::New("1,5")->OptInt(-1), -1);
    JArrayPtr array = JArray::New();
    // The same 1.5 that ToString shows as 1,5 must keep its point in JSON, where a comma would
    // split it into two elements.
    array->Add(1.5f);
    EXPECT_EQ(array->ToString(), "[1.5]");
    EXPECT_EQ(JToken::Parse("[2.5]")->Get(0)->AsFloat(), 2.5f) << "the reader ignores the culture";
}

// ---- tree operations ----

TEST(JsonTree, ObjectMergeIsRecursiveAndCopies) {
    // Objects merge by key and arrays by index. In "arr", 1 becomes 9, {"x":1} gains "y", [5] with
    // [6,7] gives [6,7], and 4 is appended. Where the kinds differ, as in "mismatch", the source
    // value replaces the target's.
    JObjectPtr target = JObject::Parse("{\"keep\":1,\"obj\":{\"a\":1,\"b\":2},\"arr\":[1,{\"x\":1},[5]],"
                                       "\"mismatch\":{\"m\":1},\"s\":\"old\"}");
    JObjectPtr source = JObject::Parse("{\"obj\":{\"b\":20,\"c\":30},\"arr\":[9,{\"y\":2},[6,7],4],"
                                       "\"mismatch\":[1],\"s\":\"new\",\"added\":{\"z\":true}}");
    JObjectPtr result = target->Merge(source);
    // Merge changes the target in place and returns that same object, so calls can be chained.
    EXPECT_EQ(result.Get(), target.Get());
    EXPECT_EQ(target->ToString(),
              "{\"keep\":1,\"obj\":{\"a\":1,\"b\":20,\"c\":30},\"arr\":[9,{\"x\":1,\"y\":2},[6,7],4],"
              "\"mismatch\":[1],\"s\":\"new\",\"added\":{\"z\":true}}");
    // Merged-in values are copies: changing the source afterwards leaves the target alone.
    source["added"]->Set("z", JBool::New(false));
    source["mismatch"]->Set(0, JInt::New(99));
    EXPECT_TRUE(target["added"]["z"]->AsBool());
    EXPECT_EQ(target["mismatch"][0]->AsInt(), 1);
    std::string before = target->ToString();
    // Merging an object into itself or merging nothing must have no effect. In the first case the
    // object being read is also the one being changed.
    target->Merge(target);
    target->Merge(nullptr);
    EXPECT_EQ(target->ToString(), before);
}

TEST(JsonTree, ArrayMergeByIndex) {
    // The target's [1,2] meets the shorter [7] and becomes [7,2]: elements past the end of the
    // source stay. "s" meets an array and is replaced, and the fifth source element is appended.
    JArrayPtr target = JArray::Parse("[1,{\"a\":1},[1,2],\"s\"]");
    JArrayPtr source = JArray::Parse("[9,{\"b\":2},[7],[8],5]");
    EXPECT_EQ(target->Merge(source).Get(), target.Get());
    EXPECT_EQ(target->ToString(), "[9,{\"a\":1,\"b\":2},[7,2],[8],5]");
    // The array [8] was taken over whole, so this shows that a copy was stored and not the
    // source's own node.
    source->Get(3)->Set(0, JInt::New(0));
    EXPECT_EQ(target[3][0]->AsInt(), 8);
}

TEST(JsonTree, CopyIsDeepAndIndependent) {
    JObjectPtr original = JObject::Parse("{\"a\":[1,{\"b\":\"x\"}],\"n\":null,\"f\":1.5}");
    JTokenPtr copy = original->Copy();
    EXPECT_EQ(copy->ToString(), original->ToString());
    EXPECT_NE(copy.Get(), original.Get());
    // Changes the copy two levels down and then lengthens its array. A copy that shared any of
    // these nodes would change the original's text as well.
    copy["a"]->Get(1)->Set("b", JString::New("changed"));
    copy["a"]->AsArray()->Add(2);
    EXPECT_EQ(original->ToString(), "{\"a\":[1,{\"b\":\"x\"}],\"n\":null,\"f\":1.5}");
    EXPECT_EQ(copy["a"]->Name(), "a");
    // Copying keeps the JNone kind and its name, so an error raised on the copy can still name the
    // absent key.
    JTokenPtr none = JNone::New("gone")->Copy();
    EXPECT_TRUE(none->IsNone());
    EXPECT_EQ(none->Name(), "gone");
    EXPECT_TRUE(JNull::New()->Copy()->IsNull());
    EXPECT_TRUE(JFloat::New(2.5f)->Copy()->Equals(*JFloat::New(2.5f)));
}

TEST(JsonTree, Equality) {
    JObjectPtr object = JObject::New();
    JArrayPtr array = JArray::New();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        JTokenPtr a;
        JTokenPtr b;
        bool equal;
    };
    // Values compare by class and content: Int 1 and Long 1 differ, NaN equals NaN, and 0.0 equals
    // -0.0. Two JNone nodes are equal whatever their names. Objects and arrays compare by
    // identity, so two empty ones are different. A null handle equals only another null handle,
    // not a JNull.
    const Case cases[] = {
        {JInt::New(1), JInt::New(1), true},
        {JInt::New(1), JInt::New(2), false},
        {JInt::New(1), JLong::New(1), false},
        {JFloat::New(1), JDouble::New(1), false},
        {JFloat::New(nan), JFloat::New(nan), true},
        {JDouble::New(0.0), JDouble::New(-0.0), true},
        {JString::New("a"), JString::New("a"), true},
        {JString::New("a"), JString::New("A"), false},
        {JBool::New(true), JBool::New(true), true},
        {JNull::New(), JNull::New(), true},
        {JNone::New("x"), JNone::New("y"), true},
        {JNull::New(), JNone::New(), false},
        {object, object, true},
        {object, JObject::New(), false},
        {array, array, true},
        {array, JArray::New(), false},
        {JTokenPtr(), JTokenPtr(), true},
        {JNull::New(), JTokenPtr(), false},
    };
    for (const Case& c : cases) {
        // Checked in both directions, because the left side decides which class does the
        // comparing.
        EXPECT_EQ(c.a == c.b, c.equal) << Json(c.a) << " vs " << Json(c.b);
        EXPECT_EQ(c.b == c.a, c.equal) << Json(c.b) << " vs " << Json(c.a);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
    // The handle refers to a node here, even though that node stands for null or for nothing.
    EXPECT_TRUE(JTokenPtr(JNull::New()) != nullptr);
    EXPECT_TRUE(JTokenPtr(JNone::New()) != nullptr);
}

TEST(JsonTree, DeepTreesBuiltByCodeAreSafe) {
    // Freeing never recurses, whatever the depth.
    {
        JArrayPtr root = JArray::New();
        JArrayPtr current = root;
        // Each new array is held by the one before it. When root and current go out of scope the
        // whole chain of 300000 is freed, and one nested call per level could use up the stack.
        for (int i = 0; i < 300000; ++i) {
            JArrayPtr next = JArray::New();
            current->Add(next);
            current = next;
        }
    }
    // Writing and copying refuse to go past the nesting limit instead of exhausting the stack.
    JArrayPtr root = JArray::New();
    JArrayPtr current = root;
    for (int i = 0; i < JSON_MAX_DEPTH + 5; ++i) {
        JArrayPtr next = JArray::New();
        current->Add(next);
        current = next;
    }
    EXPECT_THROW(root->ToString(), JsonException);
    EXPECT_THROW(root->Copy(), JsonException);
    // Exactly at the limit, whatever the innermost collection holds and whether each level is an
    // array or an object; one level more is refused, also counting the levels a writer has open.
    auto chain = [](int depth, const char* innermost) {
        // The innermost collection counts as one level, so the loop starts at 1 and adds depth - 1
        // wrappers, taking turns between array and object. Arrays place a scalar before the child
        // and objects place one after it.
        JTokenPtr node = JToken::Parse(innermost);
        for (int level = 1; level < depth; ++level) {
            if (level % 2) {
                JArrayPtr outer = JArray::New();
                outer->Add(level);
                outer->Add(node);
                node = outer;
            } else {
                JObjectPtr outer = JObject::New();
                outer->Set("k", node);
                outer->Set("n", level);
                node = outer;
            }
        }
        return node;
    };
    for (const char* innermost : {"[]", "[1,\"a\"]", "{\"k\":1}", "{}"}) {
        std::string text = chain(JSON_MAX_DEPTH, innermost)->ToString();
        EXPECT_EQ(JToken::Parse(text)->ToString(), text) << innermost;
        EXPECT_THROW(chain(JSON_MAX_DEPTH + 1, innermost)->ToString(), JsonException) << innermost;
        JsonWriter writer;
        writer.WriteArrayStart();
        // One array is already open, so a tree of JSON_MAX_DEPTH - 1 levels reaches the limit
        // exactly, and the next line's deeper tree passes it. The first tree leaves that array
        // open, so the second is tried from the same depth.
        EXPECT_NO_THROW(writer.Write(*chain(JSON_MAX_DEPTH - 1, innermost))) << innermost;
        EXPECT_THROW(writer.Write(*chain(JSON_MAX_DEPTH, innermost)), JsonException) << innermost;
    }
    // A cycle made by mistake is stopped the same way.
    JObjectPtr loop = JObject::New();
    // The object now holds a handle to itself. Following it has no end, so the nesting limit is
    // what stops the writing.
    loop->Set("self", loop);
    EXPECT_THROW(loop->ToString(), JsonException);
    JObjectPtr otherLoop = JObject::New();
    otherLoop->Set("self", otherLoop);
    // Both sides have an object under "self", so the merge goes one level down on each side
    // without end until the limit stops it.
    EXPECT_THROW(loop->Merge(otherLoop), JsonException);
    loop->Set("self", JNull::New()); // break the cycles so the test does not leak
    otherLoop->Set("self", JNull::New());
}

TEST(JsonTree, DocumentsMoveBetweenThreads) {
    std::string text = "{\"rows\":[";
    for (int i = 0; i < 2000; ++i) {
        std::string number = std::to_string(i);
        text.append(i ? ",[" : "[")
            .append(number)
            .append(",\"row text number ")
            .append(number)
            .append("\",1.5]");
    }
    text += "]}";
    JTokenPtr made = JToken::Parse(text);
    std::vector<std::thread> threads;
    // Sized before any thread starts, and each thread writes to its own slot, so neither a lock
    // nor a growing vector is involved.
    std::vector<std::string> written(4);
    for (int t = 0; t < 4; ++t) {
        // The loop variable t is captured by value because it changes while the threads run; the
        // rest is shared by reference and outlives them, since they are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                JTokenPtr doc = JToken::Parse(text);
                written[static_cast<std::size_t>(t)] = doc->ToString();
            }
            // Only the first thread touches this handle, and the main thread looks at it again
            // after the joins, so the handle itself is not accessed by two threads at once.
            if (t == 0) made = nullptr; // freed on another thread than the one that made it
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& out : written)
        EXPECT_EQ(out, text);
    EXPECT_FALSE(made);
}

} // namespace

namespace {

// A tree released by a thread-local that outlives the model's own per-thread state (the way static
// objects release their documents at exit) is freed safely.
struct LateHolder {
    JObjectPtr doc;
};

TEST(JsonLifetimeTest, TreesReleasedAfterThePerThreadStateIsGoneAreFreed) {
    std::thread worker([] {
        thread_local LateHolder holder; // constructed first, so destroyed last
        // The nested objects and arrays give the late release more than one node to free.
        holder.doc = JObject::Parse("{\"a\":{\"b\":[1,2,{\"c\":3}]},\"d\":[[[]]]}");
        JObjectPtr temp = JObject::Parse("{\"x\":{\"y\":[1]}}"); // sets up the per-thread state
        // Frees a tree while the per-thread state still exists, so both the ordinary and the late
        // release take place in the same thread.
        temp = nullptr;
        ASSERT_TRUE(holder.doc);
    });
    // Thread-local objects are destroyed before the join returns, so the late release has finished
    // here. A fault in it would show as a crash or a sanitizer report, which is why nothing is
    // left to compare.
    worker.join();
    SUCCEED();
}

} // namespace

namespace {

TEST(JsonUtf8Test, BytesThatAreNotUtf8BecomeReplacementCharactersWhenRead) {
    // Some inputs are split into two literals because a hex escape takes as many hex digits as
    // follow: written in one piece, the b after \xff would be read as part of the number.
    struct Case {
        std::string input;
        std::string written;
    } cases[] = {
        {"[\"a\xff"
         "b\"]",
         "[\"a\\uFFFDb\"]"},
        {"{\"\xfe\":1,\"\xff\":2}", "{\"\\uFFFD\":2}"}, // one key from the start: the later value wins
        {"[\"\xc3\xbc\"]", "[\"\\u00FC\"]"},            // valid text is kept
        {"[\"\xe6\x97\xa5\\n\"]", "[\"\\u65E5\\n\"]"},
    };
    for (const auto& c : cases) {
        JTokenPtr once = JToken::Parse(c.input);
        ASSERT_TRUE(once) << c.input;
        EXPECT_EQ(once->ToString(), c.written);
        // Reading the written text and writing it again must change nothing: the replacement
        // character is valid text by then and is not replaced a second time.
        EXPECT_EQ(JToken::Parse(once->ToString())->ToString(), c.written);
    }
}

} // namespace
