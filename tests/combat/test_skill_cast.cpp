// Casting skills: the shot each kind makes (by facing, side and mode), the lines on a stepped
// clock, chains, the rising effects after their event is gone, the copy, the buffs and timers,
// and the boss pause.
#include <algorithm>
#include <memory>
#include <set>

#include "battle/BattleEvent.h"
#include "battle/InputLayer.h"
#include "battle/battle_fixture.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankSprite.h"
#include "ui/ActionProcessSprite.h"
#include "ui/EffectSprite.h"

using namespace battletest;

namespace {
// Casts skills from a hero in the open and compares the nodes that appear, and the timers left on
// the units, with expected values. NodeRecorder notes the layer's children before a cast and
// reports the new ones after it, and SkillCastTest::cast joins the two steps. The tests then step
// the clock at 60 frames a second to see when things move, drop or vanish. Table rows are shared
// and edited in place, so they are fetched through skill(), which keeps the original for TearDown.
// Where area drops matter, RecordingDrops is installed as the battle field and must be taken out
// again before it goes out of scope.
TablesManager* tables() { return Singleton<TablesManager>::instance(); }

// The shipped data holds skill 1100 + kind for every kind.
constexpr int skillOf(int kind) { return 1100 + kind; }

// What a cast added to the layer, sorted by kind of node, in the order they were added.
struct Made {
    std::vector<SkillBulletSprite*> shots;
    std::vector<ActionProcessSprite*> bars;
    std::vector<TankSprite*> units;
    std::vector<EffectSprite*> effects;
};

// Records every node a cast puts on the layer: the nodes present before are left out.
class NodeRecorder {
public:
    // Has to be built before the cast, as whatever is on the layer at this moment counts as old.
    explicit NodeRecorder(eng::Node* layer) : layer_(layer) {
        for (eng::Node* n : layer->getChildren()) before_.insert(n);
    }
    // Reads the children afresh on each call, so one recorder can serve several casts. A node that
    // came and went in between is not reported.
    Made made() const {
        Made m;
        for (eng::Node* n : layer_->getChildren()) {
            if (before_.count(n)) continue;
            // Each new node lands in the first group that fits, and nodes of other types are
            // ignored.
            if (auto* s = dynamic_cast<SkillBulletSprite*>(n)) m.shots.push_back(s);
            else if (auto* b = dynamic_cast<ActionProcessSprite*>(n)) m.bars.push_back(b);
            else if (auto* u = dynamic_cast<TankSprite*>(n)) m.units.push_back(u);
            else if (auto* e = dynamic_cast<EffectSprite*>(n)) m.effects.push_back(e);
        }
        return m;
    }

private:
    eng::Node* layer_;
    std::set<eng::Node*> before_;
};

// The running layer as the units see it, with the area drops its timers ask for recorded.
class RecordingDrops : public BattleField {
public:
    // What a drop request keeps for the checks. The unit and the third argument are not recorded.
    struct Drop {
        int kind, facing, offset;
        eng::Vec2 centre;
    };
    // The request ends here and is not passed on to the layer, so no real area drop follows and
    // the test sees the timer's raw arguments.
    void HeroSkillRangeDrop(int kind, TankSprite*, int, int facing, int offset, const eng::Vec2& centre) override {
        drops.push_back({kind, facing, offset, centre});
    }
    // From here on the calls go straight to the running layer, so units behave as usual while the
    // recorder is installed.
    int GetColorFlag() const override { return L()->GetColorFlag(); }
    bool GetGameOverStatus() const override { return L()->GetGameOverStatus(); }
    bool BattleFinished() const override { return L()->BattleFinished(); }
    void QueueRemoval(TankSprite* unit) override { L()->QueueRemoval(unit); }
    void removeRandHeroObject(TankSprite* copy) override { L()->removeRandHeroObject(copy); }
    void RecoverHeroCD(uint64_t playerId) override { L()->RecoverHeroCD(playerId); }
    void ShotRemoved(eng::Node* shot) override { L()->ShotRemoved(shot); }
    bool isRoomMaster() override { return L()->isRoomMaster(); }
    int RoomMasterSeat() const override { return L()->RoomMasterSeat(); }
    int Random() override { return L()->Random(); }
    int MapCols() const override { return L()->MapCols(); }
    int MapRows() const override { return L()->MapRows(); }
    void ShowParticleExple(int w, const eng::Vec2& at) override { L()->ShowParticleExple(w, at); }
    void ShowAttackParticleExple(int w, const eng::Vec2& at) override { L()->ShowAttackParticleExple(w, at); }
    void ShowGameEffect(int e, const eng::Vec2& at, int k, int z) override { L()->ShowGameEffect(e, at, k, z); }
    bool ReadBullet(eng::Node* n, BulletFacts& out) override { return L()->ReadBullet(n, out); }
    bool ReadBlockShot(eng::Node* n, BlockShotFacts& out) override { return L()->ReadBlockShot(n, out); }
    int GetColor() const override { return L()->GetColor(); }
    TankSprite* GetMyHero() const override { return L()->GetMyHero(); }
    void SendCorssBombEnd(eng::Node* bomb) override { L()->SendCorssBombEnd(bomb); }
    void ShowMyHeroFigure(int a, int v) override { L()->ShowMyHeroFigure(a, v); }
    void ShowItemButtonStatus() override { L()->ShowItemButtonStatus(); }
    void SetItemButtonIcon(int slot, int item) override { L()->SetItemButtonIcon(slot, item); }
    void RequestLoadingScreen(int screen) override { L()->RequestLoadingScreen(screen); }
    bool LoadingScreenRequested() const override { return L()->LoadingScreenRequested(); }

