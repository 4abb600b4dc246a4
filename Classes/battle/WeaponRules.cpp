/*
 * Holds the arithmetic of weapons: flight and blast times, fan angles, damage and the cooldown
 * counters of a seat. StepSeatCooldowns advances the counters, and the ready tests compare them
 * with their limits.
 */
#include "battle/WeaponRules.h"

#include <algorithm>

#include "foundation/GlobalData.h"

// Times are in hundredths of a second: 150 with 20 percent gives 180, so 1.8 seconds. A cut that
// would go below zero is ignored.
float BulletFlightSeconds(int flyTime, int bulletTimePercent) {
    int t = flyTime;
    if (bulletTimePercent != 0) {
        const int sum = flyTime + int(double(flyTime) * bulletTimePercent / 100.0);
        t = sum < 0 ? flyTime : sum;
    }
    return float(t) / 100.0f;
}

int PlacedBlastSeconds(int putTime) { return putTime / 100; }

// Integer angles, starting at half the total spread: 4 shots at step 10 give -20, -10, 0, 10.
std::vector<int> FanAngles(int count, int step) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(count * -step / 2 + i * step);
    return out;
}

int RemoteBulletDamage(int damage, int attackDelta) {
    if (attackDelta == 0) return damage;
    // A negative delta can take the figure below zero; a bullet never heals.
    return std::max(damage + damage * 100 / attackDelta, 0);
}

void StepSeatCooldowns(_RoomPlayerInfo& seat, bool bombMode, bool flyBombForm) {
    seat.nWeaponCD = seat.nWeaponBaseCD;
    if (bombMode) seat.nWeaponCD = flyBombForm ? 90 : 1;
    else if (flyBombForm) seat.nWeaponCD = 90;
    // Counters climb by one per call up to the limit. If the limit shrinks from 90 to 30 with the
    // count at 60, the count drops to 30 and the weapon is ready.
    seat.nWeaponCDCount = seat.nWeaponCDCount < seat.nWeaponCD ? seat.nWeaponCDCount + 1 : seat.nWeaponCD;
    seat.nSkillCDCount = seat.nSkillCDCount < seat.nSkillCD ? seat.nSkillCDCount + 1 : seat.nSkillCD;
    if (seat.nSkillExtCDCount < seat.nSkillExtCD) ++seat.nSkillExtCDCount;
}

bool WeaponReady(const _RoomPlayerInfo& seat) { return seat.nWeaponCDCount >= seat.nWeaponCD; }
bool SkillReady(const _RoomPlayerInfo& seat) { return seat.nSkillCDCount == seat.nSkillCD; }
bool SkillExtReady(const _RoomPlayerInfo& seat) { return seat.nSkillExtCDCount == seat.nSkillExtCD; }

// A limit of 0 gives 0 and avoids the division; 30 of 90 gives 33.
int CooldownPercent(unsigned count, unsigned limit) { return limit == 0 ? 0 : int(count * 100u / limit); }

void RecoverSeatCooldowns(_RoomPlayerInfo& seat) {
    seat.nWeaponCD = seat.nWeaponBaseCD;
    seat.nWeaponCDCount = seat.nWeaponBaseCD;
    seat.nSkillCDCount = seat.nSkillCD;
    seat.nSkillExtCDCount = seat.nSkillExtCD;
}
