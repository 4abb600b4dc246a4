#pragma once
// The battlefield: the running scene's child with tag 1. It holds the map, every battle object,
// the physics boundary and the per-frame battle logic; the other layers of the battle scene are
// found by their tags (0 packet pump, 2 HUD, 65 tutorial).
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "battle/BattleEvent.h"
#include "battle/RoomSync.h"
#include "battle/units/BattleField.h"
#include "battle/units/BattleTypes.h"
#include "battle/units/BlockAttackBullet.h"
#include "net/MessageQueue.h"
#include "ui/EffectLoad.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace eng {
class Label;
class ParticleSystem;
struct PhysicsContact;
class PhysicsWorld;
class Sprite;
class Touch;
}  // namespace eng
class ActionProcessSprite;
class BlockSprite;
class BulletSprite;
class EffectSprite;
class InputLayer;
namespace com::vurmelox::protocol::game {
class ProtocolMonsterCtrlEvent_2500;
class ProtocolMonsterCtrlEventAck_2501;
}
class SkillBulletSprite;
class TankSprite;
struct _item_data_Info;
struct ItemThrowRow;
struct _MessageBuffer;
struct _monster_data_Info;
struct _skill_data_Info;

// A list of battle objects that keeps each one alive while it is listed.
template <class T>
using NodeVector = std::vector<eng::RefPtr<T>>;

using GridCell = std::pair<int, int>;  // (column, row)

class GamePalyLayer : public eng::Layer, public BattleField {
public:
    using BattleField::kSceneTag;
    static constexpr int kGuideTag = 65;

    // --- scene ---
    static eng::Scene* scene();
    // The battle scene around a layer made elsewhere (a kind of layer of its own).
    static eng::Scene* scene(GamePalyLayer* layer);
    static GamePalyLayer* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    // The tutorial overlay lives above the battle; its floor installs how it is made.
    static std::function<eng::Layer*()>& GuideLayerFactory();

    // Tile edge T = 76 x the UI scale.
    static float TileSize();
    // The mapBlockSprites key of a cell: row in the upper 16 bits, column in the lower.
    static int CellKey(int column, int row) { return row * 65536 + (column & 0xFFFF); }

    // --- set-up, loading and frame loop ---
    bool GetGameOverStatus() const override { return bGameOver; }
    bool BattleFinished() const override;
    void QueueRemoval(TankSprite* unit) override;
    int RoomMasterSeat() const override { return nRoomMasterSeatID; }
    int Random() override;
    int MapCols() const override { return nMapCols; }
    int MapRows() const override { return nMapRows; }
    bool ReadBullet(eng::Node* node, BulletFacts& out) override;
    bool ReadBlockShot(eng::Node* node, BlockShotFacts& out) override;
    void ShowMyHeroFigure(int attribute, int value) override;
    void ShowItemButtonStatus() override;
    void SetItemButtonIcon(int slot, int itemId) override;
    void RequestLoadingScreen(int screen) override;
    bool LoadingScreenRequested() const override { return bScreenRequested; }
    void SetGameOverStatus(bool over) { bGameOver = over; }
    void SetGamePlayerStart() { bGamePlayerStart = true; }
    void SetStartPlayGame() { bStartPlayGame = true; }
    void StartPlayGameEnd(eng::Node*) { bStartPlayGame = true; }
    bool PlayerStartGame() const { return bStartPlayGame; }
    void SetGameExit() { bGameExit = true; }
    TankSprite* GetMyHero() const override { return pMyHero; }
    int GetMyHeroSeatID() const;
    eng::Vec2 GetMyHeroPostion() const;
    int GetHeroDriection() const;
    bool GetHeroMoveAction() const;
    bool GetHeroStatus() const;
    int GetColor() const override { return nColor; }
    void SetColor(int side) { nColor = side; }
    int GetColorFlag() const override { return nColor != 0 ? 1 : 0; }
    void SetColorFlag(int side) { nColor = side; }
    void StartPlayGame();
    void ShowMonsterDeadInfo();
    void CpSapceStepRun();
    void StopHeroSprite();
    int GetAwardID() const { return nAwardID; }
    void addGameCenter() {}
    void postStepRemove() {}
    void addPhysicsItem() {}
    void addBlock() {}
    void addBomb() {}
    void addWall() {}
    void ShowRadar();
    int GetLoadEffectID(int n);
    int LoadEffectID(int n);
    void LoadEffectIDEnd(eng::Node*) { bEffectLoaded = true; }
    void LoadGameResourceEnd(eng::Node*);
    void menuCloseCallback(eng::Node*);
    void ShowLoadingDesc();
    void updateStart(float dt);
    void GameRunning();
    void GameRunningUpdate();
    void initPhysics();
    bool cpBeginContact(eng::PhysicsContact& contact);
    bool cpPreSolveFunc(eng::PhysicsContact& contact);
    void cpSeparateFunc(eng::PhysicsContact& contact);

