#pragma once
// A `tiletrio --headless --automation` session driven over pipes, as a QA script drives it: one
// command a line in, one JSON answer a line out.
#include "support/TestSupport.h"
#include "json/JToken.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace e2e {

using testing_support::TempDir;

// One `tiletrio --headless --automation` process; stderr (the log) goes to a file in `dir`.
class Automation {
  public:
    // `launcher`, when given, comes before the game's command line (a shell that sets limits, say).
    Automation(const TempDir& dir, const std::vector<std::string>& extra = {},
               const std::vector<std::string>& launcher = {}) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        std::vector<std::string> args = launcher;
        for (const char* a :
             {TILETRIO_EXE, "--headless", "--automation", "--quiet", "--seed", "3", "--data-dir"})
            args.push_back(a);
        args.push_back(dir.path());
        args.insert(args.end(), extra.begin(), extra.end());
        const std::string log = dir.File("stderr.txt");
        child = fork();
        if (child == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) dup2(err, STDERR_FILENO);
            close(in[1]);
            close(out[0]);
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toChild = in[1];
        fromChild = out[0];
        signal(SIGPIPE, SIG_IGN);
    }
    ~Automation() {
        if (toChild >= 0) close(toChild);
        if (fromChild >= 0) close(fromChild);
        if (child > 0 && !reaped) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }

    // The raw answer line to `command` (empty when none came within the timeout).
    std::string Line(const std::string& command, int timeoutMs = 60000) {
        const std::string text = command + "\n";
        if (write(toChild, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return "";
        return ReadLine(timeoutMs);
    }
    // The answer, parsed; a line that is not one JSON object fails the test.
    JObjectPtr Send(const std::string& command) {
        const std::string line = Line(command);
        JObjectPtr answer;
        try {
            answer = JObject::Parse(line);
        } catch (const std::exception& e) {
            ADD_FAILURE() << command << ": the answer is not JSON: " << line;
        }
        if (!answer) {
            ADD_FAILURE() << command << ": no answer object: " << line;
            return JObject::Parse("{\"ok\":false,\"error\":\"no answer\"}");
        }
        EXPECT_TRUE(answer->Get("ok")->Is(JType::Bool)) << command << ": " << line;
        return answer;
    }
    // Sends `text` as it is, without adding a line end.
    bool Raw(const std::string& text) {
        return write(toChild, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // Closes the input and waits for the exit code (-1 on a timeout or a signal); whatever came on
    // standard output after the last answer goes to `rest`.
    int Finish(std::string* rest = nullptr, int timeoutMs = 60000) {
        close(toChild);
        toChild = -1;
        std::string tail;
        for (std::string line; !(line = ReadLine(timeoutMs)).empty();)
            tail += line + "\n";
        if (rest) *rest = tail;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) return -1;
            usleep(10000);
        }
        reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    std::string ReadLine(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            const size_t end = buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return "";
            pollfd p{fromChild, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
            std::array<char, 65536> chunk;
            const ssize_t n = read(fromChild, chunk.data(), chunk.size());
            if (n <= 0) return "";
            buffer.append(chunk.data(), static_cast<size_t>(n));
        }
    }

    pid_t child = -1;
    bool reaped = false;
    int toChild = -1, fromChild = -1;
    std::string buffer;
};

inline bool Ok(const JObjectPtr& a) {
    return a->Get("ok")->OptBool(false);
}

inline std::string Error(const JObjectPtr& a) {
    return a->Get("error")->OptString("");
}

// The lines of the desktop host's analytics file in `dir` that name `event`.
inline int Reported(const TempDir& dir, const std::string& event) {
    const std::string text = testing_support::ReadFile(dir.File("analytics.jsonl"));
    int count = 0;
    for (size_t at = 0; (at = text.find("\"event\":\"" + event + "\"", at)) != std::string::npos; ++at)
        ++count;
    return count;
}

} // namespace e2e
