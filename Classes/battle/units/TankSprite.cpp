/*
 * Creates battle units from their hero record and keeps their attack, speed, blood and defence
 * within limits, passing blood and defence on to the bars as percentages. Computer units run on
 * counters: AddMonsterCd advances the slot counters by one per call, and the matching getters
 * restart a counter when they report it ready, so asking uses the readiness up. The chat bubble
 * and the side flag are child nodes of the unit, both raised by nFlagHeight.
 */
#include "battle/units/TankSprite.h"

#include <algorithm>

#include "ui/EffectSprite.h"
#include "battle/units/RoomSeats.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Platform.h"
#include "engine/physics/Physics.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"

namespace {

TablesManager* tables() { return Singleton<TablesManager>::instance(); }

// Integer percentage; a cap of 0 shows 0 %.
int percentOf(int value, int cap) { return cap == 0 ? 0 : value * 100 / cap; }

}  // namespace

TankSprite::TankSprite() : nLastFaceActionTime(int(eng::platform::now())) {}

TankSprite::~TankSprite() {
    // The map's keys are effects on which the unit holds a reference each.
    for (auto& [effect, value] : mapBombModeEffect) effect->release();
}

TankSprite* TankSprite::initHeroType(int heroId) {
    _heroInfo* rec = tables()->GetHeroInfo(heroId);
    if (!rec) return nullptr;
    std::string picture = GetGameEffectSpritePath((rec->strPicture + ".png").c_str());
    // Every hero takes its blood and defence caps from attribute record 1, whatever its id.
    _hero_attr_info* attr = tables()->GetMapHeroAttrInfo(1);
    auto* unit = new TankSprite();
    if (picture.empty() || !unit->initWithFile(picture)) {
        delete unit;
        return nullptr;
    }
    unit->autorelease();
    // The size is needed before the body is made, whose radius is half the width.
    unit->fHeroWidth = unit->getContentSize().width;
    unit->fHeroHeight = unit->getContentSize().height;
    unit->strKeyName = rec->strKeyName;
    unit->retain();  // the battle layer's reference, given back by release_sprite
    // Set before createcpSpaceObject, which copies the node's tag to the body.
    unit->setTag(BattleNodeTag::Hero);
    unit->nSpeedValue = rec->nSpeed;
    unit->nWeaponID = rec->nWeaponID;
    unit->nChaseChance = rec->nChaseChance;
    unit->nSearchRange = rec->nSearchRange;
    unit->nHeroID = heroId;
    unit->nHeroType = rec->nHeroType;
    unit->nAttackValue = rec->nAttack;
    for (int i = 0; i < 7; ++i) unit->nFigureParam[i] = rec->ColInt(14 + i);
    unit->nSpriteKind = rec->nSpriteKind;
    unit->nClothesOffsetY = rec->nClothesOffsetY;
    unit->bTankSpriteCached = rec->nSpriteKind == 0 || rec->nSpriteKind == 3;
    unit->AddBloodProcess();
    unit->AddDefensProcess();
    unit->createcpSpaceObject();
    unit->setScale(nScaleUIPercent * nScaleBombModeUIPercent);
    // Without the attribute record both caps are 0, so the setters hold the values at 0 or below
    // and the bars show 0 %.
    unit->nHeroMaxDefense = attr ? attr->nMaxDefense : 0;
    unit->nHeroMaxBlood = attr ? attr->nMaxHp : 0;
    return unit;
}

void TankSprite::createcpSpaceObject() {
    eng::PhysicsMaterial material{0.01f, 0.0f, 0.0f};
    eng::PhysicsBody* body = eng::PhysicsBody::createCircle(fHeroWidth / 2, material);
    if (!body) return;
    setPhysicsBody(body);
    body->setVelocity({0, 0});
    body->setTag(getTag());
    body->setMass(1.0f);
    // All bits set, so contacts are reported whatever category the other body has.
    body->setContactTestBitmask(0xffffffffu);
    body->setDynamic(true);
}

// A true answer also refreshes nOwnSeat; a false one leaves the last seat in it.
bool TankSprite::isRoomMaster() { return LocalPlayerIsRoomMaster(nOwnSeat); }

// The zero test keeps a unit without a player from passing as local while the local id is itself
// 0.
bool TankSprite::IsLocalHero() const { return nPlayerID != 0 && nPlayerID == CPlayerData.nPlayerID; }

// ---------------------------------------------------------------- attributes

int TankSprite::GetHeroAttackValue() {
    // Recomputed from its parts on each call: base 20 with a malus of 15 gives 5, which is raised
    // to 10.
    nAttackValue = std::clamp(nBaseAttack + nAttackBonus - nAttackMalus, 10, 430);
    return nAttackValue;
}

