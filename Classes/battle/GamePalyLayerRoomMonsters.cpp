// Monsters of a room battle: the room master decides their steps and sends them (2500); every
// client applies the steps the server relays (2501) and the appearances it announces (2511).
#include "Protocol/Game.pb.h"
#include "battle/BattleGlobals.h"
#include "battle/BossBloodSprite.h"
#include "battle/GamePalyLayer.h"
#include "battle/InputLayer.h"
#include "battle/units/TankSprite.h"
#include "engine/Actions.h"
#include "engine/Platform.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/MapTables.h"
#include "net/MessageCommand.h"

namespace game = com::vurmelox::protocol::game;

namespace {
TablesManager* tables() { return Singleton<TablesManager>::instance(); }
MessageCommand* requests() { return Singleton<MessageCommand>::instance(); }

// Tags the walk sequence so that a newer relayed move can stop it without ending the monster's
// other actions.
constexpr int kMoveActionTag = 1000;
constexpr float kShowDelaySeconds = 0.5f;

int randomDraw() { return int(eng::platform::random()); }

// Turns a direction code into an offset of length d: 2 is -x, 3 is +x, 4 is +y and 5 is -y.
// Another code gives a zero offset, so a walk built on it ends where it starts.
eng::Vec2 along(int direction, float d) {
    switch (direction) {
        case 2: return {-d, 0};
        case 3: return {d, 0};
        case 4: return {0, d};
        case 5: return {0, -d};
        default: return {};
    }
}

// The count goes up even when there is no message to write to, so callers must check the returned
// pointer before filling it in. GamePVPMonsterAction uses the count to decide whether a packet
// goes out.
game::ProtocolComputerCtrlEventInfo* addEvent(game::ProtocolMonsterCtrlEvent_2500* message, int& count) {
    ++count;
    return message ? message->add_eventinfo() : nullptr;
}
}  // namespace

// ------------------------------------------------------------------ the monsters' step

// The per-frame part every client runs for a monster; the master's turn and decisions follow it.
void GamePalyLayer::stepRoomMonster(TankSprite* monster, bool master) {
    monster->CheckHeroStatus();
    if (master) monster->AddMonsterWeaponInterval();
    monster->DoTankFootAction();
    monster->AddMonsterCd();
    // The depth is computed again on each step because a walk changes the position between steps.
    monster->setLocalZOrder(GetZOrderValue(monster->getPosition()));
}

// Side 0 sees the monster turned by 180 degrees, unless a possessor is set, in which case the
// rotation is left alone. A locked monster gets no body action; a walking one is given 0.1 instead
// of 0.2.
void GamePalyLayer::bobRoomMonster(TankSprite* monster) {
    if (!monster->pPossessor) monster->setRotation(nColor == 0 ? 180.0f : 0.0f);
    if (!monster->GetHeroLocked()) monster->doBodyAction(monster->GetActionValue() ? 0.1f : 0.2f);
}

// A client that is not the master only animates and clears flags. The master also runs the
// decision for each monster able to act, and gathers the events of the whole list in one message.
// Shots chosen here are just recorded; GameMonsterStepSyncAction carries them out when the steps
// come back, so the master fires them by the same path as the others.
void GamePalyLayer::GamePVPMonsterAction() {
    if (!isRoomMaster()) {
        for (const auto& monster : vecMonsterList) {
            stepRoomMonster(monster.get(), false);
            if (!monster->isVisible()) continue;
            bobRoomMonster(monster.get());
            // The lock is cleared after bobRoomMonster because that call reads it. An invisible
            // monster is skipped earlier and keeps its flags.
            monster->ClearHeroLocked();
            monster->ClearHeroStatus();
        }
        return;
    }
    if (vecMonsterList.empty()) return;
    game::ProtocolMonsterCtrlEvent_2500 message;
    int count = 0;
    for (const auto& m : vecMonsterList) {
        TankSprite* monster = m.get();
        stepRoomMonster(monster, true);
        if (nColor == 0) monster->SetTankRotation(wire::otherSideDirection(monster->GetnTankRotaion()));
        // A monster stopped here makes no decision and also misses the clearing at the end of the
        // loop, so its lock and status flags last into the next step.
        if (!MonsterCanMove(monster) || !monster->isVisible()) continue;
        bobRoomMonster(monster);
        // A possessed monster decides nothing, but its flags are still cleared below.
        if (!monster->pPossessor) {
            if (monster->GetActionValue()) monster->ShowTankRotation(monster->GetnTankRotaion());
            GamePVPComputerMoveing(monster, &message, count);
        }
        monster->ClearHeroLocked();
        monster->ClearHeroStatus();
    }
    // No packet is sent for a step in which no monster chose anything.
    if (count == 0) return;
    message.set_nroomid(CBattleRoom.nRoomID);
    requests()->ProcessStepMonsterActionPacket(message);
}

