// Control events of a room battle: what the stream echo and the datagrams bring passes the gate,
// waits in the event list and is applied one per room frame; the room-level removals the events
// name; the game event ring; the local hero's position datagrams.
#include <algorithm>
#include <map>

#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/InputLayer.h"
#include "battle/RoomSync.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/BulletSprite.h"
#include "battle/units/SheepSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Sprite.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "ui/ActionProcessSprite.h"
#include "ui/EffectSprite.h"

namespace {
TablesManager* tables() { return Singleton<TablesManager>::instance(); }
MessageCommand* requests() { return Singleton<MessageCommand>::instance(); }

constexpr int kSoundPickUp = 9254;
constexpr int kSoundSheep = 9047;
constexpr int kItemBombLength = 503, kItemBombCount = 504;
constexpr int kItemSheep = 105, kItemSlide = 119, kItemLock = 118, kItemReverse = 113;
constexpr int kSkillAttraction = 1001;
// The first effect is placed at the source of the pull and the second at the caught hero.
constexpr int kArcEndEffects[2] = {650, 652};
constexpr float kSlideSecondsPerTile = 0.3f;
// Both periods count calls to PlayerSyncPacket, not time: other seats are served every 6th call
// and the server every 20th.
constexpr int kSyncSeatEvery = 6, kSyncServerEvery = 20, kSyncCounterWrap = 9999999;

bool isMoveType(int type) { return type >= 2 && type <= 5; }

// One step along a direction: 2 -x, 3 +x, 4 +y, 5 -y.
eng::Vec2 along(int direction, float d) {
    switch (direction) {
        case 2: return {-d, 0};
        case 3: return {d, 0};
        case 4: return {0, d};
        case 5: return {0, -d};
        default: return {};
    }
}

// Rounds down and returns 0 for a maximum of zero, so a unit without defence does not cause a
// division by zero.
int percentOf(int v, int max) { return max > 0 ? v * 100 / max : 0; }

// One word carries both absolute values, health in the low half and defence in the high half. They
// replace the local numbers instead of being subtracted; health 150 with a maximum of 300 sets the
// bar to 50.
void setHpAndDefence(TankSprite& unit, int word) {
    unit.nHeroBlood = wire::lowHalf(word);
    unit.nHeroDefense = wire::highHalf(word);
    unit.SetBloodProcess(percentOf(unit.nHeroBlood, unit.nHeroMaxBlood));
    unit.SetDefensProcess(percentOf(unit.nHeroDefense, unit.nHeroMaxDefense));
}
}  // namespace

// ------------------------------------------------------------------ arrival

void GamePalyLayer::InstallRoomEventSinks() {
    // The sinks capture nothing and look up the running layer on each call, so they do not hold a
    // pointer to a layer that has since been destroyed.
    EventLayer::controlEventSink = [](const wire::ControlEvent& e) {
        if (nPlayerInPlayerTag != kSceneTag) return;
        if (GamePalyLayer* layer = GetRunningGamePalyLayer()) layer->ReceiveRoomEvent(e, roomsync::Path::kDatagram);
    };
    EventLayer::seatPositionSink = [](int moveState, int seat, float x, float y) {
        if (GamePalyLayer* layer = GetRunningGamePalyLayer()) layer->SetPlayerSeatPostion(moveState, seat, {x, y});
    };
    // Only the room master's blocks report their end; every client removes them on the event.
    BlockSprite::SetDestroyReporter([](int column, int row, int seat) {
        requests()->ProcessPlayerDestoryPyItemPacket(column, row, seat);
    });
}