int TankSprite::GetHeroSpeedValue() {
    // The slow is floored before the boost is added, so a heavy slow cannot eat up a boost: base
    // 50, slow 40 and boost 20 give 30 and then 50, where one final clamp would give 30.
    int v = std::max(nBaseSpeed - nSpeedSlow, 30);
    v = std::clamp(v + nSpeedBoost, 30, 80);
    nSpeedValue = v;
    // The result runs opposite to the speed: a stored 80 returns 20 and a stored 30 returns 70.
    // Read nSpeedValue for the speed itself.
    return 100 - v;
}

int TankSprite::GetHeroBloodPercent() const { return percentOf(nHeroBlood, nHeroMaxBlood); }

void TankSprite::SetHeroBlood(int n) {
    nHeroBlood = std::min(n, nHeroMaxBlood);
    // Whole-number division cuts the fraction off: 1 of 150 shows as 0 %.
    SetBloodProcess(percentOf(nHeroBlood, nHeroMaxBlood));
}

void TankSprite::AddBlood(int n) { SetHeroBlood(nHeroBlood + n); }

void TankSprite::SetHeroDefense(int n) {
    nHeroDefense = std::min(n, nHeroMaxDefense);
    SetDefensProcess(percentOf(nHeroDefense, nHeroMaxDefense));
}

void TankSprite::AddDef(int n) { SetHeroDefense(nHeroDefense + n); }

void TankSprite::ReduceDef(int n) {
    if (nHeroDefense <= 0) return;
    // Stops at zero: 30 less 50 leaves 0.
    nHeroDefense = std::max(nHeroDefense - n, 0);
}

void TankSprite::SetBloodProcess(int percent) {
    if (!pBloodProcess) return;
    pBloodProcess->setPercentage(float(percent));
    // Reached only when the unit has its own blood bar, so the boss bar depends on that one
    // existing.
    if (pBossBlood) pBossBlood->SetBooldValue(percent);
}

void TankSprite::SetDefensProcess(int percent) {
    if (pDefensProcess) pDefensProcess->setPercentage(float(percent));
}

// ---------------------------------------------------------------- computer-unit slots

void TankSprite::AddMonsterWeaponInterval() {
    // Stops at 60, so a unit that waits longer stays ready and the equality test in
    // GetMonsterWeaponInterval still holds.
    if (nWeaponInterval < 60) ++nWeaponInterval;
}

bool TankSprite::GetMonsterWeaponInterval() {
    if (nWeaponInterval != 60) return false;
    nWeaponInterval = 0;
    return true;
}

void TankSprite::AddMonsterCd() {
    // A pending pick lapses by itself after 60 calls.
    if (bPickPending) {
        ++nPickPendingFrames;
        if (nPickPendingFrames == 60) {
            bPickPending = 0;
            nPickPendingFrames = 0;
        }
    }
    for (int i = 0; i < 5; ++i)
        if (nSkillSlotCD[i] > 0 && nSkillSlotCount[i] < nSkillSlotCD[i])
            nSkillSlotCount[i] = std::min(nSkillSlotCount[i] + 1, nSkillSlotCD[i]);
    for (int i = 0; i < 3; ++i) {
        if (nWeaponSlotCD[i] > 0 && nWeaponSlotCount[i] < nWeaponSlotCD[i]) {
            // Taken over before the counter is capped: with the counter at 40 of 50 and a base now
            // 30, the cool-down becomes 30 and min(41, 30) makes the slot ready at once. A slot
            // that is already full keeps its old cool-down until it has been used.
            nWeaponSlotCD[i] = nWeaponSlotBaseCD[i];  // a changed base cool-down applies from now
            nWeaponSlotCount[i] = std::min(nWeaponSlotCount[i] + 1, nWeaponSlotCD[i]);
        }
    }
    if (nItemSlotCount < nItemSlotCD) nItemSlotCount = std::min(nItemSlotCount + 1, nItemSlotCD);
}

// The first slot, in order, with an id and a cool-down whose counter is full: restarts it.
static int takeReadySlot(const int* ids, const int* cds, int* counts, int n) {
    for (int i = 0; i < n; ++i) {
        // Equality is enough because AddMonsterCd never counts past the cool-down. With slots 0
        // and 2 both full, the first call returns slot 0's id and the next call slot 2's.
        if (ids[i] != 0 && cds[i] != 0 && counts[i] == cds[i]) {
            counts[i] = 0;
            return ids[i];
        }
    }
    return 0;
}

// Returns 0 when no slot is ready; do not call it just to look, since a returned slot starts
// cooling down again.
int TankSprite::GetWeaponID() { return takeReadySlot(nWeaponSlotID, nWeaponSlotCD, nWeaponSlotCount, 3); }

