/*
 * Turns JSON text into a compiled tree of TemplateNode and replays that tree into game objects.
 * Loading goes through LoadNested, which consults the cache, reads the text and hands it to
 * Compile; TemplateCompiler then walks the JSON and calls LoadNested again for every reference it
 * meets. Instantiating recurses through Build and Apply: Build makes or fetches the object, and
 * Apply sets its properties, queues the deferred ones and builds the children. One BuildContext is
 * shared by the whole recursion, nested templates included. Deferred setters run after the tree
 * exists, then binding, then activation, and this order must hold.
 */
#include "engine/template/Template.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/TemplateBinder.h"
#include "engine/ui/RectTransform.h"
#include "json/JToken.h"

#include <algorithm>
#include <exception>
#include <map>

// ---- the compiled form

struct CompiledComponent {
    // CompileProperties sets this before the component is stored in a node, so Apply dereferences
    // it without a check.
    const ComponentType* type = nullptr;
    struct Setter {
        // BuildContext::Pending keeps the address of this function, so the setter list must not
        // change once the template is compiled.
        TemplateSetter fn;
        int phase = ComponentType::IMMEDIATE;
    };
    std::vector<Setter> setters;
};

// One compiled node in one of three roles: an ordinary node that creates an object, a reference
// whose object comes from `nested`, or a patch that changes an object already built. Apply handles
// all three.
struct TemplateNode {
    std::string name; // empty in a reference or patch: keep the nested node's
    // Unset means the JSON did not mention it, so a patch or reference leaves the state of the
    // existing object alone.
    std::optional<bool> active;
    bool plain = false; // a plain Transform instead of a RectTransform
    std::vector<CompiledComponent> components;
    std::vector<std::unique_ptr<TemplateNode>> children;
    // Shared ownership keeps the nested template alive after UnloadAll has emptied the cache.
    std::shared_ptr<const Template> nested; // a reference to another template
    struct Override {
        std::string path;
        // Not null: CompileOverrides drops a patch that failed to compile, and both the counting
        // and Build rely on that.
        std::unique_ptr<TemplateNode> patch;
    };
    std::vector<Override> overrides;
    int count = 1; // objects this node makes
};

