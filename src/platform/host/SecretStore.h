#pragma once
// The platform's protected credential storage. On the desktop: the Secret Service (libsecret), used
// only when a session bus is there, libsecret can be opened and the service answers; otherwise
// secrets are kept in this
// process's memory for the run and lost at exit. A secret is never written to a file of the game or
// to the log. Main thread only.
#include <optional>
#include <string>

namespace SecretStore {

// Whether secrets outlive the run (the Secret Service answered the last call).
bool IsPersistent();
void Store(const std::string& key, const std::string& secret);
std::optional<std::string> Lookup(const std::string& key);
void Clear(const std::string& key);

// Memory only, as without a Secret Service (tests, headless runs); also forgets what memory held.
void UseMemoryOnly(bool memoryOnly);

} // namespace SecretStore