    // Grows until a test clears it, so a test with several casts has to empty it between them.
    std::vector<Drop> drops;

private:
    // Looked up on each call instead of being stored, so a running layer must exist whenever a
    // unit calls the field.
    static GamePalyLayer* L() { return GetRunningGamePalyLayer(); }
};

class SkillCastTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        hero = startTrainingHero();
        ASSERT_NE(hero, nullptr);
        // A hero in the open, far from the training map's edges and blocks.
        at = layer->GetMapXYPosition(12, 12);
        hero->setPosition(at);
    }
    void TearDown() override {
        // Each pair holds the table row's address and its content from before the first edit.
        for (auto& [rec, row] : saved) *rec = row;
        // The play mode is a global. It is put back here too, in case a test ended before doing so
        // itself.
        GamePlayMode = 1;
        // A RecordingDrops lives on the test's stack and is gone by now, so a pointer left behind
        // by an early exit must be cleared before the base tears the battle down.
        InstallBattleField(nullptr);
        BattleTest::TearDown();
    }
    // The skill of a kind, kept to be put back after the test.
    _skill_data_Info& skill(int kind) {
        _skill_data_Info* s = tables()->GetMapSkillDataInfo(skillOf(kind));
        EXPECT_NE(s, nullptr) << "the shipped data holds kind " << kind;
        // Only the first request for a row saves it. Tests ask for the same row again inside
        // loops, after editing it, and a second copy would hold the edited values and be written
        // back last.
        if (std::none_of(saved.begin(), saved.end(), [s](auto& p) { return p.first == s; })) saved.emplace_back(s, *s);
        return *s;
    }
    // Without an event the cast counts as a local one. The cast position is at, whoever the caster
    // is.
    Made cast(int kind, _Event_Data_Info* event = nullptr, TankSprite* caster = nullptr) {
        NodeRecorder recorder(layer);
        layer->UseSkillWeapon(caster ? caster : hero, 7, skillOf(kind), event, at);
        return recorder.made();
    }
    // Steps the clock until the shot is gone: where it was last and how many frames it lived.
    struct Flight {
        eng::Vec2 end;
        int frames = 0;
    };
    // The count is the number of frames stepped until release. The limit stops the loop for a shot
    // that is never released, and such a shot then fails the frame check instead of hanging the
    // run.
    static Flight follow(SkillBulletSprite* s, int limit = 400) {
        // Keeps the shot readable after the layer lets go of it, since bReleased and the last
        // position are read afterwards.
        eng::RefPtr<SkillBulletSprite> keep(s);
        Flight f;
        while (!s->bReleased && f.frames < limit) {
            frames(1);
            ++f.frames;
            // Read after the step, so the frame that releases the shot still counts towards its
            // end point.
            f.end = s->getPosition();
        }
        return f;
    }
    // The caster's running timers of a kind.
    static int timers(TankSprite* u, int kind) {
        return int(std::count_if(u->listSkillAttk.begin(), u->listSkillAttk.end(),
                                 [kind](const _skill_attack_data_info& e) { return e.nKind == kind; }));
    }
    void clearShots() {
        // Releasing a shot can leave a follow-up shot behind, as kind 43 does, so one pass is not
        // enough. Each pass walks a copy of the child list because a release changes the list
        // itself.
        for (int round = 0; round < 3; ++round)
            for (eng::Node* n : std::vector<eng::Node*>(layer->getChildren().begin(), layer->getChildren().end()))
                if (auto* s = dynamic_cast<SkillBulletSprite*>(n); s && !s->bReleased) layer->release_sprite(s);
    }

    TankSprite* hero = nullptr;
    eng::Vec2 at;
    std::vector<std::pair<_skill_data_Info*, _skill_data_Info>> saved;
};

// ---------------------------------------------------------------- the shot each kind makes

constexpr int Z = -1, Z1 = -2, ROWS = -3;  // the cast position's depth, one above it, the rows depth
// Both coordinates of a parked shot, far off the map.
constexpr float kPark = -4096;

// The inputs of a cast, then what its shot must look like. Here color is the layer's viewing
// colour, side is the caster's own colour, and mode goes into GamePlayMode. Facings are 2 left, 3
// right, 4 up, 5 down, and 0 for a unit that never turned. The negative depth names are worked out
// from the cast position by the test.
struct ShotCase {
    const char* what;
    int kind, facing, color, side, mode;
    int count;                 // shots the cast makes; 0 for none
    eng::Vec2 start, end;      // from the cast position, or absolute when parked
    bool parked;
    int frames;                // until the shot is removed (or its stage takes it)
    int depth;                 // a depth, Z, Z1 or ROWS
    bool flip;
    float rotation;
    int tag;
    bool createdWithFacing;    // made with the caster's facing, else with the field's facing
    // Defaults for rows that do not name them: 50 hundredths is a flight of 30 frames over 3
    // tiles. A sendEffect of 0 leaves the table's own nSendEffectID in place.
    int flyTime = 50, range = 3, sendEffect = 0;
};

