#pragma once
// Component and behaviour classes by name, with typed property setters, for templates.
//
//   ComponentRegistry::Register<Image>("Image")
//       .Property<Color>("color", &Graphic::SetColor)
//       .Property<const Sprite*>("sprite", [](Image& i, const Sprite* s) { i.SetSprite(s); })
//       .Enum<Image::Type>("type", &Image::SetType, {{"Simple", Image::Type::Simple}, ...});
//   ComponentRegistry::Register<GameBoard>("GameBoard");   // a screen behaviour, no properties
//
// Property values are parsed when a template is compiled (once per template), so instantiating
// only runs setters. Value forms (TemplateValue<V>): bool; int; float; string; Vector2 [x, y];
// Vector3 [x, y] or [x, y, z]; Color "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] in 0..1;
// Rect [x, y, w, h]; const Sprite* "Atlas/Path#SpriteName" or "Texture/Path"; const Texture*
// "Texture/Path"; const Font* a font resource path or built-in font name. Enums take a name of their
// table or the number. A Reference property takes a node path relative to the component's object
// ("" itself, ".." its parent, "../Other/Child") and is resolved after the whole tree is built.
//
// The built-in registrations (Transform, RectTransform and the UI components) are made on first use
// of the registry; games register their own classes at start-up, before loading templates.
// Registering a name again adds properties to the same entry (the class must be the same).
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Transform.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

class Font;
class JToken;
class Sprite;
class Texture;

// Parsing of one property value type; a game adds its own value types by defining more of these.
template <class V> struct TemplateValue;
#define TILETRIO_TEMPLATE_VALUE(V)                                                                           \
    template <> struct TemplateValue<V> { static bool Parse(const JToken& json, V& out, std::string& error); }
TILETRIO_TEMPLATE_VALUE(bool);
TILETRIO_TEMPLATE_VALUE(int);
TILETRIO_TEMPLATE_VALUE(float);
TILETRIO_TEMPLATE_VALUE(std::string);
TILETRIO_TEMPLATE_VALUE(Vector2);
TILETRIO_TEMPLATE_VALUE(Vector3);
TILETRIO_TEMPLATE_VALUE(Color);
TILETRIO_TEMPLATE_VALUE(Rect);
TILETRIO_TEMPLATE_VALUE(const Sprite*);
TILETRIO_TEMPLATE_VALUE(const Texture*);
TILETRIO_TEMPLATE_VALUE(const Font*);
#undef TILETRIO_TEMPLATE_VALUE

// What a property setter runs against while a template is built.
struct TemplateApplyContext {
    std::string templateName;
    // The instance being built (node paths in messages are relative to it).
    const GameObject* root = nullptr;
    // Finds a node by a path relative to `from` ("" itself, ".." the parent); nullptr when missing.
    GameObject* Resolve(GameObject* from, std::string_view path) const;
    // Logs an error naming the template and the node.
    void Error(const GameObject* where, std::string_view message) const;
    std::vector<std::string>* problems = nullptr;
};

// A compiled property value, ready to run against a component.
using TemplateSetter = std::function<void(Component&, const TemplateApplyContext&)>;

class ComponentType {
  public:
    // When a setter runs: at once, after the whole tree is built (references), or after every
    // reference (late properties).
    enum Phase { IMMEDIATE = 0, REFERENCES = 1, LATE = 2 };
    // Parses a property value; nullopt with `error` set when the name is unknown or the value bad.
    std::optional<TemplateSetter> Compile(std::string_view property, const JToken& value, int& phase,
                                          std::string& error) const;
    // Adds the component (for Transform and RectTransform: the object's own transform, or nullptr
    // when the object has the other kind).
    Component* Add(GameObject* object) const { return add(object); }
    // The first component of this type on the object, or nullptr.
    Component* Find(const GameObject* object) const { return find(object); }
    const std::string& name() const { return typeName; }
    std::vector<std::string> PropertyNames() const;

    struct Property {
        std::string name;
        int phase = IMMEDIATE;
        std::function<std::optional<TemplateSetter>(const JToken&, std::string&)> compile;
    };

    // For ComponentRegistration.
    ComponentType(std::string name, const void* typeKey, std::function<Component*(GameObject*)> add,
                  std::function<Component*(const GameObject*)> find);
    const void* typeKey() const { return key; }
    void AddProperty(Property p);

  private:
    std::string typeName;
    const void* key;
    std::function<Component*(GameObject*)> add;
    std::function<Component*(const GameObject*)> find;
    std::vector<Property> properties;
};

