#pragma once
// A weapon bullet (tag 10) or an item dropped by a destroyed block (tag 23): a sprite with a body
// whose tag equals the node's. It has no motion or timers; the battle layer moves, fills in and
// removes it, and the contact rules read it.
#include "battle/units/NodeHandle.h"
#include "engine/Sprite.h"

class EffectSprite;
class TankSprite;

class BulletSprite : public eng::Sprite {
public:
    // The new bullet with one extra reference for its creator, or null without a weapon record
    // or base picture.
    static BulletSprite* initBulletType(int weaponId, int direction);
    // The new dropped item, likewise; null without an item record or field picture.
    static BulletSprite* initItemType(int itemId);
    ~BulletSprite() override;
    void update(float) override {}
    bool init() override { return eng::Sprite::init(); }

    void addEffect();
    void AddItemEffect();
    void AddItemPhotoIcon(const char* path);
    void addBulletPhoto(const char* name);
    void createcpSpaceObject();
    void createcpCircleObject();
    // The side also sets the body's group: weapon bullets of one side never meet (their rule
    // ignores such a pair), so the physics drops the pair before testing the shapes.
    void SetBulletColor(int side);
    int GetBulletColor() const { return nBulletColor; }
    void SetCleanup(bool cleanup) { bCleanup = cleanup; }
    bool GetCleanup() const { return bCleanup; }
    // Keeps the flag clear whatever it is given.
    void SetDestoryFlag(bool) { bDestoryFlag = false; }
    bool GetDestoryFlag() const { return bDestoryFlag; }
    void SetShapeType(int shape) { nShapeType = shape; }
    void setEffectFlipX(bool flip);
    void setEffectFlipY(bool flip);
    void addHitEffect() {}
    void setFileData(char*) {}
    void setRunAction() {}
    void BulletMove(int, float, float) {}
    void MoveStop() {}

    bool bDestoryFlag = false;
    bool bBodyPending = true;
    int nShapeType = 1;
    EffectSprite* pFlyEffect = nullptr;  // retained: it may leave the bullet before the bullet goes
    int nSoundHandle = 0;
    int nItemID = 0;
    float fBulletWidth = 0, fBulletHeight = 0;
    eng::Vec2 ptEffectPos;
    int nDamage = 50;
    NodeHandle<TankSprite> pShooter;  // reads null once the shooter left the field
    int nWeaponID = 0;
    int nDirection = 0;
    int nFlyEffectID = 0;
    eng::Sprite* pBulletPhoto = nullptr;
    bool bCleanup = false;
    int bPassBlocks = 0;
    bool bHitDone = false;
    int nFlyDirection = 0;
    bool bReleased = false;

    BulletSprite() = default;

private:
    bool initFromPicture(const std::string& path);
    void groupBySide();
    int nBulletColor = 0;  // through SetBulletColor, which keeps the body's group with it
};
