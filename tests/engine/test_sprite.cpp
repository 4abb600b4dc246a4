/*
 * Checks how pictures on disk become textures, sprite frames, sprites and animations, and what
 * remains when a step fails. The tests write small pictures and plists into a scratch directory,
 * load them through the engine and compare sizes, rectangles and pixels with the written values.
 * Textures, frames and animations sit in singleton caches, so several tests also look at what a
 * failed load or a removal leaves there. Lifetime tests drain the autorelease pool first, so that
 * only lasting references keep an object alive.
 */
#include "picture_support.h"

using namespace eng;
using picture::ScratchRoot;

namespace {

// Both arguments are pasted in as raw XML without escaping, so they must already be balanced key
// and value pairs. An empty string gives an empty dictionary, not a missing key.
std::string plist(const std::string& frames, const std::string& meta) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>frames</key><dict>" + frames + "</dict><key>metadata</key><dict>" + meta +
           "</dict></dict></plist>";
}

class SpriteTest : public ScratchRoot {};

TEST_F(SpriteTest, MissingOrUnreadablePicturesGiveNull) {
    // This file exists but holds no image data, so it fails in decoding, while absent.png fails in
    // the lookup.
    writeText("notapicture.png", "plain text");
    EXPECT_EQ(Sprite::create("absent.png"), nullptr);
    EXPECT_EQ(Sprite::create("notapicture.png"), nullptr);
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->addImage("absent.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no_such_frame.png"), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    // Failed loads must not leave entries behind; this count also relies on the cache being empty
    // when the test starts.
    EXPECT_EQ(TextureCache::getInstance()->size(), 0u);
}

TEST_F(SpriteTest, SpriteFromFileTakesPictureSizeAndCentredAnchor) {
    // Width and height differ, so a swap of the two would show in the size check.
    writeSolidPng("pic.png", 30, 20, {10, 20, 30, 255});
    Sprite* s = Sprite::create("pic.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(30, 20));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getTexture()->getPixel(5, 5), picture::rgba(10, 20, 30));
    // The cache answers the same picture by its name.
    EXPECT_EQ(TextureCache::getInstance()->addImage("pic.png"), s->getTexture());
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("pic.png"), s->getTexture());
}

TEST_F(SpriteTest, FailedSwapsChangeNothing) {
    writeSolidPng("a.png", 8, 8, {255, 0, 0, 255});
    Sprite* s = Sprite::create("a.png");
    ASSERT_NE(s, nullptr);
    Texture2D* before = s->getTexture();
    // Both swaps are given names that cannot be resolved. They must report false before touching
    // the sprite, which is why the old texture and the 8 x 8 size are compared afterwards.
    EXPECT_FALSE(s->setTexture("absent.png"));
    EXPECT_FALSE(s->setSpriteFrame("absent_frame"));
    EXPECT_EQ(s->getTexture(), before);
    EXPECT_EQ(s->getContentSize(), Size(8, 8));
}

