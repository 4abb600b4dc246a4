#pragma once
// The result panel and the HUD's end-of-battle side on the headless engine: the HUD fixture with
// every shipped table loaded, the loading screen recorded, and readers for what the panel shows.
#include <string>
#include <vector>

#include "battle/BattleGlobals.h"
#include "battle/BattleResultLayer.h"
#include "foundation/AppDelegate.h"
#include "hud_fixture.h"
#include "ui/ButtonSprite.h"
#include "ui/EffectSprite.h"

namespace resulttest {

class ResultTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        ::testing::internal::CaptureStdout();
        tables()->LoadTables();
        ::testing::internal::GetCapturedStdout();
        nPlayerOldLevel = 0;
        nGameBattleResult = 0;
        nLilianScore = 0;
        GetStartupHooks().loadingScene = [this](int screen) {
            loadingTargets.push_back(screen);
            return eng::Scene::create();
        };
    }
    void TearDown() override {
        GetStartupHooks() = {};
        HudTest::TearDown();
    }
    // A player in seat i with the values the server's report stores there.
    static _RoomPlayerInfo& seat(int i, uint64_t player, const char* name) {
        _RoomPlayerInfo& s = CBattleRoom.seats[i];
        s.nPlayerID = player;
        SetFixedText(s.strPlayerName, name);
        return s;
    }
    // The panel as the HUD adds it.
    BattleResultLayer* openPanel() {
        BattleResultLayer* panel = BattleResultLayer::create();
        EXPECT_NE(panel, nullptr);
        if (panel) scene->addChild(panel, 100, InputLayer::kResultTag);
        return panel;
    }
    // Every frame the game queued for the game server since the last call, by message id.
    static std::vector<nettest::SplitFrame> sentFrames() {
        std::vector<nettest::SplitFrame> out;
        while (_MessageBuffer* m = game_send_queue_data.get()) {
            out.push_back(nettest::Split(m->body));
            delete m;
        }
        return out;
    }
    static std::vector<uint32_t> sentIds() {
        std::vector<uint32_t> ids;
        for (const auto& f : sentFrames()) ids.push_back(f.id);
        return ids;
    }
    // Labels of a node's children, by text.
    static eng::Label* labelWithText(eng::Node* parent, const std::string& text) {
        for (eng::Node* n : parent->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(n); l && l->getString() == text) return l;
        return nullptr;
    }
    // Child sprites whose picture file ends with name.
    static std::vector<eng::Sprite*> spritesOf(eng::Node* parent, const std::string& name) {
        std::vector<eng::Sprite*> out;
        for (eng::Node* n : parent->getChildren()) {
            auto* s = dynamic_cast<eng::Sprite*>(n);
            if (!s || !s->getTexture()) continue;
            const std::string& path = s->getTexture()->getPath();
            if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
                out.push_back(s);
        }
        return out;
    }
    // Effect players among a node's children, by effect id.
    static std::vector<EffectSprite*> effectsOf(eng::Node* parent, int id) {
        std::vector<EffectSprite*> out;
        for (eng::Node* n : parent->getChildren())
            if (auto* e = dynamic_cast<EffectSprite*>(n); e && e->nEffectID == id) out.push_back(e);
        return out;
    }
    void touchAt(const eng::Vec2& p) {
        input()->touchBegan(1, p);
        input()->touchEnded(1, p);
    }

    std::vector<int> loadingTargets;
};

}  // namespace resulttest
