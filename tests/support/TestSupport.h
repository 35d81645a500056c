#pragma once
// Helpers shared by the game's tests: a fresh temporary folder per test and a capture of log lines.
#include "engine/Debug.h"

#include <cstdint>

#include <string>
#include <vector>

namespace testing_support {

// A new empty folder under the system's temporary folder, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir; }
    std::string File(const std::string& name) const { return dir + "/" + name; }

  private:
    std::string dir;
};

// Records every log line written while it lives.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    const std::vector<std::pair<LogLevel, std::string>>& lines() const { return captured; }
    void Clear() { captured.clear(); }

  private:
    int sink = 0;
    std::vector<std::pair<LogLevel, std::string>> captured;
};

// Starts a headless engine on `dataDir` with a fixed random seed (no resources folder: the model's
// tests load their tables themselves).
void StartHeadlessEngine(const std::string& dataDir, uint32_t seed = 7);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

} // namespace testing_support
