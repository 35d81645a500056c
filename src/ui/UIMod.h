#pragma once
// A screen stack that loads its screens by resource path ("UI/Menu/GameWinDialog"), language-aware:
// the current language's folder first, then "en/", then the path itself. UIMod<T> adds the static
// `Ins` of a stack class (ModMenu, ModTip), set when its object wakes and cleared when it is
// destroyed. `UIMod<>` is the stack without an instance.
//
//   ModMenu::Ins->Overlay({"UI/Menu/AlphaBlock", "UI/Menu/GameWinDialog"}, {playType});
//
// A path without a template is logged with the path, and nothing is shown (the call returns null).
#include "ui/UIStack.h"

#include <memory>
#include <string>
#include <vector>

template <class T = void> class UIMod;

template <> class UIMod<void> : public UIStack {
  public:
    // Not read by the game: the first path of the last group shown, for logs and the debugger.
    std::string Current;

    // The template at `name` as the current language has it; null (logged) when there is none.
    std::shared_ptr<const Template> GetTemplate(const std::string& name) const;
    std::shared_ptr<UIGroup> Cover(const std::vector<std::string>& names, bool destroyBefore = false,
                                   const UIArgs& args = {});
    std::shared_ptr<UIGroup> Overlay(const std::vector<std::string>& names, const UIArgs& args = {});
    // A pooled instance outside the history (toasts); null when the template is missing.
    GameObject* Spawn(const std::string& name);

    // Templates read their texts language-aware (and from the downloaded update folder first):
    // nested templates of a screen follow the same rule as the screen.
    static void InstallTemplateLoader();

  protected:
    void Awake() override;

  private:
    bool LoadAll(const std::vector<std::string>& names, UIStack::Templates& out) const;
};

template <class T> class UIMod : public UIMod<void> {
  public:
    static inline Ref<T> Ins;

  protected:
    void Awake() override {
        UIMod<void>::Awake();
        Ins = static_cast<T*>(this);
    }
    void OnDestroy() override {
        if (Ins.Get() == static_cast<T*>(this)) Ins = nullptr;
        UIMod<void>::OnDestroy();
    }
};
