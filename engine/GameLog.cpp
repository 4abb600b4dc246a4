/*
 * Keeps one process-wide log target, a file or a function, behind a mutex. openFile, setSink and
 * close drop the old target through closeLocked before a new one goes in, so at most one is live.
 * write builds its line before taking the lock.
 */
#include "engine/GameLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace eng::gamelog {

namespace {

struct State {
    std::mutex lock;
    std::FILE* file = nullptr;
    std::function<void(const std::string&)> sink;
    std::atomic<bool> on{false};
    std::atomic<unsigned long> frame{0};
};

State& state() {
    static State* s = new State();  // never destroyed: threads may still log at exit
    return *s;
}

// The caller already holds s.lock; std::mutex is not recursive, so locking again here would
// deadlock.
void closeLocked(State& s) {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.sink = nullptr;
    s.on = false;
}

}  // namespace

bool openFile(const std::string& path) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    closeLocked(s);
    s.file = std::fopen(path.c_str(), "w");
    s.on = s.file != nullptr;
    return s.on;
}

void setSink(std::function<void(const std::string& line)> sink) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    closeLocked(s);
    s.sink = std::move(sink);
    s.on = bool(s.sink);
}

void close() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    closeLocked(s);
}

bool enabled() { return state().on; }

void setFrame(unsigned long frame) { state().frame = frame; }

void write(const std::string& kind, const std::string& fields) {
    State& s = state();
    // Read without the lock, so a log that is off costs no string work. If a close slips in
    // afterwards, the sink and file tests below find nothing to write to.
    if (!s.on) return;
    std::string line = std::to_string(s.frame.load()) + " " + kind;
    if (!fields.empty()) line += " " + fields;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::lock_guard<std::mutex> g(s.lock);
    // The sink runs under the lock, so it must not call write, setSink or close itself.
    if (s.sink) {
        s.sink(line);
    } else if (s.file) {
        std::fputs(line.c_str(), s.file);
        std::fputc('\n', s.file);
        std::fflush(s.file);  // a run that crashes keeps what it logged
    }
}

}  // namespace eng::gamelog
