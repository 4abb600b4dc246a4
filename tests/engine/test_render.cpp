/*
 * Draws quads, sprites and a whole scene into small pictures and checks the colour of chosen
 * pixels. The earlier tests paint through a capture helper that hands them a renderer and gives
 * back the finished picture; the last one runs the director with a headless backend and loads its
 * screenshot. Sample points lie off the edges of the shapes, and the at helper takes them in scene
 * coordinates with y upwards.
 */
#include "engine/Director.h"
#include "engine/Scene.h"
#include "picture_support.h"

using namespace eng;
using picture::at;
using picture::capture;
using picture::kBlack;
using picture::kBlue;
using picture::kGreen;
using picture::kRed;

namespace {

class RenderTest : public picture::ScratchRoot {
protected:
    // A 4×2 picture: left half red, right half green.
    Texture2D* redGreen() {
        const uint32_t px[8] = {kRed, kRed, kGreen, kGreen, kRed, kRed, kGreen, kGreen};
        return Texture2D::createWithRGBA(px, 4, 2, "");
    }
    // A uniform scale followed by a shift: with s = 10 at (30, 40), the local corner (4, 2) lands
    // on (70, 60).
    static Affine scaledAt(float s, float x, float y) { return Affine{s, 0, 0, s, x, y}; }
};

TEST_F(RenderTest, SolidQuadsLandInGlCoordinates) {
    auto shot = capture(path("quads.png"), 100, 80, [](Renderer& r) {
        Vec2 low[4] = {{0, 0}, {50, 0}, {50, 20}, {0, 20}};
        Vec2 high[4] = {{60, 60}, {100, 60}, {100, 80}, {60, 80}};
        Vec2 uv[4];
        r.drawQuad(nullptr, low, uv, {255, 0, 0, 255});
        r.drawQuad(nullptr, high, uv, {0, 0, 255, 255});
    });
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->getPixelsWide(), 100);
    EXPECT_EQ(shot->getPixelsHigh(), 80);
    struct Case { int x, y; uint32_t colour; };
    // The last three points fall outside both quads; (10, 70) and (80, 10) would be coloured if
    // the picture were upside down.
    for (Case c : {Case{10, 10, kRed}, Case{45, 2, kRed}, Case{80, 70, kBlue}, Case{10, 70, kBlack},
                   Case{80, 10, kBlack}, Case{55, 40, kBlack}})
        EXPECT_EQ(at(shot.get(), c.x, c.y), c.colour) << c.x << "," << c.y;
    // Row 0 of the file is the top of the scene.
    EXPECT_EQ(shot->getPixel(10, 75), kRed);
}

TEST_F(RenderTest, SpriteTurnsClockwiseAndFlips) {
    RefPtr<Sprite> s(Sprite::createWithTexture(redGreen()));
    ASSERT_TRUE(s);
    auto draw = [&](Renderer& r) { s->draw(r, scaledAt(10, 30, 40)); };  // covers x 30..70, y 40..60
    struct Case { float rotation; bool flipX; Vec2 redAt, greenAt; };
    const Case cases[] = {
        {0, false, {35, 50}, {65, 50}},
        {0, true, {65, 50}, {35, 50}},
        // 90° clockwise about the centre (50, 50): the red left half ends on top.
        {90, false, {50, 65}, {50, 35}},
    };
    for (const Case& c : cases) {
        s->setFlippedX(c.flipX);
        s->setRotation(0);
        std::function<void(Renderer&)> paint = draw;
        // Rotation is part of the node's own transform, which visit applies; the upright rows hand
        // draw a finished transform instead. Position (50, 50) and scale 10 put the turned picture
        // on the same centre.
        if (c.rotation != 0) {
            s->setRotation(c.rotation);
            s->setPosition(Vec2(50, 50));
            s->setScale(10);
            paint = [&](Renderer& r) { s->visit(r, Affine{}); };
        }
        auto shot = capture(path("turn" + std::to_string(int(c.rotation)) + (c.flipX ? "f" : "") + ".png"),
                            100, 100, paint);
        ASSERT_TRUE(shot);
        EXPECT_EQ(at(shot.get(), int(c.redAt.x), int(c.redAt.y)), kRed) << c.rotation << " " << c.flipX;
        EXPECT_EQ(at(shot.get(), int(c.greenAt.x), int(c.greenAt.y)), kGreen) << c.rotation << " " << c.flipX;
        EXPECT_EQ(at(shot.get(), 5, 5), kBlack);
    }
}

