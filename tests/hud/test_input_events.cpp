// Stick scripts and buttons through injected touches, checked on the captured send queue.
#include "battle/PlayButtonSprite.h"
#include "hud_fixture.h"

namespace {

using eng::Vec2;
using hudtest::HudTest;

// Touches are given as offsets from the stick's centre. Both sent() and sentTypes() empty the
// queue, so each expectation sees only what was sent since the one before.
class InputEvents : public HudTest {};

// The larger of the two offsets decides the direction, and a tie gives none. A direction is sent
// when it changes, not on each frame: six frames at (60, 10) and (70, 20) make a single kRight.
TEST_F(InputEvents, StickScriptSendsOneEventPerAxisChangeAndOneStop) {
    startHud(2);
    press({60, 60});  // exactly diagonal
    frames(3);
    EXPECT_TRUE(sentTypes().empty());
    drag({60, 10});  // right dominates
    frames(3);
    drag({70, 20});  // still right
    frames(3);
    EXPECT_EQ(sentTypes(), std::vector<int>({wire::kRight}));
    drag({10, 80});  // up dominates: a turn while walking, stop first
    frames(3);
    EXPECT_EQ(sentTypes(), std::vector<int>({wire::kCtrlStop, wire::kUp}));
    release();
    frames(3);
    EXPECT_EQ(sentTypes(), std::vector<int>({wire::kCtrlStop}));
    EXPECT_FALSE(hud->IsJoyMoving());
}

TEST_F(InputEvents, TurnWhileWalkingIsStopThenDirectionLater) {
    startHud(2);
    // The stored move state of the own seat makes this press a turn; the stick itself was not used
    // before.
    CBattleRoom.seats[2].nMoveState = wire::kRight;  // walking right
    press({0, 80});
    frames(1);
    std::vector<hudtest::HudTest::Sent> now = sent();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].event.word.type, wire::kCtrlStop);
    EXPECT_TRUE(field->turning);
    frames(1);  // inside 0.02 s: nothing more, the stick is held back
    EXPECT_TRUE(sentTypes().empty());
    // One frame after the stop is still within the wait, three frames are past it, and the
    // direction goes out without a new touch.
    frames(2);
    EXPECT_EQ(sentTypes(), std::vector<int>({wire::kUp}));
    EXPECT_FALSE(field->turning);
    EXPECT_EQ(CBattleRoom.seats[2].nMoveState, wire::kUp);
}

// The release must drop the waiting direction, so a late kDown is what this rules out. The number
// of stops is left open.
TEST_F(InputEvents, ReleaseInsideTheTurnWindowSendsStopsOnly) {
    startHud(2);
    CBattleRoom.seats[2].nMoveState = wire::kLeft;
    press({0, -80});
    frames(1);
    release();
    frames(4);
    for (int t : sentTypes()) EXPECT_EQ(t, wire::kCtrlStop);
    EXPECT_EQ(hud->GetPendingDirection(), -1);
    EXPECT_FALSE(field->turning);
}

// With colorFlag 0 both directions are mirrored: a push to the right is sent as left, and a hero
// facing up is reported as facing down.
TEST_F(InputEvents, TurnedFieldSendsMirroredDirectionAndFacing) {
    field->colorFlag = 0;
    field->state.rotation = wire::kUp;
    startHud(2);
    press({80, 0});
    frames(1);
    std::vector<hudtest::HudTest::Sent> s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].event.word.type, wire::kLeft);
    EXPECT_EQ(s[0].event.facing, wire::kDown);
}

TEST_F(InputEvents, ControlEventIsByteExact) {
    nScaleUIPercent = 2;
    CBattleRoom.nRoomID = 65534;  // the header and FireType carry the 16 bits unchanged
    startHud(2);
    // The counter wraps at 65000: the first event takes 64999, the second takes 0, and 1 is left
    // for the next.
    nEchoSqueID = 64999;
    field->hero->setPosition({301, 99});
    hud->SetButtonPushEvent(6, 1, nullptr);
    hud->SetButtonPushEvent(1, 0, nullptr);
    std::vector<hudtest::HudTest::Sent> s = sent();
    ASSERT_EQ(s.size(), 2u);
    const nettest::SplitFrame& f = s[0].frame;
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.id, 1039u);
    EXPECT_EQ(f.room, 0xFFFEu);
    // Read by field number instead of through a message class, so a field that moved or was packed
    // differently shows up.
    nettest::WireFields w;
    ASSERT_TRUE(nettest::ReadWire(f.body, w));
    // Weapon at (301, 99) / 2 cut to whole pixels, seat 2.
    EXPECT_EQ(uint32_t(w[1][0].number), 6u << 28 | 2u << 24 | 150u << 12 | 49u);
    // The room fills the upper 16 bits and the value 1 the lower ones. As a signed 16-bit number
    // 65534 would be -2, so a wrong sign on the way would show here.
    EXPECT_EQ(uint32_t(w[2][0].number), 0xFFFEu << 16 | 1u);
    EXPECT_EQ(uint32_t(w[3][0].number), 64999u << 16 | 3u << 8 | 45u);
    EXPECT_EQ(w.count(4), 0u);
    // The stop takes the hero's node position and the wrapped sequence.
    EXPECT_EQ(s[1].event.word, (wire::ControlWord{1, 2, 150, 49}));
    EXPECT_EQ(s[1].event.eventNumber, 0);
    EXPECT_EQ(nEchoSqueID, 1);
}