    // --- tile grid, map file and positions ---
    void LoadGamePicFileAndCreateMap(int mapId);
    // Reads grid text into the grid; false (grid left empty) when the text is refused.
    bool LoadMapGridText(const std::string& text);
    void SetMapItemInfo(int column, int row, int obstacleId);
    void CreateBackground();
    void addPhysicsItemInPostion(int obstacleId, int column, int row);
    eng::Vec2 GetMapXYPosition(int column, int row) const;
    eng::Vec2 GetPostionGridPostion(const eng::Vec2& point) const;
    float GetpostionDistance(const eng::Vec2& a, const eng::Vec2& b) const;
    BlockSprite* GetPostionBlock(int column, int row) const;
    void RemovePyitemMapData(int column, int row);
    void InitHeroPostion();
    BlockSprite* GetPostionBlock1(int column, int row) const;
    void ClearBlockPyItem(int column, int row);
    void ShowMapData() const;
    int BluePostion2RedPostion(int index) const;
    int RedPostion2BluePostion(int index) const { return BluePostion2RedPostion(index); }
    // The four bytes of a grid cell; null outside the grid.
    const uint8_t* GridCellBytes(int column, int row) const;

    // --- hero creation, preload list and drop items ---
    int addMyHeroSpriteSingle();
    void addMyHeroSprite();
    eng::Vec2 GetBoxPostion(int column, int row) const;
    void LoadGameResourceDataFile();
    void LoadGameResourceProcess();
    void InitGamePickItemData(int dropTableId);
    void LoadGameResource();