template <class T> class ComponentRegistration {
  public:
    explicit ComponentRegistration(ComponentType& type) : type(type) {}

    // `setter` is a member function of T (or a base) taking V, or a callable (T&, V).
    template <class V, class F> ComponentRegistration& Property(std::string name, F setter) {
        return Add<V>(std::move(name), std::move(setter), false);
    }
    // The same, run after the whole tree is built and every reference is set (in tree order), for
    // setters that depend on other properties or nodes (a native size after the picture).
    template <class V, class F> ComponentRegistration& LateProperty(std::string name, F setter) {
        return Add<V>(std::move(name), std::move(setter), true);
    }

    // An enumeration by the names of `table` (or its number).
    template <class E, class F>
    ComponentRegistration& Enum(std::string name, F setter,
                                std::initializer_list<std::pair<const char*, E>> table) {
        std::vector<std::pair<std::string, E>> names(table.begin(), table.end());
        ComponentType::Property p;
        p.name = std::move(name);
        p.compile = [setter, names](const JToken& json, std::string& error) -> std::optional<TemplateSetter> {
            std::optional<int> number = EnumValue(json, names, error);
            if (!number) return std::nullopt;
            E value = static_cast<E>(*number);
            return TemplateSetter([setter, value](Component& c, const TemplateApplyContext&) {
                std::invoke(setter, static_cast<T&>(c), value);
            });
        };
        type.AddProperty(std::move(p));
        return *this;
    }

    // A node of the same instance, by path relative to the component's object; the setter gets
    // the node's C (a component type, or GameObject for the node itself). A missing node or
    // component is an error naming the template, the node and the path.
    template <class C, class F> ComponentRegistration& Reference(std::string name, F setter) {
        ComponentType::Property p;
        p.name = std::move(name);
        p.phase = ComponentType::REFERENCES;
        std::string propName = p.name;
        p.compile = [setter, propName](const JToken& json,
                                       std::string& error) -> std::optional<TemplateSetter> {
            std::string path;
            if (!TemplateValue<std::string>::Parse(json, path, error)) return std::nullopt;
            return TemplateSetter([setter, path, propName](Component& c, const TemplateApplyContext& ctx) {
                GameObject* node = ctx.Resolve(c.gameObject(), path);
                C* target = nullptr;
                if constexpr (std::is_same_v<C, GameObject>) {
                    target = node;
                } else {
                    target = node ? node->GetComponent<C>() : nullptr;
                }
                if (!target) {
                    ctx.Error(c.gameObject(), "property '" + propName + "' refers to '" + path + "', which " +
                                                  (node ? "lacks the component" : "does not exist"));
                    return;
                }
                std::invoke(setter, static_cast<T&>(c), target);
            });
        };
        type.AddProperty(std::move(p));
        return *this;
    }

  private:
    template <class V, class F> ComponentRegistration& Add(std::string name, F setter, bool late) {
        ComponentType::Property p;
        p.name = std::move(name);
        p.phase = late ? ComponentType::LATE : ComponentType::IMMEDIATE;
        p.compile = [setter](const JToken& json, std::string& error) -> std::optional<TemplateSetter> {
            V value{};
            if (!TemplateValue<V>::Parse(json, value, error)) return std::nullopt;
            return TemplateSetter([setter, value](Component& c, const TemplateApplyContext&) {
                std::invoke(setter, static_cast<T&>(c), value);
            });
        };
        type.AddProperty(std::move(p));
        return *this;
    }

    template <class E>
    static std::optional<int>
    EnumValue(const JToken& json, const std::vector<std::pair<std::string, E>>& names, std::string& error) {
        std::string text;
        std::string ignored;
        if (TemplateValue<std::string>::Parse(json, text, ignored)) {
            for (auto& [n, v] : names)
                if (n == text) return static_cast<int>(v);
            error = "unknown name '" + text + "'";
            return std::nullopt;
        }
        int number = 0;
        if (TemplateValue<int>::Parse(json, number, error)) return number;
        return std::nullopt;
    }
    ComponentType& type;
};

namespace ComponentRegistry {

ComponentType& RegisterType(std::string name, const void* typeKey, std::function<Component*(GameObject*)> add,
                            std::function<Component*(const GameObject*)> find);

template <class T> const void* TypeKey() {
    return &typeid(T);
}

template <class T> ComponentRegistration<T> Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
    std::function<Component*(GameObject*)> add;
    if constexpr (std::is_base_of_v<Transform, T>) {
        // An object has exactly one transform, given when it is created: "adding" finds it.
        add = [](GameObject* g) -> Component* { return dynamic_cast<T*>(g->transform()); };
    } else if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        add = [](GameObject* g) -> Component* { return g->AddComponent<T>(); };
    } else {
        add = [](GameObject*) -> Component* { return nullptr; };
    }
    return ComponentRegistration<T>(
        RegisterType(std::move(name), TypeKey<T>(), std::move(add),
                     [](const GameObject* g) -> Component* { return g->GetComponent<T>(); }));
}

// nullptr when no class has that name.
const ComponentType* Find(std::string_view name);
std::vector<std::string> Names();
// The registered name of a class (typeid of the object), or nullptr.
const std::string* NameOf(const std::type_info& type);

} // namespace ComponentRegistry
