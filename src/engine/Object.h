#pragma once
// Engine objects and the weak handles that refer to them.
//
// Every engine object (a GameObject or a Component) owns a slot in one process-wide slot table. A
// Ref<T> stores the slot and the slot's generation; the generation moves on when the object is
// freed, so a Ref held anywhere (a static "Ins", a tween, a routine, a host answer) reads as null
// afterwards instead of dangling. Generations are never reset, not even by Engine::Shutdown, so a
// Ref from an earlier engine run never aliases an object of a later one. Main thread only.
#include <cassert>
#include <cstdint>
#include <type_traits>

class GameObject;

class Object {
  public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Unique in the process, never reused.
    int64_t GetInstanceID() const { return instanceId; }
    // True once Destroy was asked for (the object itself or an ancestor); it is freed at the end of
    // the frame. A Ref still resolves until then, as the object still exists.
    virtual bool IsPendingDestroy() const;

    // Deferred: the object is destroyed at the end of the current frame (or of the next one when
    // called between frames). Destroying a GameObject destroys its children and components; each
    // behaviour gets OnDisable (if enabled) and then OnDestroy (if it was awoken). Null, an already
    // destroyed object or a Transform (destroy its GameObject instead) is logged and ignored.
    static void Destroy(Object* object);
    // Destroys at once, with the same callbacks. Must not be used on the object whose callback is
    // running (the caller would run on freed memory); Destroy is the safe choice there.
    static void DestroyImmediate(Object* object);
    // Moves the object's root into the persistent scene, so it survives SceneManager::LoadScene.
    static void DontDestroyOnLoad(GameObject* object);

    uint32_t slotIndex() const { return slot; }
    uint32_t slotGeneration() const { return generation; }

  protected:
    Object();
    // Set by Destroy; the actual teardown is done by the engine.
    bool destroyRequested = false;
    // Set while the engine tears the object down (OnDisable/OnDestroy are running).
    bool tearingDown = false;

  private:
    friend class GameObject;
    friend struct EngineAccess;
    int64_t instanceId;
    uint32_t slot;
    uint32_t generation;
};

namespace EngineDetail {
// The live object in `slot` when its generation still matches, else nullptr.
Object* ResolveSlot(uint32_t slot, uint32_t generation);
// Logs `what` and throws std::logic_error: a dead handle was dereferenced where assertions are off.
// The engine's callback guards catch it, so only the callback that misused the handle ends.
[[noreturn]] void DeadHandle(const char* what);
} // namespace EngineDetail

// Weak handle to an engine object. T may be incomplete where the Ref is declared ("static
// Ref<GameBoard> Ins;" inside GameBoard).
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { Reset(object); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>> Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    Ref& operator=(T* object) {
        Reset(object);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset(nullptr);
        return *this;
    }

    // The object, or nullptr once it was destroyed (or when the Ref is empty).
    T* Get() const {
        if (generation == 0) return nullptr;
        Object* o = EngineDetail::ResolveSlot(slot, generation);
        return o ? static_cast<T*>(o) : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    // Dereferencing an empty or expired Ref is a programmer error: check it first.
    T* operator->() const {
        T* p = Get();
        assert(p && "Ref used after its object was destroyed");
        if (!p) EngineDetail::DeadHandle("Ref used after its object was destroyed");
        return p;
    }
    T& operator*() const { return *operator->(); }

    // Two Refs are equal when they resolve to the same live object, or are both null.
    template <class U> bool operator==(const Ref<U>& o) const {
        return static_cast<const void*>(Get()) == static_cast<const void*>(o.Get());
    }
    bool operator==(const T* o) const { return Get() == o; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

  private:
    void Reset(T* object) {
        if (object) {
            const Object* base = object;
            slot = base->slotIndex();
            generation = base->slotGeneration();
        } else {
            slot = 0;
            generation = 0;
        }
    }
    uint32_t slot = 0;
    uint32_t generation = 0; // 0 = empty; live generations start at 1
};
