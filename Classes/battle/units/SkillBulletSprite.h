#pragma once
// A shot made by a skill or an item: skill shot (tag 16), flying or cross bomb (17), expanding
// shot (18) or item shot (21). It remembers the players it is passing through so that a bomb hits
// each of them once while they touch. The battle layer moves, fills in and removes it.
#include <cstdint>
#include <map>

#include "battle/units/NodeHandle.h"
#include "ui/ActionProcessSprite.h"
#include "engine/Sprite.h"

class EffectSprite;
class TankSprite;
struct _item_data_Info;
struct _skill_data_Info;

class SkillBulletSprite : public eng::Sprite, public HandleTarget {
public:
    // The new shot with one extra reference for its creator, or null without the picture.
    // Shape 1 gives a box body, 2 a circle, anything else no body.
    static SkillBulletSprite* initBulletType(const char* picture, int direction, int shapeType);
    ~SkillBulletSprite() override = default;
    void update(float) override {}
    bool init() override { return eng::Sprite::init(); }

    void createcpSpaceObject();
    void SetBulletTag(int tag);
    void SetBulletDynamicType(bool dynamic);
    void SetShapeType(int shape) { nShapeType = shape; }  // the body is not rebuilt
    void SetBlockType(int mode) { nPassMode = mode; }
    void SetBulletColor(int side) { nBulletColor = side; }
    int GetBulletColor() const { return nBulletColor; }
    bool FindContactPlayer(uint64_t playerId) const { return mapContactPlayer.count(playerId) != 0; }
    void AddContactPlayer(uint64_t playerId) { mapContactPlayer[playerId] = 1; }
    void DelContactPlayer(uint64_t playerId) { mapContactPlayer.erase(playerId); }
    void addEffect(_skill_data_Info* skill);
    void addItemEffect(_item_data_Info* item);
    void addSkillHitEffect(_skill_data_Info* skill);
    void addItemHitEffect(_item_data_Info* item);
    void addItemToMeEffect(_item_data_Info* item);
    void addBulletPhoto(const char* frameName);
    void RemoveBombEffect();
    void SetCleanup(bool cleanup) { bCleanup = cleanup; }
    bool GetCleanup() const { return bCleanup; }
    void SetDestoryFlag(bool) { bDestoryFlag = false; }
    bool GetDestoryFlag() const { return bDestoryFlag; }
    void setFileData(char*) {}
    void setRunAction() {}
    void BulletMove(int, float, float) {}
    void MoveStop() {}

    bool bDestoryFlag = false;
    int nShapeType = 1;
    std::map<uint64_t, int> mapContactPlayer;
    eng::Vec2 ptLaunch;
    int bHitsBlocks = 0;
    int nDirection = 0;
    int nFlySoundID = 0;
    float fShotWidth = 0, fShotHeight = 0;
    eng::Vec2 ptOrigin;
    int nBlockDamage = 50;
    NodeHandle<TankSprite> pShooter;  // reads null once the shooter left the field
    int nShotID = 0;
    int nEffectDirection = 0;
    int nNextDirection = 0;
    eng::Sprite* pShotPhoto = nullptr;
    bool bCleanup = false;
    eng::Vec2 ptAnchor;
    bool bSpent = false;
    eng::Vec2 ptStart;
    FieldHandle<ActionProcessSprite> pLinkBar;  // reads null once the bar left the field
    int nPassMode = 0;
    int nBulletColor = 0;
    int nFlyDirection = 0;
    bool bReleased = false;
    // A cross bomb's explosion centre: its four arm bars (up, down, left, right), which stand on
    // the layer beside it and leave with it.
    FieldHandle<ActionProcessSprite> pBombEffect[4];
    // The cell of a cross bomb, an explosion centre or a flame piece.
    int nCellColumn = 0, nCellRow = 0;
    int nArmPieces[4] = {};  // flame pieces made so far on each arm
    int nBombLength = 1;     // cells per arm

    SkillBulletSprite() = default;

private:
    // Adds effect id at the shot's centre; turned shots face the other way on side 0.
    void addShotEffect(int effectId, bool turned);
};
