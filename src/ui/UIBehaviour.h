#pragma once
// What a screen is to the screen stacks: the callbacks a stack sends while the screen is pooled,
// shown, paused, resumed and closed (UIStack.h says when each one comes), and the single-instance
// screen whose static `Ins` is set exactly while it is on a stack.
//
// Show arguments are a list of values of any type. A screen reads them in OnUIShow(args), or
// declares typed parameters: `void OnUIShowArgs(PlayType type, bool restart)` registered in its
// constructor with `UseShowArgs(&GameWinDialog::OnUIShowArgs)`; the stack then calls it right after
// OnUIShow with the elements of the list. Arguments that do not fit (count or type) are logged with
// the screen's name and the typed method is not called.
#include "engine/MonoBehaviour.h"

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

using UIArgs = std::vector<std::any>;

class IUIStackBehaviour {
  public:
    virtual ~IUIStackBehaviour() = default;
    virtual void OnUIShow(const UIArgs& args) = 0;
    virtual void OnUIClose() = 0;
    // cover: true when a full screen hides this one, false when a dialog is laid over it.
    virtual void OnUIPause(bool cover) = 0;
    // fromCover: true when the page is uncovered, false when the dialog above closed.
    virtual void OnUIResume(bool fromCover) = 0;
};

class IUIPoolBehaviour {
  public:
    virtual ~IUIPoolBehaviour() = default;
    virtual void OnUISpawned() = 0;
    virtual void OnUIDespawn() = 0;
};

namespace UIArgDetail {
// The value of `a` as T: the exact type, or for numbers and enumerations any arithmetic type,
// for strings a C string or string view as well.
template <class T> std::optional<T> As(const std::any& a) {
    if (const T* exact = std::any_cast<T>(&a)) return *exact;
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        auto from = [&a]<class N>(N*) -> std::optional<T> {
            if (const N* n = std::any_cast<N>(&a)) return static_cast<T>(*n);
            return std::nullopt;
        };
        if (auto v = from(static_cast<int*>(nullptr))) return v;
        if (auto v = from(static_cast<int64_t*>(nullptr))) return v;
        if (auto v = from(static_cast<float*>(nullptr))) return v;
        if (auto v = from(static_cast<double*>(nullptr))) return v;
        if (auto v = from(static_cast<unsigned*>(nullptr))) return v;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (const char* const* c = std::any_cast<const char*>(&a))
            return *c ? std::string(*c) : std::string();
        if (const std::string_view* s = std::any_cast<std::string_view>(&a)) return std::string(*s);
    }
    return std::nullopt;
}
std::string TypeName(const std::any& a);
} // namespace UIArgDetail

class UIBehaviour : public MonoBehaviour, public IUIStackBehaviour, public IUIPoolBehaviour {
  public:
    void OnUISpawned() override {}
    void OnUIDespawn() override {}
    void OnUIShow(const UIArgs& args) override {}
    void OnUIClose() override {}
    void OnUIPause(bool cover) override {}
    void OnUIResume(bool fromCover) override {}

    bool HasShowArgs() const { return static_cast<bool>(showArgs); }
    // Calls the typed OnUIShowArgs registered with UseShowArgs (nothing when there is none). False,
    // logged with the screen's name, when the arguments do not fit.
    bool InvokeShowArgs(const UIArgs& args);

  protected:
    template <class Self, class... P> void UseShowArgs(void (Self::*method)(P...)) {
        static_assert(std::is_base_of_v<UIBehaviour, Self>, "OnUIShowArgs must be a member of the screen");
        showArgs = [this, method](const UIArgs& args, std::string& error) {
            return CallTyped<Self, P...>(method, args, error, std::index_sequence_for<P...>{});
        };
    }

  private:
    template <class Self, class... P, size_t... I>
    bool CallTyped(void (Self::*method)(P...), const UIArgs& args, std::string& error,
                   std::index_sequence<I...>) {
        if (args.size() != sizeof...(P)) {
            error = "takes " + std::to_string(sizeof...(P)) + " arguments, " + std::to_string(args.size()) +
                    " were given";
            return false;
        }
        std::tuple<std::optional<std::decay_t<P>>...> values{UIArgDetail::As<std::decay_t<P>>(args[I])...};
        bool fits = true;
        auto check = [&](bool ok, size_t index) {
            if (ok || !fits) return;
            fits = false;
            error = "argument " + std::to_string(index) + " is a " + UIArgDetail::TypeName(args[index]);
        };
        (check(std::get<I>(values).has_value(), I), ...);
        if (!fits) return false;
        (static_cast<Self*>(this)->*method)(std::move(*std::get<I>(values))...);
        return true;
    }

    std::function<bool(const UIArgs&, std::string&)> showArgs;
};

// A screen of which at most one is shown at a time; `Ins` is set from its OnUIShow until its
// OnUIClose. Screens that override these call this class's version first.
template <class T> class SingleUiBehaviour : public UIBehaviour {
  public:
    static inline Ref<T> Ins;

    void OnUIShow(const UIArgs& args) override {
        Ins = static_cast<T*>(this);
        UIBehaviour::OnUIShow(args);
    }
    void OnUIClose() override {
        UIBehaviour::OnUIClose();
        if (Ins.Get() == static_cast<T*>(this)) Ins = nullptr;
    }
};