void GamePalyLayer::GamePVPComputerMoveing(TankSprite* unit, game::ProtocolMonsterCtrlEvent_2500* message, int& count) {
    if (!unit || unit->getTag() != BattleNodeTag::Hero) return;
    // Colour 2 is what addMonsterFromRecord gives its monsters; a unit of another colour gets no
    // decision here.
    if (unit->GetHeroColor() == 2) PVPComputerMonsterMoveing(unit, message, count);
}

// The skill rule of the decision: a skill more often when the monster is low on hp.
void GamePalyLayer::monsterSkillOrNothing(TankSprite* monster, game::ProtocolMonsterCtrlEvent_2500* message, int& count) {
    // Low means a quarter of the maximum or less: with a maximum of 1000, 250 hp is low and 251 is
    // not. Multiplying avoids the rounding of an integer division, and the first test keeps a
    // maximum of 0 from counting as low.
    const bool low = monster->nHeroMaxBlood > 0 && monster->nHeroBlood * 4 <= monster->nHeroMaxBlood;
    // For non-negative draws, 0 to 78 go on when hp is low (79 in 100), otherwise 0 to 48 (49 in
    // 100).
    if (randomDraw() % 100 > (low ? 78 : 48)) return;
    if (int skill = monster->GetSkillID(); skill > 0)
        PVPMonsterSendBulletSkill(monster, monster->GetnTankRotaion(), skill, 0, message, count);
}

// Chooses an attack first and a move second, so one step can record both. The single draw r serves
// both choices: a monster whose draw allowed an attack is also the one that chases, while the
// others wander. A frozen monster does neither.
void GamePalyLayer::PVPComputerMonsterMoveing(TankSprite* monster, game::ProtocolMonsterCtrlEvent_2500* message, int& count) {
    if (monster->bEffectFlags.bFrozen) return;
    const int r = randomDraw() % 100 + 1;
    // The comparison is strict: with r from 1 to 100, a chance of 30 lets 1 to 29 through.
    if (r < monster->nChaseChance) {
        // Collects the item slots whose two values are both positive and picks one of them at
        // random; -1 means that no item can be used.
        int slots[3], k = 0;
        for (int i = 0; i < 3; ++i)
            if (monster->arrMonsterItem[i][0] > 0 && monster->arrMonsterItem[i][1] > 0) slots[k++] = i;
        const int slot = k > 0 ? slots[randomDraw() % k] : -1;
        // Mode 1 allows the weapon alone. Mode 2 allows an item, with weapon and skill as
        // fallbacks. Another value attacks with nothing, and the weapon is then not even asked
        // for.
        const int mode = CheckMonsterSendBomb(monster, true);
        const int weapon = mode != 0 ? monster->GetWeaponID() : 0;
        if (mode == 1 && weapon > 0) {
            PVPMonsterSendBulletBomb(monster, wire::kMonsterWeaponFireHigh, weapon, message, count);
        } else if (mode == 2 && slot < 0) {
            if (weapon > 0) PVPMonsterSendBulletBomb(monster, wire::kMonsterWeaponFireHigh, weapon, message, count);
            else monsterSkillOrNothing(monster, message, count);
        } else if (mode == 2) {
            // When this holds, the item has the turn to itself: a failed chance draw fires
            // nothing, and the weapon is not tried in its place.
            if (monster->GetMonsterItemCd()) {
                if (randomDraw() % 100 + 1 < monster->nItemChance)
                    PVPMonsterSendBulletItem(monster, monster->GetnTankRotaion(), monster->arrMonsterItem[slot][0], slot,
                                             message, count);
            } else if (weapon > 0) {
                PVPMonsterSendBulletBomb(monster, wire::kMonsterWeaponFireHigh, weapon, message, count);
            } else {
                monsterSkillOrNothing(monster, message, count);
            }
        }
    }
    // A walking monster may attack but gets no second move while the flag set by the relayed move
    // is up.
    if (monster->GetActionValue()) return;
    TankSprite* nearest = GetNearestHero(monster);
    if (nearest && r < monster->nChaseChance) ComputerMonsterFindPath(monster, true, nearest, message, count);
    else ComputerMonsterRandMove(monster, true, message, count);
}