TEST_F(SpriteTest, AtlasKeysOfEveryFormatAreRead) {
    writeSolidPng("sheet.png", 64, 64, {255, 255, 255, 255});
    const std::string frames =
        // newer keys
        "<key>new.png</key><dict><key>frame</key><string>{{2,4},{10,20}}</string>"
        "<key>offset</key><string>{1,-2}</string><key>rotated</key><true/>"
        "<key>sourceSize</key><string>{14,26}</string></dict>"
        // oldest text keys
        "<key>old.png</key><dict><key>textureRect</key><string>{{30,0},{8,6}}</string>"
        "<key>spriteOffset</key><string>{0,0}</string><key>textureRotated</key><false/>"
        "<key>spriteSourceSize</key><string>{8,6}</string></dict>"
        // separate numbers
        "<key>plain.png</key><dict><key>x</key><real>40</real><key>y</key><real>40</real>"
        "<key>width</key><real>5</real><key>height</key><real>7</real></dict>";
    // The metadata declares format 2 for the whole sheet although its entries use three key
    // styles, so an entry has to be read by the keys it contains and not by that number.
    writeText("sheet.plist", plist(frames, "<key>format</key><integer>2</integer>"
                                           "<key>textureFileName</key><string>sheet.png</string>"));
    auto* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));
    EXPECT_TRUE(cache->isPlistLoaded("sheet.plist"));

    struct Case { const char* name; Rect rect; bool rotated; Vec2 offset; Size original; };
    // The rotated entry keeps its size as written, 10 x 20, although it covers 20 x 10 pixels of
    // the sheet. plain.png has no offset, rotation or source size, so it shows the defaults: zero
    // offset, not rotated, and an original size equal to its own 5 x 7.
    const Case cases[] = {
        {"new.png", Rect(2, 4, 10, 20), true, Vec2(1, -2), Size(14, 26)},
        {"old.png", Rect(30, 0, 8, 6), false, Vec2(0, 0), Size(8, 6)},
        {"plain.png", Rect(40, 40, 5, 7), false, Vec2(0, 0), Size(5, 7)},
    };
    for (const Case& c : cases) {
        SpriteFrame* f = cache->getSpriteFrameByName(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->getRect(), c.rect) << c.name;
        EXPECT_EQ(f->isRotated(), c.rotated) << c.name;
        EXPECT_EQ(f->getOffset(), c.offset) << c.name;
        EXPECT_EQ(f->getOriginalSize(), c.original) << c.name;
        // A width of 64 shows that the frame points at the whole sheet and not at a cut-out copy.
        EXPECT_EQ(f->getTexture()->getPixelsWide(), 64) << c.name;
    }
    // A sprite from a trimmed frame is as big as the untrimmed picture.
    Sprite* s = Sprite::createWithSpriteFrameName("new.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(14, 26));

    // Removal goes by the plist name and must drop both the frames and the loaded mark; with the
    // mark left behind, the sheet would still count as loaded with its frames gone.
    cache->removeSpriteFramesFromFile("sheet.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("old.png"), nullptr);
    EXPECT_FALSE(cache->isPlistLoaded("sheet.plist"));
}

TEST_F(SpriteTest, AtlasTextureDefaultsToThePlistName) {
    std::filesystem::create_directories(dir_ / "ui");
    writeSolidPng("ui/bar.png", 16, 16, {0, 0, 255, 255});
    // The metadata is empty, so no texture is named and the loader has to swap the extension:
    // ui/bar.plist leads to ui/bar.png in the same directory.
    writeText("ui/bar.plist", plist("<key>b</key><dict><key>frame</key><string>{{0,0},{16,8}}</string></dict>", ""));
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/bar.plist"));
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName("b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getTexture()->getPath(), path("ui/bar.png"));
}

TEST_F(SpriteTest, MalformedAtlasesAddNoFrames) {
    writeSolidPng("small.png", 10, 10, {255, 255, 255, 255});
    const std::string meta = "<key>textureFileName</key><string>small.png</string>";
    // A valid frame that comes first in most of the bodies below. If a loader stored frames as it
    // read them, this one would stay in the cache when a later entry fails.
    const std::string good = "<key>ok</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict>";
    struct Case { const char* file; std::string body; };
    // Two bodies break the structure, the next three the numbers: a size with one value, a nan and
    // an inf. In outside.plist the frame ends at x = 8 + 4 = 12 in a picture 10 wide. In
    // rotout.plist the unrotated 9 x 4 would fit, ending at y = 6, but turned it ends at 2 + 9 =
    // 11. The last has good frames and no picture to cut them from.
    const Case cases[] = {
        {"notxml.plist", "<plist><dict>"},
        {"noframes.plist", "<plist version=\"1.0\"><dict><key>metadata</key><dict/></dict></plist>"},
        {"badrect.plist", plist(good + "<key>bad</key><dict><key>frame</key><string>{{0,0},{4}}</string></dict>", meta)},
        {"nan.plist", plist(good + "<key>n</key><dict><key>frame</key><string>{{0,0},{nan,4}}</string></dict>", meta)},
        {"inf.plist", plist(good + "<key>i</key><dict><key>frame</key><string>{{0,0},{4,4}}</string>"
                                   "<key>offset</key><string>{inf,0}</string></dict>", meta)},
        {"outside.plist", plist(good + "<key>wide</key><dict><key>frame</key><string>{{8,0},{4,4}}</string></dict>", meta)},
        // rotated, the region is 4 wide and 9 high: it does not fit below y = 2
        {"rotout.plist", plist(good + "<key>r</key><dict><key>frame</key><string>{{0,2},{9,4}}</string>"
                                      "<key>rotated</key><true/></dict>", meta)},
        {"notexture.plist", plist(good, "<key>textureFileName</key><string>gone.png</string>")},
    };
    for (const Case& c : cases) {
        writeText(c.file, c.body);
        EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(c.file)) << c.file;
        // Loading is all or nothing: the valid frame must be missing too. The cache is shared by
        // the cases, so a frame that leaked from one would also fail those after it.
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("ok"), nullptr) << c.file;
        EXPECT_FALSE(SpriteFrameCache::getInstance()->isPlistLoaded(c.file)) << c.file;
    }
    EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("absent.plist"));
}