// Entry for both delivery paths. It only admits and queues; CheckEventProcess applies the event
// later. The result is false when the gate refuses, and then no counter, seat record or list has
// changed.
bool GamePalyLayer::ReceiveRoomEvent(const wire::ControlEvent& e, roomsync::Path path) {
    const int seat = e.word.seat;
    if (eventGate.Admit(e.word.type, seat, e.eventNumber, path, roomsync::RoomMasterSeat()) != roomsync::Verdict::kAdmit)
        return false;
    ++nRoomEventsAdmitted;
    if (path == roomsync::Path::kDatagram) ++nRoomEventsByDatagram;
    _RoomPlayerInfo& record = CBattleRoom.seats[seat];
    // The seat record mirrors the gate's number, so it must be read after Admit has handled this
    // event.
    record.nLastSequence = eventGate.LastSequence(seat);
    // Coordinates arrive in the sender's units and are scaled for this device before they are
    // queued, so the applying code uses them directly.
    const wire::ControlWord w = wire::scaledForReceiver(e.word, nScaleUIPercent);
    std::vector<int> extras(e.extra.begin(), e.extra.end());
    AddEventToList(w.type, record.nFacing, w.x, w.y, e.eventNumber, e.subValue, e.value, e.roomId, seat, 0, 0, &extras,
                   e.facing);
    return true;
}

// ------------------------------------------------------------------ applying

void GamePalyLayer::CheckEventProcess() {
    // The event is copied out so that the lock is not held while it is applied. Applying can run
    // long and may queue further events, and std::mutex must not be locked twice by one thread.
    _Event_Data_Info e;
    {
        std::lock_guard<std::mutex> hold(eventLock_);
        if (eventList_.empty()) return;
        e = eventList_.front();
    }
    ApplyRoomEvent(e);
    std::lock_guard<std::mutex> hold(eventLock_);
    // The event leaves the list only after it has been applied, which relies on it still being at
    // the front. The list is tested again because it was unlocked in between and may have been
    // emptied.
    if (!eventList_.empty()) eventList_.erase(eventList_.begin());
}

// Matches through the player id in the room record, so an empty seat gives null. Unlike
// GetHeroBySeatID it does not skip a hero already marked as removed.
TankSprite* GamePalyLayer::heroOfSeat(int seat) const {
    if (seat < 0 || seat > 7 || CBattleRoom.seats[seat].nPlayerID == 0) return nullptr;
    for (const auto& hero : vecHeroList)
        if (hero->nPlayerID == CBattleRoom.seats[seat].nPlayerID) return hero.get();
    return nullptr;
}

// Matches the hero's own seat number and ignores heroes marked as removed, so a late status event
// cannot act on one that is leaving.
TankSprite* GamePalyLayer::GetHeroBySeatID(int seat) const {
    for (const auto& hero : vecHeroList)
        if (hero->GetSeatID() == seat && !hero->bRemovedFromRoom) return hero.get();
    return nullptr;
}

TankSprite* GamePalyLayer::GetMonsterByID(int monsterId) const {
    for (const auto& monster : vecMonsterList)
        if (monster->GetMonsterID() == monsterId) return monster.get();
    return nullptr;
}

// Applies one queued event according to its type: 1 stops, 2 to 5 move, 6 to 10 shoot, and the
// named control types remove, pick up or change status. Seats outside 0 to 7 are dropped before
// they can index the room record.
void GamePalyLayer::ApplyRoomEvent(const _Event_Data_Info& event) {
    _Event_Data_Info e = event;  // the shot code keeps a pointer while it runs
    const int s = e.nSeatID;
    if (s < 0 || s > 7) return;
    _RoomPlayerInfo& seat = CBattleRoom.seats[s];
    const eng::Vec2 P(float(e.nPosX), float(e.nPosY));
    // The local hero is driven by its own input, so the events of its seat must not overwrite its
    // position or move state; an echo that arrives late would pull it back.
    const bool ownSeat = pMyHero && pMyHero->GetSeatID() == s;
    const int type = e.nType;
    if (isMoveType(type) && nGameClientCtronlType == 0) seat.nFacing = uint8_t(type);
    // A stop carries the exact resting place, which corrects the drift built up while MoveAllhero
    // stepped that hero from its direction alone.
    if (type == 1 && !ownSeat) SetPlayerPostion(seat.nPlayerID, s, P);
    if (type >= 1 && type <= 5 && !ownSeat) seat.nMoveState = uint8_t(type);
    if (type >= 6 && type <= 10) {
        SendBulletDirectBomb(seat.nPlayerID, type, e.nTargetID, P, e.nShotExtra, &e);
        if (InputLayer* hud = GetRunningInputLayer()) hud->ShowButtonStatus();
    } else if (type == wire::kCtrlDestroyed) {
        // The meaning depends on the target kind: a seat for a hero, an id for a monster, and a
        // drop index for a block, whose column and row travel in the position fields.
        const int A = e.nExtAttr[0];
        if (e.nTargetID == wire::kDestroyedHero) releaseHeroFromRoom(A);
        else if (e.nTargetID == wire::kDestroyedMonster) releaseMonsterFromRoom(A);
        else if (e.nTargetID == wire::kDestroyedBlock) releasePyItemFromRoom(e.nPosX, e.nPosY, A);
    } else if (type == wire::kCtrlPickUp) {
        applyPickUp(e, ownSeat);
    } else if (type == wire::kCtrlStateChange) {
        applyStatusEvent(e);
    }
}