class SkillShotTable : public SkillCastTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(SkillShotTable, MakesItsShot) {
    const ShotCase& c = GetParam();
    const float t = T();
    _skill_data_Info& s = skill(c.kind);
    s.nRange = c.range;
    // Differs from the default range of 3, so a shot that flies by the wrong field ends on the
    // wrong tile.
    s.nAreaRange = 2;
    s.nFlyTime = c.flyTime;
    // A different attack for each kind, so the damage check proves that the shot took it from this
    // row.
    s.nAttack = 40 + c.kind;
    // 30 gives 18 frames and the 40 below gives 24. Neither equals the default flight of 30
    // frames, so a stage that waits on the wrong field shows up in the frame count.
    s.nLaunchDelay = 30;
    s.nFollowDelay = 40;
    s.nExpandEffect = 0;
    if (c.sendEffect) s.nSendEffectID = c.sendEffect;
    layer->nColor = c.color;
    hero->nHeroColor = c.side;
    hero->nTankRotaion = c.facing;
    GamePlayMode = c.mode;
    const int z = layer->GetZOrderValue(at);
    Made m = cast(c.kind);
    // Reset right after the cast, before an assertion can leave the test with another mode set.
    GamePlayMode = 1;
    ASSERT_EQ(m.shots.size(), size_t(c.count)) << c.what;
    // There is no first shot to look at, so the remaining fields of such a row are not read.
    if (c.count == 0) return;
    SkillBulletSprite* shot = m.shots[0];
    const eng::Vec2 start = c.parked ? c.start : at + c.start;
    EXPECT_NEAR(shot->getPosition().x, start.x, 0.01f) << c.what;
    EXPECT_NEAR(shot->getPosition().y, start.y, 0.01f) << c.what;
    // Turns the depth names into numbers. ROWS is the number of map rows less the row of the cast
    // position, so shots lower on the map get a greater depth.
    const int depth = c.depth == Z ? z : c.depth == Z1 ? z + 1 : c.depth == ROWS ? layer->nMapRows - int(at.y / t) : c.depth;
    EXPECT_EQ(shot->getLocalZOrder(), depth) << c.what;
    EXPECT_EQ(shot->isFlippedX(), c.flip) << c.what;
    EXPECT_FLOAT_EQ(shot->getRotation(), c.rotation) << c.what;
    EXPECT_EQ(shot->getTag(), c.tag) << c.what;
    EXPECT_EQ(shot->nBlockDamage, 40 + c.kind) << c.what;
    EXPECT_EQ(shot->pShooter.get(), hero);
    EXPECT_EQ(shot->nShotID, skillOf(c.kind));
    EXPECT_EQ(shot->GetBulletColor(), c.side);
    // The lowest bit swaps the two ends of an axis: 2 and 3 trade places, and so do 4 and 5. For
    // colour 0 a caster facing left (2) thus has field facing right (3).
    const int f = c.color == 0 ? c.facing ^ 1 : c.facing;
    EXPECT_EQ(shot->nEffectDirection, c.createdWithFacing ? c.facing : f) << c.what;
    // Runs the shot to its end, so the checks on its starting state have to come before this.
    const Flight flight = follow(shot);
    EXPECT_NEAR(flight.frames, c.frames, 1) << c.what;
    // A parked shot has no path, and the end point in its row is left blank.
    if (!c.parked) {
        EXPECT_NEAR(flight.end.x, at.x + c.end.x, 0.5f) << c.what;
        EXPECT_NEAR(flight.end.y, at.y + c.end.y, 0.5f) << c.what;
    }
    // Removes what the shot's own removal may have put on the layer.
    clearShots();
}

