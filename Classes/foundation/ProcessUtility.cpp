// The process helpers of the utilities: executable path, pid file, daemon start, limits.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "foundation/Utility.h"

std::string GetFullExeName() {
    char link[64], path[1025];
    std::snprintf(link, sizeof link, "/proc/%d/exe", static_cast<int>(getpid()));
    // readlink writes no terminating zero, so the string below is built from the returned length;
    // a longer target is cut at 1024 bytes.
    ssize_t n = readlink(link, path, 1024);
    if (n <= 0) return {};
    return std::string(path, static_cast<size_t>(n));
}

std::string GetCurExePath() {
    std::string exe = GetFullExeName();
    size_t slash = exe.rfind('/');
    // For "/opt/game/server" this gives "/opt/game", without a trailing slash.
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

std::string GetUniqueNameByPath() {
    std::string out;
    for (char c : GetCurExePath())
        if (c != '/') out += c;
    return out;
}

std::string GetMyPIDFileName(const char* dir) {
    std::string exe = GetFullExeName();
    std::string name = exe.substr(exe.rfind('/') == std::string::npos ? 0 : exe.rfind('/') + 1);
    return std::string(dir ? dir : "") + "/" + name + ".pid";
}

void WriteMyPID(const char* dir, int pid) {
    if (!dir) return;
    std::string file = GetMyPIDFileName(dir);
    std::printf("Write pid to file:%s\n", file.c_str());
    if (FILE* f = std::fopen(file.c_str(), "w")) {
        // A pid of 0 stands for the calling process. The file holds one line without a newline,
        // such as "42,/opt/game/server".
        std::fprintf(f, "%d,%s", pid ? pid : static_cast<int>(getpid()), GetFullExeName().c_str());
        std::fclose(f);
    }
    std::printf("\n");
}

int MakeFullDir(const char* path) {
    // Kept as it always was: it looks at each component and makes none.
    std::string rest = path ? path : "";
    while (!rest.empty()) GetNextSection(rest, '/');
    return 0;
}

int openDevNull(int fd) {
    close(fd);
    int nul = open("/dev/null", O_RDWR);
    if (nul < 0) return -1;
    // open takes the lowest free descriptor, so it often gets the fd just closed. Closing nul in
    // that case would close the very descriptor being returned.
    if (nul != fd) {
        if (dup2(nul, fd) < 0) {
            close(nul);
            return -1;
        }
        close(nul);
    }
    return fd;
}

int MakeDaemonize(const char*) {
    pid_t first = fork();
    if (first < 0) return -1;
    // The caller gets -1 even when the fork worked; only the final daemon process sees 0.
    if (first > 0) return -1;  // the caller
    if (setsid() < 0) return -2;
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    // The second child is not a session leader, so it cannot gain a controlling terminal by
    // opening one.
    pid_t second = fork();
    if (second != 0) return -3;  // the intermediate process (or a failed second fork)
    for (int fd : {0, 1, 2}) openDevNull(fd);
    return 0;
}

int daemonize(const char* dir) {
    pid_t p = fork();
    // Unlike MakeDaemonize, the processes left behind exit here, so only the daemon returns to the
    // code after the call.
    if (p != 0) std::exit(0);  // the caller, or a failed fork
    if (setsid() < 0) std::exit(0);
    p = fork();
    if (p != 0) std::exit(0);
    if (dir && chdir(dir) != 0) std::exit(0);
    openDevNull(0);
    openDevNull(1);
    return openDevNull(2);
}

namespace {
void RaiseLimit(int resource, rlim_t value) {
    rlimit lim{};
    if (getrlimit(resource, &lim) != 0) return;
    // Soft and hard limits are set together. Raising the hard one needs privilege, and a refused
    // setrlimit leaves both as they were.
    lim.rlim_cur = lim.rlim_max = value;
    setrlimit(resource, &lim);
}
}  // namespace

void set_max_sockfd(int) { RaiseLimit(RLIMIT_NOFILE, 200000); }

void set_corefile_create() { RaiseLimit(RLIMIT_CORE, RLIM_INFINITY); }

int check_running() { return 0; }

int CheckLinuxEpollLimit(int) { return 1; }

int GetThreadTID() { return 0; }