// The control word has 12 bits for each coordinate, 0 to 4095, below the seat and the type.
// Neither of these values fits, and the excess must not run into the bits above.
TEST_F(InputEvents, ParkedPositionKeepsTypeAndSeat) {
    startHud(2);
    field->hero->setPosition({-4096, 9000});
    hud->SetButtonPushEvent(1, 0, nullptr);
    std::vector<hudtest::HudTest::Sent> s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].event.word.type, 1);
    EXPECT_EQ(s[0].event.word.seat, 2);
}

// The push is remembered as direction 1 but not sent at 5. At 20 the held finger alone is enough
// to send it. The wait belongs to the stick: the gate table lets a room move pushed directly pass
// at 0.
TEST_F(InputEvents, WithinTwentyFramesOfAShotTheStickWaits) {
    startHud(2);
    field->state.fireRecover = 5;
    press({80, 0});
    frames(3);
    EXPECT_TRUE(sentTypes().empty());
    EXPECT_EQ(hud->GetLastJoyDirection(), 1);
    field->state.fireRecover = 20;
    frames(1);
    EXPECT_EQ(sentTypes(), std::vector<int>({wire::kRight}));
}

TEST_F(InputEvents, SecondFingerOnTheHeldStickLeavesNoVelocity) {
    startHud(0);
    press({80, 0});
    frames(1);
    ASSERT_FALSE(field->moves.empty());
    input()->touchBegan(2, stickCentre() + Vec2(0, 40));
    input()->touchEnded(2, stickCentre());
    input()->touchEnded(1, stickCentre());
    frames(1);
    // Cleared one frame after both fingers are up, so only steps made after the release would
    // count.
    field->moves.clear();
    frames(5);
    EXPECT_TRUE(field->moves.empty());
    EXPECT_EQ(hud->GetJoyStick()->getVelocity(), Vec2(0, 0));
}

TEST_F(InputEvents, BombModeAttackTouchSendsFiveHundredWithEmptyList) {
    CBattleRoom.nBombMode = 1;
    field->state.bombAllowance = 1;
    startHud(2);
    EXPECT_EQ(hud->GetSkillButton(), nullptr);
    const Vec2 at = hud->GetAttackButton()->getPosition();
    uitest::UiTest::tap(at);
    std::vector<hudtest::HudTest::Sent> s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].event.value, 500);
    EXPECT_TRUE(s[0].event.extra.empty());
    // The bomb just sent used up the readiness, and without this line the fire key would be
    // refused.
    field->weaponReady = true;
    hud->FireEvent(6, 0, 0);  // the controller's fire key sends the weapon
    s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].event.value, 1);
}

// Slot 1 reads nAttr[21] and sends type 9 with the item id as value. The 77 is not set here; it
// comes from the fake field.
TEST_F(InputEvents, ItemButtonSendsItsIdWithTheFieldsList) {
    CPlayerData.nAttr[21] = wire::packItemWord({101, 3});
    startHud(2);
    uitest::UiTest::tap(hud->GetItemButton(1)->getPosition());
    std::vector<hudtest::HudTest::Sent> s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].event.word.type, 9);
    EXPECT_EQ(s[0].event.value, 101);
    EXPECT_EQ(s[0].event.extra, std::vector<int32_t>({77}));
    EXPECT_EQ(field->aimCleared, 1);
    EXPECT_EQ(CPlayerData.nAttr[21], wire::packItemWord({101, 3}));  // the room's copy counts down
}

// Starts the HUD by hand instead of with startHud, so the countdown really runs. After 238 frames
// the battle is still closed and after 241 it is open.
TEST_F(InputEvents, NothingBeforeTheCountdownEnds) {
    GamePlayMode = 2;
    hud = InputLayer::create();
    scene->addChild(hud, 3, InputLayer::kSceneTag);
    hud->InputLayerInit();
    hud->StartPlayGame();
    press({80, 0});
    frames(60 * 4 - 2);
    // Lifted before the start, so the kRight at the end can only come from the new press.
    release();
    EXPECT_FALSE(hud->IsGameStarted());
    EXPECT_FALSE(field->started);
    EXPECT_TRUE(sentTypes().empty());
    frames(3);
    EXPECT_TRUE(hud->IsGameStarted());
    EXPECT_TRUE(field->started);
    press({80, 0});
    frames(1);
    EXPECT_EQ(sentTypes(), std::vector<int>({wire::kRight}));
}

}  // namespace
