/*
 * Connects the fields of Bindable components to nodes and components of a freshly built tree.
 * BindAll walks the tree depth first and gives each Bindable its own TemplateBinder; the header's
 * Bind templates then call Resolve to follow a path and report failures through Fail. Each binder
 * counts its own errors, and BindTree adds them to one total for the whole tree.
 */
#include "engine/template/TemplateBinder.h"

#include "engine/Debug.h"
#include "engine/Transform.h"
#include "engine/template/ComponentRegistry.h"

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>

TemplateBinder::TemplateBinder(GameObject* self, std::string templ, std::string behaviour,
                               std::vector<std::string>* problemList, const GameObject* root)
    : selfObject(self), rootObject(root), templateName(std::move(templ)), behaviourName(std::move(behaviour)),
      problems(problemList) {}

// Walks one segment at a time and stops with null as soon as a step leads nowhere. Empty segments
// and "." stay on the same node, so "" is `from` itself and "Board//Floors" equals "Board/Floors";
// "../Top" is a sibling named "Top".
GameObject* TemplateBinder::ResolvePath(GameObject* from, std::string_view path) {
    GameObject* node = from;
    size_t pos = 0;
    while (node && pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string_view part =
            path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        if (part == "..") {
            node = node->parent();
        } else if (!part.empty() && part != ".") {
            Transform* t = node->transform();
            GameObject* next = nullptr;
            for (int i = 0, n = t->childCount(); i < n; ++i) {
                GameObject* child = t->GetChild(i)->gameObject();
                // Among children with equal names the first in sibling order wins.
                if (child->name == part) {
                    next = child;
                    break;
                }
            }
            node = next;
        }
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    return node;
}

GameObject* TemplateBinder::Resolve(std::string_view path, bool required) {
    GameObject* node = ResolvePath(selfObject, path);
    if (!node && required) Fail(path, "no such node");
    return node;
}

void TemplateBinder::Fail(std::string_view path, std::string_view what) {
    ++errors;
    std::string node;
    // Builds the node path from the inside out, ending at rootObject: "BtnPause", "Top/BtnPause",
    // "GameBoard/Top/BtnPause". With a null root it climbs to the top of the scene.
    for (const GameObject* g = selfObject; g; g = g->parent()) {
        node = node.empty() ? g->name : g->name + "/" + node;
        if (g == rootObject) break;
    }
    std::string line = "Template '" + templateName + "': " + behaviourName + " on '" + node + "' binds '" +
                       std::string(path) + "': " + std::string(what);
    Debug::LogError(line);
    if (problems) problems->push_back(line);
}

// This and ChildAt are out of line so that the BindChildren template can walk children without the
// header including Transform.h.
int TemplateBinder::ChildCount(Transform* t) {
    return t->childCount();
}

GameObject* TemplateBinder::ChildAt(Transform* t, int index) {
    return t->GetChild(index)->gameObject();
}

std::string TemplateBinder::TypeName(const char* mangled) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. On failure the
    // mangled name is returned as it is.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(mangled);
}

namespace TemplateBinding {

namespace {

void BindTree(GameObject* g, const GameObject* root, const std::string& templateName,
              std::vector<std::string>* problems, int& errors) {
    for (int i = 0; i < g->componentCount(); ++i) {
        Component* c = g->GetComponentAt(i);
        // A cross-cast: Bindable is not derived from Component, so only the object's dynamic type
        // tells whether it has both.
        auto* bindable = dynamic_cast<Bindable*>(c);
        if (!bindable) continue;
        // Prefers the name templates use for the type and falls back to the demangled class name.
        const std::string* registered = ComponentRegistry::NameOf(typeid(*c));
        std::string behaviour = registered ? *registered : TemplateBinder::TypeName(typeid(*c).name());
        TemplateBinder binder(g, templateName, behaviour, problems, root);
        try {
            bindable->Bind(binder);
        } catch (const std::exception& e) {
            // A throw costs only this component's remaining bindings; the walk goes on. It adds
            // one error to those the binder already counted: two missing paths and then a throw
            // make 3.
            std::string line = "Template '" + templateName + "': " + behaviour + " on '" + g->name +
                               "' threw while binding: " + e.what();
            Debug::LogError(line);
            if (problems) problems->push_back(line);
            ++errors;
        }
        errors += binder.errorCount();
    }
    Transform* t = g->transform();
    for (int i = 0; i < t->childCount(); ++i)
        BindTree(t->GetChild(i)->gameObject(), root, templateName, problems, errors);
}

} // namespace

int BindAll(GameObject* root, const std::string& templateName, std::vector<std::string>* problems) {
    if (!root) return 0;
    int errors = 0;
    BindTree(root, root, templateName, problems, errors);
    return errors;
}

} // namespace TemplateBinding