void GamePalyLayer::applyPickUp(const _Event_Data_Info& e, bool ownSeat) {
    BulletSprite* item = nullptr;
    // For a dropped item nFlyDirection holds its index in the room's pick list, set by
    // dropBlockItem, and the event names the item by that index.
    for (const auto& drop : vecDropItems)
        if (drop->nFlyDirection == e.nExtAttr[1]) item = drop.get();
    // Cleared before the item test, so the local hero can ask for another item even if this one
    // has already vanished.
    if (ownSeat && pMyHero) pMyHero->bPickPending = 0;
    if (!item) return;
    if (InputLayer* hud = GetRunningInputLayer()) hud->ShowButtonStatus();
    if (item->bReleased) return;
    PlaySoundsEffect(kSoundPickUp, false);
    if (CBattleRoom.nBombMode) {
        // The seat keeps its bomb length and bomb count in its last two ints.
        _RoomPlayerInfo& seat = CBattleRoom.seats[e.nSeatID];
        TankSprite* hero = heroOfSeat(e.nSeatID);
        if (item->nItemID == kItemBombLength) {
            // The cap is applied after the increment: with a maximum of 6, a length of 5 becomes 6
            // and a length of 6 stays 6. The hero and the seat record are raised separately, so
            // the seat's value grows even if no hero is found.
            if (hero) hero->nBombLength = std::min(hero->nBombLength + 1, nMaxBombModeBombLength);
            seat.nWins = std::min(seat.nWins + 1, nMaxBombModeBombLength);
        } else if (item->nItemID == kItemBombCount) {
            if (hero) hero->nBombCount = std::min(hero->nBombCount + 1, nMaxBombModeBombCount);
            seat.nLosses = std::min(seat.nLosses + 1, nMaxBombModeBombCount);
        }
    }
    // Comes last because the item's id is still read above.
    release_sprite(item);
}

// ------------------------------------------------------------------ status events

void GamePalyLayer::applyStatusEvent(const _Event_Data_Info& e) {
    using Apply = void (GamePalyLayer::*)(TankSprite*, const _Event_Data_Info&);
    // Handlers by sub type; sub type 1 is treated apart below because its target is a monster id
    // and not a seat. A sub type missing from this table is ignored.
    static const std::map<int, Apply> bySubType = {
        {0, &GamePalyLayer::statusHeroHp},          {2, &GamePalyLayer::statusSheep},
        {3, &GamePalyLayer::statusSlide},           {4, &GamePalyLayer::statusLock},
        {5, &GamePalyLayer::statusReversed},        {6, &GamePalyLayer::statusSkillDamage},
        {7, &GamePalyLayer::statusAttraction},      {10, &GamePalyLayer::statusSkillHit},
        {12, &GamePalyLayer::doCrossBombHitEvent},  {13, &GamePalyLayer::doCrossBombRescueEvent},
        {14, &GamePalyLayer::doCrossBombDeathEvent},
    };
    const int c = e.nTargetID;
    if (e.nSubType == 1) {
        TankSprite* monster = GetMonsterByID(c);
        if (!monster) return;
        setHpAndDefence(*monster, e.nExtAttr[0]);
        // Health arrives as a final value, so zero means the monster is dead and it leaves at
        // once.
        if (monster->nHeroBlood == 0) releaseMonsterFromRoom(c);
        return;
    }
    auto it = bySubType.find(e.nSubType);
    if (it == bySubType.end()) return;
    const bool seatTarget = e.nSubType == 6 || e.nSubType == 7 || e.nSubType == 10;
    if (seatTarget && (c < 0 || c > 7)) return;
    TankSprite* hero = GetHeroBySeatID(c);
    // Handlers below 12 use the hero without testing it, so a missing hero ends the event here.
    // The cross bomb handlers, 12 to 14, are called even with a null hero and must cope with it.
    if (!hero && e.nSubType < 12) return;
    (this->*it->second)(hero, e);
}

