#include "engine/Debug.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> console;
    std::shared_ptr<spdlog::logger> file;
    bool consoleOn = true;
    LogLevel consoleLevel = LogLevel::Info;
    std::map<int, Debug::Sink> sinks;
    int nextSink = 1;
};

LogState& State() {
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
    case LogLevel::Warning:
        return spdlog::level::warn;
    case LogLevel::Error:
        return spdlog::level::err;
    case LogLevel::Debug:
        return spdlog::level::debug;
    default:
        return spdlog::level::info;
    }
}

} // namespace

namespace Debug {

void Write(LogLevel level, std::string_view message) {
    auto& s = State();
    std::vector<Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (s.consoleOn && level >= s.consoleLevel) {
            if (!s.console) {
                s.console = spdlog::stderr_color_mt("tiletrio");
                s.console->set_pattern("%H:%M:%S.%e %^%l%$ %v");
                s.console->set_level(spdlog::level::debug);
            }
            s.console->log(ToSpd(level), "{}", message);
        }
        if (s.file) s.file->log(ToSpd(level), "{}", message);
        // Sinks run outside the lock: a sink may log or remove itself.
        sinks.reserve(s.sinks.size());
        for (auto& [id, sink] : s.sinks)
            sinks.push_back(sink);
    }
    for (auto& sink : sinks)
        sink(level, message);
}

void LogDebug(std::string_view message) {
    Write(LogLevel::Debug, message);
}
void Log(std::string_view message) {
    Write(LogLevel::Info, message);
}
void LogWarning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void LogError(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Init(const std::string& folder, bool console) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleOn = console;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    try {
        spdlog::drop("tiletrio-file");
        s.file = spdlog::rotating_logger_mt("tiletrio-file", folder + "/tiletrio.log", 1024 * 1024, 3);
        s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
        s.file->set_level(spdlog::level::debug);
        s.file->flush_on(spdlog::level::debug);
    } catch (const spdlog::spdlog_ex& e) {
        s.file.reset();
        fprintf(stderr, "log: cannot open %s/tiletrio.log: %s\n", folder.c_str(), e.what());
    }
}

void SetConsole(bool on) {
    std::lock_guard lock(State().mutex);
    State().consoleOn = on;
}

void SetConsoleLevel(LogLevel lowest) {
    std::lock_guard lock(State().mutex);
    State().consoleLevel = lowest;
}

int AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Ids grow and are not reused, and the map is sorted by id, so sinks are called in the order
    // they were added.
    int id = s.nextSink++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

} // namespace Debug
