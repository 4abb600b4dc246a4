// The panels the battle feeds through the HUD, the controller pad and the countdown.
#include "battle/BattleStatusSprite.h"
#include "battle/IronquilBlood.h"
#include "battle/RadarSprite.h"
#include "hud_fixture.h"

namespace {

using eng::Vec2;

// Builds the HUD over a fake field for a given mode and seat, calls it as the battle or a
// controller would, and checks panels, radar, sent directions and hero moves. The mode, the seat
// and the room go into globals and the field before the HUD is created, because its layout depends
// on them. Tests that need several setups call rebuild(), which takes the old HUD out of the scene
// before starting another.
class Panels : public hudtest::HudTest {
protected:
    void rebuild(int mode) {
        if (eng::Node* old = scene->getChildByTag(InputLayer::kSceneTag)) old->removeFromParent();
        startHud(mode);
    }
};

TEST_F(Panels, RoomShowsOwnSideOnlyOwnPanelLarge) {
    CPlayerData.nPlayerID = 50;
    const int heroes[8] = {100001, 100002, 0, 100003, 100001, 100002, 100003, 100001};
    for (int i = 0; i < 8; ++i) {
        // Hero 0 leaves seat 2 empty with player id 0; the other seats get ids 40 to 47.
        CBattleRoom.seats[i].nPlayerID = heroes[i] ? 40 + i : 0;
        CBattleRoom.seats[i].nHeroID = heroes[i];
    }
    CBattleRoom.seats[5].nPlayerID = 50;  // the local player sits on the red side
    field->state.seat = 5;
    GamePlayMode = 2;
    hud = InputLayer::create();
    scene->addChild(hud, 3, InputLayer::kSceneTag);
    hud->InputLayerInit();
    const std::vector<IronquilBlood*>& p = hud->GetHeroBlood();
    ASSERT_EQ(p.size(), 4u);
    // The red side is seats 4 to 7. Seat 5 was given id 50 above, so 45 does not appear.
    const uint64_t ids[4] = {44, 50, 46, 47};
    const float H = 640;
    // The own panel takes the top place at H - 70 whatever its seat. The others follow in seat
    // order from H - 170, 100 apart, so seat 6 stands at H - 270 although it is third in the list.
    const Vec2 at[4] = {{20, H - 170}, {0, H - 70}, {20, H - 270}, {20, H - 370}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(p[k]->GetPlayerID(), ids[k]);
        EXPECT_EQ(p[k]->getPosition(), at[k]) << k;
        EXPECT_FLOAT_EQ(p[k]->getScale(), ids[k] == 50 ? 0.9f : 0.4f);
        EXPECT_FLOAT_EQ(p[k]->GetBloodPercent(), 70);
    }
    hud->SetHeroBloodValue(46, 30);
    EXPECT_FLOAT_EQ(p[2]->GetBloodPercent(), 30);
    // Once the player has left, blood updates are dropped, so 30 stays and 10 is ignored.
    hud->bGameExit = true;
    hud->SetHeroBloodValue(46, 10);
    EXPECT_FLOAT_EQ(p[2]->GetBloodPercent(), 30);
}

TEST_F(Panels, RadarAndCounterVisibilityByMode) {
    const struct {
        int mode;
        bool radarShown, radarAfterItem, counter;
    } cases[] = {{0, true, true, true}, {1, true, true, true}, {2, false, true, false},
                 {3, false, false, false}, {5, false, false, true}, {6, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        rebuild(c.mode);
        EXPECT_EQ(hud->GetRadar()->isVisible(), c.radarShown);
        // Mode 2 starts with the radar hidden and this call reveals it, while in modes 3, 5 and 6
        // it has no effect. The stop shade follows the same rule.
        hud->ShowRadar(true);
        EXPECT_EQ(hud->GetRadar()->isVisible(), c.radarAfterItem);
        EXPECT_EQ(hud->GetStopShade()->isVisible(), c.radarAfterItem);
        hud->ShowMonsterInfo(3, 12);
        ASSERT_NE(hud->GetBattleStatus(), nullptr);
        EXPECT_EQ(hud->GetBattleStatus()->isVisible(), c.counter);
        EXPECT_EQ(hud->GetBattleStatus()->getChildrenCount(), 4u);  // 3, split, 1, 2
    }
}

TEST_F(Panels, RadarFeedStopsAfterLeaving) {
    startHud(0);
    hud->SetMyHeroPostion({500, 500});
    hud->AddHeroPostion(1, {600, 500}, 1);
    EXPECT_EQ(hud->GetRadar()->GetPoints().size(), 1u);
    hud->bGameExit = true;
    hud->ClearRadarData();
    hud->AddHeroPostion(1, {600, 500}, 1);
    EXPECT_EQ(hud->GetRadar()->GetPoints().size(), 1u);
}

TEST_F(Panels, ControllerPadSendsAsTheStickAndLightsArrows) {
    // With colour flag 0 the direction is turned round for sending: up goes out as kDown, while
    // the arrow on the player's own stick still shows kUp.
    field->colorFlag = 0;
    nJoyStickType = 1;  // the four-way pad
    startHud(2);
    hud->FireEvent(wire::kUp, 0, 1);
    hud->FireEvent(wire::kUp, 0, 1);  // held: sent once
    EXPECT_EQ(sentTypes(), std::vector<int>({wire::kDown}));
    EXPECT_EQ(hud->GetJoyStick()->GetDirection(), JoyStickCtrl::kUp);
    // A zero push is the release. The list then holds just the stop, since sentTypes() has already
    // taken the earlier direction out of the queue.
    hud->FireEvent(1, 0, 0);
    EXPECT_EQ(sentTypes(), std::vector<int>({wire::kCtrlStop}));
    EXPECT_EQ(hud->GetJoyStick()->GetDirection(), JoyStickCtrl::kNone);
}

TEST_F(Panels, ControllerPadMovesTheHeroInSingleDeviceModes) {
    startHud(1);
    hud->FireEvent(wire::kRight, 0.5f, 0);
    frames(2);
    ASSERT_EQ(field->moves.size(), 2u);
    EXPECT_EQ(field->moves[1], Vec2(0.5f, 0));
    hud->FireEvent(1, 0, 0);
    // Cleared after the release, so that any move counted below comes from the two frames that
    // follow it.
    field->moves.clear();
    frames(2);
    EXPECT_TRUE(field->moves.empty());
}

TEST_F(Panels, HeldDirectionIsSentAgainAfterAStopEndOnBothSides) {
    for (int seat : {2, 5}) {
        SCOPED_TRACE(seat);
        CBattleRoom.clear();
        field->state.seat = seat;
        rebuild(2);
        EXPECT_EQ(hud->bBlueSeats, seat < 4);
        press({80, 0});
        frames(1);
        EXPECT_EQ(sentTypes(), std::vector<int>({wire::kRight}));
        // The rotation event and the changed move state together stand for the hero having
        // stopped. The stick is still held, so the next frame must send the direction again,
        // though it has not changed.
        hud->SetHeroEventRotation(1);
        CBattleRoom.seats[seat].nMoveState = 1;
        frames(1);
        EXPECT_EQ(sentTypes(), std::vector<int>({wire::kRight}));
        release();
        frames(1);
        // Empties the queue of the stop sent on release, so the second seat starts with nothing
        // waiting.
        sent();
    }
}

TEST_F(Panels, CountdownWithoutItsPictureStillOpensInput) {
    GamePlayMode = 0;
    hud = InputLayer::create();
    scene->addChild(hud, 3, InputLayer::kSceneTag);
    hud->InputLayerInit();
    // Done after the HUD has loaded its own pictures, so the countdown alone meets the missing
    // file.
    eng::FileUtils::getInstance()->setSearchPaths({});  // the countdown picture cannot be found
    hud->StartPlayGame();
    // Input opens at about 240 frames, which is four seconds at 60 frames a second; the checks
    // stand at 239 and 241.
    frames(239);
    EXPECT_FALSE(hud->IsGameStarted());
    frames(2);
    EXPECT_TRUE(hud->IsGameStarted());
    EXPECT_TRUE(field->started);
}

}  // namespace
