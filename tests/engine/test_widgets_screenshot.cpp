// Headless screenshots of progress timers and a clipped picture, checked pixel by pixel.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/widgets/ClippingNode.h"
#include "engine/widgets/ProgressTimer.h"
#include "picture_support.h"

namespace eng::test {
namespace {

using picture::at;
using picture::kBlue;
using picture::kGreen;
using picture::kRed;
using picture::kWhite;

// Fills w * h pixels with one colour, so that a probe can compare a pixel exactly.
Sprite* solidSprite(int w, int h, uint32_t rgba) {
    std::vector<uint32_t> px(size_t(w * h), rgba);
    return Sprite::createWithTexture(Texture2D::createWithRGBA(px.data(), w, h, ""));
}

class WidgetShots : public picture::ScratchRoot {};

// Draws three widgets over a blue layer, saves the frame as a PNG, loads it again and probes
// single pixels. Blue at a probe means that nothing was drawn there.
TEST_F(WidgetShots, BarRadialAndClippedPicturesLookRight) {
    auto backend = createHeadlessBackend();
    ASSERT_TRUE(backend->open("shots", Size(240, 100)));
    Director* d = Director::getInstance();
    d->reset();
    // The same size as the backend's, so one point is one pixel and the probes can use node
    // coordinates, with y counted upwards.
    d->setWinSize(Size(240, 100));
    d->setBackend(backend.get());
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B{0, 0, 255, 255}));

    ProgressTimer* bar = ProgressTimer::create(solidSprite(80, 20, kRed));  // x 10..90, y 60..80
    bar->setType(ProgressTimer::Type::Bar);
    // Growth starts at the left edge and, by the change rate below, affects the width only: 50% of
    // 80 fills x 10..50, so the probe at 48 is red and the one at 60 blue.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(50);
    bar->setPosition(Vec2(50, 70));
    scene->addChild(bar, 1);

    ProgressTimer* radial = ProgressTimer::create(solidSprite(60, 60, kGreen));  // x 120..180, y 20..80
    // A quarter turn clockwise from the top fills the upper right quadrant, x 150..180 and y
    // 50..80.
    radial->setPercentage(25);
    radial->setPosition(Vec2(150, 50));
    scene->addChild(radial, 1);

    // A white picture seen through a round hole: a disc stencil of radius 15 at (215, 30).
    std::vector<uint32_t> disc(30 * 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // Measured from the pixel's centre. Pixel (0, 0) gives -14.5, -14.5 and 420.5 > 225,
            // so the corner is transparent.
            float dx = x + 0.5f - 15, dy = y + 0.5f - 15;
            disc[size_t(y * 30 + x)] = dx * dx + dy * dy <= 15 * 15 ? 0xffffffffu : 0xffffff00u;
        }
    Sprite* stencil = Sprite::createWithTexture(Texture2D::createWithRGBA(disc.data(), 30, 30, ""));
    stencil->setPosition(Vec2(215, 30));
    ClippingNode* clip = ClippingNode::create(stencil);
    // Cuts by the stencil's alpha and not by its 30x30 square. The probe at (202, 17) lies inside
    // the square but outside the disc, and must stay blue.
    clip->setAlphaThreshold(0.05f);
    Sprite* white = solidSprite(40, 40, kWhite);
    white->setPosition(Vec2(215, 30));
    clip->addChild(white);
    scene->addChild(clip, 1);

    d->runWithScene(scene);
    d->stepFrames(1);
    const std::string dir = std::string(TB_BINARY_DIR) + "/widget_shots";
    std::filesystem::create_directories(dir);
    const std::string png = dir + "/progress_and_clip.png";
    ASSERT_TRUE(d->saveScreenshot(png));
    // The Director was given a raw pointer, so it is detached before backend goes out of scope.
    d->setBackend(nullptr);
    d->reset();

    Texture2D* shot = TextureCache::getInstance()->addImage(png);
    ASSERT_NE(shot, nullptr);
    struct Probe { const char* what; int x, y; uint32_t colour; };
    const Probe probes[] = {
        {"bar, filled half", 20, 70, kRed},        {"bar, filled near the middle", 48, 62, kRed},
        {"bar, empty half", 60, 70, kBlue},        {"bar, empty end", 88, 78, kBlue},
        {"radial, first quarter", 165, 65, kGreen}, {"radial, past a quarter", 165, 35, kBlue},
        {"radial, left half", 135, 65, kBlue},      {"radial, bottom left", 135, 35, kBlue},
        {"hole centre", 215, 30, kWhite},           {"hole edge inside", 215, 42, kWhite},
        {"hole corner outside", 202, 17, kBlue},    {"picture outside the hole", 232, 48, kBlue},
    };
    for (const Probe& p : probes) EXPECT_EQ(at(shot, p.x, p.y), p.colour) << p.what << std::hex << " got " << at(shot, p.x, p.y);
}

}  // namespace
}  // namespace eng::test
