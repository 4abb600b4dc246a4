// The sheep form, the display-only hero figure and the effect preload list.
#include "ui/EffectLoad.h"
#include "ui/EffectSprite.h"
#include "battle/units/SheepSprite.h"
#include "battle/units/TankNBodySprite.h"
#include "foundation/ResourcePath.h"
#include "units/units_fixture.h"

using namespace unitstest;

namespace {
// Hero record whose part pictures start with "zuzu"; the expected file names below depend on it.
constexpr int kZuzu = 100001;
class SheepAndFigureTest : public UnitsTest {};
}  // namespace

TEST_F(SheepAndFigureTest, SheepShowsOneFacingAndOnlyTheLeftIsNotMirrored) {
    SheepSprite* sheep = SheepSprite::initSheepType();
    ASSERT_NE(sheep, nullptr);
    layer->addChild(sheep);
    // The sheep takes its size from the block1x1.png frame, which is also why it cannot be made
    // once that frame is gone, as the end of this test checks.
    EXPECT_EQ(eng::Size(sheep->fSheepWidth, sheep->fSheepHeight), art("block1x1.png"));
    sheep->AddLeftSpriteEffect(697);
    sheep->AddRightSpriteEffect(765);
    sheep->AddUpSpriteEffect(716);
    sheep->AddDownSpriteEffect(717);
    // Slot order is left, right, up, down, which is not the numbering of the facings. Index 0 is
    // therefore the one effect that is not mirrored.
    EffectSprite* const effects[4] = {sheep->pLeftEffect, sheep->pRightEffect, sheep->pUpEffect, sheep->pDownEffect};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(effects[i], nullptr);
        EXPECT_TRUE(effects[i]->isVisible());  // all four until the first turn
        EXPECT_EQ(effects[i]->isFlippedX(), i != 0);
        EXPECT_EQ(effects[i]->getPosition(), eng::Vec2(sheep->fSheepWidth / 2, sheep->fSheepHeight / 2));
        EXPECT_EQ(effects[i]->getLocalZOrder(), 1);
    }
    // Facings 2, 3, 4 and 5 show left, right, up and down. The two values outside that range still
    // show exactly one effect: 0 goes with up and 7 goes with right.
    struct Case { int facing; bool shown[4]; } cases[] = {
        {4, {false, false, true, false}}, {0, {false, false, true, false}}, {2, {true, false, false, false}},
        {5, {false, false, false, true}}, {3, {false, true, false, false}}, {7, {false, true, false, false}}};
    for (const Case& c : cases) {
        sheep->setRotationValue(c.facing);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(effects[i]->isVisible(), c.shown[i]) << c.facing << " " << i;
    }
    // Done last because it takes a frame out of the shared cache that the sheep above was built
    // from.
    eng::SpriteFrameCache::getInstance()->removeSpriteFrameByName("block1x1.png");
    EXPECT_EQ(SheepSprite::initSheepType(), nullptr);
}

// The loading screen before a battle empties the frame cache and adds the battle's atlas, so the
// frames the battle asks the cache for by name must be there: without block1x1.png a sheep bomb
// made no sheep (the unit kept its own figure), without bulletbk.png an item button whose last
// item was used kept the item's icon.
TEST_F(SheepAndFigureTest, FramesTheBattleAsksForByNameComeWithTheBattlesAtlas) {
    testsupport::UsePackagedRoot();  // the shipped atlas
    auto* frames = eng::SpriteFrameCache::getInstance();
    const std::string battleAtlas = "data/res/resources/IronquilResourcesData.plist";
    const char* const byName[] = {"block1x1.png", "bulletbk.png"};
    // The names are dropped first, so that finding them later proves the atlas brought them and
    // not an earlier load. The null sheep that follows confirms they were really gone.
    for (const char* name : byName) frames->removeSpriteFrameByName(name);
    EXPECT_EQ(SheepSprite::initSheepType(), nullptr);
    EXPECT_TRUE(frames->addSpriteFramesWithFile(battleAtlas));
    for (const char* name : byName) EXPECT_NE(frames->getSpriteFrameByName(name), nullptr) << name;
    SheepSprite* sheep = SheepSprite::initSheepType();
    // The checks here do not stop the test, hence the guard on the next line: an ASSERT would
    // return early and skip removing the atlas and restoring the data root.
    EXPECT_NE(sheep, nullptr);
    if (sheep) EXPECT_EQ(eng::Size(sheep->fSheepWidth, sheep->fSheepHeight), art("block1x1.png"));
    frames->removeSpriteFramesFromFile(battleAtlas);
    useRoot();
}