int TankSprite::GetSkillID() { return takeReadySlot(nSkillSlotID, nSkillSlotCD, nSkillSlotCount, 5); }

bool TankSprite::GetMonsterItemCd() {
    // Unlike the weapon and skill slots, a cool-down of 0 here means ready on each call.
    if (nItemSlotCount < nItemSlotCD) return false;
    nItemSlotCount = 0;
    return true;
}

bool TankSprite::GetMonsterCd() {
    // This counter is separate from the slots; AddMonsterCd does not advance it.
    if (nMonsterCDCount < nMonsterCD) return false;
    nMonsterCDCount = 0;
    return true;
}

// ---------------------------------------------------------------- chat bubble, side flag

void TankSprite::ShowChatMessage(int talkId) {
    _game_talk* talk = tables()->GetMapGameTalkDataInfo(talkId);
    // An unknown talk id leaves a bubble that is already showing in place.
    if (!talk) return;
    if (pChatBubble) {
        // Removal with cleanup also cancels the old bubble's five-second timer, so it cannot fire
        // after the new bubble has appeared.
        pChatBubble->removeAllChildrenWithCleanup(true);
        pChatBubble->removeFromParentAndCleanup(true);
        pChatBubble = nullptr;
    }
    eng::Sprite* bubble = eng::Sprite::create("comm/chat/chat_dialog.png");
    if (!bubble) return;
    // Stands 85 above the picture's top edge, and higher still by the flag height.
    bubble->setPosition(fHeroWidth / 2, fHeroHeight + 85 + float(nFlagHeight));
    addChild(bubble, 10);
    if (eng::Label* label = eng::Label::createWithSystemFont(talk->strText, "", 17, eng::Size(120, 55),
                                                             eng::TextHAlign::Left, eng::TextVAlign::Top)) {
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(5, bubble->getContentSize().height / 2);
        label->setColor({142, 73, 53});
        bubble->addChild(label, 5);
    }
    // The action runs on the bubble, a child of this unit, and passes that bubble to
    // ShowChatMessageEnd.
    bubble->runAction(eng::Sequence::create(eng::DelayTime::create(5.0f),
                                            eng::CallFuncN::create([this](eng::Node* n) { ShowChatMessageEnd(n); })));
    pChatBubble = bubble;
}

void TankSprite::ShowChatMessageEnd(eng::Node* bubble) {
    if (!bubble) return;
    bubble->removeAllChildrenWithCleanup(true);
    bubble->removeFromParentAndCleanup(true);
    // Only the current bubble clears the pointer; the end of another one must not make the unit
    // forget it.
    if (bubble == pChatBubble) pChatBubble = nullptr;
}

void TankSprite::AddHeroColorFlag(int side) {
    if (bReleased) return;
    // Removed before the side is looked at, so a unit has at most one flag, and a side other than
    // 0, 1 or 2 ends with none.
    removeChildByTag(BattleNodeTag::ColorFlag, true);
    int effect = side == 0 ? 688 : side == 1 ? 687 : side == 2 ? 783 : 0;
    if (effect == 0) return;
    EffectSprite* flag = EffectSprite::initEffectType(2, effect, 0, false);
    if (!flag) return;
    flag->setPosition(fHeroWidth / 2, fHeroHeight / 2 - 17 + float(nFlagHeight));
    // Depth -2 puts the flag behind the unit's own picture; the tag is how the methods below find
    // it again.
    addChild(flag, -2, BattleNodeTag::ColorFlag);
}

void TankSprite::HideHeroRedFlag() {
    if (bReleased) return;
    // Hidden rather than removed, so that ShowHeroRedFlag can bring the same flag back.
    if (eng::Node* flag = getChildByTag(BattleNodeTag::ColorFlag)) flag->setVisible(false);
}

void TankSprite::ShowHeroRedFlag() {
    if (bReleased) return;
    if (eng::Node* flag = getChildByTag(BattleNodeTag::ColorFlag)) flag->setVisible(true);
}

// Call after changing nFlagHeight, as an existing flag does not follow it by itself. The formula
// must match AddHeroColorFlag: a picture height of 100 and a flag height of 20 give y = 50 - 17 +
// 20 = 53.
void TankSprite::SetHeroFlagHeight() {
    if (eng::Node* flag = getChildByTag(BattleNodeTag::ColorFlag))
        flag->setPosition(fHeroWidth / 2, fHeroHeight / 2 - 17 + float(nFlagHeight));
}

void TankSprite::setRunAction() {
    if (bReleased) return;
    // At a UI scale of 1 this is x = -32, left of the parent's origin.
    setPosition(-38 * nScaleUIPercent + 6, 0);
    setVisible(true);
}
