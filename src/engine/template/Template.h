#pragma once
// Screen and widget templates: JSON node trees at resource paths ("UI/Menu/GameBoard"),
// instantiated into object trees with their components, properties and nested templates. The
// format is described in docs/templates.md.
//
// A template is compiled once (parsed, component types looked up, property values parsed, nested
// templates loaded) and cached by path; instantiating it only creates objects and runs setters.
// Bad input never crashes: a text that does not parse or is not a template gives nullptr and a log
// line naming the resource; an unknown component type, property or bad value, a missing nested
// template, a reference cycle, an override or binding path that does not exist are logged as errors
// naming the template and the node, and the rest of the tree is still built.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameObject;
class Transform;
struct TemplateNode;

class Template {
  public:
    // Cached by path until UnloadAll or the engine's shutdown; nullptr (logged) when the resource is
    // missing or is not a template.
    static std::shared_ptr<const Template> Load(std::string_view path);
    // A template from text (not cached); its nested references load by path. `name` names it in
    // log lines.
    static std::shared_ptr<const Template> Parse(std::string_view json, std::string name);
    static void UnloadAll();

    // Where Load reads texts (default: Resources::LoadText); a language-aware loader replaces it.
    using TextLoader = std::function<std::optional<std::string>(std::string_view path)>;
    static void SetLoader(TextLoader loader);

    // Builds an instance under `parent` (null: a root of the active scene). The tree is built
    // inactive, properties and overrides applied, references resolved, every Bindable bound, and
    // then the root is activated (unless the template's root says "active": false), so Awake and
    // OnEnable run in tree order with everything in place. Problems are logged and, when
    // `problems` is given, appended to it as well. Never null.
    GameObject* Instantiate(Transform* parent = nullptr, std::vector<std::string>* problems = nullptr) const;
    GameObject* Instantiate(GameObject* parent, std::vector<std::string>* problems = nullptr) const;

    // The resource path (or the name given to Parse).
    const std::string& name() const { return templateName; }
    // Objects in one instance, nested templates included.
    int nodeCount() const;
    // Problems found while compiling (also logged once).
    const std::vector<std::string>& compileProblems() const { return problems; }
    // The root node's own name (empty when the root is itself a reference without a name).
    const std::string& rootName() const;
    // The compiled tree (for the instantiation code).
    const TemplateNode* root() const { return rootNode.get(); }

    explicit Template(std::string name);
    ~Template();

  private:
    friend struct TemplateCompiler;
    // The cached template at `path`; nullptr with `why` set ("is missing", "refers back to itself",
    // "does not parse: ...") without logging.
    static std::shared_ptr<const Template> LoadNested(std::string_view path, std::string& why);
    static std::shared_ptr<const Template> Compile(std::string_view json, std::string name, std::string& why);

    std::string templateName;
    std::unique_ptr<TemplateNode> rootNode;
    std::vector<std::string> problems;
};

namespace Templates {
// Template::Load(path)->Instantiate(parent); nullptr when the template cannot be loaded.
GameObject* Instantiate(std::string_view path, Transform* parent = nullptr,
                        std::vector<std::string>* problems = nullptr);
} // namespace Templates