// Writes a move into an event. The unnamed parameters are ignored.
void GamePalyLayer::ComputerMonsterAddMoveEvent(int type, int id, int b8, int tiles, int speed, const eng::Vec2& position,
                                                int, int, const eng::Vec2&, int direction,
                                                game::ProtocolMonsterCtrlEvent_2500* message, int& count) {
    game::ProtocolComputerCtrlEventInfo* e = addEvent(message, count);
    if (!e) return;
    e->set_nactiontype(type);
    // Four values share one word, a byte each: id lowest, then b8, tiles and speed. Id 3, b8 0,
    // tiles 2 and speed 50 give 0x32020003. The unsigned shifts keep a speed of 128 or more from
    // overflowing a signed int; bits above a byte are lost.
    e->set_nmonster(int32_t((uint32_t(id) & 0xFF) | (uint32_t(b8) & 0xFF) << 8 | (uint32_t(tiles) & 0xFF) << 16 |
                            uint32_t(speed) << 24));
    const float s = nScaleUIPercent;
    // Dividing by the local scale makes the position independent of the screen; the receiver
    // multiplies by its own. Fractions are dropped: at scale 2, x 301 is sent as 150 and comes
    // back as 300.
    e->set_npostion(wire::packPoint16({int(position.x / s), int(position.y / s)}));
    e->set_firetype(wire::packHalves(direction, 0));
}

// The common writer of weapon, item and skill events, which differ in type and in what the two
// halves carry. Only the id byte of the monster word is filled, so ids have to fit in 0 to 255.
void GamePalyLayer::addMonsterShot(TankSprite* monster, int type, int high, int low,
                                   game::ProtocolMonsterCtrlEvent_2500* message, int& count) {
    game::ProtocolComputerCtrlEventInfo* e = addEvent(message, count);
    if (!e) return;
    const float s = nScaleUIPercent;
    e->set_nactiontype(type);
    e->set_nmonster(monster->GetMonsterID() & 0xFF);
    e->set_npostion(wire::packPoint16({int(monster->getPositionX() / s), int(monster->getPositionY() / s)}));
    e->set_firetype(wire::packMonsterFire(high, low));
}

void GamePalyLayer::PVPMonsterSendBulletBomb(TankSprite* monster, int high, int low,
                                             game::ProtocolMonsterCtrlEvent_2500* message, int& count) {
    addMonsterShot(monster, wire::kMonsterWeapon, high, low, message, count);
}

// The high half carries the direction and the low half the item id. The slot is not sent.
void GamePalyLayer::PVPMonsterSendBulletItem(TankSprite* monster, int high, int low, int,
                                             game::ProtocolMonsterCtrlEvent_2500* message, int& count) {
    addMonsterShot(monster, wire::kMonsterItem, high, low, message, count);
}