void GamePalyLayer::statusHeroHp(TankSprite* hero, const _Event_Data_Info& e) {
    setHpAndDefence(*hero, e.nExtAttr[0]);
    // DeleteHeroAddArray is used instead of a direct release because it queues the hero when a
    // pass over the unit lists is running.
    if (hero->nHeroBlood == 0) DeleteHeroAddArray(hero);
}

void GamePalyLayer::statusSheep(TankSprite* hero, const _Event_Data_Info&) {
    // A second event while the hero is already a sheep is ignored; otherwise another sheep would
    // be stacked on the first.
    if (hero->bEffectFlags.bSheep) return;
    SheepSprite* sheep = SheepSprite::initSheepWithViews();
    if (sheep) {
        sheep->setAnchorPoint({0.5f, 0.5f});
        sheep->setPosition(hero->GetHeroCenterPostion());
        sheep->setRotationValue(hero->GetnTankRotaion());
        hero->addChild(sheep, 1);
    }
    hero->HideHeroBody();
    // The sheep goes along with the item record and may be null if it could not be created; the
    // hero's body is hidden in either case.
    hero->AddItemAttkList(tables()->GetMapItemDataInfo(kItemSheep), sheep);
    PlaySoundsEffect(kSoundSheep, false);
    hero->bEffectFlags.bSheep = 1;
}

// Slides the hero a fixed number of tiles from the place the event names. That start point is
// packed with x in the low half and y in the high half, and the direction is in the high half of
// the first extra value.
void GamePalyLayer::statusSlide(TankSprite* hero, const _Event_Data_Info& e) {
    _item_data_Info* item = tables()->GetMapItemDataInfo(kItemSlide);
    const int tiles = item ? item->nRange : 0;
    const int B = e.nExtAttr[1];
    const eng::Vec2 from(float(wire::lowHalf(B)), float(wire::highHalf(B)));
    // Running actions must stop before the hero is placed, or an older move would go on shifting
    // it away from the new start.
    hero->stopAllActions();
    hero->setPosition(from);
    // moveMyHeroSprite refuses input while this is set. The callback at the end of the sequence
    // clears it through doHeroSlideEnd.
    hero->bEffectFlags.bSliding = 1;
    hero->runAction(eng::Sequence::create(
        eng::MoveBy::create(tiles * kSlideSecondsPerTile, along(wire::highHalf(e.nExtAttr[0]), tiles * TileSize())),
        eng::CallFuncN::create([this](eng::Node* n) { doHeroSlideEnd(n); })));
    if (item) {
        hero->ShowItemEffect(item);
        hero->AddItemAttkList(item, nullptr);
    }
}

void GamePalyLayer::statusLock(TankSprite* hero, const _Event_Data_Info&) {
    if (hero->bEffectFlags.bFrozen) return;
    // Done before the item lookup, so the hero stops in place even when the record is missing.
    hero->stopAllActions();
    _item_data_Info* item = tables()->GetMapItemDataInfo(kItemLock);
    if (!item) return;
    // Two effects are made: this one belongs to the layer and stays on the ground, while the next
    // is a child of the hero and moves with it.
    if (EffectSprite* ground = EffectSprite::initEffectType(1, item->nSubEffectID, 0, true)) {
        ground->setPosition(hero->getPosition());
        addChild(ground, nMapRows - int(hero->getPosition().y / TileSize()));
    }
    EffectSprite* onHero = EffectSprite::initEffectType(1, item->nItemEffectID, 0, true);
    if (onHero) {
        onHero->setPosition(hero->GetHeroCenterPostion());
        hero->addChild(onHero, 10);
    }
    hero->AddItemAttkList(item, onHero);
}