// The table is built before any battle exists, so it cannot call T(). The values must agree with
// T() at run time, or each start and end given in tiles is off.
const float t = 76;  // the packaged root runs at scale 1
// Ends are measured from the cast position, not from the shot's start. "24 left" starts at -50 and
// ends at -3 * 76 = -228, so it covers 178 px in 30 frames. Going up or down, the same kind starts
// level with the caster plus or minus 30, without the 50 px lead.
const ShotCase kShotCases[] = {
    // straight shots: 50 px ahead and 30 up, to the range's end in nFlyTime
    {"24 left", 24, 2, 1, 1, 1, 1, {-50, 30}, {-3 * t, 30}, false, 30, Z1, false, 0, 16, true},
    {"24 left on the red side runs right, mirrored", 24, 2, 0, 0, 1, 1, {50, 30}, {3 * t, 30}, false, 30, Z1, true, 0, 16, true},
    {"24 up", 24, 4, 1, 1, 1, 1, {0, 30}, {0, 3 * t}, false, 30, Z, false, 0, 16, true},
    {"24 down towards the viewer", 24, 5, 1, 1, 1, 1, {0, -30}, {0, -3 * t}, false, 30, 30, false, 0, 16, true},
    {"24 up on the red side runs down", 24, 4, 0, 0, 1, 1, {0, -30}, {0, -3 * t}, false, 30, Z, false, 0, 16, true},
    {"31 right", 31, 3, 1, 1, 1, 1, {50, 30}, {3 * t, 30}, false, 30, 30, true, 0, 16, true},
    {"43 on the red side, never turned", 43, 2, 0, 0, 1, 1, {50, 30}, {3 * t, 30}, false, 30, 30, true, 0, 16, true},
    {"47 on the red side, turned", 47, 2, 0, 0, 1, 1, {50, 30}, {3 * t, 30}, false, 30, ROWS, true, 180, 16, true},
    {"47 up", 47, 4, 1, 1, 1, 1, {0, 30}, {0, 3 * t}, false, 30, ROWS, false, 0, 16, true},
    {"48 down starts a tile below, flies nAreaRange", 48, 5, 1, 1, 1, 1, {0, -t}, {0, -2 * t}, false, 30, 30, false, 0, 16, true},
    {"48 up starts 50 px ahead", 48, 4, 1, 1, 1, 1, {0, 50}, {0, 2 * t}, false, 30, 30, false, 0, 16, true},
    {"48 on the red side, level and turned", 48, 2, 0, 0, 1, 1, {50, 0}, {2 * t, 0}, false, 30, 30, true, 180, 16, true},
    {"48 with a far nRange still flies nAreaRange", 48, 3, 1, 1, 1, 1, {50, 0}, {2 * t, 0}, false, 30, 30, true, 0, 16, true, 50, 9},
    // the soul shot waits half a second before its flight
    {"33 right", 33, 3, 1, 1, 1, 1, {50, 30}, {3 * t, 30}, false, 60, Z1, true, 0, 16, true},
    {"33 of the other side in PVP is turned", 33, 3, 1, 0, 2, 1, {50, 30}, {3 * t, 30}, false, 60, Z1, true, 180, 16, true},
    {"33 of the own side in PVP", 33, 3, 1, 1, 2, 1, {50, 30}, {3 * t, 30}, false, 60, Z1, true, 0, 16, true},
    {"33 of the other side in a copy", 33, 3, 1, 0, 0, 1, {50, 30}, {3 * t, 30}, false, 60, Z1, true, 0, 16, true},
    {"a facing never turned makes no straight shot", 31, 0, 1, 1, 1, 0, {}, {}, false, 0, 0, false, 0, 16, true},
    // the back shot stands 1.5 s whatever nFlyTime says
    {"32 left stands behind", 32, 2, 1, 1, 1, 1, {1.5f * t, 0}, {1.5f * t, 0}, false, 90, 30, false, 0, 16, true, 300},
    {"32 down stands above at depth 1", 32, 5, 1, 1, 1, 1, {0, 1.5f * t}, {0, 1.5f * t}, false, 90, 1, false, 0, 16, true, 300},
    {"32 left on the red side", 32, 2, 0, 0, 1, 1, {-1.5f * t, 0}, {-1.5f * t, 0}, false, 90, 30, true, 0, 16, true, 10},
    // parked carriers and circles
    {"0 carrier waits nLaunchDelay", 0, 2, 1, 1, 1, 1, {kPark, kPark}, {}, true, 18, Z1, false, 0, 16, true},
    {"0 carrier up", 0, 4, 1, 1, 1, 1, {kPark, kPark}, {}, true, 18, Z, false, 0, 16, true},
    {"51 carrier at 30", 51, 2, 1, 1, 1, 1, {kPark, kPark}, {}, true, 18, 30, false, 0, 16, true},
    {"6 circle after nFlyTime, range 3", 6, 2, 1, 1, 1, 1, {kPark, kPark}, {}, true, 30, 30, false, 0, 16, true, 50, 3},
    {"6 circle, range 4 alike", 6, 2, 1, 1, 1, 1, {kPark, kPark}, {}, true, 30, 30, false, 0, 16, true, 50, 4},
    {"1 circle after nFollowDelay", 1, 3, 0, 0, 1, 1, {kPark, kPark}, {}, true, 24, 30, false, 0, 18, false},
    {"1 without an effect_time row makes no circle", 1, 3, 1, 1, 1, 0, {}, {}, true, 0, 0, false, 0, 18, false, 50, 3, 999991},
};
INSTANTIATE_TEST_SUITE_P(Kinds, SkillShotTable, ::testing::ValuesIn(kShotCases));

// ---------------------------------------------------------------- lines, step by step

