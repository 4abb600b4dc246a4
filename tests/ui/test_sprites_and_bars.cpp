// Buttons, icons, numbers and progress bars.
#include "ui/EffectSprite.h"
#include "ui/ActionProcessSprite.h"
#include "ui/ButtonSprite.h"
#include "ui_fixture.h"

namespace {

using namespace eng;

class SpriteTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        png("b/n.png", 60, 30);
        png("b/p.png", 60, 30, {255, 0, 0, 255});
    }
};

TEST_F(SpriteTest, ButtonFromFilesShowsItsPressedFile) {
    ButtonSprite* b = ButtonSprite::InitButtonFile("b/n.png", "b/p.png", "b/n.png");
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->bFileCached);
    EXPECT_EQ(b->fWidth, 60);
    EXPECT_EQ(b->fHeight, 30);
    b->setButtonStatus(true);
    EXPECT_EQ(shown(b), "p.png");
    EXPECT_TRUE(b->getButtonStatus());
    b->setButtonStatus(false);
    EXPECT_EQ(shown(b), "n.png");
    b->SetButtonBackPhone(nullptr, "b/missing.png", nullptr);
    b->setButtonStatus(true);
    EXPECT_EQ(shown(b), "n.png");  // a missing picture changes nothing
    EXPECT_STREQ(b->strNormalPic, "b/n.png");
    EXPECT_EQ(ButtonSprite::InitButtonFile("b/none.png", "b/p.png", "b/p.png"), nullptr);
}

TEST_F(SpriteTest, ButtonFromFramesKeepsItsPictureForAMissingFrame) {
    Texture2D* tex = TextureCache::getInstance()->addImage("b/n.png");
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(tex, Rect(0, 0, 60, 30)), "n_frame");
    ButtonSprite* b = ButtonSprite::InitButtonSprite("n_frame", "no_such_frame", "n_frame");
    ASSERT_NE(b, nullptr);
    SpriteFrame* before = b->getSpriteFrame();
    b->setButtonStatus(true);
    EXPECT_EQ(b->getSpriteFrame(), before);
    EXPECT_TRUE(b->getButtonStatus());
    EXPECT_EQ(ButtonSprite::InitButtonSprite("no_such_frame", "n_frame", "n_frame"), nullptr);
}

TEST_F(SpriteTest, LongNamesAreCutAndTheRestScaleApplies) {
    const std::string longName(300, 'x');
    ButtonSprite* b = ButtonSprite::InitButtonFile("b/n.png", "b/p.png", "b/n.png");
    b->SetButtonBackPhone(nullptr, longName.c_str(), nullptr);
    EXPECT_EQ(std::string(b->strPressedPic), longName.substr(0, 255));
    b->setScaleValue(0.8f);
    EXPECT_FLOAT_EQ(b->getScale(), 0.8f);
    EXPECT_FLOAT_EQ(b->getScaleValue(), 0.8f);
    b->setLabelString("nothing yet");  // no label: nothing happens
    b->SetButtonLable("开始", "", 24);
    ASSERT_NE(b->pLabel, nullptr);
    EXPECT_EQ(b->pLabel->getPosition(), Vec2(30, 15));
    b->setLabelString("结束");
    EXPECT_EQ(b->pLabel->getString(), "结束");
}

