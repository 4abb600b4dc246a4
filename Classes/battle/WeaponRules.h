#pragma once
// The arithmetic of firing: flight times, fan angles and the seats' cool-down counters.
#include <vector>

struct _RoomPlayerInfo;

// Seconds a weapon bullet flies: the weapon's time plus the hero's bullet-time share, falling
// back to the weapon's own time when the sum is negative.
float BulletFlightSeconds(int flyTime, int bulletTimePercent);
// Whole seconds a placed weapon's blast stands.
int PlacedBlastSeconds(int putTime);
// The angles in degrees of a fan of n shots spaced by step.
std::vector<int> FanAngles(int count, int step);
// The damage of a bullet fired from a room event: the weapon's damage raised by the attack delta.
int RemoteBulletDamage(int damage, int attackDelta);

// The per-frame step of one seat's counters.
void StepSeatCooldowns(_RoomPlayerInfo& seat, bool bombMode, bool flyBombForm);
bool WeaponReady(const _RoomPlayerInfo& seat);
bool SkillReady(const _RoomPlayerInfo& seat);
bool SkillExtReady(const _RoomPlayerInfo& seat);
// counter x 100 / limit; 0 for a zero limit.
int CooldownPercent(unsigned count, unsigned limit);
void RecoverSeatCooldowns(_RoomPlayerInfo& seat);