TEST_F(SkillCastTest, StepLineShowsOneShotATenthOfASecondApartAndStandingLineAllAtOnce) {
    const float t = T();
    // Kind 27 is the stepped line and kind 28 the standing one. Both lay one shot on each tile of
    // nRange.
    for (int kind : {27, 28}) {
        _skill_data_Info& s = skill(kind);
        s.nRange = 3;
        s.nEffectTime = 50;  // each stands 30 frames
        layer->nColor = 1;
        hero->nTankRotaion = 3;
        Made m = cast(kind);
        ASSERT_EQ(m.shots.size(), 3u) << kind;
        EXPECT_EQ(m.shots[0]->getLocalZOrder(), int(at.y / t + 2.0));
        // Shots are released one after another during the loop but still read on each pass, so
        // they need owners here.
        const std::vector<eng::RefPtr<SkillBulletSprite>> keep(m.shots.begin(), m.shots.end());
        // -1 means not seen yet. Each slot keeps the first frame at which the event was noticed.
        std::vector<int> shownAt(3, -1), goneAt(3, -1);
        // Frame 0 is looked at before any step, which is how the standing line is caught at once.
        // The last stepped shot appears near frame 13 and goes near 43, well inside the 60.
        for (int frame = 0; frame <= 60; ++frame) {
            for (int i = 0; i < 3; ++i) {
                SkillBulletSprite* shot = m.shots[size_t(i)];
                const eng::Vec2 p(at.x + float(i + 1) * t, at.y);
                // Exact equality works because a shot is put on its tile in one go and does not
                // glide there.
                if (shownAt[i] < 0 && shot->getPosition() == p) shownAt[i] = frame;
                if (goneAt[i] < 0 && shot->bReleased) goneAt[i] = frame;
                // The target tile is known from the start, even while a stepped shot is still
                // waiting to show.
                EXPECT_EQ(shot->ptStart, p);
                EXPECT_EQ(shot->nPassMode, 1) << "blocks do not stop a line";
            }
            if (frame < 60) frames(1);
        }
        for (int i = 0; i < 3; ++i) {
            if (kind == 27) {
                // A tenth of a second is 6 frames, so the three shots appear near frames 1, 7 and
                // 13.
                EXPECT_NEAR(shownAt[i], 6 * i + 1, 1) << "shot " << i << " appears at " << i << " tenths";
                EXPECT_NEAR(goneAt[i] - shownAt[i], 30, 1);
            } else {
                EXPECT_EQ(shownAt[i], 0) << "every standing shot is there at once";
                EXPECT_NEAR(goneAt[i], 30, 1);
            }
        }
    }
}

TEST_F(SkillCastTest, LineOfAnUnturnedCasterStandsOnTheCaster) {
    _skill_data_Info& s = skill(28);
    s.nRange = 2;
    // Facing 0 gives the line no direction, so its shots pile up on one spot. Straight shots and
    // chains make nothing in the same case.
    hero->nTankRotaion = 0;
    Made m = cast(28);
    ASSERT_EQ(m.shots.size(), 2u);
    for (SkillBulletSprite* shot : m.shots) EXPECT_EQ(shot->getPosition(), at);
}

// ---------------------------------------------------------------- chains

class ChainTest : public SkillCastTest {
protected:
    // Casts a chain and returns its bar and shot.
    std::pair<ActionProcessSprite*, SkillBulletSprite*> chain(int kind, int facing) {
        _skill_data_Info& s = skill(kind);
        // 5 s is 300 frames, long enough that the chain's timer does not run out during the
        // checks.
        s.nEffectTime = 500;
        hero->nTankRotaion = facing;
        Made m = cast(kind);
        EXPECT_EQ(m.bars.size(), 1u);
        EXPECT_EQ(m.shots.size(), 1u);
        // The function returns a value, so it cannot use ASSERT. Callers test the bar for null
        // before they use either pointer.
        if (m.bars.size() != 1 || m.shots.size() != 1) return {nullptr, nullptr};
        return {m.bars[0], m.shots[0]};
    }
};

TEST_F(ChainTest, BarLinksTheCasterToItsShotTurnedAlongTheFacing) {
    struct Case { int kind, facing, color; float rotation; int speed; };
    // Rotation runs clockwise from the right: down is 90, left 180, up -90. Colour 0 mirrors the
    // direction, so left becomes 0 and up becomes 90. The last number is the bar's growth per
    // frame, 2 for kind 29 and 8 for kind 30.
    const Case cases[] = {{29, 2, 1, 180, 2}, {29, 3, 1, 0, 2}, {29, 4, 1, -90, 2}, {29, 5, 1, 90, 2},
                          {29, 2, 0, 0, 2},   {30, 4, 0, 90, 8}, {30, 3, 1, 0, 8}};
    for (const Case& c : cases) {
        layer->nColor = c.color;
        auto [bar, shot] = chain(c.kind, c.facing);
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->getRotation(), c.rotation) << c.kind << "/" << c.facing << "/" << c.color;
        EXPECT_EQ(bar->getPosition(), at);
        EXPECT_EQ(bar->getLocalZOrder(), 3);
        EXPECT_EQ(bar->GetProcessValue(), 0);
        // The link goes both ways: the bar carries the shot, and the shot knows its bar.
        EXPECT_EQ(bar->m_pEndObject.get(), shot);
        EXPECT_EQ(shot->pLinkBar.get(), bar);
        EXPECT_EQ(shot->getPosition(), at);
        EXPECT_EQ(timers(hero, c.kind), 1);
        // the bar grows by its step each frame
        frames(5);
        // After 5 frames that is 10 for kind 29 and 40 for kind 30.
        EXPECT_EQ(bar->GetProcessValue(), 5 * c.speed) << c.kind;
        // The caster's timer drives the bar, so it is cleared before the bar is removed. It also
        // has to be gone for the next case to count exactly one timer.
        hero->ClearSkillData();
        bar->removeFromParentAndCleanup(true);
        clearShots();
    }
    hero->nTankRotaion = 0;
    Made none = cast(29);
    EXPECT_TRUE(none.bars.empty() && none.shots.empty()) << "no chain from a caster that never turned";
    EXPECT_EQ(timers(hero, 29), 0);
}

