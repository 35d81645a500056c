#include "progress/PrefMirrors.h"

#include "core/Client.h"
#include "engine/Debug.h"
#include "storage/PlayerPrefsAES.h"
#include "storage/SavedNumber.h"

#include <algorithm>
#include <set>
#include <type_traits>

const ClientConfig& ConfigOrDefaults() {
    static const ClientConfig defaults;
    if (Client* client = Client::Ins.Get(); client && client->Config) return *client->Config;
    return defaults;
}

// ---- Preference values ----

namespace {

// A stored value that is not readable as its type is read as the default and reported once per key
// and text (the per-frame step reads some of them every frame).
void ReportUnreadable(std::string_view key, const std::string& text) {
    static std::set<std::string> reported;
    if (!reported.insert(std::string(key) + '\n' + text).second) return;
    Debug::LogWarning("Preference \"" + std::string(key) + "\" holds \"" + text +
                      "\", not a value of its type; the default is used");
}

int StoredValue(std::string_view key, int def) {
    const int value = PlayerPrefsAES::GetInt(key, def);
    if (value == def) {
        if (auto text = PlayerPrefsAES::TryGetString(key);
            text && PlayerPrefsAES::GetInt(key, def + 1) != def)
            ReportUnreadable(key, *text);
    }
    return value;
}

// Every 64-bit preference value is a time stamp: one outside 1970 to 9999 (a damaged or hand-edited
// file) reads as the nearest end, as the save's stamps do, so `now - stamp` cannot overflow and the
// save's mirror of it reads back as it was written.
int64_t StoredValue(std::string_view key, int64_t def) {
    const int64_t value = PlayerPrefsAES::GetLong(key, def);
    if (value == def) {
        if (auto text = PlayerPrefsAES::TryGetString(key);
            text && PlayerPrefsAES::GetLong(key, def + 1) != def)
            ReportUnreadable(key, *text);
    }
    const int64_t stamp = std::clamp<int64_t>(value, 0, SavedReader::MAX_STAMP);
    if (stamp != value) {
        static std::set<std::string> reported;
        if (reported.insert(std::string(key) + '\n' + std::to_string(value)).second)
            Debug::LogWarning("Preference \"" + std::string(key) + "\" holds " + std::to_string(value) +
                              ", not a time stamp from 1970 to 9999; read as " + std::to_string(stamp));
    }
    return stamp;
}

bool StoredValue(std::string_view key, bool def) {
    const bool value = PlayerPrefsAES::GetBool(key, def);
    if (value == def) {
        if (auto text = PlayerPrefsAES::TryGetString(key); text && PlayerPrefsAES::GetBool(key, !def) != def)
            ReportUnreadable(key, *text);
    }
    return value;
}

// Any text reads as itself; nothing stored, or an empty text, reads as the default.
std::string StoredValue(std::string_view key, const std::string& def) {
    return PlayerPrefsAES::GetString(key, def);
}

void StoreValue(std::string_view key, int value) {
    PlayerPrefsAES::SetInt(key, value);
}
void StoreValue(std::string_view key, int64_t value) {
    PlayerPrefsAES::SetLong(key, value);
}
void StoreValue(std::string_view key, bool value) {
    PlayerPrefsAES::SetBool(key, value);
}
void StoreValue(std::string_view key, const std::string& value) {
    PlayerPrefsAES::SetString(key, value);
}

} // namespace

void PrefMirrors::SaveAll(JObject& saveMember) const {
    for (const PrefBase* value : values)
        value->Save(saveMember);
}

void PrefMirrors::RestoreAll(const JObjectPtr& saveMember) const {
    for (PrefBase* value : values)
        value->Restore(saveMember);
}

PrefBase::PrefBase(const char* key, PrefWrite write, PrefMirror mirror)
    : key(key), write(write), mirror(mirror) {
    if (mirror.list) mirror.list->values.push_back(this);
}

template <typename T> T Pref<T>::Default() const {
    return configured ? ConfigOrDefaults().*configured : fallback;
}

template <typename T> T Pref<T>::operator()() const {
    return StoredValue(key, Default());
}

template <typename T> void Pref<T>::operator()(const T& value) {
    if (write == PrefWrite::Once && (*this)() != Default()) return;
    StoreValue(key, value);
}

template <typename T> void Pref<T>::Save(JObject& saveMember) const {
    saveMember.Add(mirror.member, (*this)());
}

template <typename T> void Pref<T>::Restore(const JObjectPtr& saveMember) {
    if (mirror.restore == PrefRestore::Never) return;
    const SavedReader in(saveMember, "ModGame");
    if constexpr (std::is_same_v<T, std::string>) {
        if (auto text = in.Text(mirror.member)) (*this)(*text);
    } else {
        T value{};
        bool present = false;
        if constexpr (std::is_same_v<T, bool>)
            present = in.Bool(mirror.member, value);
        else if constexpr (std::is_same_v<T, int>)
            present = in.Int(mirror.member, value);
        else
            present = in.Stamp(mirror.member, value); // every 64-bit preference value is a time stamp
        if (present) (*this)(value);
    }
}

template class Pref<int>;
template class Pref<int64_t>;
template class Pref<bool>;
template class Pref<std::string>;
