#pragma once
// The HUD on the headless engine: a scripted battlefield at tag 1 with a local hero node, the HUD
// at tag 2, packaged pictures and tables, touches injected, frames stepped, sent frames captured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Protocol/Game.pb.h"
#include "Protocol/Packing.h"
#include "battle/HudField.h"
#include "battle/InputLayer.h"
#include "battle/JoyStickCtrl.h"
#include "engine/Actions.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/WireReader.h"
#include "ui/ui_fixture.h"

namespace hudtest {

// The battlefield as a script: state the tests set, calls the HUD makes recorded.
class FakeField : public eng::Layer, public HudField {
public:
    static FakeField* create() { return eng::makeRef<FakeField>(); }
    bool init() override {
        if (!Layer::init()) return false;
        hero = eng::Sprite::create();
        hero->setPosition({380, 228});
        addChild(hero);
        return true;
    }
    bool PlayerStartGame() override { return started; }
    eng::Node* GetMyHeroNode() override { return hasHero ? hero : nullptr; }
    HudHeroState GetMyHeroState() override { return state; }
    void EndMyHeroStealth() override { state.stealth = false; ++stealthEnded; }
    void ClearMyHeroItemAim() override { ++aimCleared; }
    int GetMyHeroSeatID() override { return state.seat; }
    eng::Vec2 GetMyHeroPostion() override { return hero->getPosition(); }
    int GetColorFlag() override { return colorFlag; }
    bool GetHeroStatus() override { return heroStatus; }
    bool GetMyheroMoveStatus() override { return turning; }
    void SetMyheroMoveStatus(bool t) override { turning = t; }
    void moveMyHeroSprite(const eng::Vec2& v) override { moves.push_back(v); }
    void setMyheroHideGrass() override { ++grass; }
    bool GetWeaponCanUse(uint64_t) override { return weaponReady; }
    void ClearWeaponCanUse(uint64_t) override { weaponReady = false; }
    bool GetSkillCanUse(uint64_t) override { return skillReady; }
    void ClearSkillCanUse(uint64_t) override { skillReady = false; }
    void SendBulletBomb(uint64_t, int type, int value, const eng::Vec2&) override { used.push_back({type, value}); }
    void SetSkillExtValue(int, int, std::vector<int>* list) override {
        if (list) list->push_back(77);
    }
    bool FindCcrossBombAtSamePostion(const eng::Vec2&) override { return bombOnCell; }
    int GetMyWeaponCdPercent() override { return 40; }
    int GetMySkillCdPercent() override { return 60; }
    int GetMySkillExtCdPercent() override { return 0; }
    bool FollowsOtherHero() override { return false; }
    void DoFirstPerson() override {}
    void SetGameExit() override { ++exits; }
    void SetStartPlayGame() override { started = true; }

    eng::Sprite* hero = nullptr;
    HudHeroState state;
    bool started = false, hasHero = true, heroStatus = true, turning = false;
    bool weaponReady = true, skillReady = true, bombOnCell = false;
    int colorFlag = 1;
    int stealthEnded = 0, aimCleared = 0, grass = 0, exits = 0;
    std::vector<eng::Vec2> moves;
    std::vector<std::pair<int, int>> used;  // (type, value) applied locally
};

class HudTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        eng::FileUtils::getInstance()->addSearchPath(TB_PACKAGED_DIR);
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            "data/res/resources/IronquilResourcesData.plist"));
        ASSERT_EQ(tables()->LoadItemDataTables(), 0);
        ASSERT_EQ(tables()->LoadWeaponDataTables(), 0);
        ASSERT_EQ(tables()->LoadSkillDataTables(), 0);
        ASSERT_EQ(tables()->LoadHeroFile(), 0);
        ResetMessageQueues();
        nConnSockfd = 1000;  // frames are queued, not sent
        nUDPSockfd = -1;
        nEchoSqueID = 1;
        nScaleUIPercent = 1;
        nJoyStickType = 0;  // the free stick unless a test picks the pad
        CPlayerData.nPlayerID = 9001;
        CPlayerData.nHeroID = 100001;
        CPlayerData.nAttr[15] = 1;     // weapon
        CPlayerData.nAttr[17] = 1100;  // skill
        CBattleRoom.nRoomID = 12;
        field = FakeField::create();
        field->state.seat = 2;
        field->state.speedValue = 45;
        field->state.rotation = 3;
        field->state.fireRecover = 20;
        scene->addChild(field, 0, 1);
    }
    void TearDown() override {
        ResetMessageQueues();
        nConnSockfd = -1;
        CBattleRoom.clear();
        CPlayerData.clear();
        UiTest::TearDown();
    }
    // The HUD built and opened for input in the given mode.
    InputLayer* startHud(int mode) {
        GamePlayMode = mode;
        if (mode >= 2) CBattleRoom.seats[field->state.seat].nPlayerID = CPlayerData.nPlayerID;
        hud = InputLayer::create();
        scene->addChild(hud, 3, InputLayer::kSceneTag);
        hud->InputLayerInit();
        field->started = true;
        hud->StartPlayGameEnd(nullptr);
        return hud;
    }
    eng::Vec2 stickCentre() const { return hud->GetJoyStick()->getPosition(); }
    // Touch the stick at an offset from its centre, held until release().
    void press(eng::Vec2 offset) { input()->touchBegan(1, stickCentre() + offset); }
    // Moves report their previous point to the stick: two reports land it on the offset.
    void drag(eng::Vec2 offset) {
        input()->touchMoved(1, stickCentre() + offset);
        input()->touchMoved(1, stickCentre() + offset);
    }
    void release() { input()->touchEnded(1, stickCentre()); }

    struct Sent {
        wire::ControlEvent event;
        nettest::SplitFrame frame;
    };
    // Every control event queued for the game server since the last call.
    static std::vector<Sent> sent() {
        std::vector<Sent> out;
        while (_MessageBuffer* m = game_send_queue_data.get()) {
            Sent s;
            s.frame = nettest::Split(m->body);
            com::vurmelox::protocol::game::ProtocolUserCtrlEvent_1039 msg;
            EXPECT_TRUE(msg.ParseFromString(s.frame.body));
            s.event = wire::readControlEvent(msg);
            out.push_back(s);
            delete m;
        }
        return out;
    }
    static std::vector<int> sentTypes() {
        std::vector<int> t;
        for (const Sent& s : sent()) t.push_back(s.event.word.type);
        return t;
    }

    FakeField* field = nullptr;
    InputLayer* hud = nullptr;
};

}  // namespace hudtest