TEST_F(SpriteTest, IconPicturesStackAndCleaningRemovesOnlyTheIconPicture) {
    png("i/s1.png", 10, 10);
    png("i/s2.png", 10, 10);
    png("i/s3.png", 10, 10);
    png("data/res/icon/sword.png", 20, 20);
    IconSprite* icon = IconSprite::InitButtonFile("b/n.png", "b/p.png", "b/n.png");
    ASSERT_NE(icon, nullptr);
    icon->SetSpriteScale(0.5f);
    for (const char* f : {"i/s1.png", "i/s2.png", "i/s3.png"}) icon->AddIconPhoto(f, false);
    icon->SetIconPhoto("sword", false);
    ASSERT_NE(icon->pIcon, nullptr);
    EXPECT_EQ(icon->pIcon->getLocalZOrder(), 2);
    EXPECT_FLOAT_EQ(icon->pIcon->getScale(), 0.5f);
    icon->SetLabelCount(12);
    EXPECT_EQ(icon->pCountLabel->getString(), "12");
    EXPECT_EQ(icon->pCountLabel->getPosition(), Vec2(60, 0));
    icon->SetLabelClean();
    EXPECT_EQ(icon->pIcon, nullptr);
    EXPECT_EQ(icon->pCountLabel->getString(), "");
    std::vector<int> zs;
    for (Node* c : icon->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(c)) {
            zs.push_back(c->getLocalZOrder());
            EXPECT_EQ(c->getPosition(), Vec2(30, 15));
            EXPECT_FLOAT_EQ(s->getScale(), 0.5f);
        }
    EXPECT_EQ(zs, (std::vector<int>{1, 2, 3}));
}

TEST_F(SpriteTest, IconPathPrefersTheDownloadedFile) {
    png("data/res/icon/a.png", 8, 8);
    EXPECT_EQ(IconSprite::GetIconSpritePath("a.png"), (root() / "data/res/icon/a.png").string());
    png("w/data/res/icon/a.png", 8, 8);
    EXPECT_NE(IconSprite::GetIconSpritePath("a.png").find("/w/"), std::string::npos);
}

TEST_F(SpriteTest, MenuButtonBadgeAndPushToggle) {
    png("m/deco.png", 20, 20);
    MenuButtonSprite* m = MenuButtonSprite::InitMenuButtonSprite("b/n.png");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MenuButtonSprite::InitMenuButtonSprite("b/none.png"), nullptr);
    m->SetLabelCount(3);
    EXPECT_EQ(m->pCountLabel->getPosition(), Vec2(40, 20));
    m->SetLabelCount(4);
    EXPECT_EQ(m->pCountLabel->getString(), "4");
    m->SetBackgroundPhoto("m/deco.png");
    m->SetBackgroundPhoto2("m/deco.png");
    scene->addChild(m);
    m->SetPushAction();
    m->SetPushAction();  // ignored while pushing
    frames(30);
    EXPECT_TRUE(m->GetShowStatus());
    EXPECT_FLOAT_EQ(m->pBackground[0]->getRotation(), 270);
    EXPECT_TRUE(m->pBackground[2]->isFlippedX());
    m->SetPushAction();
    frames(30);
    EXPECT_FALSE(m->GetShowStatus());
    EXPECT_FLOAT_EQ(m->pBackground[0]->getRotation(), 0);
}

// NumberSprite: the digit pictures shown for a text, cell by cell.
class NumberTest : public SpriteTest,
                   public ::testing::WithParamInterface<std::pair<const char*, std::vector<std::string>>> {};

TEST_P(NumberTest, ShowsOnePicturePerCharacter) {
    const auto& [text, files] = GetParam();
    png("comm/number/numbk.png", 16, 24);
    for (int d = 0; d <= 9; ++d)
        if (d != 7) png("comm/number/" + std::to_string(d) + ".png", 14, 20);
    NumberSprite* n = NumberSprite::initSpriteType("comm/number");
    ASSERT_NE(n, nullptr);
    n->SetNumber("999999");
    n->SetNumber(text);
    std::vector<std::string> seen;
    for (Node* c : n->getChildren()) {
        seen.push_back(shown(static_cast<Sprite*>(c)));
        EXPECT_EQ(c->getLocalZOrder(), 1);
        EXPECT_FLOAT_EQ(c->getPositionY(), 12);
    }
    EXPECT_EQ(seen, files);
    for (size_t i = 0; i < n->getChildren().size() && files.size() == std::string(text).size(); ++i)
        EXPECT_FLOAT_EQ(n->getChildren()[i]->getPositionX(), 8 + 16 * float(i));
    EXPECT_EQ(n->getContentSize(), Size(16, 24));
}

