// Area skills: the packed offsets the caster's device sends, and the drops each device makes
// from them, their places, flights and random draws.
#include <algorithm>
#include <vector>

#include "battle/AreaDrops.h"
#include "battle/battle_fixture.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankSprite.h"
#include "combat/shot_record.h"
#include "ui/EffectSprite.h"

using namespace battletest;

namespace {
// Checks area skills from both ends: SetSkillExtValue draws offsets for a cast and packs each into
// one int, and HeroSkillRangeDrop turns an offset into a falling shot. The fixture replaces the
// random source with a counted list, so a test controls both the values drawn and how many are
// taken. Tests edit the shared skill rows through skillOfKind, which keeps a copy for TearDown to
// put back. Shots are read by a ShotRecorder, which has to be armed before the drop, and
// clearShots empties the layer between cases.
TablesManager* tables() { return Singleton<TablesManager>::instance(); }

class AreaDropTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        hero = startTrainingHero();
        ASSERT_NE(hero, nullptr);
        layer->nColor = 1;
        // The layer's color and the hero's are separate fields; both start at side 1, and the
        // direction cases later change only the layer's.
        hero->nHeroColor = 1;
    }
    // The rows belong to a table singleton that outlives the fixture, so a changed range or shot
    // count would reach later tests. The scale is global too, and the sender test leaves it at
    // 0.5.
    void TearDown() override {
        for (auto& [skill, row] : saved) *skill = row;
        nScaleUIPercent = 1.0f;
        BattleTest::TearDown();
    }
    // The shipped skill of an area kind, kept to be restored after the test.
    _skill_data_Info* skillOfKind(int kind) {
        // Only these five ids are searched, and the kind is compared with the row itself, so a
        // table without that kind gives null and the caller's assert stops the test.
        for (int id : {1104, 1107, 1142, 1146, 1149})
            if (_skill_data_Info* s = tables()->GetMapSkillDataInfo(id); s && s->nSkillType == kind) {
                // A row is saved only the first time it is asked for. Kind 4 is fetched four times
                // in one test, and a second copy would hold the edited values and overwrite the
                // true ones when TearDown restores in order.
                if (std::none_of(saved.begin(), saved.end(), [s](auto& p) { return p.first == s; }))
                    saved.emplace_back(s, *s);
                return s;
            }
        return nullptr;
    }
    // Counts the draws and answers them from a list, in order, then 0.
    void countedRandom(std::vector<long> answers) {
        // The count restarts with each new list, so a test reads the draws of its last setup only.
        // With the list {5}, three draws give 5, 0, 0 and leave draws at 3.
        draws = 0;
        auto list = std::make_shared<std::vector<long>>(std::move(answers));
        eng::platform::setRandom([this, list] {
            const size_t i = size_t(draws++);
            return i < list->size() ? (*list)[i] : 0L;
        });
    }
    void clearShots() {
        // The children are copied first because a release can change the layer's list during the
        // walk. The second round takes any shot still unreleased after the first.
        for (int round = 0; round < 2; ++round)
            for (eng::Node* n : std::vector<eng::Node*>(layer->getChildren().begin(), layer->getChildren().end()))
                if (auto* s = dynamic_cast<SkillBulletSprite*>(n); s && !s->bReleased) layer->release_sprite(s);
    }
    TankSprite* hero = nullptr;
    int draws = 0;
    std::vector<std::pair<_skill_data_Info*, _skill_data_Info>> saved;
};

