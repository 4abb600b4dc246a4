#pragma once
// What the battle HUD reads from and asks of the battlefield (the running scene's child with tag
// 1) and its local hero. The battlefield layer is reached through this seam so that the HUD's
// rules do not depend on how the field keeps its units.
#include <cstdint>
#include <vector>

#include "engine/Node.h"

// The local hero's state that gates control events.
struct HudHeroState {
    bool locked = false;            // held in place
    bool hold[3] = {};              // the three hold states the stop check also reads
    bool sheep = false;             // item effect 9
    bool stealth = false;           // item effect 10
    bool invisible = false;         // item effect 20
    bool flyBomb = false;           // item effect 23
    bool scaled = false;            // item effect 25
    bool sliding = false;           // item effect 39
    bool frozen = false;            // item effect 41
    bool caught = false;            // skill effect 24
    bool companion = false;         // skill effect 33
    bool noFire = false;            // skill effect 36
    bool bombHit = false;           // caught by a cross bomb
    int fireRecover = 20;           // frames since the last shot
    int bombsPlaced = 0;            // own cross bombs on the field
    int bombAllowance = 1;
    int speedValue = 0;
    int rotation = 0;               // facing 2..5
    int seat = -1;
};

class HudField {
public:
    virtual ~HudField() = default;

    virtual bool PlayerStartGame() = 0;
    // The local hero's node, or null when there is none.
    virtual eng::Node* GetMyHeroNode() = 0;
    virtual HudHeroState GetMyHeroState() = 0;
    // Ends the local hero's stealth: the cancel flag set, the stealth flag cleared.
    virtual void EndMyHeroStealth() = 0;
    // Clears the local hero's two item-aim fields.
    virtual void ClearMyHeroItemAim() = 0;
    virtual int GetMyHeroSeatID() = 0;
    virtual eng::Vec2 GetMyHeroPostion() = 0;
    virtual int GetColorFlag() = 0;  // 1 normal view, 0 the field turned by 180 degrees
    virtual bool GetHeroStatus() = 0;
    virtual bool GetMyheroMoveStatus() = 0;
    virtual void SetMyheroMoveStatus(bool turning) = 0;
    virtual void moveMyHeroSprite(const eng::Vec2& velocity) = 0;
    virtual void setMyheroHideGrass() = 0;
    virtual bool GetWeaponCanUse(uint64_t playerId) = 0;
    virtual void ClearWeaponCanUse(uint64_t playerId) = 0;
    virtual bool GetSkillCanUse(uint64_t playerId) = 0;
    virtual void ClearSkillCanUse(uint64_t playerId) = 0;
    virtual void SendBulletBomb(uint64_t playerId, int type, int value, const eng::Vec2& position) = 0;
    virtual void SetSkillExtValue(int type, int id, std::vector<int>* list) = 0;
    virtual bool FindCcrossBombAtSamePostion(const eng::Vec2& position) = 0;
    virtual int GetMyWeaponCdPercent() = 0;
    virtual int GetMySkillCdPercent() = 0;
    virtual int GetMySkillExtCdPercent() = 0;
    // The camera follows another hero (the local one is gone).
    virtual bool FollowsOtherHero() = 0;
    virtual void DoFirstPerson() = 0;
    virtual void SetGameExit() = 0;
    virtual void SetStartPlayGame() = 0;
};

// The battlefield of the running scene as the HUD sees it, or null outside a battle.
HudField* FindHudField();
