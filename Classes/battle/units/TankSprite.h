#pragma once
// One unit of a battle: the local hero, another player's hero, a computer hero, a monster or a
// boss. It has no per-frame logic: the battle layer creates, moves, turns and ticks it, and reads
// and writes its members directly.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "battle/units/BattleField.h"
#include "battle/units/BattleTypes.h"
#include "battle/units/NodeHandle.h"
#include "battle/units/UnitFigure.h"
#include "engine/Sprite.h"
#include "engine/widgets/ProgressTimer.h"

class EffectSprite;
struct _item_data_Info;
struct _skill_data_Info;

// One running item effect on a unit; the status step fills in its rules.
struct _item_attack_data_info {
    FieldHandle<eng::Node> pSource;  // the decoy, sheep or thrown object of the effect
    int nItemID = 0;
    int nKind = 0;
    int nDuration = 0;    // 1/100 s
    int nFrameCount = 0;  // frames run so far
    int nShotShield = 0, nAttackBonus = 0, nAttackMalus = 0, nSpeedSlow = 0, nSpeedBoost = 0, nLockFlag = 0;
};

// One running skill effect on a unit; the status step fills in its rules.
struct _skill_attack_data_info {
    FieldHandle<eng::Node> pSource;  // rope bar, orbiting shot or companion of the effect
    int nSkillID = 0;
    int nKind = 0;
    int nDuration = 0;    // 1/100 s
    int nFrameCount = 0;  // frames run so far
    int nValue = 0;       // the caster's facing, for area drops
    int nDropCount = 0, nDropIndex = 0;
    int nDamage = 0;      // hp a second of the skeleton effect
    int nLockFlag = 0, nFollowFlag = 0;
    int nPosX = 0, nPosY = 0;  // centre of the area drops
    int nDropOffset[50] = {};
    bool bEndNext = false;  // the effect asked to end on its next step
};

// Status flags of running item and skill effects.
struct _hero_effect_flags {
    uint8_t bNoFire = 0, bPulled = 0, bSkill29 = 0, bSkill29Back = 0, bSkill30 = 0, bSkill30Full = 0,
            bSkill32 = 0, bSkill34 = 0, bSkill35 = 0, bHasCompanion = 0, bCompanionLost = 0, bPowerUp = 0,
            bFlyBombMode = 0, bDecoy = 0, bSheep = 0, bInvisible = 0, bReversed = 0, bScaled = 0, bItem38 = 0,
            bFlagHidden = 0, bStealth = 0, bStealthCancel = 0, bRandObject = 0, bFrozen = 0, bUnlock = 0,
            bSliding = 0, bCaught = 0;
};

class TankSprite : public figure::FigureSprite, public HandleTarget {
public:
    // The new unit with one extra reference for its caller, or null without a hero record or
    // base picture.
    static TankSprite* initHeroType(int heroId);
    ~TankSprite() override;
    void update(float) override {}
    bool init() override { return eng::Sprite::init(); }
    virtual void setSpritePosition(const eng::Vec2&) {}

    // --- identity ---
    bool isRoomMaster();
    // The unit the local player steers; monsters and empty seats carry no player id.
    bool IsLocalHero() const;
    void SetHeroColor(int c) { nHeroColor = c; }
    int GetHeroColor() const { return nHeroColor; }
    void SetSeatID(int s) { nSeatID = s; }
    int GetSeatID() const { return nSeatID; }
    void SetMonsterID(int id) { nMonsterID = id; }
    int GetMonsterID() const { return nMonsterID; }
    int GetHeroID() const { return nHeroID; }
    int GetHeroType() const { return nHeroType; }
    void SetHeroType(int) {}  // the kind comes only from the hero record
    void SetActionValue(bool b) { bActionValue = b; }
    bool GetActionValue() const { return bActionValue; }
    void SetWillAction(bool b) { bWillAction = b; }
    bool GetWillAction() const { return bWillAction; }
    void SetTankSpriteCached(bool b) { bTankSpriteCached = b; }
    bool GetHeroLocked() const { return bHeroLocked; }
    void ClearHeroLocked() { bHeroLocked = 0; }
    int GetOpacityValue() const { return nOpacityValue; }
    bool GetDeleteBodyData() const { return bDeleteBodyData; }
    void SetLastShowFaceActionTime(int seconds) { nLastFaceActionTime = seconds; }
    // The battle layer does the moving and the body; these keep the old call sites.
    void GetHeroMoveSpeed() {}
    void deletecpBody() {}
    void deletecpBodyData() {}
    void resetBody() {}
    void HeroMoveStop() {}

