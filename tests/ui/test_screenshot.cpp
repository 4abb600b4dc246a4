// A headless screenshot of the toolkit at work: a dialog with buttons, a list, a bar and an effect.
#include "ui/EffectSprite.h"
#include "engine/Label.h"
#include "ui/ActionProcessSprite.h"
#include "ui/BaseLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/CellListCtronller.h"
#include "ui_fixture.h"

namespace {

using namespace eng;

class ScreenshotTest : public uitest::UiTest {};

// The widgets are built on one scene, run for some frames, then drawn by a headless backend into a
// PNG whose pixels are read back. The images are flat colours, so a single sample tells which one
// was drawn there.
TEST_F(ScreenshotTest, DialogListBarAndEffect) {
    png("ui/panel.png", 520, 360, {40, 70, 110, 255});
    png("ui/ok.png", 140, 56, {60, 160, 60, 255});
    png("ui/ok_on.png", 140, 56, {120, 220, 120, 255});
    png("ui/cell.png", 110, 80, {90, 60, 40, 255});
    png("data/res/gameEffect/bar_bk.png", 300, 28, {30, 30, 30, 255});
    png("data/res/gameEffect/bar_fill.png", 292, 20, {230, 180, 30, 255});
    png("data/res/gameEffect/bar_mark.png", 16, 28, {255, 255, 255, 255});
    png("data/res/gameEffect/star.png", 40, 40, {250, 90, 200, 255});
    png("data/res/gameEffect/ring.png", 70, 70, {80, 220, 250, 255});
    csv("effect.csv", {"1,e,7,star,0,0,0,0,0,-1,60,5,0,0,0,0,0,0,0,", "2,e,15,ring,0,0,0,0,0,-1,80,5,0,0,0,0,0,0,0,"});
    csv("effect_time.csv", {"4,0,show,10000,1,0,0,2,10000,2,0,0,1,10000,"});
    ASSERT_EQ(tables()->LoadEffectDataTables(), 0);
    ASSERT_EQ(tables()->LoadOverlayEffectDataTables(), 0);
    png("effectbk.png", 76, 76, {30, 50, 70, 255});
    png("digits/numbk.png", 20, 28, {20, 20, 20, 255});
    for (int d = 0; d <= 9; ++d)  // a colour per digit, so the numbers can be told apart
        png("digits/" + std::to_string(d) + ".png", 16, 24, {uint8_t(60 + 19 * d), uint8_t(250 - 20 * d), uint8_t(40 * (d % 4)), 255});

    scene->addChild(LayerColor::create(Color4B{16, 20, 28, 255}), -10);
    auto* screen = BaseLayer::create();
    scene->addChild(screen);

    DialogLayer* dialog = DialogLayer::create(Size(520, 360));
    dialog->setPosition(40, 160);
    dialog->SetDialogBackground("ui/panel.png", false);
    dialog->AddLabel(Label::createWithSystemFont("更新提示", "", 30), Vec2(260, 310), 2, 5);
    int id = 1;
    for (const char* text : {"确定", "取消"}) {
        ButtonSprite* b = ButtonSprite::InitButtonFile("ui/ok.png", "ui/ok_on.png", "ui/ok.png");
        b->SetButtonLable(text, "", 26);
        b->nButtonID = id;
        dialog->AddButtonSprite(b, Vec2(id == 1 ? 150.f : 370.f, 70), 3, id);
        ++id;
    }
    screen->addChild(dialog, 5);
    // The dialog stands at (40, 160), so its point (150, 70) is (190, 230) on screen. The touch
    // stays down through the frames and the shot.
    input()->touchBegan(1, Vec2(40 + 150, 160 + 70));  // held: the first button shows pressed

    CellListCtronller* list = CellListCtronller::create(Size(360, 270));
    list->setPosition(620, 300);
    list->pParentLayer = screen;
    list->ShowTableViewList(22, 1, 120, 90, 3);
    for (int i = 0; i < 7; ++i) {
        Sprite* cell = Sprite::create("ui/cell.png");
        NumberSprite* n = NumberSprite::initSpriteType("digits");
        ASSERT_NE(n, nullptr);
        n->SetNumber(std::to_string(100 + i * 37).c_str());
        n->setPosition(30, 40);
        cell->addChild(n, 1);
        cell->retain();
        auto* r = new _CellInfo();
        r->pNode = cell;
        list->InsertStringMessage(r);
    }
    screen->addChild(list, 2);

    ActionProcessSprite* bar = ActionProcessSprite::initProcessType("bar_bk.png", 0);
    ASSERT_NE(bar, nullptr);
    bar->AddProcessFile("bar_fill.png", Vec2(0, 0), Vec2(1, 0), 0);
    bar->AddRightSprite("bar_mark.png");
    bar->SetProcessValue(60);
    bar->setPosition(800, 200);
    screen->addChild(bar, 2);

    EffectSprite* effect = EffectSprite::initEffectType(1, 4, 0, false);
    ASSERT_NE(effect, nullptr);
    effect->setPosition(800, 90);
    screen->addChild(effect, 3);

    frames(20);
    ASSERT_EQ(effect->getChildrenCount(), 2u);
    const std::string out = std::string(TB_BINARY_DIR) + "/ui_toolkit_screenshot.png";
    // A picture left by an earlier run must not pass for the one saved here.
    std::filesystem::remove(out);
    auto backend = createHeadlessBackend();
    ASSERT_TRUE(backend->open("ui", Size(1136, 640)));
    director()->setBackend(backend.get());
    const bool saved = director()->saveScreenshot(out);
    // The director was given a bare pointer, so it is cleared before the ASSERT, which on failure
    // would leave the function and end the backend's life.
    director()->setBackend(nullptr);
    ASSERT_TRUE(saved);
    Texture2D* shot = TextureCache::getInstance()->addImage(out);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getPixelsWide(), 1136);
    // Scene y runs up while image rows run down: with a height of 640, y 200 becomes row 439.
    auto at = [&](int x, int y) { return shot->getPixel(x, shot->getPixelsHigh() - 1 - y); };
    // Drops the lowest byte, the alpha, so the panel's 40, 70, 110 compares as 0x28466e.
    auto rgb = [](uint32_t p) { return p >> 8; };
    EXPECT_EQ(rgb(at(60, 200)), 0x28466eu);          // dialog background
    // The second button is centred at (410, 230). The sample, 60 left and 20 down, is still inside
    // its 140 by 56 but clear of the caption in the middle.
    EXPECT_EQ(rgb(at(40 + 370 - 60, 160 + 50)), 0x3ca03cu);  // the second button, normal
    EXPECT_EQ(rgb(at(40 + 150 - 60, 160 + 50)), 0x78dc78u);  // the first, pressed
    // The bar background spans 650 to 950 and its 292 long fill starts near 654. At 60 percent the
    // fill ends at about 829, so 660 is covered and 930 is not.
    EXPECT_EQ(rgb(at(800 - 140, 200)), 0xe6b41eu);   // bar filled at its left
    EXPECT_EQ(rgb(at(800 + 130, 200)), 0x1e1e1eu);   // and empty past 60 percent
    // The list starts at (620, 300) and its top row begins 180 higher, so this point is 5 across
    // and 40 up in the first cell.
    EXPECT_EQ(rgb(at(625, 520)), 0x5a3c28u);         // first list cell, top row
    // Ends the touch held since the dialog was built, so it does not stay down past the checks.
    input()->touchCancelled(1, Vec2(0, 0));
}

}  // namespace
