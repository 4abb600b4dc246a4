// Flight times, fans and the seats' cool-down counters.
#include <gtest/gtest.h>

#include "battle/WeaponRules.h"
#include "foundation/GlobalData.h"

namespace {
TEST(Weapons, FlightAndBlastTimes) {
    struct Case { int fly, percent; float seconds; } cases[] = {
        {100, 0, 1.0f}, {100, 30, 1.3f}, {100, -250, 1.0f}, {50, -50, 0.25f}, {0, 30, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(BulletFlightSeconds(c.fly, c.percent), c.seconds) << c.percent;
    EXPECT_EQ(PlacedBlastSeconds(199), 1);
    EXPECT_EQ(PlacedBlastSeconds(99), 0);
    EXPECT_EQ(RemoteBulletDamage(40, 50), 120);
    EXPECT_EQ(RemoteBulletDamage(40, 0), 40);
    EXPECT_EQ(RemoteBulletDamage(40, -50), 0);
    EXPECT_EQ(RemoteBulletDamage(40, -200), 20);
}

TEST(Weapons, FanAngles) {
    EXPECT_EQ(FanAngles(3, 30), (std::vector<int>{-45, -15, 15}));
    EXPECT_EQ(FanAngles(4, 90), (std::vector<int>{-180, -90, 0, 90}));
    EXPECT_EQ(FanAngles(2, 15), (std::vector<int>{-15, 0}));
    EXPECT_TRUE(FanAngles(0, 30).empty());
}

TEST(Weapons, CooldownCountersByModeAndForm) {
    struct Case { bool bomb, fly; unsigned limit; } cases[] = {{false, false, 40}, {true, false, 1}, {true, true, 90}, {false, true, 90}};
    for (const Case& c : cases) {
        _RoomPlayerInfo seat{};
        seat.nWeaponBaseCD = 40;
        seat.nSkillCD = 3;
        seat.nSkillExtCD = 2;
        StepSeatCooldowns(seat, c.bomb, c.fly);
        EXPECT_EQ(seat.nWeaponCD, c.limit);
        int frames = 1;
        while (!WeaponReady(seat) && frames < 200) StepSeatCooldowns(seat, c.bomb, c.fly), ++frames;
        EXPECT_EQ(unsigned(frames), c.limit) << c.bomb << c.fly;
    }
    _RoomPlayerInfo seat{};
    seat.nSkillCD = 3;
    seat.nSkillExtCD = 2;
    seat.nWeaponBaseCD = 10;
    for (int i = 0; i < 5; ++i) StepSeatCooldowns(seat, false, false);
    EXPECT_TRUE(SkillReady(seat));
    EXPECT_TRUE(SkillExtReady(seat));
    EXPECT_EQ(CooldownPercent(seat.nWeaponCDCount, seat.nWeaponCD), 50);
    EXPECT_EQ(CooldownPercent(5, 0), 0);
    seat.nSkillCDCount = 4;  // above the limit: the skill wants it exactly, the weapon accepts more
    EXPECT_FALSE(SkillReady(seat));
    seat.nWeaponCDCount = 12;
    EXPECT_TRUE(WeaponReady(seat));
    StepSeatCooldowns(seat, false, false);
    EXPECT_EQ(seat.nWeaponCDCount, 10u);
    EXPECT_EQ(seat.nSkillCDCount, 3u);
    seat.nWeaponCDCount = seat.nSkillCDCount = seat.nSkillExtCDCount = 0;
    RecoverSeatCooldowns(seat);
    EXPECT_TRUE(WeaponReady(seat) && SkillReady(seat) && SkillExtReady(seat));
}
}  // namespace
