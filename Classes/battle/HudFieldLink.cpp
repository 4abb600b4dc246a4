/*
 * Lets the HUD work on the battle layer through the HudField interface. FindHudField looks up the
 * tagged child of the running scene and returns it directly when it implements the interface, or
 * else through one shared wrapper pointed at the layer. Most wrapper calls just forward, while the
 * hero's state is copied out field by field, so a caller must fetch it again to see a later
 * change.
 */
#include "battle/GamePalyLayer.h"
#include "battle/HudField.h"
#include "battle/units/TankSprite.h"
#include "engine/Director.h"
#include "engine/Scene.h"

namespace {

// The battle layer seen through the HUD's narrow view; main thread only.
class HudViewOfLayer final : public HudField {
public:
    // FindHudField sets this before it hands the wrapper out, which is why the methods use it
    // without a null test. The wrapper does not own the layer.
    GamePalyLayer* layer = nullptr;

    bool PlayerStartGame() override { return layer->PlayerStartGame(); }
    eng::Node* GetMyHeroNode() override { return layer->GetMyHero(); }
    HudHeroState GetMyHeroState() override {
        HudHeroState s;
        const TankSprite* h = layer->GetMyHero();
        // Without a hero the defaults go back: no blocking flag, seat -1 and a fireRecover of 20,
        // which already passes the HUD's recovery test. A caller must therefore ask GetMyHeroNode
        // whether there is a hero at all.
        if (!h) return s;
        const _hero_effect_flags& e = h->bEffectFlags;
        s.locked = h->bHeroLocked;
        // The skill holds that block movement: kinds 24, 29 and 30.
        s.hold[0] = e.bPulled;
        s.hold[1] = e.bSkill29;
        s.hold[2] = e.bSkill30;
        s.frozen = e.bFrozen;
        s.sliding = e.bSliding;
        s.caught = e.bCaught;
        s.noFire = e.bNoFire;
        s.sheep = e.bSheep;
        s.stealth = e.bStealth;
        s.invisible = e.bInvisible;
        s.flyBomb = e.bFlyBombMode;
        s.scaled = e.bScaled;
        s.companion = e.bHasCompanion;
        s.bombHit = h->bBombTrapped;
        s.fireRecover = h->nFireRecover;
        s.bombsPlaced = h->nBombsPlaced;
        s.bombAllowance = h->nBombCount;
        s.speedValue = h->nSpeedValue;
        s.rotation = h->GetnTankRotaion();
        s.seat = h->GetSeatID();
        return s;
    }
    void EndMyHeroStealth() override {
        if (TankSprite* h = layer->GetMyHero()) {
            h->bEffectFlags.bStealthCancel = 1;
            h->bEffectFlags.bStealth = 0;
        }
    }
    // The unit keeps no item aim of its own yet.
    void ClearMyHeroItemAim() override {}
    int GetMyHeroSeatID() override { return layer->GetMyHeroSeatID(); }
    eng::Vec2 GetMyHeroPostion() override { return layer->GetMyHeroPostion(); }
    int GetColorFlag() override { return layer->GetColorFlag(); }
    bool GetHeroStatus() override { return layer->GetHeroStatus(); }
    bool GetMyheroMoveStatus() override { return layer->GetMyheroMoveStatus(); }
    void SetMyheroMoveStatus(bool turning) override { layer->SetMyheroMoveStatus(turning); }
    void moveMyHeroSprite(const eng::Vec2& v) override { layer->moveMyHeroSprite(v); }
    void setMyheroHideGrass() override { layer->setMyheroHideGrass(); }
    bool GetWeaponCanUse(uint64_t id) override { return layer->GetWeaponCanUse(id); }
    void ClearWeaponCanUse(uint64_t id) override { layer->ClearWeaponCanUse(id); }
    bool GetSkillCanUse(uint64_t id) override { return layer->GetSkillCanUse(id); }
    void ClearSkillCanUse(uint64_t id) override { layer->ClearSkillCanUse(id); }
    void SendBulletBomb(uint64_t id, int type, int value, const eng::Vec2& p) override {
        layer->SendBulletBomb(id, type, value, p);
    }
    void SetSkillExtValue(int type, int id, std::vector<int>* list) override { layer->SetSkillExtValue(type, id, list); }
    bool FindCcrossBombAtSamePostion(const eng::Vec2& p) override { return layer->FindCcrossBombAtSamePostion(p); }
    int GetMyWeaponCdPercent() override { return layer->GetMyWeaponCdPercent(); }
    int GetMySkillCdPercent() override { return layer->GetMySkillCdPercent(); }
    int GetMySkillExtCdPercent() override { return layer->GetMySkillExtCdPercent(); }
    bool FollowsOtherHero() override { return layer->GetThirdHero() != nullptr; }
    void DoFirstPerson() override { layer->DoFirstPerson(); }
    void SetGameExit() override { layer->SetGameExit(); }
    void SetStartPlayGame() override { layer->SetStartPlayGame(); }
};

}  // namespace

HudField* FindHudField() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    eng::Node* node = scene ? scene->getChildByTag(GamePalyLayer::kSceneTag) : nullptr;
    if (!node) return nullptr;
    // A node that is itself a HudField needs no wrapper, so this cast is tried before the one to
    // the concrete layer.
    if (auto* f = dynamic_cast<HudField*>(node)) return f;
    // One wrapper serves all callers and is pointed at the current layer on each lookup. Look the
    // field up again when needed rather than keeping the pointer, since it is only as good as the
    // layer behind it.
    static HudViewOfLayer view;
    auto* layer = dynamic_cast<GamePalyLayer*>(node);
    if (!layer) return nullptr;
    view.layer = layer;
    return &view;
}
