// libFuzzer target for the JSON reader and writer.
//
// Property: any text the reader accepts is written, read back and written again to the same text,
// and a deep copy writes the same text as the original. Along the way every string's text goes
// through the culture-aware Opt* parsing. Syntax errors (JsonException) are expected outcomes; any
// other exception, a mismatch, or a sanitizer report is a finding.
#include "json/JToken.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "json_fuzz: %s\nfirst:  %s\nsecond: %s\n", what, a.c_str(), b.c_str());
    std::abort();
}

// Only collections form a document; a scalar is written inside an array.
std::string Write(const JTokenPtr& node) {
    if (node->IsObject() || node->IsArray()) return node->ToString();
    JArrayPtr wrapper = JArray::New();
    wrapper->Add(node);
    return wrapper->ToString();
}

void TouchAccessors(const JTokenPtr& root) {
    std::vector<JTokenPtr> pending{root};
    while (!pending.empty()) {
        JTokenPtr node = pending.back();
        pending.pop_back();
        if (node->IsObject()) {
            for (const JMember& member : *node->AsObject())
                pending.push_back(member.value);
        } else if (node->IsArray()) {
            for (const JTokenPtr& element : *node->AsArray())
                pending.push_back(element);
        } else {
            (void)node->OptInt(0);
            (void)node->OptLong(0);
            (void)node->OptFloat(0);
            (void)node->OptDouble(0);
            (void)node->OptBool(false);
            (void)node->OptString();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    JTokenPtr doc;
    try {
        doc = JToken::Parse(text);
    } catch (const JsonException&) {
        return 0;
    }
    if (!doc) return 0;
    TouchAccessors(doc);

    std::string first = Write(doc);
    JTokenPtr again;
    try {
        again = JToken::Parse(first);
    } catch (const JsonException& e) {
        Fail(e.what(), first, "");
    }
    if (!again) Fail("written text read back as nothing", first, "");
    if (!doc->IsObject() && !doc->IsArray()) {
        // Unwrap the scalar again so both writings go through the same path.
        if (!again->IsArray() || again->Count() != 1)
            Fail("scalar wrapper changed", first, again->ToString());
        again = again->Get(0);
    }
    std::string second = Write(again);
    if (first != second) Fail("second writing differs", first, second);
    std::string copied = Write(doc->Copy());
    if (copied != first) Fail("copy writes differently", first, copied);
    return 0;
}