    // --- movement, camera and depth order ---
    void moveMyHeroSprite(const eng::Vec2& direction);
    void MoveAllhero();
    bool CheckHeroCanMove(TankSprite* hero);
    void SetMyheroMoveStatus(bool moving);
    bool GetMyheroMoveStatus() const;
    void SetPlayerPostion(uint64_t playerId, int seat, const eng::Vec2& position);
    void SetPlayerSeatPostion(int moveState, int seat, const eng::Vec2& position);
    void ScreenMove();
    void MoveIronquilInScreen(TankSprite* unit);
    void SetHeroZOder();
    void SetMonsterZOder();
    void SetThrowItemZorder();
    int GetZOrderValue(const eng::Vec2& position) const;
    int GetZOrderByDirectValue(const eng::Vec2& position, int direction) const;
    void UpdateHeroData();
    void setMyheroHideGrass();
    void DoFirstPerson();
    TankSprite* GetThirdHero() const { return pThirdHero; }
    void doHeroSlideEnd(eng::Node* unit);
    int SetPVPPlayerStop(TankSprite*) { return 0; }
    void doScreenShake() {}
    void doScreenShakeEnd();
    bool TouchBegan(eng::Touch*) { return true; }
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch*);
    eng::Vec2 moveMyheroToStop(int elapsedMicroseconds, int moveState);
    void moveMyheroToStopEnd(eng::Node*);
    void HeroMoveActionEnd(eng::Node* unit);
    // Pixels a unit of that speed figure moves per frame.
    static float StepLength(int speedValue);

    // --- the one way a battle object leaves the field ---
    void release_sprite(eng::Node* node);

    // --- filled by later battle work: declared here, empty for now ---
    // Modes, results and reports.
    void CheckGameFinshed();
    void CheckPVPGameFinshed();
    void CheckPVEGameFinshed() {}
    void CheckPVELilianGameFinshed() {}
    void CheckPPVEGameFinshed() {}
    void ShowNetGameReport();
    void ShowBattlefieldReport();
    bool isRoomMaster() override;
    void SetRoomMasterSeatID();
    void ShowPlayerTalkMessage(int seat, int roomId, int talkId);
    // Control events and room synchronisation.
    void AddEventToList(int type, int facing, int x, int y, int sequence, int small1, int fireLow,
                        int fireHigh, int seat, int, int, std::vector<int>* extras, int small2);
    // A control event from the stream echo or a datagram: queued when the gate admits it (each
    // seat's events once and in sequence, outcome events from the room master only).
    bool ReceiveRoomEvent(const wire::ControlEvent& event, roomsync::Path path);
    int nRoomEventsAdmitted = 0;    // this battle's admitted events,
    int nRoomEventsByDatagram = 0;  // of them the ones a datagram brought first
    int nMonsterStepsApplied = 0;   // this battle's monster steps applied from the server's relay
    // Applies the first queued event and removes it: one per room frame.
    void CheckEventProcess();
    void ApplyRoomEvent(const _Event_Data_Info& event);
    // The transport's datagram sinks and the blocks' destroy report lead here.
    static void InstallRoomEventSinks();
    TankSprite* GetHeroBySeatID(int seat) const;
    TankSprite* GetMonsterByID(int monsterId) const;
    void GamePVPMonsterAction();
    void GameMonsterStepSyncAction(const com::vurmelox::protocol::game::ProtocolMonsterCtrlEventAck_2501& answer);
    void ShowStepMonsterData(int monsterIndex, int doorIndex);
    void processEventPacket();
    void processParseEventPacket(_MessageBuffer* item);
    void PlayerSyncPacket();
    void SetStepComputerActionFlag() { bStepComputerAction = true; }
    int PendingEventCount();
    // Every event handed over so far, oldest first; the list is left empty.
    std::vector<_Event_Data_Info> TakeEvents();
    void GamePVPComputerMoveing(TankSprite* unit, com::vurmelox::protocol::game::ProtocolMonsterCtrlEvent_2500* message,
                                int& count);
    void PVPComputerMonsterMoveing(TankSprite* monster,
                                   com::vurmelox::protocol::game::ProtocolMonsterCtrlEvent_2500* message, int& count);
    void ComputerMonsterAddMoveEvent(int type, int id, int b8, int tiles, int speed, const eng::Vec2& position, int,
                                     int, const eng::Vec2&, int direction,
                                     com::vurmelox::protocol::game::ProtocolMonsterCtrlEvent_2500* message, int& count);
    void PVPMonsterSendBulletBomb(TankSprite* monster, int high, int low,
                                  com::vurmelox::protocol::game::ProtocolMonsterCtrlEvent_2500* message, int& count);
    void PVPMonsterSendBulletItem(TankSprite* monster, int high, int low, int slot,
                                  com::vurmelox::protocol::game::ProtocolMonsterCtrlEvent_2500* message, int& count);
    void PVPMonsterSendBulletSkill(TankSprite* monster, int high, int low, int slot,
                                   com::vurmelox::protocol::game::ProtocolMonsterCtrlEvent_2500* message, int& count);
    void PVPMonsterActionSetEvent(int, int) {}
    // The monsters' own decisions, filled by the monster work: whether a monster may act, how it
    // attacks (0 not, 1 weapon, 2 weapon, item or skill), its nearest hero, its path and wandering.
    virtual bool MonsterCanMove(TankSprite* unit);
    virtual int CheckMonsterSendBomb(TankSprite* unit, bool flag);
    virtual TankSprite* GetNearestHero(TankSprite* unit);
    // With the room flag the walk goes out as a move event of the message instead of being run.
    virtual void ComputerMonsterFindPath(TankSprite* unit, bool room, TankSprite* target,
                                         com::vurmelox::protocol::game::ProtocolMonsterCtrlEvent_2500* message,
                                         int& count);
    virtual void ComputerMonsterRandMove(TankSprite* unit, bool room,
                                         com::vurmelox::protocol::game::ProtocolMonsterCtrlEvent_2500* message,
                                         int& count);
    // The cross bomb's status events (sub-types 12 to 14) for the hero of a seat; null does nothing.
    virtual void doCrossBombHitEvent(TankSprite* hero, const _Event_Data_Info& event);
    virtual void doCrossBombRescueEvent(TankSprite* hero, const _Event_Data_Info& event);
    virtual void doCrossBombDeathEvent(TankSprite* hero, const _Event_Data_Info& event);
    // Removal.
    void DeleteHeroAddArray(eng::Node* node);
    // Units queued during a pass over a unit list leave after the pass.
    void FlushRemovalQueue();
    void releaseHeroFromRoom(int seat);
    void releaseMonsterFromRoom(int monsterId);
    void releasePyItemFromRoom(int column, int row, int dropIndex);
    void RevmoveSeatHero(int seat);
    void DoHeroHideAction(TankSprite* unit);
    void DeleteHeroFromArray() {}
    void DeleteMonsterFromArray() {}
    void DeletePyItemFromArray() {}
    void removeRandHeroObject(TankSprite* copy) override;
    // Active blocks and bomb mode.
    void CheckBlockAction();
    const GridCell* GetPowerTower(int index) const;
    void doMonsterClecTowerEnd(eng::Node* node);
    void doMonsterPutWeaponShootPut(eng::Node* charge);
    void doMonsterPutWeaponShootLockPut(eng::Node* charge);
    // Bomb mode: a hero drops a cross bomb on its cell; at the fuse's end, or when flames reach
    // it, it explodes into four arms that grow cell by cell up to the bomb's length.
    static constexpr int kCrossBombItem = 500, kCrossFlameItem = 501;
    void SendCorssBomb(TankSprite* hero, const eng::Vec2& position);
    void SendCorssBombEnd(eng::Node* bomb) override;
    void SendCorssBombEndEnd(eng::Node* node) { release_sprite(node); }
    // The flame spread, every running frame, last.
    void UpdateCrossBombExplosion();
    void blockCrossBombDelay(BlockSprite* block);
    void blockCrossBombDelayEnd(eng::Node* block);
    bool FindCcrossBombSamePostion(int column, int row) const;
    bool FindCcrossBombAtSamePostion(const eng::Vec2& point) const;
    bool FindCcrossBombSamePostionAtHero(uint64_t playerId) const;
    void ShowCorssBombEffect(eng::Node* unit);
    void SendCorssBombDeleteHero(eng::Node* unit);
    void SendCorssBombShow(eng::Node* node);
    void UpdateCrossBombExplosionAction(SkillBulletSprite*, ActionProcessSprite*, int) {}
    void RemoveAllBombCross();
    void dropMyHeroSpriteBomb();
    // Weapons, items and skills.
    void SendBulletBomb(uint64_t playerId, int kind, int id, const eng::Vec2& position);
    void SendBulletDirectBomb(uint64_t playerId, int kind, int id, const eng::Vec2& position, int direction,
                              _Event_Data_Info* event);
    // Both entries: local is true for this device's own buttons (aimed by the hero's facing).
    void fireEntry(uint64_t playerId, int kind, int id, const eng::Vec2& position, int direction,
                   _Event_Data_Info* event, bool local);
    void SendFlyBomb(TankSprite* hero, const eng::Vec2& where);
    void AddBulletThrowArray(BulletSprite* bullet);
    void AddItemThrowArray(SkillBulletSprite* shot);
    void bulletCleanup() {}
    bool GetWeaponCanUse(uint64_t playerId);
    bool GetSkillCanUse(uint64_t playerId);
    bool GetSkillExtCanUse(uint64_t playerId);
    void ClearWeaponCanUse(uint64_t playerId);
    void ClearSkillCanUse(uint64_t playerId);
    void ClearSkillExtCanUse(uint64_t playerId);
    int GetMyWeaponCdPercent();
    int GetMySkillCdPercent();
    int GetMySkillExtCdPercent();
    void CheckButtonCdValue();
    void RecoverHeroCD(uint64_t playerId) override;
    void ShowGameEffect(int effectId, const eng::Vec2& position, int, int z) override;
    void ShowParticleExple(int weaponId, const eng::Vec2& position) override;
    void ShowAttackParticleExple(int weaponId, const eng::Vec2& position) override;
    void doWeaponShootEnd(eng::Node* shot) { release_sprite(shot); }
    // A placed weapon's charge turns into its blast.
    void doWeaponShootPut(eng::Node* placeholder);
    void placeWeapon(TankSprite* hero, int weaponId, int facing, int direction, const eng::Vec2& position, bool local);
    int EffectMapFind(int key);
    bool GetHeroShootingStatus() { return false; }
    void EffectOverEnd(eng::Node*) {}
    void InitBulletArray() {}
    void doSkillShootEnd(eng::Node* shot) { release_sprite(shot); }
    void doSkillAttackExpandShootEnd(eng::Node* shot) { release_sprite(shot); }
    void BulletItemDelayEnd(eng::Node*) {}
    void BulletItemDelayEndEnd(eng::Node*) {}
    void DoItemShootBegin(eng::Node* node);
    void DoItemShootBeginEnd(eng::Node* node);
    void DoItemCrossShootEnd(eng::Node* node);
    void doWeaponShootSend(eng::Node* node);
    void doWeaponFaceShootSend(eng::Node* node);
    void doSkillExpandShootEnd(eng::Node* node);
    void doSkillRotateShootEnd(eng::Node* node);
    void doStepShowShootEnd(eng::Node* node);
    void doWeaponShootSoulAppend(eng::Node* node);
    void doWeaponShootSoulAppendEnd(eng::Node* node);
    void doSendEffectWeaponShootEnd(eng::Node* node);
    void doSendEffectWeaponShootAddEffectToHero(eng::Node* node);
    void doItemAttackBegin(eng::Node* node);
    void doSkillAttackBegin(eng::Node* node);
    void doDropShowEffect(eng::Node*) {}
    // Every shot the battle makes comes from these and goes on its kind's list (vecFieldShots,
    // vecBulletList, vecBlockShots): the layer holds it until release_sprite, or the battle's end,
    // gives back its factory's reference. Null without the picture (or the weapon record).
    SkillBulletSprite* MakeShot(const std::string& picture, int direction, int shape);
    BulletSprite* MakeWeaponShot(int weaponId, int direction);
    BlockAttackBullet* MakeBlockShot(const std::string& picture, int direction);
    // A skill or item shot the units took off the field leaves the lists.
    void ShotRemoved(eng::Node* shot) override;
    // An item's shot of tag 17 at a point on the layer: its picture with the body of `bodyShape`,
    // the owner, the item's id and block damage, the contact shape type and pass mode 1.
    SkillBulletSprite* ItemBombShot(_item_data_Info& item, int bodyShape, TankSprite* owner, int z, int shapeType,
                                    const eng::Vec2& at);
    // A bomb lying for its owner (a flying or a cross bomb): static, of the owner's side, hitting
    // blocks, turned on a PVP field of the other side, with the item's effect; origin the owner's.
    SkillBulletSprite* LayItemBomb(_item_data_Info& item, int bodyShape, TankSprite* owner, int z, const eng::Vec2& at);
    // Stage helpers: the flying item id, a shot's row depth and the shots the stages make.
    static constexpr int kFlyBombItem = 400;
    int RowsDepth(float y) const;
    SkillBulletSprite* itemBurst(SkillBulletSprite& bomb, _item_data_Info& item);
    SkillBulletSprite* attackBurst(SkillBulletSprite& shot, const std::string& picture);
    SkillBulletSprite* skillProjectile(SkillBulletSprite& carrier, _skill_data_Info& skill, int z);
    void skillCircle(eng::Node* node, bool expanding);
    void bombBurst(eng::Node* node, bool thrown);
    void attackBurstStage(SkillBulletSprite* shot, const std::string* picture, int depth, float seconds);
    // The hit effect or follow-up burst a skill or item shot leaves when it is removed.
    void shotRemovalFollowUp(SkillBulletSprite& shot);
    SkillBulletSprite* parkedFollowUp(SkillBulletSprite& shot, const std::string& picture, int shape, float delay,
                                      void (GamePalyLayer::*begin)(eng::Node*));
    void doWeaponShootEndCleanup(eng::Node*) {}
    void BulletSendEndFunc(eng::Node*) {}
    void BulletSendRotateEndFunc(eng::Node*) {}
    virtual void MonsterSendBulletItem(TankSprite* unit, int kind, int itemId, _Event_Data_Info* event);
    void ItemRelease(int, int, uint64_t) {}
    void ShowGameItem(eng::Node*) {}
    int GetShowItemData(int) { return 0; }
    void SkillRelease(int, int, uint64_t) {}
    void AddSkillAttkList(_skill_data_Info*, eng::Node*) {}
    virtual void UseItemWeapon(TankSprite* user, int kind, int itemId, _Event_Data_Info* event, const eng::Vec2& at);
    virtual void MonsterUseItem(TankSprite* unit, int kind, int itemId, const eng::Vec2& position);
    // The item shots by how they are made.
    void throwItem(_item_data_Info& item, const ItemThrowRow& row, TankSprite* user, int f, const eng::Vec2& at);
    void barrage(_item_data_Info& item, TankSprite* user, int f, const eng::Vec2& at, int sound);
    void blink(_item_data_Info& item, TankSprite* user, int f, const eng::Vec2& at);
    void placedBlast(_item_data_Info& item, TankSprite* user, int f, const eng::Vec2& at);
    void timeBomb(_item_data_Info& item, TankSprite* user, int f, bool flying);
    void decoy(_item_data_Info& item, TankSprite* user);
    void disguise(_item_data_Info& item, TankSprite* user, int obstacleId, const eng::Vec2& at);
    int DisguiseObstacleId();
    void mirrorCopy(_item_data_Info& item, TankSprite* user, const eng::Vec2& at);
    void flyBombForm(_item_data_Info& item, TankSprite* user, InputLayer* hud);
    // Casts a skill for a unit at the place it was cast from; kind is not read.
    virtual void UseSkillWeapon(TankSprite* caster, int kind, int skillId, _Event_Data_Info* event,
                                const eng::Vec2& at);
    virtual void MonsterUseSkill(TankSprite* unit, int kind, int skillId, const eng::Vec2& position);
    // Extra values a control event carries: a disguise's obstacle, an area skill's drop offsets.
    void SetSkillExtValue(int kind, int id, std::vector<int>* extra);
    void HeroItemRangeDrop(int, TankSprite*, int, int) {}
    void HeroSkillRangeDrop(int kind, TankSprite* caster, int skillId, int direction, int packedOffset,
                            const eng::Vec2& position) override;
    void ClearHeroPickItem() {}
    // Monsters and bosses.
    void InitComputerMonster();
    void ComputerActions();
    void UpdateMonsterData();
    void MirrorHeroUpdate();
    void ComputerMoveing(TankSprite* unit);
    void ComputerHeroMoveing(TankSprite* unit);
    void ComputerMonsterMoveing(TankSprite* unit);
    TankSprite* ComputerHeroFindEnemy(TankSprite* unit);
    void ComputerHeroFindPath(TankSprite* unit, TankSprite* target);
    void ComputerHeroRandMove(TankSprite* unit);
    void ComputerPVEMonsterFindPowerTower(TankSprite* unit);
    // A depth-first search from the cell of one point to the cell of another over the grid's free
    // cells; the path is left on the unit's path stack. True when one was found.
    bool FindPath(TankSprite* unit, const eng::Vec2& from, const eng::Vec2& to);
    _monster_data_Info* GetMonsterDataInfo(int index);
    void SetMonsterArrayIndex(int index) { nMonsterArrayIndex = index; }
    void ClearMonsterCopyCount() { nMonsterCopyCount = 0; }
    int GetMonsterDoor();
    int ShowMonsterDoorID();
    eng::Vec2 ShowMonsterDoor();
    eng::Vec2 GetMonsterDoorPostion(int index);
    const GridCell* GetShowMonsterPostion(int index) const;
    void ShowLiLianNextDoor();
    virtual void ShowMonsterEnd(eng::Node* unit);
    virtual void ComputerMoveingEnd(eng::Node* unit);
    void ComputerDelayMoveingEnd(eng::Node* unit);
    virtual void MonsterSendBullet(TankSprite* unit, int direction, int weaponId);
    void MonsterSendBulletBomb(TankSprite* unit, int direction, int weaponId);
    void RobotBossSendBomb(TankSprite* unit, int direction, int weaponId);
    void WormBossSendBomb(TankSprite* unit, int direction, int weaponId);
    void FishBossSendBomb(TankSprite* unit, int direction, int weaponId);
    void WaterBossSendBomb(TankSprite* unit, int direction, int weaponId);
    void SantaclausBossSendBomb(TankSprite* unit, int direction, int weaponId);
    void SnowBallBossSendBomb(TankSprite* unit, int direction, int weaponId);
    // A monster of the list's record at a point, hidden for its entrance; null without its hero.
    TankSprite* addMonsterFromRecord(int index, const eng::Vec2& at);

    // --- members, in declaration order ---
    std::map<SkillBulletSprite*, int> mapCrossBombs;
    std::map<SkillBulletSprite*, int> mapCrossBombFlames;
    int nRoomBombMode = 0;
    int ttLastRoomHeartBeat = 0;
    bool bLowTowerDestroyed = false;
    bool bHighTowerDestroyed = false;
    eng::Vec2 ptCamera;
    TankSprite* pThirdHero = nullptr;
    bool bResultDecided = false;
    int nMapRowsView = 0;
    int nMapColsView = 0;
    std::map<int, BlockSprite*> mapBlockSprites;
    bool bGamePlayerStart = false;
    bool bGameStartSent = false;
    int nBattleResult = -1;
    int nAwardID = 0;
    int nMusicID = 0;
    uint64_t nMyPlayerID = 0;
    int nMySeatID = -1;
    std::vector<GridCell> vecMonsterDoors;
    std::vector<GridCell> vecPowerTowers;
    std::vector<GridCell> vecLiLianDoors;
    int nMonsterDoorIndex = 0;
    eng::Label* pLoadingLabel = nullptr;
    int nLoadingDotTick = 0;
    int nLoadingDotState = 0;
    eng::Sprite* pLoadingBackground = nullptr;
    EffectLoad effectLoad;
    int nEffectLoadIndex = 0;
    TankSprite* pMyHero = nullptr;
    eng::Scene* pBattleScene = nullptr;
    eng::PhysicsWorld* pPhysicsWorld = nullptr;
    eng::Size sizeWin;
    eng::Size sizeVisible;
    eng::Vec2 ptVisibleOrigin;
    NodeVector<BlockSprite> vecBlocks;
    bool bLocalGame = true;
    int nColor = 0;
    std::vector<_monster_data_Info> vecMonsterData;
    int nMapCols = 26, nMapRows = 26;
    int nMapCells = 676;
    uint8_t mapGrid[26 * 26][4] = {};
    NodeVector<TankSprite> vecHeroList;
    NodeVector<BulletSprite> vecBulletList;  // the weapon bullets and charges MakeWeaponShot made, until they leave
    NodeVector<TankSprite> vecMonsterList;
    bool bGameExit = false;
    char strMapName[128] = {};
    NodeVector<TankSprite> vecMirrorHeroes;
    NodeVector<BulletSprite> vecDropItems;
    NodeVector<SkillBulletSprite> vecItemThrow;
    NodeVector<SkillBulletSprite> vecFieldShots;  // the shots MakeShot made, until they leave
    NodeVector<BlockAttackBullet> vecBlockShots;  // the projectiles MakeBlockShot made, until they leave
    NodeVector<BulletSprite> vecBulletThrow;
    int bScreenShaking = 0;
    eng::Vec2 ptShakeOrigin;
    eng::Vec2 ptRadarHero;
    int nMonsterArrayIndex = 0;
    int nMonsterGroupCount = 0;
    ActionProcessSprite* pLoadingBar = nullptr;
    bool bGameRunning = false;
    bool bLoadingPhase = false;
    int nEffectLoadCount = 0;
    std::map<int, int> mapEffects;
    bool bBattleOver = false;
    eng::ParticleSystem* pLoadingParticle = nullptr;
    int ttBlockAction = 0;
    bool bStartPlayGame = false;
    int nMonsterCopyCount = 0;
    int nPendingMoveState = 0;
    bool bLiLianDoorShown = false;
    bool bGameOver = false;
    eng::Label* pLoadingDesc = nullptr;
    int nRoomMasterSeatID = -1;
    int nPickItemCount = 0;
    int ttBattleStart = 0;
    // A scene change was asked for (the trial door): it happens at the frame's end.
    bool bScreenRequested = false;

    // The effect ids LoadEffectID walks and its done flag.
    std::vector<int> vecLoadEffectIDs;
    bool bEffectLoaded = false;
    // Frames the running phase has run; battle logic counts frames, not seconds.
    int nRunningFrames = 0;
    // Units handed to DeleteHeroAddArray while a pass over a unit list runs.
    std::vector<eng::RefPtr<eng::Node>> vecRemovalQueue;
    int nUnitPassDepth = 0;

    GamePalyLayer() = default;
    ~GamePalyLayer() override;