TEST(AreaDropPacking, NegativeHalvesRoundTrip) {
    // x sits in the low 16 bits and y in the high 16, each in two's complement: -10 is 0xFFF6 and
    // 16 shifts up to 0x00100000. The row {-1, 0} packs to 65535, so unpacking x has to extend the
    // sign of the low half alone.
    struct Case { int x, y; int32_t packed; } cases[] = {
        {-10, 16, int32_t((16u << 16) | 0xFFF6u)},
        {0, -1, int32_t(0xFFFF0000u)},
        {-152, -152, int32_t(0xFF68FF68u)},
        {151, 151, int32_t((151u << 16) | 151u)},
        {-1, 0, 0xFFFF},
        {5, 0, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(areadrop::Pack(c.x, c.y), c.packed) << c.x << "," << c.y;
        EXPECT_EQ(areadrop::UnpackX(c.packed), c.x);
        EXPECT_EQ(areadrop::UnpackY(c.packed), c.y);
    }
}

// The caster's offsets span -B .. B - 1 with B = nAreaRange x 76 unscaled pixels, x then y.
TEST_F(AreaDropTest, SenderDrawsEachDropsOffsetsInItsSpan) {
    _skill_data_Info* skill = skillOfKind(42);
    ASSERT_NE(skill, nullptr);
    skill->nAreaRange = 2;
    skill->nShotCount = 3;
    // Range 2 gives B = 152, so a draw becomes draw % 304 - 152: 303 gives 151, 304 wraps to -152,
    // and 304007 leaves 7, which gives -145. Halving the scale must not change any of them, as
    // both devices have to agree on the numbers.
    for (float scale : {1.0f, 0.5f}) {
        nScaleUIPercent = scale;
        countedRandom({0, 303, 304, 151, 152, 1000 * 304 + 7});
        std::vector<int> extra;
        layer->SetSkillExtValue(7, skill->nID, &extra);
        EXPECT_EQ(draws, 6);
        const std::vector<int> want = {areadrop::Pack(-152, 151), areadrop::Pack(-152, -1), areadrop::Pack(0, -145)};
        EXPECT_EQ(extra, want) << "whatever the scale " << scale;
    }
    // no more than an event carries; the later drops draw their own
    skill->nShotCount = 60;
    // The cap is 50 offsets at two draws each, so the ten drops beyond it take no draws here.
    countedRandom({});
    std::vector<int> extra;
    layer->SetSkillExtValue(7, skill->nID, &extra);
    EXPECT_EQ(extra.size(), 50u);
    EXPECT_EQ(draws, 100);
    // no span: nothing to send and nothing drawn; nor for other skills, items or unknown ids
    skill->nAreaRange = 0;
    for (auto [kind, id] : std::vector<std::pair<int, int>>{{7, skill->nID}, {7, 1100}, {7, 987654}, {6, skill->nID}}) {
        countedRandom({});
        extra.clear();
        layer->SetSkillExtValue(kind, id, &extra);
        EXPECT_TRUE(extra.empty()) << kind << "/" << id;
        EXPECT_EQ(draws, 0);
    }
}

// One drop of every area kind: where it starts and lands, how long it falls, its depth and turn.
TEST_F(AreaDropTest, DropsByKindDirectionAndSide) {
    // Distances are in tiles: R matches the nRange of 5 and A the nAreaRange of 2 set on each row
    // below.
    const float t = T();
    const eng::Vec2 c{10 * t, 12 * t};
    const float R = 5 * t, A = 2 * t;
    // Cosine and sine of 60 degrees: kind 42 starts A away along that slope, which is one tile to
    // the right and about 1.73 tiles up, or down on side 0.
    constexpr float kCos = 0.5000000154700408f, kSin = 0.8660253948528063f;
    const int dx = -10, dy = 16;
    const eng::Vec2 g{c.x + dx, c.y + dy};
    struct Case {
        int kind, direction, color;
        eng::Vec2 start, end;
        float seconds;
        int depth;
        bool flip;
        float rotation;
    };
    // Expected depth counts rows from the top, so a shot starting higher gets a smaller one: y =
    // 14.2 t gives nMapRows - 14. Kinds 42 and 49 take it from the start point, not the landing
    // point.
    const auto rows = [&](float y) { return layer->nMapRows - int(y / t); };
    // Kinds 4 and 7 use only the half of the offset that lies across their flight: moving left
    // keeps dy, moving down keeps dx. Kind 7 also starts 50 pixels ahead of the center. Kind 46
    // does not move and stands for a second whatever nFlyTime says, while 50 means half a second
    // for the others.
    const Case cases[] = {
        {4, 2, 1, {c.x, c.y + dy}, {c.x - R, c.y + dy}, 0.5f, 2, false, 0},
        {4, 3, 1, {c.x, c.y + dy}, {c.x + R, c.y + dy}, 0.5f, 2, true, 0},
        {4, 5, 1, {c.x + dx, c.y}, {c.x + dx, c.y - R}, 0.5f, 2, false, 0},
        {4, 3, 0, {c.x, c.y + dy}, {c.x - R, c.y + dy}, 0.5f, 2, false, 180},  // mirrored on the turned field
        {7, 2, 1, {c.x - 50, c.y + dy}, {c.x - R, c.y + dy}, 0.5f, 2, false, 0},
        {7, 4, 1, {c.x + dx, c.y + 50}, {c.x + dx, c.y + R}, 0.5f, 2, false, 0},
        {7, 4, 0, {c.x + dx, c.y - 50}, {c.x + dx, c.y - R}, 0.5f, 2, false, 180},
        {42, 2, 1, {g.x + A * kCos, g.y + A * kSin}, g, 0.5f, rows(g.y + A * kSin), false, 0},
        {42, 2, 0, {g.x + A * kCos, g.y - A * kSin}, g, 0.5f, rows(g.y - A * kSin), false, 180},
        {46, 2, 1, g, g, 1.0f, 30, false, 0},
        {46, 2, 0, g, g, 1.0f, 30, false, 0},
        {49, 3, 1, {g.x, g.y + A}, g, 0.5f, rows(g.y + A), false, 0},
        {49, 3, 0, {g.x, g.y - A}, g, 0.5f, rows(g.y - A), false, 180},  // falls from below on the red side
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << k.kind << " direction " << k.direction << " color " << k.color);
        _skill_data_Info* skill = skillOfKind(k.kind);
        ASSERT_NE(skill, nullptr);
        skill->nAreaRange = 2;
        skill->nRange = 5;
        skill->nFlyTime = 50;
        layer->nColor = k.color;
        ShotRecorder record(layer);
        // Taken before the drop, so effects left by earlier cases are not counted as this one's
        // marker.
        std::set<eng::Node*> before(layer->getChildren().begin(), layer->getChildren().end());
        countedRandom({});
        layer->HeroSkillRangeDrop(k.kind, hero, skill->nID, k.direction, areadrop::Pack(dx, dy), c);
        EXPECT_EQ(draws, 2) << "two draws even with the offset given";
        int markers = 0;
        for (eng::Node* n : layer->getChildren())
            if (auto* e = dynamic_cast<EffectSprite*>(n); e && !before.count(n)) {
                ++markers;
                // Kind 46 marks the landing point, 110 pixels above it and at its row's depth,
                // with the send effect; the other marked kinds show the attack effect where the
                // shot starts.
                if (k.kind == 46) {
                    EXPECT_EQ(e->nEffectID, skill->nSendEffectID);
                    EXPECT_EQ(e->getPosition(), eng::Vec2(g.x, g.y + 110));
                    EXPECT_EQ(e->getLocalZOrder(), rows(g.y));
                    EXPECT_FLOAT_EQ(e->getRotation(), k.color == 0 ? 180 : 0);
                } else {
                    EXPECT_EQ(e->nEffectID, skill->nAttackEffectID);
                    EXPECT_EQ(e->getPosition(), k.start);
                    EXPECT_EQ(e->getLocalZOrder(), 30);
                }
            }
        EXPECT_EQ(markers, k.kind == 4 || k.kind == 7 || k.kind == 46 ? 1 : 0);
        // Two seconds outlast the longest flight of one second; a shot still standing at the end
        // would keep seconds at -1. Stepping comes after the marker check because it also runs the
        // other actions.
        std::vector<ShotMade> made = record.flown(2.0f);
        ASSERT_EQ(made.size(), 1u);
        const ShotMade& m = made[0];
        EXPECT_NEAR(m.start.x, k.start.x, 0.01f);
        EXPECT_NEAR(m.start.y, k.start.y, 0.01f);
        EXPECT_NEAR(m.end.x, k.end.x, 0.01f);
        EXPECT_NEAR(m.end.y, k.end.y, 0.01f);
        // The flight is measured in whole steps, so it may be off by about one frame.
        EXPECT_NEAR(m.seconds, k.seconds, 1.01f / 60);
        EXPECT_EQ(m.depth, k.depth);
        EXPECT_EQ(m.flipX, k.flip);
        EXPECT_FLOAT_EQ(m.rotation, k.rotation);
        EXPECT_EQ(m.tag, BattleNodeTag::SkillShot);
        EXPECT_EQ(m.shot->pShooter.get(), hero);
        EXPECT_EQ(m.shot->nShotID, skill->nID);
        // Still 1 in the color 0 rows, since the hero keeps its own color when the layer's
        // changes.
        EXPECT_EQ(m.shot->GetBulletColor(), 1);
        clearShots();
    }
}

