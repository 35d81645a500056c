#pragma once
// Preference values kept in the encrypted preference store (PlayerPrefsAES) and mirrored into a
// module's save member, so a save restored onto a fresh store brings them back.
#include "config/ClientConfig.h"
#include "storage/SavedNumber.h"
#include "json/JToken.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The running client's configuration; its defaults while there is no client (or no configuration).
const ClientConfig& ConfigOrDefaults();

// How a preference value may be written.
enum class PrefWrite {
    Always,
    Once, // only while the store still reads the default: the value records a first occurrence
};

// Whether a mirrored preference value is copied back into the store at start-up.
enum class PrefRestore {
    OnStart,
    Never, // written into the save member for the record; the value is worked out afresh instead
};

class PrefBase;

// The mirrored preference values of one save member, in the order they were constructed: the order
// of their members in the save. The owner must not be copied (the list points into it).
class PrefMirrors {
  public:
    PrefMirrors() = default;
    PrefMirrors(const PrefMirrors&) = delete;
    PrefMirrors& operator=(const PrefMirrors&) = delete;

    // Adds each value, read from the store, to `saveMember` under its member key.
    void SaveAll(JObject& saveMember) const;
    // Writes each restored value that `saveMember` holds with the value's type to the store, through
    // its write rule. An absent member leaves the store alone; one of another kind is logged and
    // leaves it alone too.
    void RestoreAll(const JObjectPtr& saveMember) const;

  private:
    friend class PrefBase;
    std::vector<PrefBase*> values;
};

// A preference value's place in its module's save member.
struct PrefMirror {
    PrefMirrors* list = nullptr; // the value enrols itself here
    const char* member = nullptr;
    PrefRestore restore = PrefRestore::OnStart;
};

// A default taken from the running client's configuration (a default-constructed one while there is
// no client), read afresh each time, so the configuration stays its only home.
template <typename T> struct FromConfig { T ClientConfig::*field; };
template <typename T> FromConfig(T ClientConfig::*) -> FromConfig<T>;

// The type-independent side of a preference value, through which PrefMirrors saves and restores it.
class PrefBase {
  public:
    PrefBase(const PrefBase&) = delete;
    PrefBase& operator=(const PrefBase&) = delete;

  protected:
    constexpr PrefBase(const char* key, PrefWrite write) : key(key), write(write) {}
    PrefBase(const char* key, PrefWrite write, PrefMirror mirror);
    ~PrefBase() = default;

    const char* key; // the logical store key, hashed by the store
    PrefWrite write;
    PrefMirror mirror;

  private:
    friend class PrefMirrors;
    virtual void Save(JObject& saveMember) const = 0;
    virtual void Restore(const JObjectPtr& saveMember) = 0;
};

// One value of the preference store (int, int64_t, bool or std::string), stored as its text: numbers
// in decimal, booleans "True"/"False", texts as they are. Called like a property: `value()` reads
// (the default when nothing is stored or the text does not read as T, logged once per key and text),
// `value(v)` writes.
template <typename T> class Pref final : public PrefBase {
  public:
    constexpr Pref(const char* key, T fallback)
        : PrefBase(key, PrefWrite::Always), fallback(std::move(fallback)) {}
    constexpr Pref(const char* key, FromConfig<T> configured)
        : PrefBase(key, PrefWrite::Always), fallback(), configured(configured.field) {}
    Pref(const char* key, T fallback, PrefMirror mirror, PrefWrite write = PrefWrite::Always)
        : PrefBase(key, write, mirror), fallback(std::move(fallback)) {}

    T operator()() const;
    void operator()(const T& value);
    T Default() const;

  private:
    void Save(JObject& saveMember) const override;
    void Restore(const JObjectPtr& saveMember) override;

    T fallback;
    T ClientConfig::*configured = nullptr;
};

extern template class Pref<int>;
extern template class Pref<int64_t>;
extern template class Pref<bool>;
extern template class Pref<std::string>;