TEST_F(SheepAndFigureTest, HeroFigureBuildsTurnsWalksAndReplacesItsClothes) {
    EXPECT_EQ(TankNBodySprite::initHeroType(999999), nullptr);
    TankNBodySprite* fig = TankNBodySprite::initHeroType(kZuzu);
    ASSERT_NE(fig, nullptr);
    layer->addChild(fig);
    EXPECT_EQ(eng::Size(fig->fHeroWidth, fig->fHeroHeight), art("herobk.png"));
    EXPECT_EQ(fig->nClothesHeight, tables()->GetHeroInfo(kZuzu)->nClothesHeight);
    EXPECT_EQ(fig->getTag(), -1);
    EXPECT_EQ(fig->getPhysicsBody(), nullptr);
    fig->SetTankRotation(5);  // the first turn only stores the facing
    EXPECT_EQ(fig->pHeroBody, nullptr);
    // Forgets the facing just stored. ShowTankRotation changes nothing for the current facing, so
    // with 5 still in place no parts would be built.
    fig->nTankRotaion = 0;
    fig->ShowTankRotation(5);
    // In part order: body, face, trousers, head, foot, weapon. The foot lies at the back and the
    // weapon in front; the face at 3 sits between the body and the head, whereas a hero's
    // TankSprite has it at 10.
    const int depth[figure::kPartCount] = {2, 3, 2, 4, 1, 5};
    for (int p = 0; p < figure::kPartCount; ++p) {
        ASSERT_NE(fig->parts_[p], nullptr) << p;
        EXPECT_EQ(fig->parts_[p]->getLocalZOrder(), depth[p]) << p;
        EXPECT_EQ(fig->parts_[p]->getPosition(), eng::Vec2(fig->fHeroWidth / 2, fig->fHeroHeight / 2));
    }
    EXPECT_EQ(shown(fig->pHeroBody), "zuzudownbody.png");
    EXPECT_TRUE(fig->pHeroFace->isVisible());
    eng::Sprite* body = fig->pHeroBody;
    fig->ShowTankRotation(5);  // the current facing: nothing changes
    EXPECT_EQ(shown(body), "zuzudownbody.png");

    fig->AddClothesEffect(697, 765, 716, 717);
    // Kept only to compare addresses. The next call takes these effects off the figure, so they
    // must not be dereferenced after it.
    EffectSprite* old[4];
    for (int i = 0; i < 4; ++i) old[i] = fig->pClothesEffect[i];
    fig->AddClothesEffect(717, 716, 765, 697);  // only the newest four remain
    int effects = 0;
    // The body parts are children too, so the effects are counted by type. Leftovers from the
    // first call would make this 8 instead of 4.
    for (eng::Node* n : fig->getChildren()) effects += dynamic_cast<EffectSprite*>(n) != nullptr;
    EXPECT_EQ(effects, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(fig->pClothesEffect[i], old[i]);
        // The figure still faces down, so only slot 3 shows. The up slot is drawn in front at 10,
        // the others behind the parts at -1.
        EXPECT_EQ(fig->pClothesEffect[i]->isVisible(), i == 3);
        EXPECT_EQ(fig->pClothesEffect[i]->getLocalZOrder(), i == 2 ? 10 : -1);
        EXPECT_EQ(fig->pClothesEffect[i]->getPosition(), eng::Vec2(fig->fHeroWidth / 2, fig->nClothesHeight + 30.0f));
    }

    fig->AddClothesEffect(0, 0, 0, 0);  // 0 shows none
    for (EffectSprite* e : fig->pClothesEffect) EXPECT_EQ(e, nullptr);
    fig->AddClothesEffect(717, 716, 765, 697);
    // With the parts already built, a turn changes the picture of the same body sprite, switches
    // the visible effect and starts a walk.
    fig->SetTankRotation(3);
    EXPECT_EQ(fig->pHeroBody, body);
    EXPECT_EQ(shown(body), "zuzurightbody.png");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fig->pClothesEffect[i]->isVisible(), i == 1);
    EXPECT_EQ(fig->pHeroFoot->getNumberOfRunningActions(), 1u);  // one walk cycle
    fig->doFootAction(3);  // still walking: nothing new
    EXPECT_EQ(fig->pHeroFoot->getNumberOfRunningActions(), 1u);
    // Fourteen ticks at 60 a second are about 0.23 s, enough for the walk to finish. The foot then
    // keeps the last walk picture instead of going back to the standing one.
    frames(14);
    EXPECT_EQ(fig->pHeroFoot->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(shown(fig->pHeroFoot), "zuzurightfoot_1.png");
    fig->SetTankRotation(4);
    EXPECT_EQ(shown(body), "zuzubackbody.png");
    // The face was loaded for an earlier facing, so the back view hides the sprite and does not
    // remove it.
    EXPECT_FALSE(fig->pHeroFace->isVisible());
    EXPECT_TRUE(fig->pHeroKuzi->isVisible());

    fig->doBodyAction(0.2f);
    // Six ticks, 0.1 s, catch the body below its centre. Forty more bring the total to about 0.77
    // s, by when the bob is over and the body must be back exactly, without drift.
    frames(6);
    EXPECT_LT(fig->pHeroBody->getPositionY(), fig->fHeroHeight / 2);
    frames(40);
    EXPECT_EQ(fig->pHeroBody->getPosition(), eng::Vec2(fig->fHeroWidth / 2, fig->fHeroHeight / 2));
    fig->nFigureParam[1] = 0;  // no walk frames: nothing runs
    fig->doFootAction(4);
    EXPECT_EQ(fig->pHeroFoot->getNumberOfRunningActions(), 0u);
}

