// The gates in front of a control event, and the HUD sprites the battle feeds.
#include "battle/BattleStatusSprite.h"
#include "battle/BossBloodSprite.h"
#include "battle/IronquilBlood.h"
#include "battle/PlayButtonSprite.h"
#include "battle/RadarSprite.h"
#include "hud_fixture.h"

namespace {

using eng::Vec2;

// The tests set the fake field's hero state, push one event into the HUD and look at where it
// ended up. In modes from 2 an accepted event goes to the send queue; in mode 0 it is applied to
// the field or to seat 0. Reading the queue with sent() also empties it, so each count covers only
// the events since the last read.
class Gates : public hudtest::HudTest {};

// One row of the table. The arrange step is a plain function pointer, so its lambda can capture
// nothing and changes only the field it is given.
struct GateCase {
    const char* name;
    int mode;
    int type;
    void (*arrange)(hudtest::FakeField&);
    bool passes;
};

TEST_F(Gates, Table) {
    // Item slots start at nAttr[20] and their event types at 8, so type 8 reads nAttr[20] and type
    // 9 reads nAttr[21]. Nothing is put in nAttr[22], which the "empty slot" row with type 10
    // relies on.
    CPlayerData.nAttr[20] = wire::packItemWord({101, 2});
    CPlayerData.nAttr[21] = wire::packItemWord({120, 1});  // invisibility
    // The third row is looked up by its index further down, so a new row placed before it would
    // change which case is exempt there.
    const GateCase cases[] = {
        {"room weapon ready", 2, 6, [](hudtest::FakeField&) {}, true},
        {"room weapon recovering", 2, 6, [](hudtest::FakeField& f) { f.state.fireRecover = 19; }, false},
        {"room weapon not ready", 2, 6, [](hudtest::FakeField& f) { f.weaponReady = false; }, false},
        {"skill waits for the weapon", 2, 7, [](hudtest::FakeField& f) { f.weaponReady = false; }, false},
        {"room move while recovering", 2, 3, [](hudtest::FakeField& f) { f.state.fireRecover = 0; }, true},
        {"sheep may move, not fire", 2, 6, [](hudtest::FakeField& f) { f.state.sheep = true; }, false},
        {"held hero stops", 2, 3, [](hudtest::FakeField& f) { f.state.hold[1] = true; }, false},
        {"bomb-hit hero", 2, 3, [](hudtest::FakeField& f) { f.state.bombHit = true; }, false},
        {"flying bomb form fires only", 2, 8, [](hudtest::FakeField& f) { f.state.flyBomb = true; }, false},
        {"item clash: invisible twice", 2, 9, [](hudtest::FakeField& f) { f.state.invisible = true; }, false},
        {"plain item while invisible", 2, 8, [](hudtest::FakeField& f) { f.state.invisible = true; }, true},
        {"empty slot", 2, 10, [](hudtest::FakeField&) {}, false},
        {"no hero", 2, 1, [](hudtest::FakeField& f) { f.hasHero = false; }, false},
        {"battle not running", 2, 1, [](hudtest::FakeField& f) { f.started = false; }, false},
        {"local weapon", 0, 6, [](hudtest::FakeField&) {}, true},
        {"local move while recovering", 0, 3, [](hudtest::FakeField& f) { f.state.fireRecover = 19; }, false},
        {"local skill with companion", 0, 7, [](hudtest::FakeField& f) { f.state.companion = true; }, false},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One field serves all rows, so what the last row changed is put back before the new HUD
        // starts. The row's own change comes after the start and therefore acts on a HUD that
        // started normally.
        field->state = HudHeroState{};
        field->state.seat = 2;
        field->hasHero = true;
        field->weaponReady = field->skillReady = true;
        field->used.clear();
        hud = nullptr;
        if (eng::Node* old = scene->getChildByTag(InputLayer::kSceneTag)) old->removeFromParent();
        startHud(c.mode);
        c.arrange(*field);
        // Cleared just before the event, so any other value afterwards means that a local move was
        // accepted.
        CBattleRoom.seats[0].nMoveState = 0;
        hud->SetButtonPushEvent(c.type, c.type == 8 ? 101 : c.type == 9 ? 120 : 1, nullptr);
        // A local move leaves no entry in used, which is why seat 0's move state counts as well.
        const bool passed = c.mode >= 2 ? !sent().empty() : (!field->used.empty() || CBattleRoom.seats[0].nMoveState != 0);
        EXPECT_EQ(passed, c.passes);
        // An accepted room shot uses up the readiness at once, so a second shot has to wait until
        // the flag is set again.
        if (c.mode >= 2 && c.passes && c.type == 6) {
            EXPECT_FALSE(field->weaponReady);
        }
        // A refusal leaves the readiness it did not test alone.
        if (!c.passes && c.type == 6 && c.arrange != cases[2].arrange) {
            // The third row is exempt because its arrange step cleared the flag itself. The
            // recovering row, for example, is refused at 19 and must leave the weapon ready.
            EXPECT_TRUE(field->weaponReady);
        }
    }
}

TEST_F(Gates, BombModeCountsOwnBombsAndTheCell) {
    // Set before the HUD starts, because the choice of buttons depends on it: in bomb mode there
    // is no skill button.
    CBattleRoom.nBombMode = 1;
    startHud(2);
    // Both limits are tested apart. With 2 of 2 bombs placed the shot is refused though the cell
    // is free; with 1 of 2 placed it is refused because of the bomb on the cell. Only when both
    // allow it does the last push send.
    field->state.bombAllowance = 2;
    field->state.bombsPlaced = 2;
    hud->SetButtonPushEvent(6, 500, nullptr);
    EXPECT_TRUE(sent().empty());
    field->state.bombsPlaced = 1;
    field->bombOnCell = true;
    hud->SetButtonPushEvent(6, 500, nullptr);
    EXPECT_TRUE(sent().empty());
    hud->SetButtonPushEvent(wire::kLeft, 0, nullptr);  // walking off the bomb stays possible
    EXPECT_EQ(sent().size(), 1u);
    field->bombOnCell = false;
    hud->SetButtonPushEvent(6, 500, nullptr);
    EXPECT_EQ(sent().size(), 1u);
}

// Slot 2 holds one piece of item 101, so the tap reports type 8 + 2 = 10. When the count reaches
// zero the whole word becomes 0 instead of keeping the id with count 0, and the label goes blank
// instead of showing "0".
TEST_F(Gates, LastLocalItemClearsTheWholeSlot) {
    CPlayerData.nAttr[22] = wire::packItemWord({101, 1});
    startHud(0);
    PlayButtonSprite* b = hud->GetItemButton(2);
    ASSERT_NE(b->GetIcon(), nullptr);
    EXPECT_EQ(b->GetCountLabel()->getString(), "1");
    uitest::UiTest::tap(b->getPosition());
    ASSERT_EQ(field->used.size(), 1u);
    EXPECT_EQ(field->used[0], std::make_pair(10, 101));
    EXPECT_EQ(CPlayerData.nAttr[22], 0);
    EXPECT_EQ(b->GetCountLabel()->getString(), "");
    EXPECT_TRUE(sent().empty());  // applied here, nothing for a room
}

// Both conditions are needed: mode 2 with level 1 fails on the level, mode 0 with level 5 fails on
// the mode. The level is set before each start because the button is made, or left out, at that
// point.
TEST_F(Gates, ChatButtonOnlyInRoomsFromTheTalkLevel) {
    const struct {
        int mode, vip;
        bool shown;
    } cases[] = {{2, 2, true}, {2, 1, false}, {0, 5, false}, {6, 3, true}};
    for (const auto& c : cases) {
        if (eng::Node* old = scene->getChildByTag(InputLayer::kSceneTag)) old->removeFromParent();
        CPlayerData.nAttr[1] = c.vip;
        startHud(c.mode);
        EXPECT_EQ(hud->GetChatButton() != nullptr, c.shown) << c.mode << " " << c.vip;
    }
}

class HudSprites : public hudtest::HudTest {};

TEST_F(HudSprites, RadarBoundsAndTurnedView) {
    RadarSprite* r = RadarSprite::RadarSpriteInit();
    ASSERT_NE(r, nullptr);
    scene->addChild(r);
    // The radius is 76 * 15 = 1140 points, and a hero must be strictly inside it. At 1139 to the
    // right the point lands at 73 + 73 * 1139 / 1140, about 145.94, where 73 is the middle of the
    // radar.
    const float R = 76 * 15;  // UI scale 1
    r->SetMyHeroPostion({1000, 1000});
    r->AddHeroPostion(1, {1000 + R, 1000}, 0);  // on the rim: left out
    EXPECT_TRUE(r->GetPoints().empty());
    r->AddHeroPostion(1, {1000 + R - 1, 1000}, 1);
    ASSERT_EQ(r->GetPoints().size(), 1u);
    EXPECT_NEAR(r->GetPoints()[0]->getPosition().x, 73 + 73 * (R - 1) / R, 0.01);
    r->AddHeroPostion(0, {1100, 1200}, 2);  // upper right, field turned: lower left
    ASSERT_EQ(r->GetPoints().size(), 2u);
    const Vec2 p = r->GetPoints()[1]->getPosition();
    EXPECT_LT(p.x, 73);
    EXPECT_LT(p.y, 73);
    r->AddHeroPostion(1, {1010, 1010}, 3);  // no such side
    r->AddHeroPostion(2, {1010, 1010}, 0);  // no such view
    EXPECT_EQ(r->GetPoints().size(), 2u);
    r->ClearHeroPoint();
    EXPECT_TRUE(r->GetPoints().empty());
    EXPECT_EQ(r->getChildrenCount(), 1u);  // the scan stays
}

// The order 30, 0, 100 matters: zero marks the panel dead for good, so the later 100 changes
// neither the state nor the bar.
TEST_F(HudSprites, DeadBloodPanelStaysGrey) {
    IronquilBlood* p = IronquilBlood::IronquilBloodInit(100001);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(IronquilBlood::IronquilBloodInit(424242), nullptr);
    scene->addChild(p);
    p->SetHeroBloodValue(30);
    EXPECT_FLOAT_EQ(p->GetBloodPercent(), 30);
    p->SetHeroBloodValue(0);
    p->SetHeroBloodValue(100);
    EXPECT_TRUE(p->IsDead());
    EXPECT_FLOAT_EQ(p->GetBloodPercent(), 0);
    // The colour is read only after some frames, so grey must also outlast whatever still runs on
    // the head.
    frames(20);
    ASSERT_NE(p->GetHead(), nullptr);
    EXPECT_EQ(p->GetHead()->getColor(), (eng::Color3B{100, 100, 100}));
}

// The warning starts somewhere between 40 and 25 and is not withdrawn at 80. The bar itself still
// follows the value back up, unlike the dead blood panel.
TEST_F(HudSprites, BossWarningComesOnceAndStays) {
    BossBloodSprite* b = BossBloodSprite::initSpriteType();
    ASSERT_NE(b, nullptr);
    b->SetBooldValue(40);
    EXPECT_FALSE(b->HasWarning());
    b->SetBooldValue(25);
    EXPECT_TRUE(b->HasWarning());
    b->SetBooldValue(80);
    EXPECT_TRUE(b->HasWarning());
    EXPECT_FLOAT_EQ(b->GetBar()->getPercentage(), 80);
}

// The shipped pictures fit the bar's layout: the head left of the bar, both inside the frame.
TEST_F(HudSprites, ShippedBossBarHoldsItsHeadAndBarInsideTheFrame) {
    BossBloodSprite* b = BossBloodSprite::initSpriteType();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->GetBar(), nullptr);
    b->SetBossHead("comm/bossblood/boss_head_robot.png");
    const eng::Size frame = b->getContentSize();
    eng::Node* head = nullptr;
    // Takes the last child that is not the bar, so a further child added after the head would be
    // measured in its place.
    for (eng::Node* c : b->getChildren())
        if (c != b->GetBar()) head = c;
    ASSERT_NE(head, nullptr);
    for (eng::Node* part : {head, static_cast<eng::Node*>(b->GetBar())}) {
        // The edges are half a size away from the position, which treats the position as the
        // middle of the part and leaves scaling out.
        const eng::Size size = part->getContentSize();
        const eng::Vec2 at = part->getPosition();
        EXPECT_GE(at.x - size.width / 2, 0) << "frame " << frame.width << "x" << frame.height;
        EXPECT_LE(at.x + size.width / 2, frame.width);
        EXPECT_GE(at.y - size.height / 2, 0);
        EXPECT_LE(at.y + size.height / 2, frame.height);
    }
    EXPECT_LE(head->getPosition().x + head->getContentSize().width / 2,
              b->GetBar()->getPosition().x - b->GetBar()->getContentSize().width / 2)
        << "the head stands left of the bar";
}

