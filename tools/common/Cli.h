#pragma once
// The maintainer tools' command lines, all read with CLI11 and answering alike:
//   exit 0  after --help: the usage goes to stdout and nothing else is done;
//   exit 2  a usage error (an unknown option, a malformed or out-of-range value, a missing or
//           contradictory argument, a named input that does not exist): a line on stderr naming the
//           option and the value, and nothing done;
//   exit 1  the work itself failed (a file that does not load, a write that fails); the tools' own.
#include <CLI/CLI.hpp>

#include <charconv>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace toolcli {

constexpr int USAGE_ERROR = 2;

// The command as typed: "levellab generate" for a sub-command.
inline std::string CommandName(const CLI::App& app) {
    std::string name = app.get_name();
    for (const CLI::App* parent = app.get_parent(); parent; parent = parent->get_parent())
        name = parent->get_name() + " " + name;
    return name;
}

// The deepest sub-command the parse selected (the app itself when none).
inline const CLI::App& Selected(const CLI::App& app) {
    const CLI::App* at = &app;
    while (!at->get_subcommands().empty())
        at = at->get_subcommands().front();
    return *at;
}

// Prints "<command>: <message>" and where the usage is; returns the usage-error exit code.
inline int UsageError(const CLI::App& app, const std::string& message) {
    const std::string name = CommandName(app);
    std::fprintf(stderr, "%s: %s\nRun '%s --help' for the options.\n", name.c_str(), message.c_str(),
                 name.c_str());
    return USAGE_ERROR;
}

// Parses the command line. Empty when the tool goes on; otherwise the code to exit with at once:
// 0 after printing the usage for --help, USAGE_ERROR after reporting a usage error.
inline std::optional<int> Parse(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        return UsageError(Selected(app), e.what());
    }
}

// A whole decimal number in [min, max], for Option::transform (a check could not rewrite the text):
// CLI11 reads integers with base detection ("010" would be eight), so the accepted text is rewritten
// in plain decimal before CLI11 converts it.
inline CLI::Validator Whole(long long min, long long max = INT_MAX) {
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            long long value = 0;
            const char* end = text.data() + text.size();
            auto [stop, ec] = std::from_chars(text.data(), end, value);
            if (text.empty() || ec == std::errc::invalid_argument || stop != end)
                return "'" + text + "' is not a whole number";
            if (ec == std::errc::result_out_of_range || value > max)
                return text + " is more than " + std::to_string(max);
            if (value < min) return text + " is less than " + std::to_string(min);
            text = std::to_string(value);
            return {};
        },
        max >= INT_MAX ? ">= " + std::to_string(min) : std::to_string(min) + " to " + std::to_string(max));
}

// Paths: an input that must exist (checked before any work), and a path that must not be empty (an
// empty one would silently skip what it names). No description: the option's type name says it.
inline CLI::Validator ExistingFile() {
    return CLI::Validator(CLI::ExistingFile).description("");
}
inline CLI::Validator ExistingFolder() {
    return CLI::Validator(CLI::ExistingDirectory).description("");
}
inline CLI::Validator NotEmpty() {
    return CLI::Validator([](std::string& path) { return path.empty() ? std::string("an empty path") : ""; },
                          "");
}

// A range of numbers "a-b" (or "n" for n-n), 1 <= a <= b.
struct Range {
    int first = 0;
    int last = 0;
};

inline std::optional<Range> ParseRange(std::string_view text) {
    auto number = [](std::string_view part, int& out) {
        const char* end = part.data() + part.size();
        auto [stop, ec] = std::from_chars(part.data(), end, out);
        return !part.empty() && ec == std::errc() && stop == end && out >= 1;
    };
    Range r;
    const size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        if (!number(text, r.first)) return std::nullopt;
        r.last = r.first;
    } else if (!number(text.substr(0, dash), r.first) || !number(text.substr(dash + 1), r.last)) {
        return std::nullopt;
    }
    if (r.first > r.last) return std::nullopt;
    return r;
}

inline CLI::Validator RangeText() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (ParseRange(text)) return {};
            return "'" + text + "' is not a range a-b of numbers from 1 with a <= b";
        },
        "a-b");
}

} // namespace toolcli
