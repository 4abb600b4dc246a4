#pragma once
// Runs a built program of this project through the shell and collects its exit status and its
// combined output (for tests of the command-line tools and the host).
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testsupport {

struct Outcome {
    int status = -1;  // the exit status, -1 when it did not exit normally
    std::string output;
};

inline Outcome runCommand(const std::string& cmd) {
    Outcome r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace testsupport
