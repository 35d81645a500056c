#pragma once
// A callable with identity. Copies of one delegate compare equal and nothing else does, so a listener
// or timer callback can be removed again by the value it was added with.
#include <functional>
#include <memory>
#include <utility>

template <class Sig> class Delegate;

template <class R, class... Args> class Delegate<R(Args...)> {
  public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Delegate> &&
                                                std::is_invocable_r_v<R, F&, Args...>>>
    Delegate(F f) : fn(std::make_shared<std::function<R(Args...)>>(std::move(f))) {}

    R operator()(Args... args) const { return (*fn)(std::forward<Args>(args)...); }
    explicit operator bool() const { return fn && *fn; }
    bool operator==(const Delegate& other) const { return fn == other.fn; }
    bool operator!=(const Delegate& other) const { return fn != other.fn; }

  private:
    std::shared_ptr<const std::function<R(Args...)>> fn;
};

using Action = Delegate<void()>;