// Without an offset the drop draws its own, x from the first draw and y from the second; with
// no span, no record, no caster or another kind it makes nothing.
TEST_F(AreaDropTest, LocalOffsetsDrawsAndWhatMakesNoDrop) {
    _skill_data_Info* skill = skillOfKind(46);
    ASSERT_NE(skill, nullptr);
    skill->nAreaRange = 2;
    const eng::Vec2 c{10 * T(), 12 * T()};
    // Kind 46 lands where it starts, so the start alone shows the offset. In the last row 324 %
    // 304 = 20 gives -132 and 2428 % 304 = 300 gives 148.
    struct Case { long r1, r2; float dx, dy; } cases[] = {
        {0, 0, -152, -152}, {303, 10, 151, -142}, {304 + 20, 304 * 7 + 300, -132, 148}};
    for (const Case& k : cases) {
        ShotRecorder record(layer);
        countedRandom({k.r1, k.r2});
        layer->HeroSkillRangeDrop(46, hero, skill->nID, 2, 0, c);
        EXPECT_EQ(draws, 2);
        auto made = record.made();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_FLOAT_EQ(made[0].start.x, c.x + k.dx) << k.r1;
        EXPECT_FLOAT_EQ(made[0].start.y, c.y + k.dy) << k.r2;
        clearShots();
    }
    // The counts fix the order of the checks: record, caster and kind are tested before the draws,
    // the span after them.
    struct Nothing { int kind, skillId, areaRange; bool caster; int draws; } nothing[] = {
        {46, skill->nID, 0, true, 2},       // no span: the draws are still taken
        {46, skill->nID, -1, true, 2},
        {46, 987654, 2, true, 0},           // no record
        {46, skill->nID, 2, false, 0},      // no caster
        {5, skill->nID, 2, true, 0},        // not an area kind
    };
    for (const Nothing& n : nothing) {
        skill->nAreaRange = n.areaRange;
        ShotRecorder record(layer);
        countedRandom({});
        layer->HeroSkillRangeDrop(n.kind, n.caster ? hero : nullptr, n.skillId, 2, 0, c);
        EXPECT_TRUE(record.made().empty()) << n.kind << "/" << n.skillId << "/" << n.areaRange;
        EXPECT_EQ(draws, n.draws);
    }
}