void GamePalyLayer::statusReversed(TankSprite* hero, const _Event_Data_Info&) {
    if (hero->bEffectFlags.bReversed) return;
    _item_data_Info* item = tables()->GetMapItemDataInfo(kItemReverse);
    if (!item) return;
    EffectSprite* onHero = EffectSprite::initEffectType(1, item->nItemEffectID, 0, true);
    if (onHero) {
        const eng::Size size = hero->getContentSize();
        // Placed at the middle of the hero's top edge, in the hero's own coordinates, since the
        // effect becomes its child.
        onHero->setPosition(size.width / 2, size.height);
        hero->addChild(onHero, 0);
    }
    hero->AddItemAttkList(item, onHero);
}

void GamePalyLayer::skillDeathEffect(TankSprite* hero, const _skill_data_Info* skill) {
    if (!skill) return;
    if (EffectSprite* death = EffectSprite::initEffectType(1, skill->nHitEffectID, 0, true)) {
        death->setPosition(hero->getPosition());
        // The effect is added to the layer and not to the hero, so it outlives the hero's removal.
        // One layer lower puts it behind the hero.
        addChild(death, hero->getLocalZOrder() - 1);
    }
}

// The target seat is the one hit; the low half of the first extra value is the skill and the high
// half the attacker. Damage comes from the local skill table, and an unknown skill does none.
void GamePalyLayer::statusSkillDamage(TankSprite* hero, const _Event_Data_Info& e) {
    const int A = e.nExtAttr[0];
    const int attacker = wire::highHalf(A);
    _skill_data_Info* skill = tables()->GetMapSkillDataInfo(wire::lowHalf(A));
    hero->ReduceBlood(skill ? skill->nAttack : 0, attacker);
    if (hero->nHeroBlood < 1) skillDeathEffect(hero, skill);
    // A negative result means the hero lives on, and only then is the skill attached to it. Any
    // other result leads to the removal below.
    if (hero->CheckHeroDeadStatus(attacker, true) < 0) {
        hero->AddSkillAttkList(skill, nullptr);
        if (skill && skill->nLockFlag) hero->stopAllActions();
        if (skill) hero->ShowSkillEffect(skill);
        return;
    }
    skillDeathEffect(hero, skill);
    // Must stay last: the removal can free the hero, and the death effect above still needs its
    // position and depth.
    DeleteHeroAddArray(hero);
}

void GamePalyLayer::statusAttraction(TankSprite* hero, const _Event_Data_Info& e) {
    const int B = e.nExtAttr[1];
    const eng::Vec2 from(float(wire::lowHalf(B)), float(wire::highHalf(B)));
    const eng::Vec2 to = hero->getPosition();
    ActionProcessSprite* arc = ActionProcessSprite::initProcessType("effect_skill_attraction_arc.png", 1);
    if (arc) {
        for (const char* picture : {"effect_skill_attraction_arc_0.png", "effect_skill_attraction_arc_1.png",
                                    "effect_skill_attraction_arc_2.png"})
            arc->AddProcessFile(picture, {0, 0.5f}, {1, 0}, 1);
        // The pull is taken to run along one axis. Equal y values make it horizontal; otherwise it
        // counts as vertical and only the y distance is measured.
        const bool horizontal = from.y == to.y;
        const float distance = horizontal ? std::abs(to.x - from.x) : std::abs(to.y - from.y);
        arc->setAnchorPoint({0, 0.5f});
        arc->setPosition(from);
        // The picture points toward +x and positive angles turn clockwise, so -90 points it toward
        // +y. With the anchor at its left middle it turns about the source and reaches toward the
        // hero.
        arc->setRotation(horizontal ? (to.x >= from.x ? 0.0f : 180.0f) : (to.y >= from.y ? -90.0f : 90.0f));
        const float full = arc->getContentSize().width;
        // The arc is revealed by percentage to fit the distance: 192 units on a picture 384 wide
        // gives 50. A width of zero shows it whole.
        arc->SetProcessValue(full > 0 ? int(distance / full * 100) : 100);
        for (int end : kArcEndEffects)
            if (EffectSprite* fx = EffectSprite::initEffectType(1, end, 0, true)) {
                fx->setPosition(end == kArcEndEffects[0] ? from : to);
                addChild(fx, 100);
            }
        addChild(arc, 100);
    }
    // Set outside the picture's block, so the hero is caught even when the arc could not be
    // created.
    hero->bEffectFlags.bCaught = 1;
    hero->AddSkillAttkList(tables()->GetMapSkillDataInfo(kSkillAttraction), arc);
}