void GamePalyLayer::PVPMonsterSendBulletSkill(TankSprite* monster, int high, int low, int,
                                              game::ProtocolMonsterCtrlEvent_2500* message, int& count) {
    addMonsterShot(monster, wire::kMonsterSkill, high, low, message, count);
}

// ------------------------------------------------------------------ relayed steps (2501)

void GamePalyLayer::GameMonsterStepSyncAction(const game::ProtocolMonsterCtrlEventAck_2501& answer) {
    const float s = nScaleUIPercent;
    for (const game::ProtocolComputerCtrlEventInfo& e : answer.eventinfo()) {
        const wire::MonsterWord word = wire::unpackMonsterWord(e.nmonster());
        TankSprite* monster = GetMonsterByID(word.id);
        // A step for a monster this client does not have is dropped and not counted.
        if (!monster) continue;
        ++nMonsterStepsApplied;
        const int high = wire::highHalf(e.firetype()), low = wire::lowHalf(e.firetype());
        const wire::Point16 at = wire::unpackPoint16(e.npostion());
        const eng::Vec2 position(at.x * s, at.y * s);
        switch (e.nactiontype()) {
            case wire::kMonsterMove: {
                // An unfinished walk must end first, or two MoveTo actions would steer the same
                // node.
                monster->stopActionByTag(kMoveActionTag);
                const int direction = low;
                monster->SetTankRotation(direction);
                // Starting from the sent position removes any drift of this client before the
                // walk.
                monster->setPosition(position);
                // The target follows the relayed direction; side 0 turns the facing only
                // afterwards, so the path is the same for both sides. Direction 3 with 2 tiles of
                // size 40 moves x by 80.
                const eng::Vec2 target = position + along(direction, TileSize() * word.tiles);
                if (nColor == 0) monster->SetTankRotation(wire::otherSideDirection(direction));
                monster->SetActionValue(true);
                // The time per tile is in hundredths of a second: 2 tiles at 50 take 1 second.
                eng::Action* walk = eng::Sequence::create(
                    eng::MoveTo::create(word.tiles * word.timePerTile / 100.0f, target),
                    eng::CallFuncN::create([this](eng::Node* n) { ComputerMoveingEnd(n); }));
                walk->setTag(kMoveActionTag);
                monster->runAction(walk);
                break;
            }
            // The shots start from where the monster stands on this client; the relayed position
            // is used for moves alone.
            case wire::kMonsterWeapon: MonsterSendBullet(monster, high, low); break;
            case wire::kMonsterItem: MonsterUseItem(monster, high, low, monster->getPosition()); break;
            case wire::kMonsterSkill: MonsterUseSkill(monster, high, low, monster->getPosition()); break;
            default: break;
        }
    }
}

// ------------------------------------------------------------------ appearances (2511)

void GamePalyLayer::ShowStepMonsterData(int monsterIndex, int doorIndex) {
    if (monsterIndex < 0 || monsterIndex >= int(vecMonsterData.size())) return;
    if (!tables()->GetHeroInfo(vecMonsterData[monsterIndex].nHeroID)) return;
    addMonsterFromRecord(monsterIndex, GetMonsterDoorPostion(doorIndex));
}

