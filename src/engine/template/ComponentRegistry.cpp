/*
 * Holds the table of component classes that templates refer to by name, and turns JSON property
 * values into setters that run later. Registration fills a ComponentType with an add function, a
 * find function and properties; Compile then looks a property up, parses its value once through a
 * TemplateValue parser and returns a closure together with the phase it belongs to. That closure
 * runs against a component with a TemplateApplyContext, which resolves node paths and reports
 * errors. The registry functions share one state object, and reaching it through State() registers
 * the built-in components first.
 */
#include "engine/template/ComponentRegistry.h"

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/template/TemplateBinder.h"
#include "json/JToken.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

void RegisterBuiltinComponents(); // BuiltinComponents.cpp

namespace {

// Entries are held by unique_ptr so their addresses survive growth of the vectors: byName stores
// raw pointers into types, and RegisterType hands out references that callers keep while chaining.
// The std::less<> comparator allows lookup by string_view without building a string.
struct RegistryState {
    std::vector<std::unique_ptr<ComponentType>> types;
    std::map<std::string, ComponentType*, std::less<>> byName;
    // Where a conflicting registration goes, so its chain of calls stays harmless.
    std::vector<std::unique_ptr<ComponentType>> rejected;
};

RegistryState& RawState() {
    static RegistryState state;
    return state;
}

RegistryState& State() {
    static bool builtins = false;
    if (!builtins) {
        // Set before the call, because a RegisterType made inside it comes back through State().
        // With the flag still false, that would start the built-in registration again without end.
        builtins = true;
        RegisterBuiltinComponents();
    }
    return RawState();
}

// Rejects infinities and NaN as well as non-numbers. The value is stored before the finite check,
// so out is only meaningful when this returns true.
bool Number(const JToken& json, float& out) {
    if (json.Type() != JType::Number) return false;
    out = json.AsFloat();
    return std::isfinite(out);
}

// The numbers of an array of `min`..`max` numbers.
bool Numbers(const JToken& json, size_t min, size_t max, std::vector<float>& out, std::string& error) {
    JArrayPtr array = json.GetArray();
    if (!array || array->Items().size() < min || array->Items().size() > max) {
        error = "expected an array of " + std::to_string(min) +
                (max > min ? " to " + std::to_string(max) : "") + " numbers";
        return false;
    }
    // Cleared once the size is accepted; a bad item later leaves the numbers before it in out, so
    // callers must not use it after a failure.
    out.clear();
    for (auto& item : array->Items()) {
        float v = 0;
        if (!item || !Number(*item, v)) {
            error = "expected numbers in the array";
            return false;
        }
        out.push_back(v);
    }
    return true;
}

// Returns 0 to 15, or -1 for a character that is not a hex digit.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII text.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

// ---- value parsers

bool TemplateValue<bool>::Parse(const JToken& json, bool& out, std::string& error) {
    if (json.Kind() != JKind::Bool) {
        error = "expected true or false";
        return false;
    }
    out = json.AsBool();
    return true;
}

bool TemplateValue<int>::Parse(const JToken& json, int& out, std::string& error) {
    float f = 0;
    // The test is on the value, not the spelling: 3.0 passes as 3, while 3.5 differs from its
    // floor and fails.
    if (!Number(json, f) || std::floor(f) != f) {
        error = "expected a whole number";
        return false;
    }
    out = json.AsInt();
    return true;
}

bool TemplateValue<float>::Parse(const JToken& json, float& out, std::string& error) {
    if (!Number(json, out)) {
        error = "expected a number";
        return false;
    }
    return true;
}

bool TemplateValue<std::string>::Parse(const JToken& json, std::string& out, std::string& error) {
    const std::string* s = json.GetString();
    if (!s) {
        error = "expected a string";
        return false;
    }
    out = *s;
    return true;
}

bool TemplateValue<Vector2>::Parse(const JToken& json, Vector2& out, std::string& error) {
    std::vector<float> v;
    if (!Numbers(json, 2, 2, v, error)) return false;
    out = {v[0], v[1]};
    return true;
}

bool TemplateValue<Vector3>::Parse(const JToken& json, Vector3& out, std::string& error) {
    std::vector<float> v;
    if (!Numbers(json, 2, 3, v, error)) return false;
    out = {v[0], v[1], v.size() > 2 ? v[2] : 0};
    return true;
}

bool TemplateValue<Color>::Parse(const JToken& json, Color& out, std::string& error) {
    if (const std::string* s = json.GetString()) {
        const std::string& t = *s;
        if ((t.size() == 7 || t.size() == 9) && t[0] == '#') {
            // Alpha starts at 255, so the six-digit form is opaque.
            int bytes[4] = {0, 0, 0, 255};
            bool ok = true;
            // i counts digits after the '#', two per channel. "#FF8000" runs for i = 0, 2 and 4,
            // giving 255, 128 and 0, or about (1, 0.5, 0, 1) after division. The nine-character
            // form takes a fourth pass that overwrites alpha.
            for (size_t i = 0; i + 1 < t.size(); i += 2) {
                int hi = Hex(t[i + 1]), lo = i + 2 < t.size() ? Hex(t[i + 2]) : -1;
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    bytes[i / 2] = hi * 16 + lo;
            }
            if (ok) {
                out = {bytes[0] / 255.f, bytes[1] / 255.f, bytes[2] / 255.f, bytes[3] / 255.f};
                return true;
            }
        }
        error = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
        return false;
    }
    std::vector<float> v;
    if (!Numbers(json, 3, 4, v, error)) {
        // Replaces the message from Numbers, which would mention only the array form.
        error = "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] in 0..1";
        return false;
    }
    out = {v[0], v[1], v[2], v.size() > 3 ? v[3] : 1};
    return true;
}

bool TemplateValue<Rect>::Parse(const JToken& json, Rect& out, std::string& error) {
    std::vector<float> v;
    if (!Numbers(json, 4, 4, v, error)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool TemplateValue<const Sprite*>::Parse(const JToken& json, const Sprite*& out, std::string& error) {
    // An explicit null is a valid value that clears the sprite, unlike a name that fails to load,
    // which is an error.
    if (json.IsNull()) {
        out = nullptr;
        return true;
    }
    const std::string* s = json.GetString();
    if (!s) {
        error = "expected a sprite \"Atlas/Path#SpriteName\" or \"Texture/Path\"";
        return false;
    }
    // The first '#' separates atlas from sprite: "Atlas/UI#Star" has it at index 8, giving
    // "Atlas/UI" and "Star". Without one, the whole string is the resource path.
    auto hash = s->find('#');
    out = hash == std::string::npos ? Resources::Load<Sprite>(*s)
                                    : Resources::LoadSprite(std::string_view(*s).substr(0, hash),
                                                            std::string_view(*s).substr(hash + 1));
    if (!out) {
        error = "sprite '" + *s + "' not found";
        return false;
    }
    return true;
}

bool TemplateValue<const Texture*>::Parse(const JToken& json, const Texture*& out, std::string& error) {
    if (json.IsNull()) {
        out = nullptr;
        return true;
    }
    const std::string* s = json.GetString();
    if (!s) {
        error = "expected a texture path";
        return false;
    }
    out = Resources::Load<Texture>(*s);
    if (!out) {
        error = "texture '" + *s + "' not found";
        return false;
    }
    return true;
}

bool TemplateValue<const Font*>::Parse(const JToken& json, const Font*& out, std::string& error) {
    const std::string* s = json.GetString();
    if (!s) {
        error = "expected a font name or path";
        return false;
    }
    out = Resources::Load<Font>(*s);
    // No error text is set when loading fails; Compile fills in "bad value" for an empty message.
    return out != nullptr;
}

// ---- apply context

GameObject* TemplateApplyContext::Resolve(GameObject* from, std::string_view path) const {
    return TemplateBinder::ResolvePath(from, path);
}

void TemplateApplyContext::Error(const GameObject* where, std::string_view message) const {
    std::string node;
    // Builds the path from the node upwards, putting each parent in front, and stops after
    // including root. A node Cell under root Board reads "Board/Cell".
    for (const GameObject* g = where; g; g = g->parent()) {
        node = node.empty() ? g->name : g->name + "/" + node;
        if (g == root) break;
    }
    std::string line = "Template '" + templateName + "', node '" + node + "': " + std::string(message);
    Debug::LogError(line);
    if (problems) problems->push_back(line);
}

// ---- types

ComponentType::ComponentType(std::string name, const void* typeKey, std::function<Component*(GameObject*)> a,
                             std::function<Component*(const GameObject*)> f)
    : typeName(std::move(name)), key(typeKey), add(std::move(a)), find(std::move(f)) {}

void ComponentType::AddProperty(Property p) {
    // Names stay unique within a type: registering one again replaces the earlier property in
    // place.
    for (auto& existing : properties)
        if (existing.name == p.name) {
            existing = std::move(p);
            return;
        }
    properties.push_back(std::move(p));
}

std::vector<std::string> ComponentType::PropertyNames() const {
    std::vector<std::string> out;
    for (auto& p : properties)
        out.push_back(p.name);
    return out;
}

std::optional<TemplateSetter> ComponentType::Compile(std::string_view property, const JToken& value,
                                                     int& phase, std::string& error) const {
    for (auto& p : properties) {
        if (p.name != property) continue;
        // Set before parsing, so the phase is written even when the value turns out bad.
        phase = p.phase;
        std::optional<TemplateSetter> setter = p.compile(value, error);
        if (!setter && error.empty()) error = "bad value";
        return setter;
    }
    // Reached only when no registered property matched, so a type can supply its own "enabled".
    if (property == "enabled") {
        // Every behaviour can start switched off.
        phase = IMMEDIATE;
        bool on = true;
        if (!TemplateValue<bool>::Parse(value, on, error)) return std::nullopt;
        return TemplateSetter([on](Component& c, const TemplateApplyContext& ctx) {
            // Checked when the setter runs, since a ComponentType does not record whether its
            // class is a Behaviour.
            if (auto* b = dynamic_cast<Behaviour*>(&c))
                b->SetEnabled(on);
            else
                ctx.Error(c.gameObject(), "'enabled' set on a component that is not a behaviour");
        });
    }
    error = "unknown property '" + std::string(property) + "' of " + typeName;
    return std::nullopt;
}

namespace ComponentRegistry {

ComponentType& RegisterType(std::string name, const void* typeKey, std::function<Component*(GameObject*)> add,
                            std::function<Component*(const GameObject*)> find) {
    auto& s = State();
    if (auto it = s.byName.find(name); it != s.byName.end()) {
        // The same class under the same name gets its existing entry back, and the new add and
        // find functions are dropped.
        if (it->second->typeKey() == typeKey) return *it->second;
        Debug::LogError("ComponentRegistry: '" + name + "' is already registered for another class; ignored");
        // A rejected entry is in neither types nor byName, so Find, Names and NameOf do not see
        // it.
        s.rejected.push_back(std::make_unique<ComponentType>(name, typeKey, std::move(add), std::move(find)));
        return *s.rejected.back();
    }
    // The name is copied here because it is moved into the map below.
    s.types.push_back(std::make_unique<ComponentType>(name, typeKey, std::move(add), std::move(find)));
    ComponentType* t = s.types.back().get();
    s.byName.emplace(std::move(name), t);
    return *t;
}

const std::string* NameOf(const std::type_info& type) {
    for (auto& t : State().types)
        if (t->typeKey() == &type || *static_cast<const std::type_info*>(t->typeKey()) == type)
            return &t->name();
    return nullptr;
}

const ComponentType* Find(std::string_view name) {
    auto& s = State();
    auto it = s.byName.find(name);
    return it == s.byName.end() ? nullptr : it->second;
}

std::vector<std::string> Names() {
    std::vector<std::string> out;
    // Names come out in the map's sorted order, not in order of registration.
    for (auto& [name, type] : State().byName)
        out.push_back(name);
    return out;
}

} // namespace ComponentRegistry
