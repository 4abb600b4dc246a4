// The settings popup through the town's host: the sliders and options write their globals at once
// and the volumes reach the audio engine at once; the close button sends one settings word, none
// while the game connection is down.
#include "Protocol/Game.pb.h"
#include "engine/Audio.h"
#include "screens/GameSettingLayer.h"
#include "town_popups.h"

namespace game = com::vurmelox::protocol::game;

namespace {

using screentest::TownPopupTest;

// Drives the settings layer over a running town and compares three outlets with expected values:
// the global settings, the recording audio engine and the queued 1210 frames. SetUp puts the
// globals in a known state, openSettings opens the layer after taking the town's own requests off
// the queue, and words() then reads what the popup queued. Reading words() has an effect on later
// checks, since each call covers only what was queued after the previous one.
class SettingsPopupTest : public TownPopupTest {
protected:
    // These globals outlive a test, so each run starts from the same values; type 0 and mode 1 are
    // the ones that light buttons 3 and 6.
    void SetUp() override {
        TownPopupTest::SetUp();
        fBackgroundMusicSoundValue = 1;
        fEffectSoundValue = 1;
        nJoyStickSize = 60;
        nJoyStickType = 0;
        nJoyStickCtrl = 1;
    }
    GameSettingLayer* openSettings() {
        runTown();
        sent();  // the town's own requests
        return openPopup<GameSettingLayer>(GameSettingLayer::kTag);
    }
    // The settings words queued since the last call.
    static std::vector<uint32_t> words() {
        std::vector<uint32_t> out;
        for (const auto& f : frames_sent()) {
            // Other messages are passed over, so the number of words equals the number of saves.
            if (f.id != 1210) continue;
            game::ProtocolPlayerSaveConfig_1210 m;
            EXPECT_TRUE(m.ParseFromString(f.body));
            // Unsigned, so the tests can shift the top byte down without dragging a sign bit
            // along.
            out.push_back(static_cast<uint32_t>(m.nconfig()));
        }
        return out;
    }
};

TEST_F(SettingsPopupTest, OpensOnTheGlobalsAndChangesNothingByOpening) {
    nJoyStickSize = 0;  // never set: the slider shows its lowest value, the global stays
    GameSettingLayer* s = openSettings();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTag(), 54);
    EXPECT_FLOAT_EQ(s->GetMusicSlider()->getValue(), 1);
    EXPECT_FLOAT_EQ(s->GetEffectSlider()->getValue(), 1);
    EXPECT_FLOAT_EQ(s->GetSizeSlider()->getValue(), 20);
    EXPECT_EQ(s->GetMusicSlider()->getTag(), 100);
    EXPECT_EQ(s->GetEffectSlider()->getTag(), 101);
    EXPECT_EQ(nJoyStickSize, 0);
    // The getters return button ids, not the stored values: type 0 is button 3 and type 1 button
    // 4, mode 1 is button 6 and mode 0 button 5.
    EXPECT_EQ(s->GetChosenType(), 3);
    EXPECT_EQ(s->GetChosenMode(), 6);
    for (ButtonSprite* b : s->GetButtons())
        EXPECT_EQ(b->getButtonStatus(), b->nButtonID == 3 || b->nButtonID == 6) << b->nButtonID;
}