INSTANTIATE_TEST_SUITE_P(Texts, NumberTest,
                         ::testing::Values(std::pair{"305", std::vector<std::string>{"3.png", "0.png", "5.png"}},
                                           std::pair{"-5", std::vector<std::string>{"0.png", "5.png"}},
                                           std::pair{"17", std::vector<std::string>{"1.png"}},
                                           std::pair{"", std::vector<std::string>{}}));

// --------------------------------------------------------------- progress bars

class BarTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        png("data/res/gameEffect/bar_bk.png", 200, 20);
        png("data/res/gameEffect/bar_a.png", 196, 16, {0, 200, 0, 255});
        png("data/res/gameEffect/bar_b.png", 196, 16, {200, 200, 0, 255});
        png("data/res/gameEffect/bar_c.png", 196, 16, {200, 0, 0, 255});
        png("data/res/gameEffect/mark.png", 12, 12);
        png("effectbk.png", 4, 4);
        csv("effect.csv", {});
        csv("effect_time.csv", {"3,0,end,100000,"});
        ASSERT_EQ(tables()->LoadEffectDataTables(), 0);
        ASSERT_EQ(tables()->LoadOverlayEffectDataTables(), 0);
        bar = ActionProcessSprite::initProcessType("bar_bk.png", 0);
        ASSERT_NE(bar, nullptr);
        scene->addChild(bar);
    }
    void layers(int n) {
        const char* files[] = {"bar_a.png", "bar_b.png", "bar_c.png"};
        for (int i = 0; i < n; ++i) bar->AddProcessFile(files[i], Vec2(0.5f, 0.5f), Vec2(1, 0), 0);
    }
    std::vector<bool> visible() const {
        std::vector<bool> v;
        for (auto* l : bar->GetLayers()) v.push_back(l->isVisible());
        return v;
    }
    ActionProcessSprite* bar = nullptr;
};

TEST_F(BarTest, LayersStartFullFromTheLeftEdge) {
    layers(2);
    bar->AddProcessFile("missing.png", Vec2(0, 0), Vec2(1, 0), 0);
    ASSERT_EQ(bar->GetLayers().size(), 2u);
    for (auto* l : bar->GetLayers()) {
        EXPECT_EQ(l->getMidpoint(), Vec2(0, 0));
        EXPECT_EQ(l->getBarChangeRate(), Vec2(1, 0));
        EXPECT_EQ(l->getPercentage(), 100);
        EXPECT_EQ(l->getType(), ProgressTimer::Type::Bar);
        EXPECT_TRUE(l->GetShowFlag());
        EXPECT_EQ(l->getPosition(), Vec2(100, 10));
    }
    EXPECT_EQ(bar->GetProcessValue(), 100);
    EXPECT_EQ(ActionProcessSprite::initProcessType("nothing.png", 0), nullptr);
}

// Stepping the value: (start, step, add?, expected).
class BarClampTest : public BarTest, public ::testing::WithParamInterface<std::tuple<int, int, bool, int>> {};

TEST_P(BarClampTest, StepsStayWithinTheBar) {
    const auto [start, step, add, expect] = GetParam();
    layers(1);
    bar->SetProcessValue(start);
    bar->SetSpeedValue(step);
    if (add)
        bar->updateAddProcessValue();
    else
        bar->updateReduceProcessValue();
    EXPECT_EQ(bar->GetProcessValue(), expect);
    EXPECT_FLOAT_EQ(bar->GetLayers()[0]->getPercentage(), float(expect));
}

INSTANTIATE_TEST_SUITE_P(Steps, BarClampTest,
                         ::testing::Values(std::tuple{99, 2, true, 100}, std::tuple{1, 2, false, 0},
                                           std::tuple{40, 1, true, 41}, std::tuple{40, 5, false, 35},
                                           std::tuple{100, 1, true, 100}, std::tuple{0, 3, false, 0}));