    // --- attributes ---
    int GetHeroAttackValue();
    // Stores the speed figure (30..80) in nSpeedValue and returns 100 minus it: the time per tile,
    // smaller is faster.
    int GetHeroSpeedValue();
    int GetHeroBloodPercent() const;
    int GetHeroBlood() const { return nHeroBlood; }
    void SetHeroBlood(int n);
    void AddBlood(int n);
    void SetHeroDefense(int n);
    void AddDef(int n);
    void ReduceDef(int n);
    void SetBloodProcess(int percent);
    void SetDefensProcess(int percent);
    void SetBossBloodProcess(BossBloodBar* bar) { pBossBlood = bar; }  // null unlinks

    // --- computer-unit slots, ticked once a frame ---
    void AddMonsterWeaponInterval();
    bool GetMonsterWeaponInterval();
    void AddMonsterCd();
    int GetWeaponID();
    int GetSkillID();
    bool GetMonsterItemCd();
    bool GetMonsterCd();
    void ClearMonsterCd() { nMonsterCDCount = 0; }

    // --- chat bubble, side flag ---
    void ShowChatMessage(int talkId);
    void ShowChatMessageEnd(eng::Node* bubble);
    void AddHeroColorFlag(int side);
    void HideHeroRedFlag();
    void ShowHeroRedFlag();
    void SetHeroFlagHeight();
    void createcpSpaceObject();
    void setRunAction();

    // --- figure and facing ---
    void ShowTankRotation(int facing) override;
    void ShowTankRotationNoCached(int facing);
    void ShowTankRotationCached(int facing);
    void SetTankRotation(int facing) override;
    void DoBodyAnimationAction(int facing);
    void doFootAction(int facing) override;
    void DoTankFootAction() { doFootAction(nTankRotaion); }
    void doFootActionNoCached(int facing);
    void doFootActionCached(int) {}
    void stopFootAction() override;
    void doWeaponAction(int facing);
    void doWeaponActionNoCached(int facing);
    void doWeaponActionCached(int facing);
    void doBodyAction(float t);
    void stopBodyAction() override;
    void bobEnded(figure::Part part) override;
    void doAttckAction();
    void ShowHeroFaceAction() {}
    void doBodyActionEnd(void*);
    void doFaceActionEnd(void*);
    void doheroKuziActionEnd(void*);
    void doheroHeadActionEnd(void*);
    void doheroWeaponActionEnd(void*);
    void doFootActionEnd(void*);

    // --- bars ---
    int AddBloodProcess();
    int AddDefensProcess();
    void AddBloodProcessBk();
    void HideHeroBlood();
    void ShowHeroBlood();

    // --- clothes, visibility, colour ---
    void AddClothesEffect(int left, int right, int up, int down);
    void SetClothesEffectPostion();
    void SetOpacityClothesEffect(int opacity);
    void HideHeroBody();
    void ShowHeroBody();
    void SetHeroOpacity(int opacity);
    void setBlackColor();
    void setOrgColor();

    // --- attached effects ---
    void ShowEffect(int effect, int, int tag);
    void RemoveShowEffect();
    void Showffect(int effect, int direction);
    void ShowSkillEffect(_skill_data_Info* skill);
    void ShowSkillPrevEffect(_skill_data_Info* skill);
    void ShowSkillEffectToMe(_skill_data_Info* skill);
    void ShowItemEffect(_item_data_Info* item);
    void ShowItemEffectToMe(_item_data_Info* item);
    void ShowItemPrevEffect(_item_data_Info*) {}
    void ShowEffectBody(int, int, int) {}
    void RemoveShowEffectBody() {}
    void ClearHeartEffectData() {}
    void AddBombModeEffect(EffectSprite* e);
    void RemoveBombModeEffect();

    eng::Vec2 GetHeroCenterPostion() const;

    // --- damage, death and status timers ---
    void ReduceBlood(int damage);
    void ReduceBlood(int damage, int attackerSeat);
    int CheckHeroDeadStatus(int killerSeat, bool flag);
    void CheckHeroStatus();
    // false when the unit was queued for removal and the step stopped.
    bool CheckHeroItemStatus();
    bool CheckHeroSkillStatus();
    void AddItemAttkList(_item_data_Info* item, eng::Node* source);
    void AddSkillAttkList(_skill_data_Info* skill, eng::Node* source);
    void AddSkillAttkList(_skill_data_Info* skill, eng::Node* source, int value, _Event_Data_Info* event,
                          const eng::Vec2& position);
    void ClearHeroStatus();
    void ClearItemData() { listItemAttk.clear(); }
    void ClearSkillData();
    void ClearEffectData() { ClearSkillData(), ClearItemData(); }

