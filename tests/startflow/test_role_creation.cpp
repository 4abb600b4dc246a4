// Role creation: the name table and its rules, the sensitive-word check, the role registration's
// fields and defaults, and the 8 s time-out.
#include "engine/Platform.h"
#include "login_fixture.h"

namespace sftest {
namespace {

namespace game = com::vurmelox::protocol::game;

class RoleTest : public LoginTest {
protected:
    CreateRoleLayer* StartRole() {
        director()->runWithScene(CreateRoleLayer::scene());
        frames(1);
        return role();
    }
    // The one role registration queued since the last call, parsed.
    game::ProtocolUserRegister_1001 SentRole() {
        game::ProtocolUserRegister_1001 m;
        auto sent = TakeSent();
        EXPECT_EQ(sent.size(), 1u);
        if (!sent.empty()) {
            EXPECT_EQ(sent[0].first, 1001);
            EXPECT_TRUE(m.ParsePartialFromString(sent[0].second));
        }
        return m;
    }
    void TapButton(int id) {
        ButtonSprite* b = role()->GetButton(id);
        ASSERT_NE(b, nullptr) << id;
        tap(centre(b));
    }
    void SetUp() override {
        LoginTest::SetUp();
        nConnSockfd = 1000;  // requests are queued, not sent
        strOpenID = "Pelq_u-77";
        GameServerID = 2;
    }
    void TearDown() override {
        nConnSockfd = -1;
        LoginTest::TearDown();
    }
};

// "name.csv": the given word before the first comma when not empty, the family word between the
// first and second comma when at least 3 bytes (one CJK character).
TEST_F(RoleTest, NameTableRules) {
    table("name.csv",
          "勇敢,战士,\n"
          ",熊,\n"        // no given word
          "快乐,ab,\n"    // a 2-byte family word is not listed
          "孤独\n"        // no second column: a given word only
          "x,猫,tail\r\n");
    StartRole();
    const auto& given = role()->GivenWords();
    const auto& family = role()->FamilyWords();
    EXPECT_EQ(given, (std::map<int, std::string>{{0, "勇敢"}, {1, "快乐"}, {2, "孤独"}, {3, "x"}}));
    EXPECT_EQ(family, (std::map<int, std::string>{{0, "战士"}, {1, "熊"}, {2, "猫"}}));
    EXPECT_EQ(role()->GetNameInfo(1), "快乐");
    EXPECT_EQ(role()->GetFamilyNameInfo(3), "");  // the size itself: an index without entry
    // Negative or above the size: a drawn index, ⌊(draw / 2^31) × size⌋.
    eng::platform::setRandom([] { return 0L; });
    EXPECT_EQ(role()->GetFamilyNameInfo(4), "战士");
    eng::platform::setRandom([] { return long(0x7fffffff); });
    EXPECT_EQ(role()->GetRandomName(), "x的猫");
    eng::platform::setRandom([] { return 0L; });
    EXPECT_EQ(role()->GetRandomName(), "勇敢的战士");
    role()->GetButton(CreateRoleLayer::kDice);
    TapButton(CreateRoleLayer::kDice);
    EXPECT_EQ(role()->GetNameBox()->getText(), "勇敢的战士");
}

TEST_F(RoleTest, NoNameTableGivesTheJoinerAlone) {
    // A root without the table: nothing to read, so both lists stay empty.
    eng::FileUtils::getInstance()->setDataRoot((writable() / "empty").string());
    eng::FileUtils::getInstance()->setSearchPaths({});
    StartRole();
    EXPECT_TRUE(role()->GivenWords().empty());
    EXPECT_EQ(role()->GetRandomName(), "的");
}

// No touch at all: hero 100001, male, the drawn name, the chosen server and the open id.
TEST_F(RoleTest, DefaultChoiceCreatesTheFirstHeroMale) {
    StartRole();
    EXPECT_EQ(role()->GetShownHeroId(), 100001);
    EXPECT_TRUE(role()->GetButton(CreateRoleLayer::kMale)->getButtonStatus());
    const std::string name = role()->GetNameBox()->getText();
    EXPECT_NE(name.find("的"), std::string::npos);
    TapButton(CreateRoleLayer::kCreate);
    const game::ProtocolUserRegister_1001 m = SentRole();
    EXPECT_EQ(m.heroid(), 100001);
    EXPECT_EQ(m.sex(), 0);
    EXPECT_EQ(m.rolename(), name);
    EXPECT_EQ(m.openid(), "Pelq_u-77");
    EXPECT_EQ(m.serverid(), 2);
    EXPECT_EQ(nHeroID, 100001);
    EXPECT_TRUE(role()->Dialogs().IsWaiting());
}

TEST_F(RoleTest, PortraitAndSexChooseTheHeroAndTheButtonsShowIt) {
    StartRole();
    TapButton(CreateRoleLayer::kPortrait2);
    TapButton(CreateRoleLayer::kFemale);
    EXPECT_EQ(role()->GetShownHeroId(), 100003);
    EXPECT_TRUE(role()->GetHeroPicture(2)->isVisible());
    EXPECT_FALSE(role()->GetHeroPicture(0)->isVisible());
    EXPECT_TRUE(role()->GetButton(CreateRoleLayer::kPortrait2)->getButtonStatus());
    EXPECT_TRUE(role()->GetButton(CreateRoleLayer::kFemale)->getButtonStatus());
    EXPECT_FALSE(role()->GetButton(CreateRoleLayer::kMale)->getButtonStatus());
    EXPECT_EQ(role()->GetDescription()->getString(), tables()->GetHeroInfo(100003)->strDesc);
    role()->GetNameBox()->setText("");  // an empty name is sent: no length rule
    TapButton(CreateRoleLayer::kCreate);
    const game::ProtocolUserRegister_1001 m = SentRole();
    EXPECT_EQ(m.heroid(), 100003);
    EXPECT_EQ(m.sex(), 1);
    EXPECT_EQ(m.rolename(), "");
}

TEST_F(RoleTest, ASensitiveWordIsRefusedAndNothingSent) {
    StartRole();
    role()->GetNameBox()->setText("我是管理员");
    TapButton(CreateRoleLayer::kCreate);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(MessageShown(role()->Dialogs()), GetLanguageValue("IllegalCharacters"));
    EXPECT_FALSE(role()->Dialogs().IsWaiting());
}

// No answer within 8 s: the waiting box goes and the connection is reported failed.
TEST_F(RoleTest, NoAnswerWithinEightSeconds) {
    StartRole();
    TapButton(CreateRoleLayer::kCreate);
    TakeSent();
    frames(8 * 60 - 5);
    EXPECT_TRUE(role()->Dialogs().IsWaiting());
    frames(10);
    EXPECT_FALSE(role()->Dialogs().IsWaiting());
    EXPECT_EQ(MessageShown(role()->Dialogs()), GetLanguageValue("ConnectionFailed"));
}

}  // namespace
}  // namespace sftest
