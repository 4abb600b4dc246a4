// What a unit's running item effects show on the battle HUD: the speed and attack badge while a
// figure effect runs and when it ends, and the attack button and cool-downs once the flying-bomb
// form is over. Only the local hero's effects reach the HUD.
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/HeroAttrSprite.h"
#include "battle/InputLayer.h"
#include "battle/PlayButtonSprite.h"
#include "battle/units/TankSprite.h"
#include "combat/item_rows.h"
#include "engine/Sprite.h"
#include "ui/EffectSprite.h"

using namespace battletest;

namespace {
TablesManager* tables() { return Singleton<TablesManager>::instance(); }

constexpr uint64_t kOther = 7002;
constexpr int kWeapon = 1;
constexpr int kUnshown = -1;  // a badge figure no call has shown

class StatusHudTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        CPlayerData.nAttr[15] = kWeapon;  // the attack button shows this weapon's icon
        // The HUD's button pictures, which the loading screen brings in before a battle.
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            "data/res/resources/IronquilResourcesData.plist"));
        hero = startTrainingHero();
        ASSERT_NE(hero, nullptr);
        hud = GetRunningInputLayer();
        ASSERT_NE(hud, nullptr);
        seat(1, kOther, 4, 1);
        other = addUnit(kZuzu, 1, hero->getPosition() + eng::Vec2(152, 0), 2);
        ASSERT_NE(other, nullptr);
        other->nPlayerID = kOther;
        other->SetSeatID(1);
    }
    void TearDown() override {
        rows.Restore();
        BattleTest::TearDown();
    }
    // Makes the last item effect of a unit end on its next step, and takes that step.
    static void endLastItem(TankSprite* u) {
        u->listItemAttk.back().nFrameCount = u->listItemAttk.back().nDuration;
        u->CheckHeroStatus();
    }
    static eng::Texture2D* buttonPicture(const std::string& name) {
        return eng::TextureCache::getInstance()->addImage(InputLayer::GetButtonSpritePath(name + ".png"));
    }
    eng::Texture2D* attackIcon() const {
        PlayButtonSprite* b = hud->GetAttackButton();
        return b && b->GetIcon() ? b->GetIcon()->getTexture() : nullptr;
    }

    TankSprite* hero = nullptr;
    TankSprite* other = nullptr;
    InputLayer* hud = nullptr;
    combattest::ItemRows rows;
};