TEST_F(ChainTest, ShotRidesTheBarEndOutAndTheBarComesBack) {
    layer->nColor = 1;
    auto [bar, shot] = chain(29, 3);
    ASSERT_NE(bar, nullptr);
    eng::RefPtr<SkillBulletSprite> keep(shot);
    frames(20);
    EXPECT_GT(shot->getPosition().x, at.x + 10) << "the shot rides out with the bar's end";
    // At 2 a frame the bar is full after 50 frames, of which 20 have passed. The bound of 60 keeps
    // a stuck bar from looping for ever.
    for (int i = 0; i < 60 && bar->GetProcessValue() < 100; ++i) frames(1);
    // One more frame lets the timer act on the full bar and drop the shot.
    frames(1);
    EXPECT_TRUE(shot->bReleased || !shot->getParent()) << "at full length the shot is dropped";
    EXPECT_EQ(bar->m_pEndObject.get(), nullptr);
    for (int i = 0; i < 80 && bar->getParent(); ++i) frames(1);
    EXPECT_EQ(bar->getParent(), nullptr) << "drawn back to nothing, the chain ends";
    EXPECT_EQ(timers(hero, 29), 0);
}

TEST_F(ChainTest, BarNeverReachesAShotAHitRemoved) {
    layer->nColor = 1;
    for (int kind : {29, 30}) {
        auto [bar, shot] = chain(kind, 2);
        ASSERT_NE(bar, nullptr);
        // Bar and shot are held separately, so that the shot alone can be freed later while the
        // bar goes on.
        eng::RefPtr<ActionProcessSprite> keepBar(bar);
        eng::RefPtr<SkillBulletSprite> keepShot(shot);
        frames(3);
        layer->release_sprite(shot);  // as a hit does
        const eng::Vec2 left = shot->getPosition();
        // Releasing the shot has to cut the link at once, before another frame can move it.
        EXPECT_EQ(bar->m_pEndObject.get(), nullptr) << "the bar carries nothing once the shot is gone";
        const int value = bar->GetProcessValue();
        frames(4);
        EXPECT_GT(bar->GetProcessValue(), value) << "the caster's timer still moves the bar";
        EXPECT_EQ(shot->getPosition(), left) << "a removed shot is not moved";
        // the last reference to the shot goes while the chain still runs
        keepShot.reset();
        eng::AutoreleasePool::instance().drain();
        frames(3);
        EXPECT_EQ(bar->m_pEndObject.get(), nullptr);
        hero->ClearSkillData();
        bar->removeFromParentAndCleanup(true);
    }
}

// ---------------------------------------------------------------- rising effects after their event

TEST_F(SkillCastTest, RisingEffectsDropAtTheirEventsOffsetsAfterTheEventIsFreed) {
    // Both kinds first show a rising effect and start their timer when it ends. They differ in how
    // long the rise takes.
    for (int kind : {42, 49}) {
        _skill_data_Info& s = skill(kind);
        s.nShotCount = 3;
        s.nEffectTime = 500;
        // Each value packs two 16-bit halves, for example (3 << 16) | 7 = 196615. The others have
        // high bits set in one half, so a value cut short on its way to the drop would not match.
        const int packed[] = {(16 << 16) | 0xFFF6, (3 << 16) | 7, int(0xFFFF0000u | 20)};
        auto event = std::make_unique<_Event_Data_Info>();
        for (int i = 0; i < 3; ++i) event->nExtAttr[i] = packed[i];
        RecordingDrops drops;
        // Installed before the cast, so that the first drop already reaches the recorder.
        InstallBattleField(&drops);
        Made m = cast(kind, event.get());
        EXPECT_EQ(m.effects.size(), 1u) << "the rising effect";
        EXPECT_NE(hero->pPendingSkillEvent, event.get()) << "the caster keeps its own copy";
        // Overwritten before it is freed, so a caster that kept the pointer would drop at plainly
        // wrong offsets instead of passing by luck.
        std::fill(std::begin(event->nExtAttr), std::end(event->nExtAttr), 0x5A5A5A5A);
        event.reset();  // the event record is freed once applied
        EXPECT_EQ(timers(hero, kind), 0) << "the timer waits for the effect";
        // One second for kind 42 and half a second for kind 49. The extra frame below lets the
        // timer start.
        const int rise = kind == 42 ? 60 : 30;
        frames(rise + 1);
        EXPECT_EQ(timers(hero, kind), 1) << kind;
        frames(40);
        ASSERT_EQ(drops.drops.size(), 3u) << kind;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(drops.drops[size_t(i)].kind, kind);
            // The packed value arrives whole and in the event's order. Nothing is unpacked before
            // the drop is asked for.
            EXPECT_EQ(drops.drops[size_t(i)].offset, packed[i]) << "drop " << i;
            EXPECT_EQ(drops.drops[size_t(i)].centre, at);
            EXPECT_EQ(drops.drops[size_t(i)].facing, 0);
        }
        // The recorder is local to this pass of the loop, so it has to be taken out before the
        // pass ends.
        InstallBattleField(nullptr);
        hero->ClearSkillData();
    }
}

