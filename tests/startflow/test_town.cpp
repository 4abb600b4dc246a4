// The main-menu town and its building sprites, driven through the headless engine: what a tap opens,
// which building wins, what a popup blocks, the plate markers and the saved settings word.
#include "foundation/Utility.h"
#include "mainmenu_fixture.h"
#include "support/gallery_picture.h"

namespace {

using mmtest::MainMenuTest;

// The children are checked by tag together with their z order, so moving one in front of another
// fails here even when every tag is still present.
TEST_F(MainMenuTest, SceneHoldsPumpTownHostAndTutorialInOrder) {
    runTown();
    struct Child {
        int tag, z;
    } expected[] = {{0, 1}, {5, 2}, {42, 3}, {65, 4}};
    // The ASSERT ends the test at a missing child, because the next line would read through a null
    // pointer.
    for (const Child& c : expected) {
        eng::Node* n = running()->getChildByTag(c.tag);
        ASSERT_NE(n, nullptr) << c.tag;
        EXPECT_EQ(n->getLocalZOrder(), c.z) << c.tag;
    }
    // The names are compared in order, not as a set: the position in this list decides which of
    // two overlapping buildings gets a tap.
    std::vector<std::string> names;
    for (PPSprite* b : town()->GetBuildings()) names.push_back(b->GetSpriteName());
    EXPECT_EQ(names, (std::vector<std::string>{"Home", "Arena", "Mail", "Castle", "Mine", "HeroBuild", "Shop",
                                               "Notice", "Rocket"}));
    ASSERT_NE(town()->GetGeyser(), nullptr);
    EXPECT_EQ(nPlayerInPlayerTag, 5);
    EXPECT_EQ(nEchoSqueID, 1);
    EXPECT_EQ(effectsPlayed("music_town.ogg"), 0);  // music is not an effect
    // Music starts are searched for among the recorded engine calls, since effectsPlayed() does
    // not count them. Only the last part of the path is compared, so the folder the file was found
    // in does not matter.
    bool music = false;
    for (const auto& c : eng::Audio::recording()->calls())
        if (c.op == "playBackgroundMusic" && std::filesystem::path(c.path).filename() == "music_town.ogg") music = true;
    EXPECT_TRUE(music);
}

// Each case builds its own town and resets the director at the end, so a popup or scene change
// left by one building cannot answer for the next.
TEST_F(MainMenuTest, EachBuildingOpensItsPopupOrScene) {
    // A non-zero popup is the one number expected among the open popups, and scene is then unused.
    // With popup 0 the building must lead to the loading screen with the given target: Arena goes
    // to 19 and Rocket to 35.
    struct Case {
        const char* name;
        int popup;  // 0: a scene change to `scene`
        int scene;
    } cases[] = {{"Home", 16, 0}, {"Mail", 37, 0}, {"Castle", 32, 0}, {"Mine", 31, 0}, {"HeroBuild", 38, 0},
                 {"Shop", 30, 0}, {"Notice", 36, 0}, {"Arena", 0, 19}, {"Rocket", 0, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runTown();
        PPSprite* b = building(c.name);
        ASSERT_NE(b, nullptr);
        // Counted before the tap because only the increase matters; clicks from earlier cases may
        // already be in the total.
        const int before = effectsPlayed("click.wav");
        // The chat corner lies over the notice board's left part: tap its right end.
        const eng::Rect box = b->getBoundingBox();
        tap(std::string(c.name) == "Notice" ? eng::Vec2(box.getMaxX() - 6, box.getMidY()) : centre(b));
        EXPECT_GE(effectsPlayed("click.wav"), before + 1);
        if (c.popup) {
            EXPECT_EQ(openPopups(), std::set<int>{c.popup});
        } else {
            // The change of scene shows only after a further frame, so loading() is not looked at
            // before it.
            frames(1);
            ASSERT_NE(loading(), nullptr);
            EXPECT_EQ(loading()->GetTargetScreen(), c.scene);
        }
        director()->reset();
    }
}

TEST_F(MainMenuTest, OverlappingBuildingsGoToTheEarlierInTheList) {
    runTown();
    // Arena (second in the list) is laid over Home (first): Home wins. Then Mail over Arena: Arena wins.
    PPSprite* home = building("Home");
    PPSprite* arena = building("Arena");
    PPSprite* mail = building("Mail");
    // Moving one sprite onto the other gives both the same centre, so a single tap lies inside
    // both and the list order has to decide.
    arena->setPosition(home->getPosition());
    tap(home->getPosition());
    EXPECT_EQ(openPopups(), std::set<int>{16});
    // An open popup blocks the town, so Home's must be removed and given frames to go before the
    // second tap can reach a building.
    host()->RemoveDialogLayer();
    frames(15);
    mail->setPosition(arena->getPosition());
    // Home has to leave the spot: it comes before Arena and Mail in the list and would win this
    // tap as well.
    home->setPosition(-500, -500);
    tap(arena->getPosition());
    frames(1);
    ASSERT_NE(loading(), nullptr);
    // 19 is Arena's scene. Mail would have opened popup 37 and left no loading screen.
    EXPECT_EQ(loading()->GetTargetScreen(), 19);
}

// A tap counts only when press and release fall on the same building. Here each end hits a valid
// one, so an opening by either Home or Mail would be caught.
TEST_F(MainMenuTest, BeginOnOneBuildingAndEndOnAnotherOpensNothing) {
    runTown();
    PPSprite* home = building("Home");
    PPSprite* mail = building("Mail");
    // The rest scale is read before the press because the press animation works relative to it;
    // with a rest scale of 0.8, for example, the pressed sprite would stand at 0.88.
    const float rest = home->GetRestScale();
    press(centre(home));
    // Ten frames let the press animation finish. Checked earlier, the scale could still lie
    // between the rest and the pressed value.
    frames(10);
    EXPECT_NEAR(home->getScale(), 1.1f * rest, 1e-4);
    EXPECT_TRUE(home->IsTouched());
    release(centre(mail));
    frames(10);
    EXPECT_TRUE(openPopups().empty());
    EXPECT_EQ(loading(), nullptr);
    // Releasing elsewhere must still undo the press on Home: the touched flag is dropped and the
    // scale returns to rest, otherwise the building would stay enlarged.
    EXPECT_FALSE(home->IsTouched());
    EXPECT_NEAR(home->getScale(), rest, 1e-4);
}

TEST_F(MainMenuTest, TownRefusesTouchesWhileAPopupIsShownButNotUnderTheSignIn) {
    runTown();
    host()->ShowDialogLayer(30);
    frames(20);
    // The rest of the test depends on this flag being set, so it stops here if the popup did not
    // raise it.
    ASSERT_TRUE(host()->ShowDialogLayerValue());
    PPSprite* mail = building("Mail");
    const float rest = mail->GetRestScale();
    press(centre(mail));
    frames(10);
    EXPECT_FALSE(mail->IsTouched());
    EXPECT_NEAR(mail->getScale(), rest, 1e-4);  // not even the press animation
    release(centre(mail));
    frames(2);
    // The set still holds 30 alone: the tap neither added Mail's 37 nor closed the popup already
    // shown.
    EXPECT_EQ(openPopups(), std::set<int>{30});

    // The daily sign-in leaves the flag at 0: the town goes on taking taps over it.
    host()->RemoveDialogLayer();
    // The first popup has to be gone before the sign-in is shown, or its flag could be what
    // refuses the next tap.
    frames(15);
    host()->ShowDialogLayer(48);
    frames(20);
    EXPECT_FALSE(host()->ShowDialogLayerValue());
    tap(centre(mail));
    // Both numbers are expected, as Mail's popup opens beside the sign-in and does not replace it.
    EXPECT_EQ(openPopups(), (std::set<int>{37, 48}));
}

TEST_F(MainMenuTest, TheGeyserAndADragAcrossTheTownOpenNothing) {
    runTown();
    // The geyser is fetched through its own getter because it is not among the nine sprites of
    // GetBuildings(), and so a tap on it has nothing to open.
    PPSprite* geyser = town()->GetGeyser();
    geyser->setPosition(700, 600);  // clear of the listed buildings
    tap(centre(geyser));
    frames(5);
    EXPECT_TRUE(openPopups().empty());
    EXPECT_EQ(loading(), nullptr);

    PPSprite* home = building("Home");
    // The town's position is kept from before the drag, to show afterwards that the drag did not
    // shift it.
    const eng::Vec2 townAt = town()->getPosition();
    const eng::Vec2 start = centre(home);
    press(start);
    move(start + eng::Vec2(-30, 0));
    // Moving 30 to the left gives a step of -30, so the sign carries the direction. The release
    // further down puts the step back to 0.
    EXPECT_FLOAT_EQ(town()->GetDragStep(), -30);
    move(start + eng::Vec2(-300, 200));
    release({5, 320});  // off every building
    frames(10);
    EXPECT_TRUE(openPopups().empty());
    EXPECT_EQ(loading(), nullptr);
    EXPECT_FLOAT_EQ(town()->GetDragStep(), 0);
    // The drag is measured but not applied: the town keeps its place and its angle.
    EXPECT_EQ(town()->getPosition(), townAt);
    EXPECT_FLOAT_EQ(town()->getRotation(), 0);
}

// Bits 1, 2 and 3 mark plates 30, 31 and 38, while plate 37 depends on the mail records. 0xe is
// binary 1110, so it marks those three; 0xf adds bit 0, and plate 37 is marked in that case
// because a mail is present.
TEST_F(MainMenuTest, MarkersFollowThePromptBitsAndTheMail) {
    struct Case {
        unsigned bits;
        bool mail;
        std::set<int> plates;
    } cases[] = {
        {0, false, {}},
        {1u << 0, false, {}},  // bit 0 alone marks nothing: the mail plate follows the records
        {1u << 1, false, {30}},
        {1u << 2, false, {31}},
        {1u << 3, false, {38}},
        {0xe, false, {30, 31, 38}},
        {0, true, {37}},
        {0xf, true, {30, 31, 37, 38}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // Without this reset a mail set by an earlier case would stay in the player data and mark
        // plate 37 in later ones.
        ResetMenuState();
        nClientPromptFlag = c.bits;
        // Slot 17 is used so that a search which looks only at the first records would fail.
        if (c.mail) CPlayerData.mails[17].nStatus = 1;
        // Flags and mail are filled in before the scene starts, so the markers have to appear
        // without any later update call.
        runTown();
        std::set<int> marked;
        // All four plates are looked at in each case, so a marker on the wrong plate fails as
        // surely as a missing one.
        for (int plate : {30, 31, 37, 38}) {
            ASSERT_NE(town()->GetPlate(plate), nullptr) << plate;
            if (town()->GetPlate(plate)->getChildByTag(MainMenuLayer::kMarkerTag)) marked.insert(plate);
        }
        EXPECT_EQ(marked, c.plates);
        director()->reset();
    }
}

// Bit 0 starts out clear and a mail record is set instead, so all four plates begin with a marker
// although the word is just 0xe.
TEST_F(MainMenuTest, RepeatedFlagUpdatesKeepOneMarkerPerPlateUntilCleared) {
    nClientPromptFlag = 0xe;
    CPlayerData.mails[0].nStatus = 2;
    runTown();
    // The markers are already there once the town runs. Each further update must find them and not
    // add another child with the same tag.
    for (int i = 0; i < 3; ++i) town()->SetClientUpdateOpenFlag();
    // Counts the children carrying the marker tag, because getChildByTag() would hide a second
    // one: it returns a single node. Each comparison adds 0 or 1.
    auto markers = [](int plate) {
        int n = 0;
        for (eng::Node* c : town()->GetPlate(plate)->getChildren()) n += c->getTag() == MainMenuLayer::kMarkerTag;
        return n;
    };
    for (int plate : {30, 31, 37, 38}) EXPECT_EQ(markers(plate), 1) << plate;
    // The kind is also the bit number in the prompt word: kind 2 takes the marker off plate 31 and
    // clears bit 2, turning 0xc into 0x8 at that point of the loop.
    struct Clear {
        int kind, plate;
    } clears[] = {{0, 37}, {1, 30}, {2, 31}, {3, 38}};
    for (const Clear& c : clears) {
        town()->ClearPromptFlag(c.kind);
        EXPECT_EQ(markers(c.plate), 0) << c.kind;
        EXPECT_EQ(GetIntBit(nClientPromptFlag, c.kind), 0) << c.kind;
    }
    EXPECT_EQ(nClientPromptFlag, 0u);
    nClientPromptFlag = 0x2;
    // A kind outside the four known ones must leave the word as it was; it is set again first so
    // that there is something to lose.
    town()->ClearPromptFlag(7);  // no such kind
    EXPECT_EQ(nClientPromptFlag, 0x2u);
}

// From the low end, byte 0 is the music volume in percent, byte 1 the effects volume, byte 2 the
// joystick size, then four bits for the type and four for the control. In 0x70ff0000 both volumes
// are 0, the size is 0xff = 255, the type 0 and the control 7. A control of 8 or more would set
// bit 31, and the word would be ignored.
TEST_F(MainMenuTest, SettingsWordUnpacksIntoTheVolumesAndJoystick) {
    struct Case {
        int word;
        float music, effects;
        int size, type, ctrl;
    } cases[] = {
        {0x32644b50, 0.80f, 0.75f, 0x64, 2, 3},  // bytes 80, 75, 100, nibbles 2 and 3
        {0x00000001, 0.01f, 0.00f, 0, 0, 0},
        {0x70ff0000, 0.00f, 0.00f, 255, 0, 7},
        {0, 0.5f, 0.5f, 9, 9, 9},                       // 0 changes nothing
        {static_cast<int>(0x80000101u), 0.5f, 0.5f, 9, 9, 9},  // bit 31 makes it negative: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // The starting values differ from what any unpacked word gives, so a field left alone can
        // be told from one written. The two ignored words must keep exactly these.
        fBackgroundMusicSoundValue = fEffectSoundValue = 0.5f;
        nJoyStickSize = nJoyStickType = nJoyStickCtrl = 9;
        // The word is read while the town starts, so it has to be in place before runTown().
        CPlayerData.nAttr[45] = c.word;
        runTown();
        EXPECT_FLOAT_EQ(fBackgroundMusicSoundValue, c.music);
        EXPECT_FLOAT_EQ(fEffectSoundValue, c.effects);
        EXPECT_EQ(nJoyStickSize, c.size);
        EXPECT_EQ(nJoyStickType, c.type);
        EXPECT_EQ(nJoyStickCtrl, c.ctrl);
        director()->reset();
    }
}

TEST_F(MainMenuTest, CloudsLoopAcrossTheTown) {
    runTown();
    eng::Sprite* cloud = town()->GetCloud(0);
    ASSERT_NE(cloud, nullptr);
    const float y = cloud->getPositionY();
    EXPECT_GT(cloud->getNumberOfRunningActions(), 0u);
    float lastX = cloud->getPositionX();
    bool wrapped = false;
    // The bound of 5400 frames keeps a cloud that does not come round from hanging the test.
    for (int i = 0; i < 60 * 90 && !wrapped; ++i) {
        frames(1);
        // The cloud drifts to the right, so an x smaller than in the frame before means it has
        // jumped back to its start.
        if (cloud->getPositionX() < lastX) wrapped = true;
        lastX = cloud->getPositionX();
    }
    ASSERT_TRUE(wrapped);
    // The new trip has to begin at -190 or further left, so the cloud enters from the side and
    // does not pop up inside the town.
    EXPECT_LE(lastX, -190);
    EXPECT_FLOAT_EQ(cloud->getPositionY(), 300 * nScaleUIPercent);  // the first trip ends at s·y
    (void)y;
}

// ---------------------------------------------------------------- the sprites themselves

class BuildingSpriteTest : public MainMenuTest {
protected:
    // These tests create sprites without running the town, so the atlas is loaded by hand. The
    // create functions return null when their frames are not in the cache.
    void SetUp() override {
        MainMenuTest::SetUp();
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("IronquilSand.plist");
    }
};

TEST_F(BuildingSpriteTest, NameIsCutTo31Characters) {
    HomeSprite* home = HomeSprite::initHomeSprite();
    ASSERT_NE(home, nullptr);
    // 31 characters is the longest name kept whole. The 36-character one below must lose its last
    // five, which here means one b and the cdef.
    const std::string exact(31, 'a');
    home->SetSpriteName(exact.c_str());
    EXPECT_EQ(std::string(home->GetSpriteName()), exact);
    const std::string longer = std::string(32, 'b') + "cdef";
    home->SetSpriteName(longer.c_str());
    EXPECT_EQ(std::string(home->GetSpriteName()), std::string(31, 'b'));
    // Setting a name touches nothing else: width and touched flag still have their starting
    // values.
    EXPECT_FLOAT_EQ(home->GetSpriteWidth(), 0);
    EXPECT_FALSE(home->IsTouched());
}

TEST_F(BuildingSpriteTest, KingsTwoActionsLeaveTwoBellsAndKeepTheSecond) {
    KingSprite* king = KingSprite::initKingSprite();
    ASSERT_NE(king, nullptr);
    EXPECT_EQ(king->getChildrenCount(), 0u);
    king->DoEyeAction();
    // Kept now, because the next action overwrites pAction and the first bell could then be
    // reached only through the children.
    eng::Sprite* first = king->pAction;
    king->DoMouthAction();
    // The second action adds a child without removing the first, and both must go on running.
    // pAction follows the newer one.
    ASSERT_EQ(king->getChildrenCount(), 2u);
    EXPECT_NE(king->pAction, first);
    EXPECT_EQ(king->pAction, king->getChildren()[1]);
    for (eng::Node* bell : king->getChildren()) EXPECT_GT(bell->getNumberOfRunningActions(), 0u);
}

TEST_F(BuildingSpriteTest, EachClassHasItsLoopsAndNoFrameMeansNoBuilding) {
    struct Case {
        // The sprites are made through functions, not stored, so the same table can be run again
        // once the frame cache is empty.
        const char* name;
        std::function<PPSprite*()> make;
        size_t children;
    } cases[] = {
        {"Home", [] { return HomeSprite::initHomeSprite(); }, 2},
        {"Arena", [] { return ArenaBuildSprite::initBuildSprite(); }, 1},
        {"Mail", [] { return MailBuildSprite::initBuildSprite(); }, 0},
        {"Mine", [] { return MineBuildSprite::initBuildSprite(); }, 2},
        {"Hero", [] { return HeroBuildSprite::initBuildSprite(); }, 1},
        {"Shop", [] { return ShopBuildSprite::initBuildSprite(); }, 3},
        {"Geyser", [] { return GeyserBuildSprite::initBuildSprite(); }, 1},
        {"Temple", [] { return TempleBuildSprite::initBuildSprite(); }, 1},
        {"Army", [] { return ArmyBuildSprite::initBuildSprite(); }, 1},
        {"Tavern", [] { return WineHourseSprite::initBuildSprite(); }, 0},
        {"Tower", [] { return RocketTowerBuildSprite::initBuildSprite(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PPSprite* b = c.make();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getChildrenCount(), c.children);
        const eng::Size sz = b->getContentSize();
        // The looping parts sit at the middle of the building's own size: a 200 by 100 building
        // has them at (100, 50).
        for (eng::Node* child : b->getChildren()) EXPECT_EQ(child->getPosition(), eng::Vec2(sz.width / 2, sz.height / 2));
    }
    RocketSprite* rocket = RocketSprite::initBuildSprite();
    ASSERT_NE(rocket, nullptr);
    EXPECT_NE(rocket->pFan, nullptr);
    EXPECT_NE(rocket->pWing, nullptr);
    EXPECT_EQ(rocket->pGear->getLocalZOrder(), -1);

    // With no frames left, each create function must return null and not a sprite without a
    // picture. The town relies on that to leave such buildings out.
    eng::SpriteFrameCache::getInstance()->removeAll();
    for (const Case& c : cases) EXPECT_EQ(c.make(), nullptr) << c.name;
    EXPECT_EQ(KingSprite::initKingSprite(), nullptr);
}

TEST_F(MainMenuTest, TownWithoutItsAtlasHasNoBuildingsAndStillRuns) {
    // A missing atlas leaves every building out; the scene and its host still work.
    write(overlay() / "IronquilSand.plist", "not a property list");
    runTown();
    // Buildings that could not be made are absent from the list, not held as null entries, so code
    // walking the list may use each pointer.
    EXPECT_TRUE(town()->GetBuildings().empty());
    tap({568, 320});
    frames(3);
    EXPECT_NE(host(), nullptr);
}

}  // namespace

namespace {

using testsupport::GalleryPicture;

// Apart from the tutorial check this test compares nothing; it fills the menu with data and saves
// pictures to be looked at.
TEST_F(MainMenuTest, TownPictures) {
    // Bit 1 marks plate 30 and the mail record marks plate 37, so the picture shows plates with a
    // marker beside plates without one.
    nClientPromptFlag = 0x2;
    CPlayerData.mails[0].nStatus = 1;
    CPlayerData.nAttr[1] = 1;
    CPlayerData.nAttr[48] = 1 << 15;
    strSystemNotice = "系统公告: 今晚十点维护";
    message_list.push_back({1, "甲", "大家好"});
    runTown();
    frames(130);
    GalleryPicture("town.png");
    tap(centre(host()->GetArrowButton()));
    frames(30);
    GalleryPicture("town_bars.png");
    // The tutorial globals are changed between two runs, so that the second scene starts with them
    // already set.
    director()->reset();

    nGuideTaskFinished = 0;
    nGuideTaskID = nNextGuideTaskID = 1;
    runTown();
    frames(3);
    // Stops before the picture is taken if the tutorial is not running, as the image would then
    // show a plain town under the wrong name.
    ASSERT_TRUE(bGuildTask);
    GalleryPicture("town_tutorial_step1.png");
}

}  // namespace