TEST_F(StatusHudTest, FlyBombFormEndGivesTheLocalHeroItsButtonAndCooldownsBack) {
    _item_data_Info* form = rows.OfKind(23);
    ASSERT_NE(form, nullptr);
    _weapon_data_Info* weapon = tables()->GetMapWeaponDataInfo(kWeapon);
    ASSERT_NE(weapon, nullptr);
    eng::Texture2D* weaponIcon = buttonPicture(weapon->strButtonPicture);
    eng::Texture2D* flyBombIcon = buttonPicture(tables()->GetMapItemDataInfo(400)->strButtonPicture);
    ASSERT_NE(weaponIcon, nullptr);
    ASSERT_NE(flyBombIcon, nullptr);
    ASSERT_NE(weaponIcon, flyBombIcon);
    ASSERT_EQ(attackIcon(), weaponIcon) << "the button starts with the weapon's icon";

    struct Case {
        const char* name;
        bool local;  // whose form ends: the local hero's or another player's
        bool withHud;
    };
    const Case cases[] = {
        {"local hero", true, true},
        // The local hero's own form may still run while another player's ends.
        {"another player's hero", false, true},
        // The battle layer still gives the cool-downs back; the button has no HUD to show on.
        {"local hero, no HUD", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TankSprite* u = c.local ? hero : other;
        hud->SetWeaponButtonFlyBomb();
        layer->UseItemWeapon(u, 8, form->nID, nullptr, u->getPosition());
        ASSERT_EQ(u->bEffectFlags.bFlyBombMode, 1);
        ASSERT_EQ(attackIcon(), flyBombIcon);
        for (int s : {0, 1}) {
            _RoomPlayerInfo& seat = CBattleRoom.seats[s];
            seat.nWeaponBaseCD = 30;
            seat.nWeaponCD = 90;  // the form's own pace
            seat.nSkillCD = 100;
            seat.nSkillExtCD = 50;
            seat.nWeaponCDCount = seat.nSkillCDCount = seat.nSkillExtCDCount = 0;
        }
        if (!c.withHud) hud->setTag(0);
        endLastItem(u);
        hud->setTag(InputLayer::kSceneTag);

        EXPECT_EQ(u->bEffectFlags.bFlyBombMode, 0) << "the form ends whoever it is";
        EXPECT_TRUE(u->listItemAttk.empty());
        EXPECT_EQ(attackIcon(), c.local && c.withHud ? weaponIcon : flyBombIcon);
        EXPECT_EQ(layer->GetWeaponCanUse(kMe), c.local);
        EXPECT_EQ(layer->GetSkillCanUse(kMe), c.local);
        EXPECT_EQ(layer->GetSkillExtCanUse(kMe), c.local);
        EXPECT_EQ(CBattleRoom.seats[0].nWeaponCD, c.local ? 30u : 90u);
        EXPECT_FALSE(layer->GetWeaponCanUse(kOther)) << "another player's cool-downs are its own to run";
        EXPECT_FALSE(layer->GetSkillCanUse(kOther));
    }
}

TEST_F(StatusHudTest, FigureEffectsShowTheLocalHerosSpeedAndAttackWithTheirMarks) {
    HeroAttrSprite* badge = HeroAttrSprite::initSpriteType();
    ASSERT_NE(badge, nullptr);
    badge->AddEffect();
    hud->addChild(badge);
    hud->pHeroAttr = badge;
    // The marks the badge plays: speed 1099 (fall) and 1098 (rise), attack 1097 and 1096.
    const auto marks = [badge] {
        std::vector<int> ids;
        for (eng::Node* n : badge->getChildren())
            if (auto* e = dynamic_cast<EffectSprite*>(n)) ids.push_back(e->nEffectID);
        return ids;
    };
    const auto clearBadge = [badge] {
        for (eng::Node* n : std::vector<eng::Node*>(badge->getChildren()))
            if (dynamic_cast<EffectSprite*>(n)) n->removeFromParentAndCleanup(true);
        badge->SetSpeedValue(kUnshown);
        badge->SetAttackValue(kUnshown);
    };

    // Base speed 40 shows as 60 (the figure is 100 − the time per tile), base attack 100.
    // A slow of 10 shows 70, a boost of 5 shows 55, both 65; a bonus of 20 shows 120, a malus of
    // 30 shows 70, both 90.
    struct Case {
        const char* name;
        int kind, slow, boost, bonus, malus;
        bool local;
        int speedOn, attackOn;  // shown, unmarked, while the effect runs
        std::vector<int> endMarks;
        int speedEnd, attackEnd;  // shown when it is over
    };
    const Case cases[] = {
        {"kind 2 slow", 2, 10, 0, 0, 0, true, 70, kUnshown, {1099}, 60, kUnshown},
        {"kind 2 bonus", 2, 0, 0, 20, 0, true, kUnshown, 120, {1097}, kUnshown, 100},
        {"kind 2 boost", 2, 0, 5, 0, 0, true, 55, kUnshown, {1098}, 60, kUnshown},
        {"kind 2 malus", 2, 0, 0, 0, 30, true, kUnshown, 70, {1096}, kUnshown, 100},
        // Each figure comes back in turn: slow, bonus, boost, malus.
        {"kind 2 all four", 2, 10, 5, 20, 30, true, 65, 90, {1099, 1097, 1098, 1096}, 60, 100},
        // Kind 0 shows and gives back only its boost and malus; its slow and bonus stay on.
        {"kind 0 all four", 0, 10, 5, 20, 30, true, 65, 90, {1098, 1096}, 70, 120},
        {"kind 0 slow and bonus", 0, 10, 0, 20, 0, true, kUnshown, kUnshown, {}, kUnshown, kUnshown},
        {"another player's kind 2", 2, 10, 5, 20, 30, false, kUnshown, kUnshown, {}, kUnshown, kUnshown},
        {"another player's kind 0", 0, 10, 5, 20, 30, false, kUnshown, kUnshown, {}, kUnshown, kUnshown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _item_data_Info* item = rows.OfKind(c.kind);
        ASSERT_NE(item, nullptr);
        item->nDefense = 0;
        item->nSpeedMalus = c.slow;
        item->nSpeedBoost = c.boost;
        item->nAttackBonus = c.bonus;
        item->nAttackMalus = c.malus;
        item->nStandTime = 300;
        TankSprite* u = c.local ? hero : other;
        u->nBaseSpeed = 40;
        u->nBaseAttack = 100;
        u->nSpeedSlow = u->nSpeedBoost = u->nAttackBonus = u->nAttackMalus = 0;
        u->listItemAttk.clear();
        clearBadge();

        u->AddItemAttkList(item, nullptr);
        u->CheckHeroStatus();
        EXPECT_EQ(badge->GetSpeedValue(), c.speedOn);
        EXPECT_EQ(badge->GetAttackValue(), c.attackOn);
        EXPECT_TRUE(marks().empty()) << "a running effect shows its figures unmarked";
        EXPECT_EQ(u->nSpeedSlow, c.slow) << "the effect runs whether or not the HUD shows it";

        badge->SetSpeedValue(kUnshown);
        badge->SetAttackValue(kUnshown);
        endLastItem(u);
        EXPECT_EQ(marks(), c.endMarks);
        EXPECT_EQ(badge->GetSpeedValue(), c.speedEnd);
        EXPECT_EQ(badge->GetAttackValue(), c.attackEnd);
    }
}
}  // namespace