// The caster's device sends the offsets with the cast; two devices, each with its own random
// sequence, drop at the same places.
TEST_F(AreaDropTest, TwoLayersGivenOneCastDropAtTheSamePlaces) {
    _skill_data_Info* skill = skillOfKind(49);
    ASSERT_NE(skill, nullptr);
    skill->nAreaRange = 2;
    skill->nShotCount = 5;
    // Ten answers make five offsets; the first pair, 11 and 250, becomes (-141, 98).
    countedRandom({11, 250, 37, 199, 300, 5, 123, 77, 64, 290});
    std::vector<int> extra;
    layer->SetSkillExtValue(7, skill->nID, &extra);
    ASSERT_EQ(extra.size(), 5u);

    GamePalyLayer* other = GamePalyLayer::create();
    ASSERT_NE(other, nullptr);
    // The second layer stands beside the first under one parent, with the same color and row
    // count, so only the random lists differ.
    layer->getParent()->addChild(other, 0);
    other->nColor = layer->nColor = 1;
    other->nMapRows = layer->nMapRows;
    const eng::Vec2 c{10 * T(), 12 * T()};
    // Passing 0 means no offset was sent and the drop uses its own draws. None of the five packed
    // offsets here is 0, so each sent one counts as given.
    const auto dropsOn = [&](GamePalyLayer* on, std::vector<long> draws, bool withOffsets) {
        countedRandom(std::move(draws));
        ShotRecorder record(on);
        for (int i = 0; i < int(extra.size()); ++i)
            on->HeroSkillRangeDrop(49, hero, skill->nID, 2, withOffsets ? extra[i] : 0, c);
        std::vector<eng::Vec2> at;
        for (const ShotMade& m : record.flown(2.0f)) at.push_back(m.end);
        return at;
    };
    // The lists differ in every drop, so equal landing points can only come from the sent offsets.
    const std::vector<eng::Vec2> here = dropsOn(layer, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true);
    const std::vector<eng::Vec2> there = dropsOn(other, {90, 80, 70, 60, 50, 40, 30, 20, 10, 0}, true);
    ASSERT_EQ(here.size(), 5u);
    EXPECT_EQ(here, there);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(here[i].x, c.x + float(areadrop::UnpackX(extra[i])));
        EXPECT_FLOAT_EQ(here[i].y, c.y + float(areadrop::UnpackY(extra[i])));
    }
    // without the sent offsets each device would drop where its own draws say
    EXPECT_NE(dropsOn(layer, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false),
              dropsOn(other, {90, 80, 70, 60, 50, 40, 30, 20, 10, 0}, false));
    other->removeFromParent();
}
}  // namespace
