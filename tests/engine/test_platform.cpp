/*
 * Replaces the platform's clock and random source with test functions and checks what the readings
 * return, both under a replacement and after null has restored the built-in source. The
 * replacements are global, so they are reset after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Platform.h"

namespace pf = eng::platform;

namespace {

struct PlatformTest : ::testing::Test {
    void TearDown() override {
        pf::setClock(nullptr);
        pf::setRandom(nullptr);
    }
};

TEST_F(PlatformTest, ClockSeamDrivesBothReadings) {
    struct Case { int64_t micros; time_t seconds; };
    // Seconds round down, not towards zero: -1 microsecond lies in second -1, where integer
    // division would give 0.
    const Case cases[] = {{1700000000123456, 1700000000}, {999999, 0}, {0, 0}, {-1, -1}, {-1000000, -1}};
    for (const Case& c : cases) {
        pf::setClock([&] { return c.micros; });
        EXPECT_EQ(pf::nowMicros(), c.micros);
        EXPECT_EQ(pf::now(), c.seconds) << c.micros;
    }
}

TEST_F(PlatformTest, NullClockRestoresTheSystemClock) {
    pf::setClock([] { return int64_t(5); });
    pf::setClock(nullptr);
    time_t sys = time(nullptr);
    // The two clock reads may straddle a second, hence the slack of one.
    EXPECT_GE(pf::now(), sys - 1);
    EXPECT_LE(pf::now(), sys + 1);
}

TEST_F(PlatformTest, RandomSeamAndSeededSequence) {
    long next = 7;
    pf::setRandom([&] { return next++; });
    EXPECT_EQ(pf::random(), 7);
    EXPECT_EQ(pf::random(), 8);
    pf::setRandom(nullptr);

    pf::seedRandom(42);
    std::vector<long> a{pf::random(), pf::random(), pf::random()};
    pf::seedRandom(42);
    std::vector<long> b{pf::random(), pf::random(), pf::random()};
    EXPECT_EQ(a, b);
    for (long v : a) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 1L << 31);
    }
}

TEST_F(PlatformTest, DesktopIsLinux) { EXPECT_EQ(pf::targetPlatform(), pf::TargetPlatform::Linux); }

}  // namespace