    // --- members the battle layer reads and writes (the figure's own are in FigureSprite) ---
    // What the unit pass reads every frame (bob, slot ticks, speed and attack figures) comes
    // first and together, from a line's start: with hundreds of units a frame pays per cache
    // line a unit touches.
    alignas(64) uint8_t bReleased = 0;
    uint8_t bMonsterActive = 0;
    uint8_t bPickPending = 0;
    int nPickPendingFrames = 0;
    int nWeaponInterval = 60;  // frames since a computer unit last fired, 0..60
    int nFlagHeight = 0;       // 70 in flying-bomb form
    int nLastFaceActionTime = 0;
    eng::ProgressTimer* pBloodProcess = nullptr;
    eng::ProgressTimer* pDefensProcess = nullptr;
    eng::Sprite* pChatBubble = nullptr;
    int nSkillSlotCD[5] = {}, nSkillSlotCount[5] = {};
    int nWeaponSlotCD[3] = {};
    int nWeaponSlotBaseCD[3] = {};
    int nWeaponSlotCount[3] = {};
    int nItemSlotCD = 0, nItemSlotCount = 0;
    int nAttackValue = 0;
    int nBaseAttack = 0;
    int nAttackBonus = 0, nAttackMalus = 0;
    int nSpeedSlow = 0, nSpeedBoost = 0;
    int nSpeedValue = 0;  // speed figure; GetHeroSpeedValue turns it into time per tile
    int nBaseSpeed = 0;
    int nFigureParam[7] = {};  // [1] walk frames, [2] animated weapon, [6] centre the parts (read by bob ends)
    NodeHandle<BossBloodBar> pBossBlood;  // the HUD's boss bar; not owned
    uint8_t bDeleteBodyData = 1;
    bool bActionValue = false;
    std::list<_skill_attack_data_info> listSkillAttk;
    std::list<_item_attack_data_info> listItemAttk;
    int nHeroType = 0;   // 0 hero, 1 monster, 2 and above a boss kind
    int nHeroColor = 0;  // side: 0 and 1 players, 2 monsters
    int nMonsterID = 0;
    bool bWillAction = false;
    std::map<EffectSprite*, int> mapBombModeEffect;
    int nTrapEffectID = 0;
    int nLastAttackerSeat = -1;
    _Event_Data_Info* pPendingSkillEvent = nullptr;  // the last cast's event: pKeptSkillEvent or null
    // A copy of the last cast's control event, which is freed once applied; stages that start
    // later (the rising effects) read its extras from here.
    std::shared_ptr<_Event_Data_Info> pKeptSkillEvent;
    _element_data pathStack[100] = {};
    int nPathTop = -1;
    eng::Vec2 ptPendingSkill;
    uint8_t bPathFound = 0;
    _skill_data_Info* pPendingSkill = nullptr;
    uint8_t bSpecialShot = 0, bSpecialShotIsSkill = 0;
    uint64_t nPlayerID = 0;
    int nShowRotation = 0;                  // the facing the figure was last drawn for
    int nSeatNo = 0;
    int nHeroID = 0;
    int nHeroBlood = 500;
    int nHeroMaxBlood = 500;
    int nHeroMaxDefense = 0;
    int bRemovedFromRoom = 0;
    int nOpacityValue = 255;
    int nSeatID = 0;
    NodeHandle<TankSprite> pPossessor;  // the hero possessing this monster
    uint8_t bBombTrapped = 0;
    uint8_t bHeroLocked = 0;
    _hero_effect_flags bEffectFlags;
    int nHeroDefense = 0;
    NodeHandle<TankSprite> pCompanion;  // takes this unit's damage while its hp > 0
    int nClothesOffsetY = 0;
    uint8_t bExpandShotHit = 0;
    uint8_t bHidingCentred = 0;
    uint8_t bShotShield = 0;
    int nBulletTimePercent = 0;
    int nAttackDelta = 0;
    int nWeaponFlyTimeBase = 0;
    int nSearchRange = 0;
    int nChaseChance = 0;
    int nMonsterCD = 60, nMonsterCDCount = 0;
    eng::Sprite* pSkeletonSprite = nullptr;
    uint8_t bHidingInBlock = 0;
    uint8_t bBombOut = 0;
    int nWeaponID = 0;
    int nItemChance = 0;
    int nMonsterValue16 = 0;
    int arrMonsterItem[3][2] = {};
    int nSkillSlotID[5] = {};
    int nWeaponSlotID[3] = {};
    int nMonsterValue17 = 0;
    int nWeaponAttack = 0, nWeaponRange = 0, nWeaponFlyTime = 0, nOrgSpeed = 0;
    bool bTankSpriteCached = false;
    uint8_t bMoveStatus = 0;
    int nFireRecover = 20;
    bool bBodyHidden = false;
    int nOwnSeat = 0;
    uint8_t bShotProof = 0;
    int nBombLength = 1, nBombsPlaced = 0, nBombCount = 1;

protected:
    TankSprite();

private:
    eng::Vec2 placeRuleFor(const eng::Sprite* part, float width) const;
    void placeBack(eng::Sprite* part, float width);
    eng::ProgressTimer* makeBar(const char* picture, int depth, float percent);
    void addSkillPicture(_skill_data_Info* skill, int effect, int height);
    void showFaceForStatus(eng::Sprite* face);
    figure::BuildStyle buildStyle();
    void showParts(int facing, bool fromFrameCache);
    void setBarsVisible(bool visible);
};
