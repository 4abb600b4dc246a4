#pragma once
// The projectile of a shooting block or of a weapon a monster placed (tag 22): a sprite with a box
// body. The battle layer sets it up, moves and removes it.
#include "engine/Sprite.h"

class EffectSprite;
struct _item_data_Info;
struct _pyItemInfo;
struct _skill_data_Info;

class BlockAttackBullet : public eng::Sprite {
public:
    // The new projectile with one extra reference for its creator, or null without the picture.
    static BlockAttackBullet* initBulletType(const char* picture, int direction);
    ~BlockAttackBullet() override = default;
    void update(float) override {}
    bool init() override { return eng::Sprite::init(); }

    void createcpSpaceObject();
    void SetBulletColor(int side) { nBulletColor = side; }
    int GetBulletColor() const { return nBulletColor; }
    void SetBlockType(int type) { nBlockType = type; }
    void SetShapeType(int shape) { nShapeType = shape; }  // the body stays a box
    void SetCleanup(bool cleanup) { bCleanup = cleanup; }
    bool GetCleanup() const { return bCleanup; }
    void SetDestoryFlag(bool) { bDestoryFlag = false; }
    bool GetDestoryFlag() const { return bDestoryFlag; }
    void addSendEffect(_pyItemInfo* obstacle);
    void addSkillHitEffect(_skill_data_Info* skill);
    void addItemHitEffect(_item_data_Info* item);
    void addItemToMeEffect(_item_data_Info* item);
    void addItemEffect(_item_data_Info* item);
    void addBulletPhoto(const char* frameName);
    void deletecpBody() {}
    void deletecpBodyData() {}
    void setFileData(char*) {}
    void setRunAction() {}
    void BulletMove(int, float, float) {}
    void MoveStop() {}

    bool bDestoryFlag = false;
    int nShapeType = 1;
    eng::Vec2 ptStart;
    float fBulletWidth = 0, fBulletHeight = 0;
    eng::Vec2 ptSpawn;
    int nPyItemID = 0;
    int nEffectDirection = 0;
    eng::Sprite* pShotPhoto = nullptr;
    bool bCleanup = false;
    int nBlockType = 0;
    int nBulletColor = 0;
    int nDirection = 0;

    BlockAttackBullet() = default;

private:
    void addShotEffect(int effectId, bool turned);
};
