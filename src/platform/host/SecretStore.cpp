#include "platform/host/SecretStore.h"

#include "engine/Debug.h"
#include "engine/SharedLibrary.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <map>

namespace {

// libsecret (and GIO under it), opened when a credential is first stored or looked up with a
// session bus there, not at start-up.
constexpr const char* SECRET_LIBRARY = "libsecret-1.so.0";

struct SecretApi {
    decltype(&secret_password_store_sync) store_sync = nullptr;
    decltype(&secret_password_lookup_sync) lookup_sync = nullptr;
    decltype(&secret_password_clear_sync) clear_sync = nullptr;
    decltype(&secret_password_free) password_free = nullptr;
    decltype(&g_error_free) error_free = nullptr; // GLib's, found through libsecret's dependencies
    bool Bind(SharedLibrary& lib) {
        return lib.Bind(store_sync, "secret_password_store_sync") &&
               lib.Bind(lookup_sync, "secret_password_lookup_sync") &&
               lib.Bind(clear_sync, "secret_password_clear_sync") &&
               lib.Bind(password_free, "secret_password_free") && lib.Bind(error_free, "g_error_free");
    }
};

const SecretApi* Secrets() {
    return SharedLibrary::Load<SecretApi>(SECRET_LIBRARY);
}

const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.tiletrio.Credential",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

struct State {
    bool memoryOnly = false;
    // The service failed once: memory for the rest of the run (said once in the log).
    bool serviceFailed = false;
    std::map<std::string, std::string> memory;
};

State& S() {
    static State state;
    return state;
}

// Without a session bus libsecret would try to start one; the desktop without it keeps memory.
bool ServiceUsable() {
    State& s = S();
    if (s.memoryOnly || s.serviceFailed) return false;
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) {
        s.serviceFailed = true;
        Debug::Log("[SecretStore] no session bus: credentials are kept in memory for this run only");
        return false;
    }
    if (!Secrets()) {
        s.serviceFailed = true;
        Debug::LogWarning(std::string("[SecretStore] ") + SECRET_LIBRARY +
                          " is not available: credentials are kept in memory for this run only");
        return false;
    }
    return true;
}

void Failed(GError* error) {
    S().serviceFailed = true;
    Debug::LogWarning(std::string("[SecretStore] the Secret Service did not answer (") +
                      (error && error->message ? error->message : "unknown error") +
                      "): credentials are kept in memory for this run only");
    if (error) Secrets()->error_free(error);
}

} // namespace

bool SecretStore::IsPersistent() {
    return ServiceUsable();
}

void SecretStore::UseMemoryOnly(bool memoryOnly) {
    S().memoryOnly = memoryOnly;
    S().memory.clear();
}

void SecretStore::Store(const std::string& key, const std::string& secret) {
    S().memory[key] = secret;
    if (!ServiceUsable()) return;
    GError* error = nullptr;
    const std::string label = "Tiletrio " + key;
    Secrets()->store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error,
                          "key", key.c_str(), nullptr);
    if (error) Failed(error);
}

std::optional<std::string> SecretStore::Lookup(const std::string& key) {
    State& s = S();
    if (ServiceUsable()) {
        GError* error = nullptr;
        gchar* found = Secrets()->lookup_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
        if (error) {
            Failed(error);
        } else if (found) {
            std::string secret(found);
            Secrets()->password_free(found);
            s.memory[key] = secret;
            return secret;
        } else {
            return std::nullopt;
        }
    }
    auto it = s.memory.find(key);
    if (it == s.memory.end()) return std::nullopt;
    return it->second;
}

void SecretStore::Clear(const std::string& key) {
    S().memory.erase(key);
    if (!ServiceUsable()) return;
    GError* error = nullptr;
    Secrets()->clear_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
    if (error) Failed(error);
}