// The roles are the reverse of statusSkillDamage: the hero passed in is the attacker, and the high
// half of the first extra value is the seat that was hit. The damage is the number in the event,
// not the skill table's attack.
void GamePalyLayer::statusSkillHit(TankSprite* hero, const _Event_Data_Info& e) {
    const int A = e.nExtAttr[0];
    _skill_data_Info* skill = tables()->GetMapSkillDataInfo(wire::lowHalf(A));
    if (TankSprite* target = GetHeroBySeatID(wire::highHalf(A))) {
        target->ReduceBlood(wire::lowHalf(e.nExtAttr[1]), e.nTargetID);
        if (target->CheckHeroDeadStatus(e.nTargetID, true) >= 0) DeleteHeroAddArray(target);
    }
    if (skill) hero->ShowSkillEffect(skill);
}

// ------------------------------------------------------------------ room removals

void GamePalyLayer::releaseHeroFromRoom(int seat) {
    for (const auto& hero : vecHeroList) {
        if (hero->GetSeatID() != seat) continue;
        // A removal can be reported more than once, and this mark stops the second report from
        // releasing the hero and counting it again.
        if (hero->bRemovedFromRoom) return;
        hero->bRemovedFromRoom = 1;
        release_sprite(hero.get());
        // The loop must end here, because release_sprite may have erased the entry from the list
        // being walked and the iterator is no longer valid.
        return;
    }
}

void GamePalyLayer::releaseMonsterFromRoom(int monsterId) {
    for (const auto& monster : vecMonsterList) {
        if (monster->GetMonsterID() != monsterId) continue;
        if (monster->bRemovedFromRoom) return;
        monster->bRemovedFromRoom = 1;
        release_sprite(monster.get());
        // As with heroes, the release can erase from this list, so the walk cannot go on.
        return;
    }
}

void GamePalyLayer::releasePyItemFromRoom(int column, int row, int dropIndex) {
    BlockSprite* block = GetPostionBlock(column, row);
    if (!block) return;
    ClearBlockPyItem(column, row);
    // The block's own index is saved before the room's replaces it. A negative index in the event
    // leaves the block's own in force.
    block->nRoomDropValue = block->nDropIndex;
    if (dropIndex >= 0) block->nDropIndex = dropIndex;
    const int kind = block->nBlockKind;
    // Only these kinds leave the field; for the others the event goes no further than clearing the
    // cell. The mark keeps a repeated event from removing a block twice.
    if ((kind == 1 || kind == 4 || kind == 7) && !block->bRoomRemoved) {
        block->bRoomRemoved = 1;
        block->stopAllActions();
        // Must follow the index change above, since releaseBlock reads nDropIndex to choose the
        // item that falls out.
        release_sprite(block);
    }
}

// Takes a player's hero out along with the seat record. It still goes through release_sprite, so a
// side hero that leaves this way can be counted among its side's dead.
void GamePalyLayer::RevmoveSeatHero(int seat) {
    if (seat < 0 || seat > 7) return;
    for (auto it = vecHeroList.begin(); it != vecHeroList.end(); ++it) {
        if ((*it)->GetSeatID() != seat) continue;
        // Holds a reference across the erase below, which gives up the list's own while the hero
        // is still needed for the release.
        eng::RefPtr<TankSprite> hero = *it;
        vecHeroList.erase(it);
        CBattleRoom.seats[seat].clear();
        // Cleared before the release, so releaseSideHero does not treat it as the local hero's
        // death and does not switch the camera to another hero.
        if (hero.get() == pMyHero) pMyHero = nullptr;
        release_sprite(hero.get());
        return;
    }
}