TEST_F(SpriteTest, SwappingFramesInPlaceKeepsTheNode) {
    writeSolidPng("two.png", 32, 16, {255, 255, 255, 255});
    writeText("two.plist", plist("<key>a</key><dict><key>frame</key><string>{{0,0},{16,16}}</string></dict>"
                                 "<key>b</key><dict><key>frame</key><string>{{16,0},{16,8}}</string></dict>",
                                 "<key>textureFileName</key><string>two.png</string>"));
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("two.plist"));
    // The RefPtr keeps the parent through the drain further down, and the parent in turn keeps the
    // sprite, which is held here by a plain pointer.
    RefPtr<Node> parent(Node::create());
    Sprite* s = Sprite::createWithSpriteFrameName("a");
    ASSERT_NE(s, nullptr);
    parent->addChild(s, 3, 77);
    s->setPosition(Vec2(5, 6));
    // Frame b differs from a in origin and height, so the size and the texture rectangle both have
    // to follow the swap, while tag, parent and position stay.
    ASSERT_TRUE(s->setSpriteFrame("b"));
    EXPECT_EQ(parent->getChildByTag(77), s);
    EXPECT_EQ(s->getPosition(), Vec2(5, 6));
    EXPECT_EQ(s->getContentSize(), Size(16, 8));
    EXPECT_EQ(s->getTextureRect(), Rect(16, 0, 16, 8));
    SpriteFrame* b = SpriteFrameCache::getInstance()->getSpriteFrameByName("b");
    EXPECT_TRUE(s->isFrameDisplayed(b));
    EXPECT_FALSE(s->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("a")));

    // The sprite keeps its frame alive after the cache lets go of it.
    SpriteFrameCache::getInstance()->removeAll();
    // The cache has dropped its frames and the drain drops what the pool still holds, so b can be
    // read below only because the sprite holds a reference of its own.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(s->getSpriteFrame(), b);
    EXPECT_EQ(b->getRect(), Rect(16, 0, 16, 8));
}

TEST_F(SpriteTest, UnusedTexturesArePurgedOnlyWhenNothingHoldsThem) {
    writeSolidPng("kept.png", 4, 4, {1, 2, 3, 255});
    writeSolidPng("loose.png", 4, 4, {1, 2, 3, 255});
    // This picture has a lasting owner, the sprite in the RefPtr; loose.png is loaded without one.
    RefPtr<Sprite> holder(Sprite::create("kept.png"));
    ASSERT_TRUE(holder);
    ASSERT_NE(TextureCache::getInstance()->addImage("loose.png"), nullptr);
    // Must come before the purge: a reference still waiting in the pool would make a texture look
    // used.
    AutoreleasePool::instance().drain();
    TextureCache::getInstance()->removeUnusedTextures();
    EXPECT_EQ(TextureCache::getInstance()->size(), 1u);
    EXPECT_NE(TextureCache::getInstance()->getTextureForKey("kept.png"), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("loose.png"), nullptr);
}

TEST_F(SpriteTest, GeneratedTexturesJoinTheCacheUnderTheirKey) {
    // Pixels run row by row, so index 1 is (1, 0) and index 2 is (0, 1). Four different values
    // make a swap of x and y visible. Reading at x = 2 or x = -1 gives 0 instead of touching
    // memory outside the picture.
    const uint32_t px[4] = {picture::kRed, picture::kGreen, picture::kBlue, 0x11223344};
    Texture2D* t = Texture2D::createWithRGBA(px, 2, 2, "mask:test");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("mask:test"), t);
    struct Case { int x, y; uint32_t v; };
    for (Case c : {Case{0, 0, picture::kRed}, Case{1, 0, picture::kGreen}, Case{0, 1, picture::kBlue},
                   Case{1, 1, 0x11223344}, Case{2, 0, 0}, Case{-1, 0, 0}})
        EXPECT_EQ(t->getPixel(c.x, c.y), c.v) << c.x << "," << c.y;
    // A zero width or missing pixels give null, not an empty texture.
    EXPECT_EQ(Texture2D::createWithRGBA(px, 0, 2, ""), nullptr);
    EXPECT_EQ(Texture2D::createWithRGBA(nullptr, 2, 2, ""), nullptr);
}

TEST_F(SpriteTest, AnimationsHoldTheirFramesAndCacheByName) {
    writeSolidPng("f1.png", 4, 4, {9, 9, 9, 255});
    Animation* a = Animation::create();
    ASSERT_TRUE(a->addSpriteFrameWithFile("f1.png"));
    EXPECT_FALSE(a->addSpriteFrameWithFile("absent.png"));
    a->setDelayPerUnit(0.25f);
    EXPECT_EQ(a->getFrames().size(), 1u);
    // One frame times 0.25 seconds. The failed add before it must not count, or the duration would
    // be 0.5.
    EXPECT_FLOAT_EQ(a->getDuration(), 0.25f);
    AnimationCache::getInstance()->addAnimation(a, "walk");
    // After the drain the cache is what keeps the animation, and the animation keeps its frame, so
    // the plain pointer a stays valid until removeAnimation.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("walk"), a);
    EXPECT_EQ(a->getFrames()[0]->getRect(), Rect(0, 0, 4, 4));
    AnimationCache::getInstance()->removeAnimation("walk");
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("walk"), nullptr);
}

}  // namespace