TEST_F(SettingsPopupTest, ChangesApplyAtOnceAndTheCloseSendsTheWordOnce) {
    GameSettingLayer* s = openSettings();
    ASSERT_NE(s, nullptr);
    eng::RecordingAudio* audio = eng::Audio::recording();
    ASSERT_NE(audio, nullptr);
    s->GetMusicSlider()->setValue(0.4f);
    EXPECT_FLOAT_EQ(fBackgroundMusicSoundValue, 0.4f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.4f);
    s->GetEffectSlider()->setValue(0.6f);
    EXPECT_FLOAT_EQ(fEffectSoundValue, 0.6f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.6f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.4f) << "the effects slider leaves the music";
    s->GetSizeSlider()->setValue(95);
    EXPECT_EQ(nJoyStickSize, 95);
    // The radius follows the size at once: 95 * 1.6 = 152.
    EXPECT_EQ(nJoyStickRadius, 152);
    tapButton(s, GameSettingLayer::kStickPad);
    EXPECT_EQ(nJoyStickType, 1);
    tapButton(s, GameSettingLayer::kCtrlFixed);
    EXPECT_EQ(nJoyStickCtrl, 0);
    for (ButtonSprite* b : s->GetButtons())
        EXPECT_EQ(b->getButtonStatus(), b->nButtonID == 4 || b->nButtonID == 5) << b->nButtonID;
    EXPECT_TRUE(words().empty()) << "nothing is sent before the close";

    tapButton(s, GameSettingLayer::kClose);
    // The layer still exists during its closing animation, so this tap checks that a second close
    // queues no second word.
    tapButton(s, GameSettingLayer::kClose);  // again while it shrinks away
    const std::vector<uint32_t> sentWords = words();
    ASSERT_EQ(sentWords.size(), 1u);
    // Lowest byte first: music 40, effects 60, size 95, then type 1 and mode 0 in the top byte.
    const uint32_t w = sentWords[0];
    // Volumes travel as whole percents: 0.4 becomes 40. The complete word here is 0x015F3C28.
    EXPECT_EQ(w & 0xff, 40u);
    EXPECT_EQ((w >> 8) & 0xff, 60u);
    EXPECT_EQ((w >> 16) & 0xff, 95u);
    EXPECT_EQ(w >> 24, 1u);
    frames(20);
    EXPECT_EQ(host()->GetPopupLayer(GameSettingLayer::kTag), nullptr);
}

TEST_F(SettingsPopupTest, StickSizeTable) {
    GameSettingLayer* s = openSettings();
    ASSERT_NE(s, nullptr);
    struct Case {
        float value;
        float scale;
        int size, radius;
        float slider;
    };
    // Sizes under 20 are raised to 20 and fractions are dropped before the radius is worked out:
    // 57.9 gives 57, and 57 * 1.6 = 91.2 gives 91. The interface scale multiplies the radius only:
    // 95 * 1.6 * 1.5 = 228.
    for (const Case& c : {Case{19, 1, 20, 32, 20}, Case{5, 1, 20, 32, 20}, Case{20, 1, 20, 32, 20},
                          Case{95, 1, 95, 152, 95}, Case{57.9f, 1, 57, 91, 57.9f}, Case{100, 1, 100, 160, 100},
                          Case{95, 1.5f, 95, 228, 95}}) {
        SCOPED_TRACE(c.value);
        nScaleUIPercent = c.scale;
        s->SetJoyScaleSize(s->GetSizeSlider(), c.value);
        EXPECT_EQ(nJoyStickSize, c.size);
        EXPECT_EQ(nJoyStickRadius, c.radius);
        // The slider is read back only for values below the minimum, where it must have been moved
        // up to 20.
        if (c.value < 20) {
            EXPECT_FLOAT_EQ(s->GetSizeSlider()->getValue(), c.slider);
        }
    }
    // The last case leaves 1.5 in this global and SetUp does not set it, so it is put back here
    // for later tests.
    nScaleUIPercent = 1;
}

TEST_F(SettingsPopupTest, WithTheConnectionDownNothingIsSentAndThePopupStillCloses) {
    GameSettingLayer* s = openSettings();
    ASSERT_NE(s, nullptr);
    nConnSockfd = -1;
    tapButton(s, GameSettingLayer::kClose);
    EXPECT_TRUE(words().empty());
    frames(20);
    EXPECT_EQ(host()->GetPopupLayer(GameSettingLayer::kTag), nullptr);
    // The next opening and close, connected again, sends.
    nConnSockfd = 1000;
    // The town is already running, so only the popup is opened again. Exactly one word afterwards
    // also shows that the close made while disconnected was not kept and sent late.
    s = openPopup<GameSettingLayer>(GameSettingLayer::kTag);
    ASSERT_NE(s, nullptr);
    tapButton(s, GameSettingLayer::kClose);
    EXPECT_EQ(words().size(), 1u);
}

TEST_F(SettingsPopupTest, ItsOwnScene) {
    eng::Scene* scene = GameSettingLayer::scene();
    ASSERT_NE(scene, nullptr);
    // The scene has to bring its own event layer, at tag 0, because no town host is involved here.
    EXPECT_NE(dynamic_cast<EventLayer*>(scene->getChildByTag(0)), nullptr);
    auto* s = dynamic_cast<GameSettingLayer*>(scene->getChildByTag(54));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getLocalZOrder(), 2);
}

}  // namespace