// ------------------------------------------------------------------ the game event ring

void GamePalyLayer::processEventPacket() {
    // Takes at most one packet per call. The buffer taken from the ring belongs to this method,
    // which deletes it after parsing, so the parser must not keep a pointer to it.
    if (game_event_queue_data.count() == 0) return;
    _MessageBuffer* item = game_event_queue_data.get();
    if (!item) return;
    processParseEventPacket(item);
    delete item;
}

void GamePalyLayer::processParseEventPacket(_MessageBuffer* item) {
    // Shorter bodies are dropped before any byte is read; the limit has to cover byte 63, the last
    // one used below.
    if (!item || item->body.size() < kGameEventBytes) return;
    const auto* b = reinterpret_cast<const unsigned char*>(item->body.data());
    // Low byte first: 0x34 followed by 0x12 gives 0x1234, or 4660.
    const int id = b[56] | b[57] << 8;
    // Each byte is widened to unsigned before shifting, so a top byte of 128 or more does not
    // shift into the sign bit of an int.
    const int32_t word = int32_t(uint32_t(b[60]) | uint32_t(b[61]) << 8 | uint32_t(b[62]) << 16 | uint32_t(b[63]) << 24);
    const wire::ControlWord w = wire::unpackControlWord(word);
    if (w.seat > 7) return;
    _RoomPlayerInfo& seat = CBattleRoom.seats[w.seat];
    const eng::Vec2 P(float(w.x), float(w.y));
    if (isMoveType(w.type)) seat.nFacing = uint8_t(w.type);
    // Unlike ApplyRoomEvent, this path does not spare the local seat: its state and position are
    // overwritten as well.
    if (w.type < 6) {
        seat.nMoveState = uint8_t(w.type);
        SetPlayerPostion(seat.nPlayerID, w.seat, P);
    } else if (w.type <= 10) {
        // The shot starts from the packet's position, and the hero is then moved to the same
        // point. The move state stays as it was, so a moving hero goes on after firing.
        SendBulletBomb(seat.nPlayerID, w.type, id, P);
        SetPlayerPostion(seat.nPlayerID, w.seat, P);
    }
}

// ------------------------------------------------------------------ position datagrams

void GamePalyLayer::PlayerSyncPacket() {
    if (!pMyHero) return;
    // Wraps to 0 long before an int could overflow. Zero is a multiple of both periods, so that
    // call sends to the seats and to the server.
    nSyncCalls = nSyncCalls >= kSyncCounterWrap ? 0 : nSyncCalls + 1;
    const int own = pMyHero->GetSeatID();
    if (own < 0 || own > 7) return;
    const eng::Vec2 at = pMyHero->getPosition();
    // Packs state, seat and position into one word. The fractions of the position are dropped, so
    // receivers may be off by less than one unit.
    const int word = MessageCommand::GetPlayerPostion(CBattleRoom.seats[own].nMoveState, own, int(at.x), int(at.y));
    if (nSyncCalls % kSyncSeatEvery == 0) {
        // Sent low byte first regardless of the machine's own byte order, so every receiver can
        // rebuild the word the same way.
        const unsigned char bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
        for (int i = 0; i < 8; ++i) {
            const _RoomPlayerInfo& seat = CBattleRoom.seats[i];
            // Skips the sender, empty seats and players whose address or port is not known; those
            // get no direct datagram from here.
            if (i == own || seat.nPlayerID == 0 || seat.nPeerAddr == 0 || seat.nPeerPort == 0) continue;
            requests()->UDPProcessGamePacket(uint32_t(seat.nPeerAddr), seat.nPeerPort, bytes, 4);
        }
    }
    // Independent of the seat period above, so on call 60 both sends happen. The server gets the
    // same word together with the player and room ids.
    if (nSyncCalls % kSyncServerEvery == 0)
        requests()->UDPProcessGamePacketToServer(int(CPlayerData.nPlayerID), CBattleRoom.nRoomID, word);
}
