#pragma once
// The display-only figure of a hero for menus, seats and decoys: the unit's six parts, facing,
// walk and idle bob, and four clothes effects, without hit points, tag or body.
#include <string>

#include "battle/units/UnitFigure.h"
#include "engine/Sprite.h"

class TankNBodySprite : public figure::FigureSprite {
public:
    // Autoreleased; null without a hero record or the "herobk.png" base picture.
    static TankNBodySprite* initHeroType(int heroId);
    void update(float) override {}
    bool init() override { return eng::Sprite::init(); }

    void ShowTankRotation(int facing) override;
    void SetTankRotation(int facing) override;
    void doFootAction(int facing) override;
    void stopFootAction() override;
    void doBodyAction(float t);
    void stopBodyAction() override;
    void bobEnded(figure::Part part) override;
    // Replaces the four clothes effects (left, right, back and front view).
    void AddClothesEffect(int left, int right, int back, int front);
    void doBodyActionEnd(void*) { toCentre(pHeroBody); }
    void doFaceActionEnd(void*) { toCentre(pHeroFace); }
    void doheroHeadActionEnd(void*) { toCentre(pHeroHead); }
    void doheroWeaponActionEnd(void*) { toCentre(pHeroWeapon); }
    void doheroKuziActionEnd(void*) { toCentre(pHeroKuzi); }
    void doAttckAction();
    void setRunAction();

    int nFigureParam[5] = {};  // hero columns 14..18; [1] is the number of walk frames
    int nClothesHeight = 0;
    int nSeatIndex = 0;  // kept for the owner (a room seat); the figure does not use it

protected:
    TankNBodySprite() = default;

private:
    void toCentre(eng::Sprite* part);
};
