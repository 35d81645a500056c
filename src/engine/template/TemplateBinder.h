#pragma once
// Binding of a behaviour's fields to nodes of the template it was built from.
//
//   class GameBoard : public MonoBehaviour, public Bindable {
//       void Bind(TemplateBinder& b) override {
//           b.Bind("Top/BtnPause", btnPause);          // Ref<Button>
//           b.Bind("Board/Floors", goFloors);          // Ref<GameObject>
//           b.BindChildren("Board/Floors", trsFloor);  // std::vector<Ref<Transform>>, sibling order
//           b.BindOptional("Gift", gift);              // no error when absent
//       }
//   };
//
// Template::Instantiate calls Bind on every Bindable component of the new tree, in tree order,
// after every node, property and nested override is in place and before anything is activated, so
// Awake and OnEnable already see bound fields. Paths are relative to the behaviour's own object
// ("" is the object itself, ".." its parent). A missing node, or a node without the asked
// component, is logged as an error naming the template, the behaviour's node, the path and the
// type; the field is left null and the build goes on.
#include "engine/GameObject.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

class TemplateBinder {
  public:
    // `root`: the instance the node paths in messages start from (null: the scene root).
    TemplateBinder(GameObject* self, std::string templateName, std::string behaviourName,
                   std::vector<std::string>* problems = nullptr, const GameObject* root = nullptr);

    template <class T> TemplateBinder& Bind(std::string_view path, Ref<T>& field) {
        field = Take<T>(Resolve(path, true), path, true);
        return *this;
    }
    template <class T> TemplateBinder& BindOptional(std::string_view path, Ref<T>& field) {
        field = Take<T>(Resolve(path, false), path, false);
        return *this;
    }
    // Every child of the node at `path`, in sibling order (inactive ones included).
    template <class T> TemplateBinder& BindChildren(std::string_view path, std::vector<Ref<T>>& field) {
        field.clear();
        GameObject* node = Resolve(path, true);
        if (!node) return *this;
        Transform* t = node->transform();
        for (int i = 0; i < ChildCount(t); ++i) {
            GameObject* child = ChildAt(t, i);
            std::string childPath = std::string(path) + (path.empty() ? "" : "/") + child->name;
            field.emplace_back(Take<T>(child, childPath, true));
        }
        return *this;
    }

    // Errors reported by this binder.
    int errorCount() const { return errors; }
    GameObject* self() const { return selfObject; }

    // Resolves a path relative to `from` ("" itself, ".." parent); nullptr when missing.
    static GameObject* ResolvePath(GameObject* from, std::string_view path);
    // Readable class name of a typeid name.
    static std::string TypeName(const char* mangled);

  private:
    GameObject* Resolve(std::string_view path, bool required);
    void Fail(std::string_view path, std::string_view what);
    static int ChildCount(Transform* t);
    static GameObject* ChildAt(Transform* t, int index);

    template <class T> T* Take(GameObject* node, std::string_view path, bool required) {
        if (!node) return nullptr;
        T* found = nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            found = node;
        } else {
            static_assert(std::is_base_of_v<Component, T>, "bind GameObject or component fields");
            found = node->GetComponent<T>();
        }
        if (!found && required) Fail(path, "the node has no " + TypeName(typeid(T).name()));
        return found;
    }

    GameObject* selfObject;
    const GameObject* rootObject;
    std::string templateName;
    std::string behaviourName;
    std::vector<std::string>* problems;
    int errors = 0;
};

// Implemented by components whose fields are bound when their template is instantiated.
class Bindable {
  public:
    virtual void Bind(TemplateBinder& binder) = 0;

  protected:
    ~Bindable() = default;
};

namespace TemplateBinding {
// Binds every Bindable component at or below `root` (tree order, inactive objects included); for
// trees built by code. Returns the number of errors.
int BindAll(GameObject* root, const std::string& templateName, std::vector<std::string>* problems = nullptr);
} // namespace TemplateBinding
