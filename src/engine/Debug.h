#pragma once
// The engine's log. Every log text of the game goes through here: to the console, to a rotating file
// in the data folder once `Init` has been given one, and to any sinks tests attach.
#include <functional>
#include <string>
#include <string_view>

// Debug lines are diagnostics of normal paths: the file keeps them, the console only when verbose.
enum class LogLevel { Debug, Info, Warning, Error };

namespace Debug {

void LogDebug(std::string_view message);
void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void Write(LogLevel level, std::string_view message);

// Opens the rotating log file "tiletrio.log" in `folder` (created when missing). Console output
// stays on unless `console` is false.
void Init(const std::string& folder, bool console = true);
void SetConsole(bool on);
// Lines below `lowest` skip the console (the file and the sinks still get every line). Debug: all.
void SetConsoleLevel(LogLevel lowest);

// Sinks see every line after it is written. A sink may remove itself from inside its call.
using Sink = std::function<void(LogLevel, std::string_view)>;
int AddSink(Sink sink);
void RemoveSink(int id);

} // namespace Debug