TEST_F(RenderTest, RotatedAtlasFrameShowsUpright) {
    // The red|green picture stored turned 90° clockwise: a 2×4 region, red on top, green below.
    const uint32_t px[8] = {kRed, kRed, kRed, kRed, kGreen, kGreen, kGreen, kGreen};
    Texture2D* atlas = Texture2D::createWithRGBA(px, 2, 4, "");
    // The rect gives the upright size, 4×2, although the stored region is 2×4; the true flag marks
    // the quarter turn that drawing has to undo.
    RefPtr<SpriteFrame> f(SpriteFrame::create(atlas, Rect(0, 0, 4, 2), true));
    RefPtr<Sprite> s(Sprite::createWithSpriteFrame(f.get()));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getContentSize(), Size(4, 2));
    auto shot = capture(path("rotframe.png"), 100, 100, [&](Renderer& r) { s->draw(r, scaledAt(10, 30, 40)); });
    ASSERT_TRUE(shot);
    // Both heights are sampled in each half, so colours stacked one above the other would fail
    // too.
    EXPECT_EQ(at(shot.get(), 35, 45), kRed);
    EXPECT_EQ(at(shot.get(), 35, 55), kRed);
    EXPECT_EQ(at(shot.get(), 65, 45), kGreen);
    EXPECT_EQ(at(shot.get(), 65, 55), kGreen);
}

TEST_F(RenderTest, TrimmedFrameSitsAtItsOffset) {
    const uint32_t white[4] = {picture::kWhite, picture::kWhite, picture::kWhite, picture::kWhite};
    Texture2D* tex = Texture2D::createWithRGBA(white, 2, 2, "");
    // A 2×2 trimmed piece of a 10×10 picture, 3 points right of and 3 above its centre.
    RefPtr<SpriteFrame> f(SpriteFrame::create(tex, Rect(0, 0, 2, 2), false, Vec2(3, 3), Size(10, 10)));
    RefPtr<Sprite> s(Sprite::createWithSpriteFrame(f.get()));
    ASSERT_TRUE(s);
    auto shot = capture(path("trim.png"), 100, 100, [&](Renderer& r) { s->draw(r, scaledAt(5, 0, 0)); });
    ASSERT_TRUE(shot);
    // Piece spans (4+3 .. 6+3) in picture points, ×5: 35..45.
    EXPECT_EQ(at(shot.get(), 40, 40), picture::kWhite);
    // (25, 25) is the centre of the picture, where the piece would sit if its offset were ignored.
    EXPECT_EQ(at(shot.get(), 25, 25), kBlack);
}

TEST_F(RenderTest, TintAndOpacityModulateThePicture) {
    const uint32_t white[1] = {picture::kWhite};
    RefPtr<Sprite> s(Sprite::createWithTexture(Texture2D::createWithRGBA(white, 1, 1, "")));
    ASSERT_TRUE(s);
    s->setColor({255, 128, 0});
    s->setOpacity(128);
    auto shot = capture(path("tint.png"), 20, 20, [&](Renderer& r) { s->draw(r, scaledAt(20, 0, 0)); });
    ASSERT_TRUE(shot);
    uint32_t p = at(shot.get(), 10, 10);
    // Compares the low byte, so the shifts bring red, green and blue down in turn. Over black,
    // half opacity takes red 255 to 128 and green 128 to 64; the tolerance of 3 allows for
    // rounding.
    auto near = [](uint32_t v, int want) { return std::abs(int(v & 0xff) - want) <= 3; };
    EXPECT_TRUE(near(p >> 24, 128)) << std::hex << p;
    EXPECT_TRUE(near(p >> 16, 64)) << std::hex << p;
    EXPECT_TRUE(near(p >> 8, 0)) << std::hex << p;
}

TEST_F(RenderTest, HeadlessBackendCapturesTheRunningScene) {
    auto backend = createHeadlessBackend();
    ASSERT_TRUE(backend->open("t", Size(64, 48)));
    EXPECT_TRUE(backend->isHeadless());
    Director* d = Director::getInstance();
    d->reset();
    d->setWinSize(Size(64, 48));
    d->setBackend(backend.get());
    Scene* scene = Scene::create();
    LayerColor* bg = LayerColor::create(Color4B{0, 0, 255, 255});
    scene->addChild(bg);
    Sprite* s = Sprite::createWithTexture(redGreen());
    s->setPosition(Vec2(32, 24));
    s->setScale(4);
    scene->addChild(s, 1);
    d->runWithScene(scene);
    d->stepFrames(2);
    ASSERT_TRUE(d->saveScreenshot(path("scene.png")));
    // The backend is owned by this test, so the director must let go of it before it is destroyed;
    // the screenshot on disk outlasts the reset.
    d->setBackend(nullptr);
    d->reset();
    Texture2D* shot = TextureCache::getInstance()->addImage(path("scene.png"));
    ASSERT_NE(shot, nullptr);
    // At scale 4 the sprite is 16 wide around x = 32: red from 24 to 32, green from 32 to 40.
    EXPECT_EQ(at(shot, 26, 24), kRed);
    EXPECT_EQ(at(shot, 38, 24), kGreen);
    EXPECT_EQ(at(shot, 2, 2), kBlue);
    EXPECT_EQ(at(shot, 60, 45), kBlue);
    EXPECT_FALSE(backend->capture(nullptr, ""));
}

}  // namespace
