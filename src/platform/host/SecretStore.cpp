#include "platform/host/SecretStore.h"

#include "engine/Debug.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <map>

namespace {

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
    return true;
}

void Failed(GError* error) {
    S().serviceFailed = true;
    Debug::LogWarning(std::string("[SecretStore] the Secret Service did not answer (") +
                      (error && error->message ? error->message : "unknown error") +
                      "): credentials are kept in memory for this run only");
    if (error) g_error_free(error);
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
    secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                               &error, "key", key.c_str(), nullptr);
    if (error) Failed(error);
}

std::optional<std::string> SecretStore::Lookup(const std::string& key) {
    State& s = S();
    if (ServiceUsable()) {
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
        if (error) {
            Failed(error);
        } else if (found) {
            std::string secret(found);
            secret_password_free(found);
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
    secret_password_clear_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
    if (error) Failed(error);
}
