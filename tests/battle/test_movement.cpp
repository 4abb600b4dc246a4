// Movement steps and facings per side, the stops, the camera's limits and the depth formulas.
#include <cmath>

#include "battle_fixture.h"

using namespace battletest;

namespace {

// Both helpers begin a new battle through start(), so a test that loops over cases closes a round
// with director()->reset() and fetches the hero again in the next one. A hero pointer kept across
// the reset would belong to the previous battle.
class MoveTest : public BattleTest {
protected:
    // A local hero of speed figure 40 standing at the centre of cell (5, 5) of a 26 x 26 field.
    TankSprite* localHero(int side) {
        // start() comes first because the calls below work on the layer. The side is set again
        // once the hero is in, so the layer is on the side under test whatever adding the hero did
        // to it.
        start();
        layer->SetColor(side);
        ::testing::internal::CaptureStdout();
        layer->LoadMapGridText("26,26,open,\n");
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(layer->addMyHeroSpriteSingle(), 1);
        layer->SetColor(side);
        TankSprite* hero = layer->GetMyHero();
        hero->setPosition(layer->GetMapXYPosition(5, 5));
        return hero;
    }
    // Room heroes in seats 0 (own) and 4.
    void roomHeroes(int side) {
        // Mode and seats are filled in before start(), and addMyHeroSprite then makes the heroes
        // from the occupied seats. In vecHeroList the hero of seat 4 stands at index 1, right
        // after the own one.
        GamePlayMode = 2;
        seat(0, kMe, 5, 5);
        seat(4, 9004, 8, 8);
        start();
        layer->addMyHeroSprite();
        layer->SetColor(side);
    }
};

}  // namespace

TEST_F(MoveTest, StepLengthFollowsTheSpeedFigure) {
    // A higher figure means a shorter step: the frames for a tile are 0.6 times the figure, so 50
    // gives 30 and 40 gives 24.
    EXPECT_FLOAT_EQ(GamePalyLayer::StepLength(50), T() / 30);  // a tile in 30 frames
    EXPECT_FLOAT_EQ(GamePalyLayer::StepLength(40), T() / 24);
    // Zero and negative figures cannot serve as a divisor; a fixed step of 3 units takes over.
    EXPECT_FLOAT_EQ(GamePalyLayer::StepLength(0), 3.0f);
    EXPECT_FLOAT_EQ(GamePalyLayer::StepLength(-10), 3.0f);
}

TEST_F(MoveTest, JoystickStepAndFacingPerSide) {
    // Seen from side 1 the facing codes are 2 for -x, 3 for +x, 4 for +y and 5 for -y. Heroes of
    // side 0 are drawn turned by 180 degrees, so the same motion takes the opposite code: -x faces
    // 2 on side 1 but 3 on side 0. The reversed flag flips the stick before step and facing are
    // worked out, so {-1, 0} moves toward +x and faces 3.
    struct Case {
        int side;
        // The sign of an axis counts, not its size: 0.5 still gives a whole step, and {0.3, 0.3}
        // gives a whole step on both axes, with the facing taken from the vertical one.
        eng::Vec2 stick;
        bool reversed;
        int dx, dy, facing;
    } cases[] = {
        {1, {-1, 0}, false, -1, 0, 2}, {1, {1, 0}, false, 1, 0, 3},  {1, {0, 1}, false, 0, 1, 4},
        {1, {0, -1}, false, 0, -1, 5}, {0, {-1, 0}, false, -1, 0, 3}, {0, {1, 0}, false, 1, 0, 2},
        {0, {0, 1}, false, 0, 1, 5},   {0, {0, -1}, false, 0, -1, 4}, {1, {-1, 0}, true, 1, 0, 3},
        {1, {0, 0.5f}, true, 0, -1, 5}, {1, {0.3f, 0.3f}, false, 1, 1, 4},  // diagonal: both axes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " (" << c.stick.x << "," << c.stick.y << ") " << c.reversed);
        TankSprite* hero = localHero(c.side);
        hero->bEffectFlags.bReversed = c.reversed;
        const eng::Vec2 from = hero->getPosition();
        layer->moveMyHeroSprite(c.stick);
        const float step = GamePalyLayer::StepLength(hero->nSpeedValue);
        EXPECT_NEAR(hero->getPositionX() - from.x, c.dx * step, 1e-3);
        EXPECT_NEAR(hero->getPositionY() - from.y, c.dy * step, 1e-3);
        EXPECT_EQ(hero->GetnTankRotaion(), c.facing);
        EXPECT_EQ(hero->GetTankMove(), 1);
        director()->reset();
    }
}

