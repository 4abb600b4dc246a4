#pragma once
// Seams for wall-clock time and random numbers: the game reads time through these so tests can
// set them. By default they are the system's time() / gettimeofday() / lrand48().
#include <cstdint>
#include <ctime>
#include <functional>

namespace eng::platform {

time_t now();                       // like time(nullptr)
int64_t nowMicros();                // like gettimeofday(), in microseconds since the epoch
long random();                      // like lrand48(): 0 .. 2^31-1
void seedRandom(long seed);         // like srand48()

void setClock(std::function<int64_t()> micros);  // null restores the system clock
void setRandom(std::function<long()> rnd);       // null restores lrand48()

// Platform query: the desktop is neither Android nor iPad.
enum class TargetPlatform { Linux, Android, IOS };
TargetPlatform targetPlatform();

}  // namespace eng::platform
