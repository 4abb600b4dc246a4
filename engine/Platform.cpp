/*
 * Supplies wall-clock time and random numbers, each through a replaceable function that falls back
 * to the system when it is empty. Whole seconds are derived from the microsecond reading, so one
 * installed clock moves both.
 */
#include "engine/Platform.h"

#include <sys/time.h>

#include <cstdlib>
#include <utility>

namespace eng::platform {

namespace {

std::function<int64_t()>& clockFn() {
    static std::function<int64_t()> fn;
    return fn;
}

std::function<long()>& randomFn() {
    static std::function<long()> fn;
    return fn;
}

int64_t systemMicros() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return int64_t(tv.tv_sec) * 1000000 + tv.tv_usec;
}

}  // namespace

int64_t nowMicros() { return clockFn() ? clockFn()() : systemMicros(); }

time_t now() {
    // Floor division keeps whole seconds right for a test clock set before the epoch.
    int64_t us = nowMicros();
    int64_t s = us / 1000000;
    // Division truncates toward zero: -1 µs gives second 0 with remainder -1, and the step down
    // makes it second -1.
    if (us % 1000000 < 0) --s;
    return time_t(s);
}

long random() { return randomFn() ? randomFn()() : lrand48(); }

void seedRandom(long seed) { srand48(seed); }

void setClock(std::function<int64_t()> micros) { clockFn() = std::move(micros); }

void setRandom(std::function<long()> rnd) { randomFn() = std::move(rnd); }

TargetPlatform targetPlatform() { return TargetPlatform::Linux; }

}  // namespace eng::platform
