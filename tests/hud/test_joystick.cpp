// The stick alone: offset -> velocity, lit arrow and knob.
#include <cmath>

#include "battle/JoyStickCtrl.h"
#include "hud_fixture.h"

namespace {

using eng::Vec2;

// Feeds touch points in scene coordinates to a stick and reads back its velocity, lit arrow and
// knob position. Two setups are used: pad() builds type 1 with four arrow sprites, and the last
// test builds type 0 with a round knob. Both stand at (200, 200), so the offset under test is the
// touch point minus that. Sprites and radii are set first, then the stick joins the scene and is
// made active.
class JoyStickTest : public hudtest::HudTest {
protected:
    JoyStickCtrl* pad(float dead = 80) {
        JoyStickCtrl* s = JoyStickCtrl::initSpriteType("comm/JoyStick/joystick.png");
        EXPECT_NE(s, nullptr);
        s->SetJoyStickType(1);
        for (auto add : {&JoyStickCtrl::addLeftSprite, &JoyStickCtrl::addRightSprite, &JoyStickCtrl::addUpSprite,
                         &JoyStickCtrl::addDownSprite})
            (s->*add)("comm/JoyStick/joystick_left.png");
        s->SetRadius(155);
        s->SetInsideRadius(dead);
        s->setPosition({200, 200});
        scene->addChild(s);
        s->SetEnableActive();
        return s;
    }
};

struct PadCase {
    Vec2 offset;
    Vec2 velocity;
    int arrow;
};

TEST_F(JoyStickTest, OffsetGivesUnitVelocityAndArrow) {
    const PadCase cases[] = {
        {{1, 0}, {1, 0}, JoyStickCtrl::kRight},     {{400, 0}, {1, 0}, JoyStickCtrl::kRight},
        {{0, -30}, {0, -1}, JoyStickCtrl::kDown},   {{0, 90}, {0, 1}, JoyStickCtrl::kUp},
        {{-50, 10}, {-0.98f, 0.196f}, JoyStickCtrl::kLeft},
        {{0, 0}, {0, 0}, JoyStickCtrl::kNone},  // the centre: no direction, nothing lit
    };
    JoyStickCtrl* s = pad();
    for (const PadCase& c : cases) {
        // Back to rest between cases: near a sector edge the arrow already lit takes part in the
        // choice, so one case could colour the next.
        s->ShowJoyStatus(0);
        s->JoySticUpdate(Vec2(200, 200) + c.offset);
        const Vec2 v = s->getVelocity();
        // The centre case has length 0, so a plain division by the length would give NaN here. The
        // other cases are offset over length: (-50, 10) is 50.99 long and gives (-0.98, 0.196).
        EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y));
        EXPECT_NEAR(v.x, c.velocity.x, 0.01) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(v.y, c.velocity.y, 0.01) << c.offset.x << "," << c.offset.y;
        EXPECT_EQ(s->GetDirection(), c.arrow) << c.offset.x << "," << c.offset.y;
    }
}

TEST_F(JoyStickTest, SectorEdgeKeepsTheArrowLitBefore) {
    JoyStickCtrl* s = pad();
    s->JoySticUpdate({260, 200});
    ASSERT_EQ(s->GetDirection(), JoyStickCtrl::kRight);
    // Right and down are equally near at (50, -50). The touch before lit the right arrow, and that
    // decides the tie.
    s->JoySticUpdate({250, 150});  // exactly 45 degrees below the axis
    EXPECT_EQ(s->GetDirection(), JoyStickCtrl::kRight);
    EXPECT_NEAR(s->getVelocity().x, 0.707, 0.01);
}

TEST_F(JoyStickTest, RaisedDeadRadiusSwallowsDiagonalsOnly) {
    JoyStickCtrl* s = pad(120);
    s->JoySticUpdate({250, 250});
    EXPECT_EQ(s->getVelocity(), Vec2(0, 0));
    EXPECT_EQ(s->GetDirection(), JoyStickCtrl::kNone);
    // The push of 60 along the axis is shorter than the diagonal (50, 50), which is 70.7 long and
    // gave nothing. The inner radius is therefore not a plain distance limit.
    s->JoySticUpdate({200, 260});
    EXPECT_NEAR(s->getVelocity().y, 1, 0.01);
}

TEST_F(JoyStickTest, InactiveStickIgnoresTouches) {
    JoyStickCtrl* s = pad();
    s->SetDisableActive();
    s->JoySticUpdate({300, 200});
    EXPECT_EQ(s->getVelocity(), Vec2(0, 0));
}

TEST_F(JoyStickTest, FreeKnobStaysInsideItsSquare) {
    JoyStickCtrl* s = JoyStickCtrl::initSpriteType("comm/JoyStick/Joystick_edge.png");
    ASSERT_NE(s, nullptr);
    s->SetJoyStickType(0);
    s->addRoundSprite("comm/JoyStick/Joystick_button.png");
    s->SetRadius(155);
    s->SetInsideRadius(80);
    s->setPosition({200, 200});
    scene->addChild(s);
    s->SetEnableActive();
    // The knob is placed in the stick's own coordinates, so its centre is half the content size
    // and not (200, 200).
    const Vec2 c(s->getContentSize().width / 2, s->getContentSize().height / 2);
    for (Vec2 t : {Vec2(500, 200), Vec2(-100, -100), Vec2(210, 230), Vec2(200, 100)}) {
        s->JoySticUpdate(t);
        const Vec2 k = s->GetKnob()->getPosition();
        // Each axis is limited by itself, so a knob in the corner may be 56.6 from the centre. The
        // 0.001 allows for float rounding.
        EXPECT_LE(std::fabs(k.x - c.x), 40.001f);
        EXPECT_LE(std::fabs(k.y - c.y), 40.001f);
    }
    s->JoySticUpdate({210, 230});  // a small push is followed exactly
    EXPECT_NEAR(s->GetKnob()->getPosition().x, c.x + 10, 0.5);
    EXPECT_NEAR(s->GetKnob()->getPosition().y, c.y + 30, 0.5);
    s->ShowJoyStatus(0);
    EXPECT_EQ(s->GetKnob()->getPosition(), c);
}

}  // namespace