TEST_F(HudSprites, DigitRowSkipsMissingPictures) {
    // The slot width of 10 matches this background and not the 8 of the digits. Slot i is centred
    // at 10 * i + 5, so the four pictures found stand at 5, 15, 25 and 35; with "2.png" present
    // there would be a fifth at 45.
    png("digits/numbk.png", 10, 10);
    for (const char* d : {"0", "1", "3", "split"}) png(std::string("digits/") + d + ".png", 8, 8);
    BattleStatusSprite* s = BattleStatusSprite::initSpriteType("digits");
    ASSERT_NE(s, nullptr);
    s->SetNumber("12", "30");  // "2.png" is missing: later pictures move one slot left
    std::vector<std::string> names;
    std::vector<float> xs;
    for (eng::Node* c : s->getChildren()) {
        names.push_back(shown(static_cast<eng::Sprite*>(c)));
        xs.push_back(c->getPosition().x);
    }
    EXPECT_EQ(names, std::vector<std::string>({"1.png", "split.png", "3.png", "0.png"}));
    EXPECT_EQ(xs, std::vector<float>({5, 15, 25, 35}));
}

TEST_F(HudSprites, ClearIconShowsTheEmptyFrameOnlyWhenThereIsAnIcon) {
    // Loaded first because the empty frame is looked up by name in the cache.
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("IronquilSand.plist"));
    PlayButtonSprite* b = PlayButtonSprite::InitButtonSprite("item_button_bk.png");
    ASSERT_NE(b, nullptr);
    b->ClearIconPhoto();
    EXPECT_EQ(b->GetIcon(), nullptr);
    b->addIconPhoto("data/res/button/button_item_101.png", 8, false);
    ASSERT_NE(b->GetIcon(), nullptr);
    // The icon node stays and only its frame changes, so GetIcon() is still not null afterwards.
    b->ClearIconPhoto();
    EXPECT_TRUE(b->GetIcon()->isFrameDisplayed(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("bulletbk.png")));
}

}  // namespace
