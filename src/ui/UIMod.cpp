/*
 * Turns screen paths into templates for the current language and passes them to the stack or the
 * pool. A group's templates are loaded before the stack is touched, so a missing one leaves the
 * open screens unpaused and in place.
 */
#include "ui/UIMod.h"

#include "engine/Debug.h"
#include "engine/template/Template.h"
#include "ui/LocalizedUtil.h"

void UIMod<void>::InstallTemplateLoader() {
    Template::SetLoader([](std::string_view path) { return LResources::LoadText(path); });
}

void UIMod<void>::Awake() {
    UIStack::Awake();
}

std::shared_ptr<const Template> UIMod<void>::GetTemplate(const std::string& name) const {
    // Resolving first keeps one cached template per language folder.
    auto resolved = LResources::Resolve(name);
    if (!resolved) {
        Debug::LogError("Screen '" + name + "' has no template");
        return nullptr;
    }
    return Template::Load(*resolved);
}

// Carries on after a failure so that one call logs each missing path. `out` keeps one entry per
// name, null where the template is missing.
bool UIMod<void>::LoadAll(const std::vector<std::string>& names, UIStack::Templates& out) const {
    out.clear();
    bool all = true;
    for (const std::string& name : names) {
        out.push_back(GetTemplate(name));
        if (!out.back()) all = false;
    }
    return all;
}

std::shared_ptr<UIGroup> UIMod<void>::Cover(const std::vector<std::string>& names, bool destroyBefore,
                                            const UIArgs& args) {
    UIStack::Templates templates;
    if (!LoadAll(names, templates)) return nullptr;
    // An empty list has no front to read; it passes LoadAll and is rejected by the stack, which
    // logs it.
    if (!names.empty()) Current = names.front();
    return UIStack::Cover(templates, destroyBefore, args);
}

std::shared_ptr<UIGroup> UIMod<void>::Overlay(const std::vector<std::string>& names, const UIArgs& args) {
    UIStack::Templates templates;
    if (!LoadAll(names, templates)) return nullptr;
    if (!names.empty()) Current = names.front();
    return UIStack::Overlay(templates, args);
}

GameObject* UIMod<void>::Spawn(const std::string& name) {
    auto templ = GetTemplate(name);
    return templ ? UIPool::Spawn(templ) : nullptr;
}