namespace {
// Edits rows of the shared tables in place to shape each case, so it keeps copies and writes them
// back in TearDown; otherwise the changes would outlive the test.
class EffectLoadTest : public UnitsTest {
protected:
    static constexpr int kOverlay = 1;
    void SetUp() override {
        UnitsTest::SetUp();
        overlay_ = tables()->GetMapOverlayEffectDataInfo(kOverlay);
        ASSERT_NE(overlay_, nullptr);
        keptOverlay_ = *overlay_;
    }
    void TearDown() override {
        *overlay_ = keptOverlay_;
        for (auto& [id, row] : keptRows_) *tables()->GetMapEffectDataInfo(id) = row;
        UnitsTest::TearDown();
    }
    // Points the overlay's slots at effect rows reshaped for the case.
    void slots(const std::vector<std::tuple<int, int, int, int>>& rows) {  // id, kind, frames, mode
        // Slots left over from the record or from an earlier case would add paths of their own, so
        // all are cleared before the given ones are filled.
        for (auto& s : overlay_->slot) s.nEffectID = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            auto [id, kind, count, mode] = rows[i];
            overlay_->slot[i].nEffectID = id;
            _effect_data_Info* row = tables()->GetMapEffectDataInfo(id);
            // An id without a row stays in its slot, which is how a test gets an overlay that
            // names an unknown effect.
            if (!row) continue;
            // emplace does not overwrite, so a row reshaped several times, as 697 is once per
            // case, keeps the copy of its first state and is restored to that.
            keptRows_.emplace(id, *row);
            row->nEffectKind = kind, row->nFrameCount = count, row->nDirectionMode = mode;
            row->strPicture = "fx" + std::to_string(id);
        }
    }
    static std::string path(const std::string& name) { return GetGameEffectSpritePath(name.c_str()); }
    _overlay_effect_data_Info* overlay_ = nullptr;
    _overlay_effect_data_Info keptOverlay_;
    std::map<int, _effect_data_Info> keptRows_;
};
}  // namespace