// Returns null for an index out of range, an unknown hero id or a sprite that could not be made.
// On success the monster is a child of the layer and in vecMonsterList, still hidden.
TankSprite* GamePalyLayer::addMonsterFromRecord(int monsterIndex, const eng::Vec2& door) {
    if (monsterIndex < 0 || monsterIndex >= int(vecMonsterData.size())) return nullptr;
    const _monster_data_Info& group = vecMonsterData[monsterIndex];
    _heroInfo* rec = tables()->GetHeroInfo(group.nHeroID);
    if (!rec) return nullptr;
    TankSprite* monster = TankSprite::initHeroType(rec->nID);
    if (!monster) return nullptr;
    monster->SetTankSpriteCached(false);
    monster->SetHeroType(1);
    monster->SetBulletType(0);
    monster->ShowTankRotation(5);
    monster->doFootAction(5);
    monster->SetHeroColor(2);
    monster->AddHeroColorFlag(2);
    // The record index doubles as the id by which relayed steps find the monster.
    monster->SetMonsterID(monsterIndex);
    fillMonsterFromGroup(monster, group);
    // Only a hero type above 1 gets a boss bar. The monster receives the bar even when no input
    // layer is running to show it.
    if (rec->nHeroType > 1) {
        if (BossBloodSprite* bar = BossBloodSprite::initSpriteType()) {
            bar->SetBossHead(("comm/bossblood/" + rec->strCol28 + ".png").c_str());  // column 28: the boss head
            bar->SetMaxValue(group.nHp);
            if (InputLayer* hud = GetRunningInputLayer()) hud->AddBossBlood(bar);
            monster->SetBossBloodProcess(bar);
        }
    }
    // While it is invisible, GamePVPMonsterAction skips its decision.
    monster->setVisible(false);
    monster->setBlackColor();
    monster->setOrgColor();
    monster->setPosition(door);
    addChild(monster, GetZOrderValue(door) + 1);
    monster->bMonsterActive = 1;
    // Walking while it enters: its step starts nothing until ShowMonsterEnd.
    monster->SetActionValue(true);
    monster->SetTankMove(1);
    monster->runAction(eng::Sequence::create(eng::DelayTime::create(kShowDelaySeconds),
                                             eng::CallFuncN::create([this](eng::Node* n) { ShowMonsterEnd(n); })));
    vecMonsterList.emplace_back(monster);
    return monster;
}

// Copies the record by position: item pairs from 4 to 9, skills from 11 to 15, weapons from 18 to
// 20. Item slot 2, for example, reads members 8 and 9. A skill or weapon id without a table record
// keeps its id but gets a cooldown of 0.
void GamePalyLayer::fillMonsterFromGroup(TankSprite* monster, const _monster_data_Info& group) {
    for (int i = 0; i < 3; ++i) {
        monster->arrMonsterItem[i][0] = group.Member(4 + 2 * i);
        monster->arrMonsterItem[i][1] = group.Member(5 + 2 * i);
    }
    for (int i = 0; i < 5; ++i) {
        const int id = group.Member(11 + i);
        _skill_data_Info* skill = tables()->GetMapSkillDataInfo(id);
        monster->nSkillSlotID[i] = id;
        monster->nSkillSlotCD[i] = skill ? skill->nCD : 0;
        monster->nSkillSlotCount[i] = 0;
    }
    for (int i = 0; i < 3; ++i) {
        const int id = group.Member(18 + i);
        _weapon_data_Info* weapon = tables()->GetMapWeaponDataInfo(id);
        monster->nWeaponSlotID[i] = id;
        monster->nWeaponSlotCD[i] = monster->nWeaponSlotBaseCD[i] = weapon ? weapon->nCD : 0;
        monster->nWeaponSlotCount[i] = 0;
    }
    monster->nHeroBlood = monster->nHeroMaxBlood = group.Member(1);
    monster->nChaseChance = group.Member(2);
    monster->nItemChance = group.Member(10);
    monster->nMonsterValue16 = group.Member(16);
    monster->nMonsterValue17 = group.Member(17);
    monster->nAttackDelta = group.Member(21);
    monster->nWeaponRange = group.Member(22);
    monster->nWeaponFlyTime = group.Member(23);
    monster->nSpeedValue = monster->nBaseSpeed = monster->nOrgSpeed = group.Member(24);
    // The item counter starts at its cooldown value, unlike the skill and weapon counters, which
    // start at 0.
    monster->nItemSlotCD = monster->nItemSlotCount = group.Member(25);
}