private:
    void loadingFrame();
    void runningFrame();
    void startRunningPhase();
    void addHeroLoadout(TankSprite* unit, int weaponId, int clothesId, bool trialDefence);
    void stopSeat(int seat);
    void addLoadoutEffects(int weaponId, int skillId, int skillId2, const int* items, int itemCount);
    void addMonsterGroupEffects(const _monster_data_Info* groups, int count);
    int seatOfPlayer(uint64_t playerId) const;
    // Removal, one function per kind of object (release_sprite finds it by node tag).
    void releaseUnit(eng::Node* node);
    void releaseSideHero(TankSprite* unit);
    void releaseCompanionOf(TankSprite* unit);
    void releaseMonster(TankSprite* unit);
    void releaseWeaponBullet(eng::Node* node);
    void releaseBlock(eng::Node* node);
    void dropBlockItem(int dropIndex, int column, int row, const eng::Vec2& at, int z);
    void releaseDroppedItem(eng::Node* node);
    void releaseSkillShot(eng::Node* node);
    void releaseBlockShot(eng::Node* node);
    // One arm of an explosion centre for this frame; false when a flame piece could not be made.
    bool growCrossArm(SkillBulletSprite& centre, int arm, _item_data_Info& flames);
    bool crossFlamePiece(SkillBulletSprite& centre, int arm, int cell, const eng::Vec2& from, const GridCell& probed,
                         _item_data_Info& flames);
    void crossBombRescueEffect(TankSprite& unit);

    // Control events the network thread hands over; only AddEventToList and TakeEvents touch
    // them, under the lock.
    std::mutex eventLock_;
    std::vector<_Event_Data_Info> eventList_;
    roomsync::EventGate eventGate;
    bool bStepComputerAction = false;
    int nSyncCalls = 0;

    TankSprite* heroOfSeat(int seat) const;
    void applyPickUp(const _Event_Data_Info& e, bool ownSeat);
    void applyStatusEvent(const _Event_Data_Info& e);
    void statusHeroHp(TankSprite* hero, const _Event_Data_Info& e);
    void statusSheep(TankSprite* hero, const _Event_Data_Info& e);
    void statusSlide(TankSprite* hero, const _Event_Data_Info& e);
    void statusLock(TankSprite* hero, const _Event_Data_Info& e);
    void statusReversed(TankSprite* hero, const _Event_Data_Info& e);
    void statusSkillDamage(TankSprite* hero, const _Event_Data_Info& e);
    void statusAttraction(TankSprite* hero, const _Event_Data_Info& e);
    void statusSkillHit(TankSprite* hero, const _Event_Data_Info& e);
    void skillDeathEffect(TankSprite* hero, const _skill_data_Info* skill);
    void stepRoomMonster(TankSprite* monster, bool master);
    void bobRoomMonster(TankSprite* monster);
    void monsterSkillOrNothing(TankSprite* monster, com::vurmelox::protocol::game::ProtocolMonsterCtrlEvent_2500* message,
                               int& count);
    void addMonsterShot(TankSprite* monster, int type, int high, int low,
                        com::vurmelox::protocol::game::ProtocolMonsterCtrlEvent_2500* message, int& count);
    void fillMonsterFromGroup(TankSprite* monster, const _monster_data_Info& group);
};

// Raw game events of the event ring (game_event_queue_data): 64 bytes, a 16-bit id at bytes 56-57
// and a control word at bytes 60-63. Nothing fills the ring; the battle drains it.
constexpr size_t kGameEventBytes = 64;

// The battle layer of the running scene, or null outside a battle.
GamePalyLayer* GetRunningGamePalyLayer();
