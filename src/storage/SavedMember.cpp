#include "storage/SavedMember.h"

#include "engine/Debug.h"
#include "storage/SavedNumber.h"

#include <limits>

SavedMember::SavedMember(const JObjectPtr& doc, std::string memberKey) : member(std::move(memberKey)) {
    JToken* node = doc ? doc->TryGet(member) : nullptr;
    if (node && node->IsObject()) {
        obj = node->AsObject();
        return;
    }
    obj = JObject::New();
    if (node && node->IsValid()) {
        problem = "member \"" + member + "\" is " + node->ToString().substr(0, 40) + ", not an object";
        SavedLines::Log(member, "Save " + problem + "; its defaults are used");
    }
}

JToken* SavedMember::Find(const char* key) const {
    JToken* node = obj->TryGet(key);
    return node && !node->IsNone() ? node : nullptr;
}

bool SavedMember::Bad(const char* key, const JToken& node) {
    const std::string what = member + "." + key + " holds " + node.ToString().substr(0, 40);
    if (problem.empty()) problem = what;
    SavedLines::Log(member, what + ", not a value of its type; the default is kept");
    return false;
}

bool SavedMember::Bool(const char* key, bool& field) {
    JToken* node = Find(key);
    if (!node) return false;
    if (node->Kind() != JKind::Bool) return Bad(key, *node);
    field = node->AsBool();
    return true;
}

bool SavedMember::Int(const char* key, int& field) {
    JToken* node = Find(key);
    if (!node) return false;
    if (node->Kind() != JKind::Int && node->Kind() != JKind::Long) return Bad(key, *node);
    field = SavedInt(*node, member + "." + key);
    return true;
}

bool SavedMember::Long(const char* key, std::int64_t& field) {
    JToken* node = Find(key);
    if (!node) return false;
    if (node->Kind() != JKind::Int && node->Kind() != JKind::Long) return Bad(key, *node);
    field = node->AsLong();
    return true;
}

bool SavedMember::Float(const char* key, float& field) {
    JToken* node = Find(key);
    if (!node) return false;
    switch (node->Kind()) {
    case JKind::Int:
    case JKind::Long:
    case JKind::Float:
    case JKind::Double:
        break;
    default:
        return Bad(key, *node);
    }
    const double value = node->AsDouble();
    if (!(value >= -std::numeric_limits<float>::max() && value <= std::numeric_limits<float>::max()))
        return Bad(key, *node);
    field = static_cast<float>(value);
    return true;
}