namespace {

struct CacheState {
    // The transparent comparator std::less<> lets find take a string_view without building a
    // std::string.
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> cache;
    std::vector<std::string> loading; // paths being compiled, for cycle detection
    Template::TextLoader loader;
    bool hooked = false;
};

// A function-local static is constructed on first use, so SetLoader also works when called during
// static initialisation.
CacheState& C() {
    static CacheState state;
    return state;
}

// Registers the shutdown hook at most once per engine run. The hook resets `hooked` together with
// the cache, so the first load of a later run registers it again. The loader is left in place.
void EnsureTemplatesHooked() {
    auto& c = C();
    if (c.hooked) return;
    c.hooked = true;
    // A later engine run may have another resources root.
    Engine::AddPhaseHook(EnginePhase::Shutdown, [] {
        C().cache.clear();
        C().hooked = false;
    });
}

std::optional<std::string> ReadText(std::string_view path) {
    auto& c = C();
    return c.loader ? c.loader(path) : Resources::LoadText(path);
}

// Joins without stray slashes: "" and "Top" give "Top", "Menu" and "" give "Menu", "Menu" and
// "Top" give "Menu/Top".
std::string Join(const std::string& path, const std::string& name) {
    return path.empty() ? name : name.empty() ? path : path + "/" + name;
}

// "UI/Menu/GameBoard" gives "GameBoard"; a path without a slash is returned whole.
std::string LastSegment(std::string_view path) {
    auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace

// Fills one Template; Compile makes a fresh one for each text. Mistakes are reported through
// Problem and the faulty part is left out, so compiling carries on with the rest.
struct TemplateCompiler {
    Template& templ;
    std::string rootName; // what messages call the root when it has no name
    // Shared by the recursive CompileNode calls, so that only the first of them is treated as the
    // root.
    bool rootSeen = false;

    // Logs the line and also keeps it for compileProblems. Lines from a nested template are copied
    // into the list directly instead, because they were logged when that template was compiled.
    void Problem(const std::string& where, const std::string& message) {
        std::string line = "Template '" + templ.templateName + "', node '" + where + "': " + message;
        Debug::LogError(line);
        templ.problems.push_back(line);
    }

    // Keys such as "_note" are skipped in nodes, components and override maps, so authors can
    // annotate the JSON.
    static bool IsComment(const std::string& key) { return !key.empty() && key[0] == '_'; }

    // Compiles the members of a "rect", "transform" or component object (all but "type").
    void CompileProperties(const JObject& json, const ComponentType& type, CompiledComponent& out,
                           const std::string& where) {
        out.type = &type;
        for (const auto& [key, value] : json) {
            if (key == "type" || IsComment(key) || !value) continue;
            std::string error;
            // Compile receives this by reference and can move the setter to a later phase;
            // otherwise it runs as soon as Apply reaches it.
            int phase = ComponentType::IMMEDIATE;
            std::optional<TemplateSetter> setter = type.Compile(key, *value, phase, error);
            if (!setter) {
                Problem(where, type.name() + "." + key + ": " + error);
                // Only this property is lost; the component keeps its other setters.
                continue;
            }
            out.setters.push_back({std::move(*setter), phase});
        }
    }

    // Handles "rect" and "transform", where the key itself fixes the component type. The result
    // joins node.components like any other, and Apply later finds the existing transform instead
    // of adding one.
    void CompileBlock(const JToken& json, const char* typeName, TemplateNode& node,
                      const std::string& where) {
        JObjectPtr obj = json.GetObject();
        if (!obj) {
            Problem(where, std::string("'") + (std::string(typeName) == "Transform" ? "transform" : "rect") +
                               "' must be an object");
            return;
        }
        const ComponentType* type = ComponentRegistry::Find(typeName);
        if (!type) return;
        CompiledComponent c;
        CompileProperties(*obj, *type, c, where);
        node.components.push_back(std::move(c));
    }

    // A node, or (patch) the changes an override or a reference makes to an existing node.
    std::unique_ptr<TemplateNode> CompileNode(const JToken& json, const std::string& where, bool patch) {
        JObjectPtr obj = json.GetObject();
        if (!obj) {
            Problem(where, "a node must be a JSON object");
            return nullptr;
        }
        auto node = std::make_unique<TemplateNode>();
        std::string displayWhere = where;
        // The root has an empty `where`, so messages use rootName until a "name" replaces it.
        // Children extend displayWhere: root "Board" with child "Top" is reported as "Board/Top".
        if (!rootSeen) {
            rootSeen = true;
            displayWhere = rootName;
        }
        if (const JToken* n = obj->TryGet("name")) {
            if (const std::string* s = n->GetString()) {
                node->name = *s;
                // In a patch the name is a new name for the target, so messages keep the override
                // path by which the author addressed it.
                if (!patch) displayWhere = Join(where, *s);
            } else {
                Problem(where, "'name' must be a string");
            }
        }
        if (const JToken* t = obj->TryGet("template")) {
            const std::string* path = t->GetString();
            if (patch) {
                Problem(displayWhere, "an override cannot replace a node by a template");
            } else if (!path) {
                Problem(displayWhere, "'template' must be a resource path");
            } else {
                std::string why;
                // May come back into CompileNode for another text, with its own compiler. A null
                // result leaves this an ordinary node, so its children and components are still
                // built.
                node->nested = Template::LoadNested(*path, why);
                if (!node->nested) Problem(displayWhere, "nested template '" + *path + "' " + why);
                // A template's problems include those of what it nests, so checking one checks all.
                if (node->nested)
                    for (auto& p : node->nested->compileProblems())
                        templ.problems.push_back(p);
                // Without a name of its own the object keeps the nested root's name, so messages
                // use that one.
                if (node->nested && node->name.empty()) displayWhere = Join(where, node->nested->rootName());
                if (!node->nested && node->name.empty()) node->name = LastSegment(*path);
            }
        }
        // True only when the nested template really loaded, not merely when the key is present.
        bool reference = node->nested != nullptr;
        for (const auto& [key, value] : *obj) {
            if (IsComment(key) || key == "name" || key == "template" || !value) continue;
            if (key == "active") {
                if (value->Kind() == JKind::Bool)
                    node->active = value->AsBool();
                else
                    Problem(displayWhere, "'active' must be true or false");
            } else if (key == "rect") {
                // Only an ordinary node chooses its transform kind. For a patch or reference the
                // object already has one, so false falls through to CompileBlock and is reported
                // as not being an object.
                if (value->Kind() == JKind::Bool && !value->AsBool() && !patch && !reference)
                    node->plain = true;
                else
                    CompileBlock(*value, "RectTransform", *node, displayWhere);
            } else if (key == "transform") {
                CompileBlock(*value, "Transform", *node, displayWhere);
            } else if (key == "components") {
                CompileComponents(*value, *node, displayWhere);
            } else if (key == "children") {
                JArrayPtr array = value->GetArray();
                if (!array) {
                    Problem(displayWhere, "'children' must be an array");
                    continue;
                }
                // Children are new nodes even below a patch or reference, hence patch = false;
                // they are appended to whatever children the object already has. A child that
                // fails to compile is dropped and its siblings stay.
                for (auto& child : array->Items())
                    if (child)
                        if (auto c = CompileNode(*child, displayWhere, false))
                            node->children.push_back(std::move(c));
            } else if (key == "overrides") {
                // Overrides of a nested template that failed to load are dropped with it.
                if (reference || !obj->TryGet("template"))
                    CompileOverrides(*value, *node, displayWhere, reference);
            } else {
                Problem(displayWhere, "unknown key '" + key + "'");
            }
        }
        // Checked after the loop because "components" can also name RectTransform, and the keys
        // may come in either order.
        if (node->plain && std::any_of(node->components.begin(), node->components.end(),
                                       [](auto& c) { return c.type && c.type->name() == "RectTransform"; }))
            Problem(displayWhere, "a node with \"rect\": false has no rect to set");
        // A patch makes no object itself, only its added children count. A reference to a 5-node
        // template with 2 single children and an override that adds 1 child counts 5 + 2 + 1 = 8.
        node->count = patch ? 0 : reference ? node->nested->nodeCount() : 1;
        for (auto& c : node->children)
            node->count += c->count;
        for (auto& o : node->overrides)
            node->count += o.patch->count;
        return node;
    }

    void CompileComponents(const JToken& json, TemplateNode& node, const std::string& where) {
        JArrayPtr array = json.GetArray();
        if (!array) {
            Problem(where, "'components' must be an array");
            return;
        }
        for (auto& entry : array->Items()) {
            // A null entry, a non-object, a missing \"type\" and a non-string type all end in the
            // same message, and the loop goes on with the next entry.
            JObjectPtr c = entry ? entry->GetObject() : nullptr;
            const JToken* typeToken = c ? c->TryGet("type") : nullptr;
            const std::string* typeName = typeToken ? typeToken->GetString() : nullptr;
            if (!typeName) {
                Problem(where, "a component must be an object with a \"type\"");
                continue;
            }
            const ComponentType* type = ComponentRegistry::Find(*typeName);
            if (!type) {
                Problem(where, "unknown component type '" + *typeName + "'");
                continue;
            }
            CompiledComponent compiled;
            CompileProperties(*c, *type, compiled, where);
            node.components.push_back(std::move(compiled));
        }
    }

    // `allowed` is false for a node without a loaded template, and so for patches too: an override
    // cannot contain further overrides.
    void CompileOverrides(const JToken& json, TemplateNode& node, const std::string& where, bool allowed) {
        if (!allowed) {
            Problem(where, "'overrides' belong to a node with a \"template\"");
            return;
        }
        JObjectPtr obj = json.GetObject();
        if (!obj) {
            Problem(where, "'overrides' must be an object of node paths");
            return;
        }
        for (const auto& [path, value] : *obj) {
            if (IsComment(path) || !value) continue;
            // The override path is joined to the node's own path, so a message points at the
            // patched node.
            auto patch = CompileNode(*value, Join(where, path), true);
            if (patch) node.overrides.push_back({path, std::move(patch)});
        }
    }
};

// ---- loading

Template::Template(std::string name) : templateName(std::move(name)) {}
// Defined here because unique_ptr needs the complete TemplateNode to delete it, and the header
// only declares that type.
Template::~Template() = default;

int Template::nodeCount() const {
    return rootNode ? rootNode->count : 0;
}

const std::string& Template::rootName() const {
    // Static, so that the returned reference stays valid when there is no root node.
    static const std::string EMPTY;
    return rootNode ? rootNode->name : EMPTY;
}

// Parses and compiles without touching the cache. A null result means the text is unusable and
// `why` is set; lesser mistakes still give a template, with its problems recorded.
std::shared_ptr<const Template> Template::Compile(std::string_view json, std::string name, std::string& why) {
    JTokenPtr doc;
    try {
        doc = JToken::Parse(json);
    } catch (const std::exception& e) {
        why = std::string("does not parse: ") + e.what();
        return nullptr;
    }
    if (!doc || !doc->IsObject()) {
        why = "is not a JSON object";
        return nullptr;
    }
    auto t = std::make_shared<Template>(name);
    TemplateCompiler compiler{*t, LastSegment(name)};
    t->rootNode = compiler.CompileNode(*doc, "", false);
    if (!t->rootNode) {
        why = "has no root node";
        return nullptr;
    }
    // An unnamed root takes the last segment of the template's name. A reference is left unnamed,
    // because a name here would rename the nested root.
    if (t->rootNode->name.empty() && !t->rootNode->nested) t->rootNode->name = LastSegment(name);
    return t;
}

// Leaves logging to the caller, since CompileNode can name the referring node while Load knows
// only the path.
std::shared_ptr<const Template> Template::LoadNested(std::string_view path, std::string& why) {
    EnsureTemplatesHooked();
    auto& c = C();
    if (auto it = c.cache.find(path); it != c.cache.end()) return it->second;
    // Catches cycles: while A compiles B and B refers to A, `loading` holds A and B, so the second
    // request for A fails here instead of recursing forever.
    if (std::find(c.loading.begin(), c.loading.end(), path) != c.loading.end()) {
        why = "refers back to itself";
        return nullptr;
    }
    std::optional<std::string> text = ReadText(path);
    if (!text) {
        why = "is missing";
        return nullptr;
    }
    c.loading.emplace_back(path);
    std::shared_ptr<const Template> t;
    try {
        t = Compile(*text, std::string(path), why);
    } catch (...) {
        // Without this a path whose compile threw would stay listed, and later loads of it would
        // be reported as a cycle.
        c.loading.pop_back();
        throw;
    }
    c.loading.pop_back();
    // Only successes are cached, so a missing or broken text is read again on the next request.
    if (t) c.cache.emplace(std::string(path), t);
    return t;
}

std::shared_ptr<const Template> Template::Load(std::string_view path) {
    std::string why;
    auto t = LoadNested(path, why);
    if (!t) Debug::LogError("Template '" + std::string(path) + "' " + why);
    return t;
}

std::shared_ptr<const Template> Template::Parse(std::string_view json, std::string name) {
    std::string why;
    auto t = Compile(json, name, why);
    if (!t) Debug::LogError("Template '" + name + "' " + why);
    return t;
}

// Drops only the cache's share; templates still held by callers or by other templates stay usable.
void Template::UnloadAll() {
    C().cache.clear();
}

// Affects texts read from now on. Templates already cached keep their content until UnloadAll or
// shutdown, and an empty loader brings back Resources::LoadText.
void Template::SetLoader(TextLoader loader) {
    C().loader = std::move(loader);
}

// ---- instantiation

namespace {

// State of one Instantiate call. Nested templates build into the same context, so there is a
// single instance root and a single queue of deferred setters.
struct BuildContext {
    TemplateApplyContext apply;
    GameObject* instanceRoot = nullptr;
    // The root's wanted state, held back until the end. The last writer wins, so a reference's own
    // "active" beats that of the nested root.
    bool rootActive = true;
    struct Pending {
        // Held as a Ref because an earlier setter may destroy the component; Instantiate skips
        // entries that no longer resolve.
        Ref<Component> component;
        // Points into the compiled template, which must therefore outlive the Instantiate call.
        const TemplateSetter* fn;
        int phase;
    };
    std::vector<Pending> pending;
};

// Turns a std::exception into an error on the object, so one failing setter does not stop the
// build.
void RunSetter(const TemplateSetter& fn, Component& c, BuildContext& ctx) {
    try {
        fn(c, ctx.apply);
    } catch (const std::exception& e) {
        ctx.apply.Error(c.gameObject(), std::string("a property setter threw: ") + e.what());
    }
}

GameObject* Build(const TemplateNode& node, Transform* parent, BuildContext& ctx);

// Applies a node to an object that already exists. `patch` is true for overrides and references,
// where name and components may already be there.
void Apply(const TemplateNode& node, GameObject* go, BuildContext& ctx, bool patch) {
    if (patch && !node.name.empty()) go->name = node.name;
    if (node.active) {
        // Activating the root now would wake components in a half-built tree, so the wish is only
        // remembered.
        if (go == ctx.instanceRoot)
            ctx.rootActive = *node.active;
        else
            go->SetActive(*node.active);
    }
    for (auto& compiled : node.components) {
        const ComponentType& type = *compiled.type;
        // Every object is created with its transform, so that one is looked up. Other components
        // are reused only in a patch; on an ordinary node two entries of one type mean two Add
        // calls.
        bool isTransform = type.name() == "Transform" || type.name() == "RectTransform";
        Component* c = patch || isTransform ? type.Find(go) : nullptr;
        if (!c) c = type.Add(go);
        if (!c) {
            ctx.apply.Error(go, isTransform ? "the node has no " + type.name() + " (\"rect\": false?)"
                                            : "component " + type.name() + " cannot be added");
            continue;
        }
        // Immediate setters run here, in compiled order; the rest wait until the whole tree
        // exists.
        for (auto& s : compiled.setters) {
            if (s.phase == ComponentType::IMMEDIATE)
                RunSetter(s.fn, *c, ctx);
            else
                ctx.pending.push_back({c, &s.fn, s.phase});
        }
    }
    for (auto& child : node.children)
        Build(*child, go->transform(), ctx);
}

// For a reference the nested tree is built completely first, its own overrides included. This
// node's settings and overrides follow, so the outer template has the last word.
GameObject* Build(const TemplateNode& node, Transform* parent, BuildContext& ctx) {
    GameObject* go;
    if (node.nested && node.nested->root()) {
        go = Build(*node.nested->root(), parent, ctx);
    } else {
        std::unique_ptr<Transform> t;
        if (node.plain)
            t = std::make_unique<Transform>();
        else
            t = std::make_unique<RectTransform>();
        go = GameObject::Create(node.name.empty() ? "Node" : node.name,
                                parent ? parent->gameObject() : nullptr, std::move(t));
        // The first object created is the instance root, also when the root is a reference, since
        // the innermost nested root is made first.
        if (!ctx.instanceRoot) {
            // Built inactive: nothing wakes before the whole tree is in place.
            ctx.instanceRoot = go;
            ctx.apply.root = go;
            go->SetActive(false);
        }
    }
    Apply(node, go, ctx, node.nested != nullptr);
    for (auto& o : node.overrides) {
        // Resolved after Apply and after earlier overrides, so a path can reach children just
        // added and must use the names as they are by then.
        GameObject* target = TemplateBinder::ResolvePath(go, o.path);
        if (!target) {
            ctx.apply.Error(go, "override path '" + o.path + "' not found in '" +
                                    (node.nested ? node.nested->name() : std::string("?")) + "'");
            continue;
        }
        Apply(*o.patch, target, ctx, true);
    }
    return go;
}

} // namespace

GameObject* Template::Instantiate(Transform* parent, std::vector<std::string>* problemList) const {
    BuildContext ctx;
    ctx.apply.templateName = templateName;
    ctx.apply.problems = problemList;
    GameObject* go = Build(*rootNode, parent, ctx);
    // Two passes over the queue: every REFERENCES setter in the tree runs before the first LATE
    // one, and within a phase they keep build order.
    for (int phase : {ComponentType::REFERENCES, ComponentType::LATE})
        for (auto& p : ctx.pending)
            if (p.phase == phase)
                if (Component* c = p.component.Get()) RunSetter(*p.fn, *c, ctx);
    // Comes after all setters and before activation, so Bind sees finished properties and Awake
    // sees bound fields.
    TemplateBinding::BindAll(go, templateName, problemList);
    if (ctx.rootActive) go->SetActive(true);
    return go;
}

GameObject* Template::Instantiate(GameObject* parent, std::vector<std::string>* problemList) const {
    // The conditional has type Transform*, which selects the other overload; a bare nullptr would
    // be ambiguous between the two.
    return Instantiate(parent ? parent->transform() : nullptr, problemList);
}

namespace Templates {

GameObject* Instantiate(std::string_view path, Transform* parent, std::vector<std::string>* problems) {
    // The local pointer keeps the template alive during the build, even if the cache is cleared
    // meanwhile. The reason for a failed load goes to the log, while `problems` gets a general
    // line.
    auto t = Template::Load(path);
    if (!t) {
        if (problems) problems->push_back("Template '" + std::string(path) + "' cannot be loaded");
        return nullptr;
    }
    return t->Instantiate(parent, problems);
}

} // namespace Templates