TEST_F(MoveTest, NoJoystickStepRightAfterAShotOrWhileHeldOrSliding) {
    // The second and third rows put the recovery count at 20, well past the 10 of the first row,
    // so that the flag is the thing under test there.
    struct Case {
        const char* what;
        int fireRecover;
        bool locked, sliding;
    } cases[] = {{"fired 10 frames ago", 10, false, false}, {"locked", 20, true, false}, {"sliding", 20, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TankSprite* hero = localHero(1);
        hero->nFireRecover = c.fireRecover;
        hero->bHeroLocked = c.locked;
        hero->bEffectFlags.bSliding = c.sliding;
        const eng::Vec2 from = hero->getPosition();
        layer->moveMyHeroSprite({1, 0});
        EXPECT_EQ(hero->getPosition(), from);
        director()->reset();
    }
}

TEST_F(MoveTest, CompanionLinkMovesBothOrHoldsTheHero) {
    TankSprite* hero = localHero(1);
    // The flag without a pCompanion pointer holds the hero in place. Setting up a link therefore
    // takes both, as the second half of the test does.
    hero->bEffectFlags.bHasCompanion = 1;
    const eng::Vec2 from = hero->getPosition();
    layer->moveMyHeroSprite({1, 0});
    EXPECT_EQ(hero->getPosition(), from) << "the companion is gone";
    TankSprite* companion = TankSprite::initHeroType(kZuzu);
    ASSERT_NE(companion, nullptr);
    layer->addChild(companion, 4);
    hero->pCompanion = companion;
    layer->moveMyHeroSprite({1, 0});
    EXPECT_GT(hero->getPositionX(), from.x);
    EXPECT_EQ(companion->getPosition(), hero->getPosition());
    // This gives back the reference taken from initHeroType, so it has to stay behind the last use
    // of companion.
    companion->release();
}

TEST_F(MoveTest, RoomStepByMoveStateAndFacingPerSide) {
    // Move states name the motion in map terms: 1 stands, 2 is -x, 3 is +x, 4 is +y and 5 is -y.
    // They equal the facing codes for side 1 only; for side 0 state 2 shows as facing 3 and state
    // 4 as facing 5. The last row stands still and keeps the facing the hero started with, 4.
    struct Case {
        int side, moveState;
        bool reversed;
        int dx, dy, facing;
    } cases[] = {
        {1, 2, false, -1, 0, 2}, {1, 3, false, 1, 0, 3}, {1, 4, false, 0, 1, 4}, {1, 5, false, 0, -1, 5},
        {0, 2, false, -1, 0, 3}, {0, 4, false, 0, 1, 5}, {1, 2, true, 1, 0, 3},  {1, 1, false, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " state " << c.moveState << " " << c.reversed);
        roomHeroes(c.side);
        TankSprite* hero = layer->GetMyHero();
        ASSERT_NE(hero, nullptr);
        hero->bEffectFlags.bReversed = c.reversed;
        CBattleRoom.seats[0].nMoveState = uint8_t(c.moveState);
        const eng::Vec2 from = hero->getPosition();
        layer->MoveAllhero();
        const float step = GamePalyLayer::StepLength(hero->nSpeedValue);
        EXPECT_NEAR(hero->getPositionX() - from.x, c.dx * step, 1e-3);
        EXPECT_NEAR(hero->getPositionY() - from.y, c.dy * step, 1e-3);
        EXPECT_EQ(hero->GetnTankRotaion(), c.facing);
        EXPECT_FLOAT_EQ(hero->getRotation(), c.side == 1 ? 0 : 180);
        director()->reset();
    }
}

TEST_F(MoveTest, RoomStepWaitsOutTheShotAndStopsFrozenSeats) {
    roomHeroes(1);
    TankSprite* hero = layer->GetMyHero();
    CBattleRoom.seats[0].nMoveState = 3;
    // MoveAllhero raises the count before it tests it, so 9 becomes 10 and the step is still
    // refused.
    hero->nFireRecover = 9;  // fired 10 frames ago: this frame makes 10
    const eng::Vec2 from = hero->getPosition();
    layer->MoveAllhero();
    EXPECT_EQ(hero->getPosition(), from);
    EXPECT_EQ(hero->nFireRecover, 10);
    hero->nFireRecover = 20;
    hero->bEffectFlags.bFrozen = 1;
    hero->bMoveStatus = 1;
    // Freezing does more than skip the step: the seat's move state is written back to 1, so the
    // hero does not walk off by itself once it thaws.
    layer->MoveAllhero();
    EXPECT_EQ(hero->getPosition(), from);
    EXPECT_EQ(CBattleRoom.seats[0].nMoveState, 1) << "a frozen hero's seat stops";
    EXPECT_EQ(hero->bMoveStatus, 0);
    hero->bEffectFlags.bFrozen = 0;
    // The frozen pass left the seat at 1, so the motion has to be set anew before the bomb trap
    // can be seen to stop it.
    CBattleRoom.seats[0].nMoveState = 3;
    hero->bBombTrapped = 1;
    hero->bMoveStatus = 1;
    // CheckHeroCanMove is not a plain query: on a refusal it also stops the seat and clears the
    // move status.
    EXPECT_FALSE(layer->CheckHeroCanMove(hero));
    EXPECT_EQ(CBattleRoom.seats[0].nMoveState, 1);
    EXPECT_EQ(hero->bMoveStatus, 0);
}

TEST_F(MoveTest, RandomDirectionPicksTheMotionFromADraw) {
    roomHeroes(1);
    TankSprite* hero = layer->GetMyHero();
    hero->bEffectFlags.bItem38 = 1;
    hero->nLastFaceActionTime = int(eng::platform::now());  // no face draw this frame
    CBattleRoom.seats[0].nMoveState = 2;
    // The draw has its own numbering: a drawn 2 goes toward -y, while the seat's move state 2
    // would go toward -x. The script holds a single number, so a face draw in the same frame would
    // use it up.
    scriptRandom({2});  // 2: toward -y
    const eng::Vec2 from = hero->getPosition();
    layer->MoveAllhero();
    EXPECT_FLOAT_EQ(hero->getPositionX(), from.x);
    EXPECT_LT(hero->getPositionY(), from.y);
}

TEST_F(MoveTest, SeatPositionAnswerMovesTheSeatsHeroOnly) {
    roomHeroes(1);
    // The first argument is the move state and the second the seat, which is why seat 4 ends up in
    // state 3.
    layer->SetPlayerSeatPostion(3, 4, {100, 200});
    EXPECT_EQ(CBattleRoom.seats[4].nMoveState, 3);
    EXPECT_EQ(layer->vecHeroList[1]->getPosition(), eng::Vec2(100, 200));
    layer->SetPlayerSeatPostion(2, 9, {1, 1});  // not a seat
    // This call finds the hero by player id instead of by seat.
    layer->SetPlayerPostion(kMe, 99, {7, 8});
    EXPECT_EQ(layer->GetMyHero()->getPosition(), eng::Vec2(7, 8));
}

TEST_F(MoveTest, CameraFollowsWithinTheMapOnBothSides) {
    // The field is 26 tiles of 76, so C = R = 1976, in a window of 1136 x 640. For side 1 a hero
    // at x = 1000 puts the layer at 568 - 1000 = -432, while one at 1970 would give -1402 and is
    // held at 1136 - 1976 = -840. For side 0 the signs turn: 1500 - 988 = 512, and 1970 - 988 =
    // 982 is held at 840.
    struct Case {
        int side;
        eng::Vec2 hero;
        eng::Vec2 layerAt;
    } cases[] = {
        // side 1: x = 568 - H.x within [1136 - C, 0]; y = 320 - H.y within [640 - R, 0]
        {1, {100, 100}, {0, 0}},
        {1, {1000, 900}, {568 - 1000, 320 - 900}},
        {1, {1970, 1970}, {1136 - 1976, 640 - 1976}},
        // side 0: x = H.x - C / 2 within [0, C - W]; y = H.y - 320 within [0, R - 640]
        {0, {100, 100}, {0, 0}},
        {0, {1500, 900}, {1500 - 988, 900 - 320}},
        {0, {1970, 1970}, {1976 - 1136, 1976 - 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " (" << c.hero.x << "," << c.hero.y << ")");
        TankSprite* hero = localHero(c.side);
        hero->setPosition(c.hero);
        layer->ScreenMove();
        EXPECT_FLOAT_EQ(layer->getPositionX(), c.layerAt.x);
        EXPECT_FLOAT_EQ(layer->getPositionY(), c.layerAt.y);
        EXPECT_EQ(layer->ptCamera, layer->getPosition());
        director()->reset();
    }
}

TEST_F(MoveTest, CameraWithoutAHeroStaysAndSpectatesTheOwnSide) {
    GamePlayMode = 2;
    // Neither seat belongs to kMe, so the battle has no own hero and the camera has nothing to
    // follow until DoFirstPerson picks one.
    seat(0, 9001, 20, 20);
    seat(1, 9002, 3, 3);
    start();
    layer->addMyHeroSprite();
    layer->SetColor(1);
    ::testing::internal::CaptureStdout();
    layer->LoadMapGridText("26,26,open,\n");
    ::testing::internal::GetCapturedStdout();
    layer->ptCamera = {-40, -30};
    layer->ScreenMove();
    EXPECT_EQ(layer->getPosition(), eng::Vec2(-40, -30));
    layer->DoFirstPerson();
    EXPECT_EQ(layer->GetThirdHero(), layer->vecHeroList[0].get());
    layer->DoFirstPerson();  // the next one of the side
    EXPECT_EQ(layer->GetThirdHero(), layer->vecHeroList[1].get());
    layer->ScreenMove();
    // The centre of column 3 lies at 3.5 * 76 = 266, and 568 - 266 = 302 is cut to the upper limit
    // 0.
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0);  // cell (3, 3) is near the corner
}

TEST_F(MoveTest, DepthOfHeroesAndShots) {
    TankSprite* hero = localHero(1);
    const float t = T();
    // The depths fit 26 - 5.5 = 20.5, cut to 20, less 1 = 19 for side 1, and 5.5 cut to 5, less 1
    // = 4 for side 0. A flying bomb hero is lifted by 30, from 19 to 49.
    hero->setPosition(t * 3, t * 5.5f);  // centre of row 5 of 26
    layer->SetHeroZOder();
    EXPECT_EQ(hero->getLocalZOrder(), 19);
    hero->bEffectFlags.bFlyBombMode = 1;
    layer->SetHeroZOder();
    EXPECT_EQ(hero->getLocalZOrder(), 49);
    layer->SetColor(0);
    hero->bEffectFlags.bFlyBombMode = 0;
    layer->SetHeroZOder();
    EXPECT_EQ(hero->getLocalZOrder(), 4);
    EXPECT_FLOAT_EQ(hero->getRotation(), 180);

    // Direction 4 lowers a shot by one level on side 1, direction 5 does so on side 0. A side
    // other than these two gets depth 0 whatever the place.
    struct Case {
        int side;
        float y;
        int direction, z, zDirected;
    } cases[] = {
        {1, 5.5f, 2, 19, 19}, {1, 5.5f, 4, 19, 18}, {1, 5.0f, 2, 20, 20}, {1, 5.0f, 4, 20, 19},
        {0, 5.5f, 2, 4, 4},   {0, 5.5f, 5, 4, 3},   {2, 5.5f, 4, 0, 0},
    };
    for (const Case& c : cases) {
        layer->SetColor(c.side);
        const eng::Vec2 at(t, t * c.y);
        EXPECT_EQ(layer->GetZOrderValue(at), c.z) << c.side << " " << c.y;
        EXPECT_EQ(layer->GetZOrderByDirectValue(at, c.direction), c.zDirected) << c.side << " " << c.y << " " << c.direction;
    }
}

TEST_F(MoveTest, UnitsOutsideTheMapArePutBackInside) {
    TankSprite* hero = localHero(1);
    const float t = T(), edge = 26 * t;
    // A unit past an edge goes back to half a tile inside that edge, and its other coordinate
    // stays: with an edge at 1976, x = 1977 becomes 1938.
    struct { eng::Vec2 at, back; } cases[] = {
        {{-5, 300}, {t / 2, 300}}, {{edge + 1, 300}, {edge - t / 2, 300}},
        {{300, -1}, {300, t / 2}}, {{300, edge + 9}, {300, edge - t / 2}}, {{300, 300}, {300, 300}},
    };
    for (auto c : cases) {
        hero->setPosition(c.at);
        layer->MoveIronquilInScreen(hero);
        EXPECT_EQ(hero->getPosition(), c.back) << c.at.x << "," << c.at.y;
    }
}

TEST_F(MoveTest, HidingInGrassCentresTheHeroOnItsCell) {
    TankSprite* hero = localHero(1);
    const float t = T();
    // The cell is found by cutting, not rounding: 4.2 and 7.9 tiles lie in cell (4, 7), whose
    // centre is at 4.5 and 7.5 tiles.
    hero->setPosition(t * 4.2f, t * 7.9f);
    layer->setMyheroHideGrass();
    EXPECT_EQ(hero->getPosition(), eng::Vec2(t * 4.2f, t * 7.9f)) << "not hidden";
    hero->bHidingCentred = 1;
    layer->setMyheroHideGrass();
    EXPECT_EQ(hero->getPosition(), layer->GetMapXYPosition(4, 7));
}
