#pragma once
// One obstacle on the battle map: its picture and animation child, static body, hit points with
// the room-master rule for networked damage, attack counter, protection countdown and hit flash.
#include <functional>
#include <string>

#include "battle/units/NodeHandle.h"
#include "engine/Sprite.h"

class EffectSprite;
struct _pyItemInfo;

class BlockSprite : public eng::Sprite, public HandleTarget {
public:
    // The new block with one extra reference for its caller, or null without an obstacle record
    // or base picture. The kind argument is unused: the kind comes from the record.
    static BlockSprite* initBlockType(int obstacleId, const char* frameName, int kind);
    // Kinds a weapon bullet flies over without a hit (grass and the other open kinds).
    static bool WeaponBulletsFlyOver(int blockKind) {
        return blockKind == 3 || blockKind == 5 || blockKind == 6 || blockKind == 8;
    }
    ~BlockSprite() override;
    void update(float) override {}
    bool init() override { return eng::Sprite::init(); }

    // 1 destroyed, -1 damaged and still standing, 0 no effect here.
    int ReduceBlood(int damage);
    int GetBlood() const { return bReleased ? 0 : nBlockHp; }
    bool isRoomMaster();

    void AddBlockCD();
    bool CheckBlockCDValue() const;
    void ClearBlockCDValue() { nAttackCount = 0; }

    void SetProtectTime(int beats);
    void ShowProtectEffect();
    void CheckProtectStaus();

    void MoveAction();
    void AttackChangeColor();
    void SetBlockColor(int r, int g, int b);

    void setFileData(const char* name);
    std::string GetPyItemSpritePath(const char* name) const;
    void SetShapeType(int shape) { nShapeType = shape; }
    void createcpSpaceObject();
    void AddAnimation(_pyItemInfo*) {}

    bool GetBlockAction() const;
    void StopBlockAction();
    void setRunAction();

    // Where the room master's device sends a block's destruction (column, row, own seat); the
    // network layer installs it at start-up. Without one nothing is sent.
    using DestroyReporter = std::function<void(int column, int row, int seat)>;
    static void SetDestroyReporter(DestroyReporter reporter);

    int nPyItemID = 0;
    int nDropItemID = 0;
    int nDropIndex = 0;
    int nRoomDropValue = 0;
    float fBlockWidth = 0, fBlockHeight = 0;
    int nReplaySwitch = 0;
    std::string strFrameName;  // prefix of the animation frame files
    int nColumn = 0, nRow = 0;
    eng::Sprite* pAnimSprite = nullptr;
    int nBlockHp = 50;
    int nBlockKind = 0;
    int nShapeType = 1;  // 1 box, 2 circle, other values no body
    uint8_t bHasBody = 1;
    int nFrameCount = 0;
    uint8_t bRoomRemoved = 0;
    uint8_t bReleased = 0;
    int nTowerHalf = 0;
    int nBlockValue[5] = {};  // obstacle columns 15, 18, 19, 20, 21; the last is the attack cool-down
    int nAnimLoop = 0;
    int nProtectTime = 0;  // in beats
    EffectSprite* pProtectEffect = nullptr;
    uint8_t bCrossBombHit = 0;
    int nAttackCount = 0;  // in beats
    int nOwnSeat = 0;

protected:
    BlockSprite() = default;
};