TEST_F(EffectLoadTest, PathsByEffectKindAndDirectionMode) {
    // The expected names are in list order, the plain picture first. Kind 2 in mode 2 with 3
    // frames gives 1 + 3 * 3 = 10 paths, for left, up and down but none for right. Kind 11 in mode
    // 2 lists the left picture twice, making 5.
    struct Case {
        const char* name;
        int kind, frames, mode;
        std::vector<std::string> names;
    } cases[] = {
        {"particle", 1, 3, 0, {}},
        {"still picture of kind 7", 7, 3, 2, {"fx697.png"}},
        {"frames, one direction", 2, 3, 0, {"fx697.png", "fx697_0.png", "fx697_1.png", "fx697_2.png"}},
        {"frames, mode 1", 2, 1, 1, {"fx697.png", "fx697_0.png"}},
        {"frames by facing", 2, 3, 2,
         {"fx697.png", "fx697_left_0.png", "fx697_left_1.png", "fx697_left_2.png", "fx697_up_0.png", "fx697_up_1.png",
          "fx697_up_2.png", "fx697_down_0.png", "fx697_down_1.png", "fx697_down_2.png"}},
        {"frames, other mode", 2, 3, 5, {"fx697.png"}},
        {"still by facing", 11, 0, 2, {"fx697.png", "fx697_left.png", "fx697_left.png", "fx697_up.png", "fx697_down.png"}},
        {"still, one direction", 11, 0, 0, {"fx697.png"}},
        {"kind 19", 19, 0, 0, {"fx697.png"}},
        {"kind 20", 20, 0, 0, {}},
        {"kind 0", 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        slots({{697, c.kind, c.frames, c.mode}});
        // AddEffectPhoto appends to what is already listed, so each case needs its own loader.
        EffectLoad load;
        load.AddEffectPhoto(kOverlay);
        std::vector<std::string> want;
        for (const auto& n : c.names) want.push_back(path(n));
        EXPECT_EQ(load.vecPhotoPath, want) << c.name;
        EXPECT_EQ(load.GetFileCount(), int(want.size())) << c.name;
    }
}

TEST_F(EffectLoadTest, SlotsInOrderUnknownRowsSkippedAndRepeatsKept) {
    // The particle row 687 adds nothing and 424242 has no row. That leaves one path for 716 and
    // two for 717, its picture and its single frame: 3 in all.
    slots({{687, 1, 4, 0}, {716, 7, 0, 0}, {424242, 2, 3, 0}, {717, 2, 1, 0}});
    EffectLoad load;
    load.AddEffectPhoto(kOverlay);
    EXPECT_EQ(load.vecPhotoPath, (std::vector<std::string>{path("fx716.png"), path("fx717.png"), path("fx717_0.png")}));
    load.AddEffectPhoto(kOverlay);  // the same overlay twice lists every path twice
    EXPECT_EQ(load.GetFileCount(), 6);
    // Index 3 is the first path of the second pass, which shows that the repeat is appended after
    // the first three.
    EXPECT_EQ(load.GetFilePath(3), path("fx716.png"));
    load.AddEffectPhoto(999999);  // no such overlay: nothing
    EXPECT_EQ(load.GetFileCount(), 6);
    // An index below zero or equal to the count gives an empty string.
    EXPECT_EQ(load.GetFilePath(-1), "");
    EXPECT_EQ(load.GetFilePath(load.GetFileCount()), "");
    // A path added directly is stored unchanged, without the effect folder that path() puts in,
    // and lands at index 6 after the six already there.
    load.AddPhoto("as/given.png");
    EXPECT_EQ(load.GetFilePath(6), "as/given.png");
}
