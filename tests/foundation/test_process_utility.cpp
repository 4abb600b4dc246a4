#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/Utility.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

fs::path scratch(const std::string& name) {
    fs::path d = fs::path(TB_BINARY_DIR) / "test-scratch" / "process" / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

bool waitFor(const fs::path& p) {
    for (int i = 0; i < 500 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(p);
}

TEST(ProcessUtility, ExecutableNamesAndThePidFile) {
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    const std::string dir = fs::path(exe).parent_path().string(), base = fs::path(exe).filename().string();
    std::string flat;
    for (char c : dir)
        if (c != '/') flat += c;
    fs::path d = scratch("pid");
    struct Case {
        const char* name;
        std::string got, want;
    } cases[] = {
        {"full name", GetFullExeName(), exe},
        {"directory", GetCurExePath(), dir},
        {"unique name", GetUniqueNameByPath(), flat},
        {"pid file", GetMyPIDFileName(d.c_str()), d.string() + "/" + base + ".pid"},
        {"pid file without a directory", GetMyPIDFileName(nullptr), "/" + base + ".pid"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

    testing::internal::CaptureStdout();
    WriteMyPID(d.c_str(), 0);
    const std::string own = slurp(d / (base + ".pid"));
    WriteMyPID(d.c_str(), 4321);
    WriteMyPID(nullptr, 99);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(own, std::to_string(getpid()) + "," + exe);
    EXPECT_EQ(slurp(d / (base + ".pid")), "4321," + exe);
    EXPECT_EQ(said, "Write pid to file:" + d.string() + "/" + base + ".pid\n\n" + "Write pid to file:" + d.string() +
                        "/" + base + ".pid\n\n");
}

TEST(ProcessUtility, FixedAnswersAndAPathWalkThatCreatesNothing) {
    fs::path d = scratch("walk");
    EXPECT_EQ(MakeFullDir((d / "a/b/c").c_str()), 0);
    EXPECT_FALSE(fs::exists(d / "a"));
    EXPECT_EQ(MakeFullDir(nullptr), 0);
    EXPECT_EQ(check_running(), 0);
    EXPECT_EQ(CheckLinuxEpollLimit(12), 1);
    EXPECT_EQ(GetThreadTID(), 0);
}

TEST(ProcessUtility, DevNullTakesTheDescriptorsPlace) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ASSERT_EQ(openDevNull(p[0]), p[0]);
    char c;
    EXPECT_EQ(read(p[0], &c, 1), 0);  // /dev/null: at its end at once, where the pipe would wait
    EXPECT_EQ(write(p[0], "x", 1), 1);
    close(p[0]);
    close(p[1]);
}

// The limits change the process they run in: a child tries them and reports.
TEST(ProcessUtility, LimitsAreRaisedWhereThisProcessMay) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit before{}, beforeCore{}, core{}, files{};
        getrlimit(RLIMIT_NOFILE, &before);
        getrlimit(RLIMIT_CORE, &beforeCore);
        set_corefile_create();
        set_max_sockfd(0);
        getrlimit(RLIMIT_CORE, &core);
        getrlimit(RLIMIT_NOFILE, &files);
        // Raising a soft limit up to its hard one, or lowering a hard one, is always allowed;
        // anything beyond needs a privilege the process may lack, and then nothing changes.
        bool coreOk = core.rlim_cur == RLIM_INFINITY && core.rlim_max == RLIM_INFINITY;
        if (beforeCore.rlim_max != RLIM_INFINITY)
            coreOk = coreOk || (core.rlim_cur == beforeCore.rlim_cur && core.rlim_max == beforeCore.rlim_max);
        bool filesOk = files.rlim_cur == 200000 && files.rlim_max == 200000;
        if (before.rlim_max < 200000)
            filesOk = filesOk || (files.rlim_cur == before.rlim_cur && files.rlim_max == before.rlim_max);
        _exit(coreOk && filesOk ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Each process of the double fork says who it is by a file; the detached one writes last.
TEST(ProcessUtility, DaemonStartsLeaveOneDetachedProcess) {
    fs::path d = scratch("daemon");
    int r = MakeDaemonize(nullptr);
    if (r == 0) {
        std::ofstream((d / "detached").string()) << (getsid(0) == getpid() ? "leader" : "member") << ","
                                                 << (fcntl(1, F_GETFD) >= 0 ? "open" : "closed");
        _exit(0);
    }
    if (r != -1) _exit(r == -3 ? 3 : 4);  // the intermediate process
    int status = 0;
    // The intermediate process is this one's child; it leaves at once.
    ASSERT_GT(wait(&status), 0);
    EXPECT_EQ(WEXITSTATUS(status), 3);
    ASSERT_TRUE(waitFor(d / "detached"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(slurp(d / "detached"), "member,open");  // the second fork is no session leader

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        daemonize(d.c_str());
        std::ofstream("here") << "in the directory";  // relative: daemonize changed to d
        _exit(0);
    }
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(waitFor(d / "here"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(slurp(d / "here"), "in the directory");
}

}  // namespace