TEST_F(SkillCastTest, AreaTimersTakeTheCastsOffsetsAndFacing) {
    RecordingDrops drops;
    InstallBattleField(&drops);
    for (int kind : {4, 7, 46}) {
        // Both ranges must give the same drops.
        for (int range : {3, 4}) {
            _skill_data_Info& s = skill(kind);
            s.nShotCount = 2;
            s.nRange = range;
            s.nEffectTime = 500;
            // Kinds 4 and 7 hand this facing on to their drops, while kind 46 reports 0.
            hero->nTankRotaion = 5;
            _Event_Data_Info event;
            event.nExtAttr[0] = 11;
            event.nExtAttr[1] = 22;
            drops.drops.clear();
            cast(kind, &event);
            EXPECT_EQ(timers(hero, kind), 1);
            frames(25);
            ASSERT_EQ(drops.drops.size(), 2u) << kind;
            EXPECT_EQ(drops.drops[0].offset, 11);
            EXPECT_EQ(drops.drops[1].offset, 22);
            EXPECT_EQ(drops.drops[0].facing, kind == 46 ? 0 : 5);
            // The timer is set for 5 s and would still be running, so it is removed before the
            // next cast can add drops of its own.
            hero->ClearSkillData();
            // a local cast has no offsets: each drop draws its own
            drops.drops.clear();
            cast(kind);
            frames(25);
            ASSERT_EQ(drops.drops.size(), 2u);
            // 0 tells the field that no offset was given.
            EXPECT_EQ(drops.drops[0].offset, 0);
            hero->ClearSkillData();
        }
    }
    InstallBattleField(nullptr);
}

// ---------------------------------------------------------------- units on the spot

TEST_F(SkillCastTest, MirrorCopyTakesTheCastersCurrentHpAndFires) {
    hero->nHeroMaxBlood = 800;
    // Differs from the maximum of 800, so a copy created at full health would be noticed.
    hero->nHeroBlood = 345;
    hero->nWeaponID = 3;
    Made m = cast(13);
    ASSERT_EQ(m.units.size(), 1u);
    TankSprite* copy = m.units[0];
    EXPECT_EQ(copy->nHeroBlood, 345) << "the caster's current hp, not the item copy's 5";
    EXPECT_EQ(copy->nHeroMaxBlood, 800);
    EXPECT_EQ(copy->nHeroID, hero->nHeroID);
    EXPECT_EQ(copy->nWeaponID, 3);
    EXPECT_EQ(copy->nPlayerID, hero->nPlayerID);
    EXPECT_EQ(copy->GetHeroColor(), hero->GetHeroColor());
    EXPECT_EQ(copy->bSpecialShot, 1);
    EXPECT_EQ(copy->bSpecialShotIsSkill, 1);
    EXPECT_EQ(copy->getTag(), BattleNodeTag::Hero);
    EXPECT_EQ(copy->getLocalZOrder(), 4);
    EXPECT_EQ(copy->getPosition(), at);
    EXPECT_EQ(copy->nTankRotaion, 5);
    // Besides being a child of the layer, the copy is entered in the layer's list of mirror
    // heroes.
    ASSERT_EQ(layer->vecMirrorHeroes.size(), 1u);
    EXPECT_EQ(layer->vecMirrorHeroes[0].get(), copy);
    EXPECT_TRUE(copy->listSkillAttk.empty()) << "no timer";
    layer->release_sprite(copy);
}

