#pragma once
// One game per data folder. Two processes on one folder would each rewrite the whole save, journal and
// store ledger from what they read at start, so one's progress and orders would vanish. Every command
// that starts the client (window, headless, automation, `info`) first takes an exclusive lock on
// LOCK_FILE in the folder and keeps it until the process ends (the kernel drops it even on a kill).
#include <string>

namespace DataFolderLock {

constexpr const char* LOCK_FILE = "tiletrio.lock";

// Takes the lock on `dataDir` (empty: the default data folder), creating the folder when missing.
// False when another process holds it: then one line saying so is on stderr and nothing else in the
// folder was touched. A folder where no lock file can be opened (read-only) is not locked: nothing can
// be written there anyway.
bool Hold(const std::string& dataDir);

} // namespace DataFolderLock
