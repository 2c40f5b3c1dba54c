// A shell command run to its end, with its exit code and standard output, for the tool tests.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace quorvel::test {

struct ShellRun {
    int exitCode;
    std::string out;
};

inline ShellRun RunShell(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, {}};
    std::string out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

} // namespace quorvel::test
