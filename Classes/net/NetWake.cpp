#include "net/NetWake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

struct Waiters {
    std::mutex mutex;
    std::vector<int> fds;
};

Waiters& AllWaiters() {
    static Waiters* w = new Waiters;  // outlives every thread's own record at exit
    return *w;
}

struct ThreadWake {
    int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ThreadWake() {
        if (fd < 0) return;
        std::lock_guard<std::mutex> lock(AllWaiters().mutex);
        AllWaiters().fds.push_back(fd);
    }
    ~ThreadWake() {
        if (fd < 0) return;
        {
            std::lock_guard<std::mutex> lock(AllWaiters().mutex);
            auto& v = AllWaiters().fds;
            v.erase(std::remove(v.begin(), v.end(), fd), v.end());
        }
        close(fd);
    }
};

}  // namespace

namespace netwake {

int ThreadDescriptor() {
    thread_local ThreadWake wake;
    return wake.fd;
}

void Drain(int fd) {
    uint64_t v;
    ssize_t r = read(fd, &v, sizeof v);  // one read takes the whole count and clears it
    (void)r;
}

void WakeAll() {
    Waiters& w = AllWaiters();
    std::lock_guard<std::mutex> lock(w.mutex);
    const uint64_t one = 1;
    for (int fd : w.fds) {
        ssize_t r = write(fd, &one, sizeof one);
        (void)r;  // a full counter is still readable, so the wake is not lost
    }
}

}  // namespace netwake
