/*
 * Implements the helpers the tests build on: temporary folders and log captures that undo
 * themselves on destruction, a headless engine start, and reading and writing whole files.
 */
#include "support/TestSupport.h"

#include "engine/Engine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testing_support {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tiletrio-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    dir = made ? made : pattern;
}

TempDir::~TempDir() {
    // The error code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so the destructor has to remove it before the object
    // goes away.
    sink =
        Debug::AddSink([this](LogLevel level, std::string_view text) { captured.emplace_back(level, text); });
}

LogCapture::~LogCapture() {
    Debug::RemoveSink(sink);
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

// Counts lines, not occurrences: a line holding the text twice adds one.
int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (auto& [level, line] : captured)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

void StartHeadlessEngine(const std::string& dataDir, uint32_t seed) {
    EngineOptions options;
    options.headless = true;
    options.dataDir = dataDir;
    options.seed = seed;
    Engine::Init(options);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

} // namespace testing_support