TEST_F(BarTest, RightEndFollowsTheValue) {
    nScaleUIPercent = 2.0f;
    layers(1);
    bar->AddRightEffect(3);
    bar->AddLeftEffect(3);
    bar->AddRightSprite("mark.png");
    ASSERT_NE(bar->GetRightEffect(), nullptr);
    EXPECT_EQ(bar->GetLeftEffect()->getPosition(), Vec2(0, 10));
    EXPECT_EQ(bar->GetRightMark()->getPosition(), Vec2(194, 6));
    bar->SetProcessValue(50);
    EXPECT_EQ(bar->GetRightEffect()->getPosition(), Vec2(100, 10));
    EXPECT_EQ(bar->GetRightMark()->getPosition(), Vec2(100, 10));
    EXPECT_EQ(bar->GetLeftEffect()->getPosition(), Vec2(0, 10));
    EXPECT_FLOAT_EQ(bar->GetProcessXPostion(), 200);
    bar->setPosition(500, 300);
    EXPECT_EQ(bar->GetRightProcessPostion(), Vec2(500 - 200 + 200, 300));
    bar->AddRightEffect(404);  // no such effect: the old one stays
    EXPECT_NE(bar->GetRightEffect(), nullptr);
}

TEST_F(BarTest, EndEffectStaysUsableAfterItEnds) {
    csv("effect_time.csv", {"3,0,end,10,"});
    ASSERT_EQ(tables()->LoadOverlayEffectDataTables(), 0);
    bar->AddRightEffect(3);
    frames(20);
    EXPECT_EQ(bar->GetRightEffect()->getParent(), nullptr);
    bar->SetProcessValue(30);
    EXPECT_EQ(bar->GetRightEffect()->getPosition(), Vec2(60, 10));
}

// The right end turned with the bar: (angle, expected) for a mark at (100, 10).
class BarRotationTest : public BarTest, public ::testing::WithParamInterface<std::pair<float, Vec2>> {};

TEST_P(BarRotationTest, RightPositionTurnsWithTheBar) {
    const auto [angle, expect] = GetParam();
    bar->AddRightSprite("mark.png");
    bar->SetProcessValue(50);
    bar->setMyRotaion(angle);
    EXPECT_EQ(bar->GetRightPostion(), expect);
    EXPECT_FLOAT_EQ(bar->getRotation(), angle);
}

INSTANTIATE_TEST_SUITE_P(Angles, BarRotationTest,
                         ::testing::Values(std::pair{0.0f, Vec2(100, 10)}, std::pair{180.0f, Vec2(-100, 10)},
                                           std::pair{90.0f, Vec2(0, -100)}, std::pair{-90.0f, Vec2(0, 100)},
                                           std::pair{45.0f, Vec2(0, 0)}));

TEST_F(BarTest, RightPositionWithoutMarkOrEffectIsTheOrigin) { EXPECT_EQ(bar->GetRightPostion(), Vec2(0, 0)); }

TEST_F(BarTest, FlashShowsOneFlaggedLayerAtATimeInOrder) {
    layers(3);
    std::vector<std::vector<bool>> changes;
    for (int i = 1; i <= 40; ++i) {
        bar->update(0);
        if (i % 10 == 0) changes.push_back(visible());
        if (i % 10 == 9) {
            EXPECT_EQ(visible(), i < 10 ? std::vector<bool>(3, true) : changes.back());
        }
    }
    EXPECT_EQ(changes, (std::vector<std::vector<bool>>{
                           {true, false, false}, {false, true, false}, {false, false, true}, {true, false, false}}));
}

TEST_F(BarTest, LayersWithoutTheShowFlagKeepTheirVisibility) {
    layers(3);
    bar->SetProcessFile(1, false);
    bar->SetProcessFile(7, false);  // outside the layers: ignored
    for (int i = 0; i < 20; ++i) bar->update(0);
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));
}

TEST_F(BarTest, FlashActionStepsThreeTimesPerCall) {
    layers(3);
    bar->doFlashAction();
    frames(10);
    EXPECT_EQ(visible(), std::vector<bool>(3, true));  // three steps never reach the tenth
    bar->doFlashAction();
    bar->doFlashAction(4);
    frames(30);
    EXPECT_EQ(visible(), (std::vector<bool>{true, false, false}));
}

}  // namespace