TEST_F(SkillCastTest, BuffsAndTimersLandOnTheirUnits) {
    TankSprite* ally = standingMonster(5, 5);
    TankSprite* enemy = standingMonster(7, 7);
    ASSERT_TRUE(ally && enemy);
    ally->nHeroColor = hero->nHeroColor;
    enemy->nHeroColor = 1 - hero->nHeroColor;
    // Both units are entered as heroes by hand, one on each side, so that one cast can be checked
    // for whom it reaches and whom it leaves out.
    layer->vecHeroList.emplace_back(ally);
    layer->vecHeroList.emplace_back(enemy);
    // A maximum of 1000 with 100 left gives the healing below room, so no sum is cut off at the
    // top.
    ally->nHeroMaxBlood = enemy->nHeroMaxBlood = hero->nHeroMaxBlood = 1000;
    ally->nHeroBlood = enemy->nHeroBlood = hero->nHeroBlood = 100;

    _skill_data_Info& self = skill(2);
    self.nAddBlood = 30;
    self.nAddDefense = 0;
    self.nEffectTime = 500;
    cast(2);
    EXPECT_EQ(hero->nHeroBlood, 130);
    EXPECT_EQ(timers(hero, 2), 1);

    _skill_data_Info& side = skill(5);
    side.nAddBlood = 20;
    side.nAddDefense = 0;
    cast(5);
    // Builds on the cast before it: 100 + 30 from kind 2, then + 20 from kind 5. The ally gets
    // only the 20 and ends at 120.
    EXPECT_EQ(hero->nHeroBlood, 150) << "the caster is of its own side";
    EXPECT_EQ(ally->nHeroBlood, 120);
    EXPECT_EQ(enemy->nHeroBlood, 100);

    for (int kind : {34, 35, 37}) {
        skill(kind).nEffectTime = 500;
        cast(kind);
        EXPECT_EQ(timers(hero, kind), 1) << kind;
    }

    skill(36).nEffectTime = 500;
    // Counted just before the cast, because earlier casts may have left effects on the hero. The
    // list holds one enemy, so exactly one child is added.
    const size_t before = hero->getChildrenCount();
    cast(36);
    EXPECT_EQ(timers(enemy, 36), 1) << "each enemy hero runs its own timer";
    EXPECT_EQ(timers(ally, 36), 0);
    EXPECT_EQ(timers(hero, 36), 0);
    EXPECT_EQ(hero->getChildrenCount(), before + 1) << "one effect per enemy on the caster";

    for (int kind : {8, 12, 25, 40, 50}) {
        NodeRecorder recorder(layer);
        // The hero still carries timers from the casts above, so the count is compared with itself
        // and not with zero.
        const auto timersBefore = hero->listSkillAttk.size();
        cast(kind);
        Made m = recorder.made();
        EXPECT_TRUE(m.shots.empty() && m.units.empty() && m.bars.empty()) << kind << " does nothing at the cast";
        EXPECT_EQ(hero->listSkillAttk.size(), timersBefore);
    }
    hero->ClearSkillData();
    enemy->ClearSkillData();
    // Takes out just the two units appended above. They must still be the last entries for this to
    // hit the right ones.
    layer->vecHeroList.erase(layer->vecHeroList.end() - 2, layer->vecHeroList.end());
}

TEST_F(SkillCastTest, CastNeedsTheHudAndTheRecord) {
    // Kind 31 makes no shot from a caster that never turned, so without a facing the last check
    // would pass for the wrong reason.
    hero->nTankRotaion = 3;
    NodeRecorder recorder(layer);
    layer->UseSkillWeapon(hero, 7, 999999, nullptr, at);
    EXPECT_TRUE(recorder.made().shots.empty());
    // The cast looks for the HUD in the running scene, so removing the node there is enough to
    // block it.
    eng::RefPtr<eng::Node> hud(director()->getRunningScene()->getChildByTag(InputLayer::kSceneTag));
    hud->removeFromParentAndCleanup(true);
    layer->UseSkillWeapon(hero, 7, skillOf(31), nullptr, at);
    EXPECT_TRUE(recorder.made().shots.empty()) << "no HUD, no cast";
}

// ---------------------------------------------------------------- the boss pause

TEST_F(SkillCastTest, BossPausesAndWalksAgainAfterItsPauseTime) {
    TankSprite* boss = TankSprite::initHeroType(300002);
    ASSERT_NE(boss, nullptr);
    eng::RefPtr<TankSprite> keep(boss);
    // Gives up the reference from creation. From here keep owns the boss, joined by the layer once
    // it is added.
    boss->release();
    ASSERT_GE(boss->GetHeroType(), 2);
    layer->addChild(boss, 20);
    boss->setPosition(at);
    // Neither 0 nor 1, so the boss belongs to no player side.
    boss->nHeroColor = 2;
    _skill_data_Info& s = skill(31);
    s.nFollowDelay = 20;
    // 150 hundredths are 90 frames: the boss still pauses after 88 and is free after 91.
    s.nCasterPauseTime = 150;
    for (TankSprite* caster : {boss, hero}) {
        caster->SetTankMove(1);
        // A plain wait of 100 s takes the walk's place under tag 1000. It cannot end by itself
        // during the test, so if it is missing, the pause stopped it.
        eng::Action* walk = eng::DelayTime::create(100);
        walk->setTag(1000);
        caster->runAction(walk);
        caster->nTankRotaion = 2;
        layer->MonsterUseSkill(caster, 3, skillOf(31), at);
        if (caster == boss) {
            EXPECT_EQ(caster->getActionByTag(1000), nullptr) << "its walk is stopped";
            EXPECT_EQ(caster->GetTankMove(), 1);
            frames(88);
            EXPECT_EQ(caster->GetTankMove(), 1) << "still pausing";
            frames(3);
            EXPECT_EQ(caster->GetTankMove(), 0) << "1.5 s later the boss may walk";
        } else {
            EXPECT_NE(caster->getActionByTag(1000), nullptr) << "a hero never pauses";
        }
        clearShots();
    }
    // The pause depends on nFollowDelay being set, although its length comes from
    // nCasterPauseTime, which stays at 150 here.
    s.nFollowDelay = 0;
    boss->SetTankMove(1);
    layer->UseSkillWeapon(boss, 7, skillOf(31), nullptr, at);
    // Past the 90 frames a pause would take. A pause would have set the move flag back to 0 by
    // now.
    frames(100);
    EXPECT_EQ(boss->GetTankMove(), 1) << "no pause without nFollowDelay";
    clearShots();
    boss->removeFromParentAndCleanup(true);
}
}  // namespace
