// The town against the peer over a real game connection: a system notice the peer pushes unasked
// scrolls on the town, and the settings popup's word arrives at the peer as its four bytes.
#include "Protocol/Game.pb.h"
#include "integration/town_peer_fixture.h"
#include "screens/GameSettingLayer.h"
#include "ui/ButtonSprite.h"

namespace game = com::vurmelox::protocol::game;

namespace {

using TownSocialPeer = towntest::TownPeerTest;

// Checks both directions of the town's connection: a push that travels from the peer to a label,
// and a settings change that travels from the popup to the peer. The fixture has the town running
// and connected before either test starts. Network records are handled while frames are stepped,
// so the notice is awaited with stepUntil.
TEST_F(TownSocialPeer, APushedNoticeScrollsOnTheTown) {
    ASSERT_NE(host(), nullptr);
    ASSERT_EQ(host()->GetNoticeLabel(), nullptr);
    ASSERT_TRUE(peer_.Push(7004, {{"Notice", "今晚十点维护"}}));
    ASSERT_TRUE(stepUntil([] { return host()->GetNoticeLabel() != nullptr; }));
    EXPECT_EQ(strSystemNotice, "今晚十点维护");
    EXPECT_EQ(host()->GetNoticeLabel()->getString(), "今晚十点维护");
}

TEST_F(TownSocialPeer, TheSettingsWordArrivesAsItsBytes) {
    ASSERT_NE(host(), nullptr);
    host()->ShowDialogLayer(GameSettingLayer::kTag);
    d()->stepFrames(20);
    auto* s = dynamic_cast<GameSettingLayer*>(host()->GetPopupLayer(GameSettingLayer::kTag));
    ASSERT_NE(s, nullptr);
    s->GetMusicSlider()->setValue(0.4f);
    s->GetEffectSlider()->setValue(0.6f);
    s->GetSizeSlider()->setValue(95);
    // Close is tapped last, after both choices are made, so the word holds them along with the
    // sliders.
    for (int id : {GameSettingLayer::kStickPad, GameSettingLayer::kCtrlFixed, GameSettingLayer::kClose}) tap(s->GetButton(id));
    peer::Received r;
    ASSERT_TRUE(peer_.WaitFor(1210, r, 2000));
    game::ProtocolPlayerSaveConfig_1210 m;
    ASSERT_TRUE(m.ParseFromString(r.frame.body));
    // The lowest byte comes first: 40 + 60·256 + 95·65536 + 1·16777216 = 23018536. The unsigned
    // type keeps the shifts free of sign bits.
    const uint32_t w = static_cast<uint32_t>(m.nconfig());
    const unsigned char bytes[4] = {static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8),
                                    static_cast<unsigned char>(w >> 16), static_cast<unsigned char>(w >> 24)};
    EXPECT_EQ(bytes[0], 40);
    EXPECT_EQ(bytes[1], 60);
    EXPECT_EQ(bytes[2], 95);
    EXPECT_EQ(bytes[3], 1);
    d()->stepFrames(20);
    // Three sliders and three taps must end in one request, not one per change.
    int words = 0;
    for (const peer::Received& got : peer_.received()) words += got.frame.id == 1210;
    EXPECT_EQ(words, 1);
}

}  // namespace
