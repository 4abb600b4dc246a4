// Particle systems read from property lists: position types, duration and auto-removal.
#include <string>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/widgets/ParticleSystem.h"
#include "picture_support.h"

namespace eng::test {
namespace {

// The body lands straight between the dict tags, so it must be complete key and value pairs; an
// empty body gives an empty dict.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body +
           "</dict>\n</plist>\n";
}

// 20 particles living 1 s, still (speed 0), emitted for 0.5 s.
const std::string kStill =
    "<key>maxParticles</key><real>20</real>\n"
    "<key>particleLifespan</key><real>1</real>\n"
    "<key>duration</key><real>0.5</real>\n"
    "<key>speed</key><real>0</real>\n"
    "<key>startParticleSize</key><real>4</real>\n"
    "<key>textureFileName</key><string>missing.png</string>\n";

class Particles : public picture::ScratchRoot {
protected:
    void SetUp() override {
        ScratchRoot::SetUp();
        Director::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // One frame passes before a test adds anything, so the frame counts in the tests start
        // from a scene that is already running.
        Director::getInstance()->stepFrames(1);
    }
    void TearDown() override {
        Director::getInstance()->reset();
        ScratchRoot::TearDown();
    }
    // Appends typeLine to the kStill keys, so a test states only what differs; an empty string
    // leaves kStill alone. Each call overwrites the same fx.plist in the scratch root.
    ParticleSystem* load(const std::string& typeLine) {
        writeText("fx.plist", plist(kStill + typeLine));
        return ParticleSystem::create("fx.plist");
    }
    static void frames(int n) { Director::getInstance()->stepFrames(n); }
    Scene* scene = nullptr;
};

struct TypeCase {
    const char* line;
    ParticleSystem::PositionType type;
    // True when particles already emitted are expected to move along with the emitter.
    bool followsEmitter;
};

class ParticleTypes : public Particles, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(ParticleTypes, FreeParticlesStayGroupedOnesFollow) {
    ParticleSystem* p = load(GetParam().line);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getPositionType(), GetParam().type);
    // The place is set before the system joins the scene, so the first particles are born at (100,
    // 100).
    p->setPosition(Vec2(100, 100));
    scene->addChild(p);
    // Six frames are 0.1 s, which at 20 particles a second gives about two. That is well inside
    // the 0.5 s of emission and the 1 s of life, so none has died when the emitter moves.
    frames(6);
    ASSERT_GT(p->getParticleCount(), 0u);
    p->setPosition(Vec2(300, 100));
    frames(1);
    size_t near100 = 0, near300 = 0;
    for (Vec2 w : p->particleWorldPositions()) {
        // With speed 0 a particle keeps its birthplace, so a distance under 1 is enough to tell
        // the two places apart.
        if (w.distance(Vec2(100, 100)) < 1) ++near100;
        if (w.distance(Vec2(300, 100)) < 1) ++near300;
    }
    // Everything emitted before the move: with the old place when free, the new one when grouped.
    if (GetParam().followsEmitter) {
        EXPECT_EQ(near100, 0u);
        EXPECT_EQ(near300, p->getParticleCount());
    } else {
        // Only some particles must be at the old place: the frame after the move may emit one at
        // the new place.
        EXPECT_GT(near100, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ParticleTypes,
                         ::testing::Values(TypeCase{"<key>positionType</key><integer>0</integer>\n",
                                                    ParticleSystem::PositionType::Free, false},
                                           TypeCase{"<key>positionType</key><integer>2</integer>\n",
                                                    ParticleSystem::PositionType::Grouped, true}));

TEST_F(Particles, DurationEndsEmissionAndAutoRemoveTakesItAway) {
    ParticleSystem* p = load("");
    ASSERT_NE(p, nullptr);
    // The rate is derived: 20 particles at most / 1 s of life = 20 a second.
    EXPECT_FLOAT_EQ(p->getEmissionRate(), 20);
    EXPECT_NE(p->getTexture(), nullptr);  // a missing picture falls back to a dot
    p->setAutoRemoveOnFinish(true);
    scene->addChild(p);
    frames(30);  // 0.5 s: about ten emitted
    EXPECT_NEAR(double(p->getParticleCount()), 10, 1);
    // Three frames more carry the clock clearly past 0.5 s, whatever rounding the summed frame
    // times have.
    frames(3);
    EXPECT_FALSE(p->isActive());
    size_t left = p->getParticleCount();
    frames(3);
    EXPECT_LE(p->getParticleCount(), left);  // no new ones
    EXPECT_EQ(p->getParent(), scene);
    // Leaving the scene drops the parent's reference. This one keeps p alive for the checks that
    // follow, and the release below pairs with it.
    p->retain();
    // The total is now 30 + 3 + 3 + 60 = 96 frames, or 1.6 s. The last particle is born by about
    // 0.5 s and dies by about 1.5 s.
    frames(60);  // the last ones die, then it leaves
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(p->getParent(), nullptr);
    p->release();
}

TEST_F(Particles, OutOfRangeCountsAreClampedNotWrapped) {
    // Numbers too big for an int are held to the limits rather than converted as they stand.
    writeText("huge.plist", plist("<key>maxParticles</key><real>1e20</real>\n"
                                  "<key>particleLifespan</key><real>1</real>\n"
                                  "<key>emitterType</key><real>-3e12</real>\n"
                                  "<key>positionType</key><real>5e15</real>\n"));
    ParticleSystem* p = ParticleSystem::create("huge.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTotalParticles(), 10000);
    // 5e15 ends at Grouped, the type that the number 2 selects in the table above.
    EXPECT_EQ(p->getPositionType(), ParticleSystem::PositionType::Grouped);
}

TEST_F(Particles, MissingOrForeignFilesGiveNull) {
    EXPECT_EQ(ParticleSystem::create("nothing.plist"), nullptr);
    // Well-formed, but with none of the particle keys.
    writeText("atlas.plist", plist("<key>frames</key><dict></dict>\n"));
    EXPECT_EQ(ParticleSystem::create("atlas.plist"), nullptr);
    // Cut off inside a key, so the XML itself cannot be read.
    writeText("broken.plist", "<plist><dict><key>maxParticles");
    EXPECT_EQ(ParticleSystem::create("broken.plist"), nullptr);
}

}  // namespace
}  // namespace eng::test
