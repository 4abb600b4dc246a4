// The social family of answers: the chat history and who is told of a new line, the result texts
// of the friend, mail and union answers, the boards and the notice, each through the dispatcher.
#include <gtest/gtest.h>

#include "Protocol/Game.pb.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "foundation/TablesManager.h"
#include "lobby/LobbyGlobals.h"  // strSystemNotice
#include "net/EventLayer.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/ScreenHosts.h"
#include "net/dispatch/AnswerSupport.h"
#include "net/dispatch/PacketDispatcher.h"
#include "support/packaged_tables.h"

namespace game = com::vurmelox::protocol::game;

namespace {

using Log = std::vector<std::string>;

// A popup the answers refresh; it notes which refresh reached it.
class FakePopup : public eng::Layer, public AnswerRefreshedPopup, public MailView {
public:
    // The popup comes back autoreleased, so Open attaches it to its host at once and the parent
    // keeps it alive from then on.
    static FakePopup* create(Log* log, int id) {
        auto* p = new FakePopup;
        p->init();
        p->log_ = log;
        // The id goes into each log entry, so the expected strings pin the popup numbers too: one
        // opened with kPopupChat has to report as "popup55".
        p->id_ = std::to_string(id);
        p->autorelease();
        return p;
    }
    void ShowMessageBoard() override { log_->push_back("popup" + id_ + ": ShowMessageBoard"); }
    void ReFreashData() override { log_->push_back("popup" + id_ + ": ReFreashData"); }
    void ShowPlayerMailData() override { log_->push_back("popup" + id_ + ": ShowPlayerMailData"); }
    void ShowBoardList() override { log_->push_back("popup" + id_ + ": ShowBoardList"); }

private:
    Log* log_ = nullptr;
    std::string id_;
};

// Every kind of host the social answers tell: the main menu's (with its open popups) and the
// screens with chat boards of their own.
class FakeHost : public eng::Layer, public PopupHostView, public ChatBoardHost {
public:
    static FakeHost* create(Log* log, int tag) {
        auto* h = new FakeHost;
        h->init();
        h->log_ = log;
        h->name_ = "host" + std::to_string(tag);
        h->autorelease();
        return h;
    }
    void MessageDialog(const std::string& text) override { note("MessageDialog " + text); }
    void RemoveWaitingDialog() override { note("RemoveWaitingDialog"); }
    void ShowChatMessage() override { note("ShowChatMessage"); }
    // The text is read from the global at the moment of the call, so the log entry shows that the
    // notice was stored before the host was told.
    void ShowSystemNotice() override { note("ShowSystemNotice " + strSystemNotice); }
    // Detaching the popups and clearing the map belong together. The map holds plain pointers, and
    // an entry left behind would let GetPopupLayer hand out a popup that may already be gone.
    void RemoveDialogLayer() override {
        note("RemoveDialogLayer");
        for (auto& [id, p] : popups) p->removeFromParent();
        popups.clear();
    }
    void ReloadChatDialog() override { note("ReloadChatDialog"); }
    // A closed popup is reported as nullptr, which is how the answers can tell that there is
    // nothing to refresh.
    eng::Node* GetPopupLayer(int id) const override {
        auto it = popups.find(id);
        return it == popups.end() ? nullptr : it->second;
    }
    // The id serves as both child tag and map key, so a popup can be found through either. Open an
    // id once per host: a second call would replace the map entry but leave the first popup
    // attached.
    void Open(int id) {
        auto* p = FakePopup::create(log_, id);
        addChild(p, 100, id);
        popups[id] = p;
    }
    std::map<int, eng::Node*> popups;

private:
    void note(const std::string& s) { log_->push_back(name_ + ": " + s); }
    Log* log_ = nullptr;
    std::string name_;
};

// Each test builds a scene with Run, feeds it encoded messages through Answer or AnswerBytes, then
// compares the shared log and the global stores with what it expects.
class SocialAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::UsePackagedRoot();
        testsupport::LoadTablesOnce();
        // The packaged texts must really be there. In ResultTexts an empty text stands for "no
        // message", so missing tables would change what a case means instead of failing plainly.
        ASSERT_FALSE(GetLanguageValue("HasBeenAdded").empty());
        dispatch::InstallDispatcher();
        ResetMessageQueues();
        // These stores are globals that outlive a test, so each test starts by emptying them.
        message_list.clear();
        strLilianBoard.clear();
        strZhanjiBoard.clear();
        strSystemNotice.clear();
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        message_list.clear();
    }
    // A running scene with an event pump and hosts under the given tags.
    void Run(std::initializer_list<int> tags) {
        // Resetting first lets a test call Run once per case, each with a fresh scene. The log is
        // not cleared here, so entries from earlier cases stay until the test clears them.
        eng::Director::getInstance()->reset();
        scene = eng::Scene::create();
        EventLayer::AddTo(scene);
        // The old pointers belong to the previous scene and must not be used after the reset.
        hosts.clear();
        for (int tag : tags) {
            hosts[tag] = FakeHost::create(&log, tag);
            scene->addChild(hosts[tag], 5, tag);
        }
        eng::Director::getInstance()->runWithScene(scene);
    }
    // Partial serialization skips the check for required fields, so a test may set just the fields
    // it cares about.
    void Answer(int id, const google::protobuf::MessageLite& m) { AnswerBytes(id, m.SerializePartialAsString()); }
    // Needs a prior Run, because the event layer is looked up in the current scene by its tag. The
    // record goes straight to ProcessPacket instead of through a queue, so the effects can be
    // checked as soon as this returns.
    void AnswerBytes(int id, const std::string& body) {
        _MessageBuffer record{kMessageFrame, id, 0, body};
        dynamic_cast<EventLayer*>(scene->getChildByTag(EventLayer::kTag))->ProcessPacket(&record);
    }
    static game::ProtocolPlayerChatMessageAck_1071 Line(int channel, const std::string& name, const std::string& text) {
        game::ProtocolPlayerChatMessageAck_1071 m;
        m.set_nmsgtype(channel);
        m.set_nunionid(0);
        m.set_nroomid(0);
        m.set_nplayerid(1);
        m.set_nfriendplayerid(2);
        m.set_strname(name);
        m.set_strmessage(text);
        return m;
    }
    template <class M>
    static M Result(int code) {
        M m;
        m.set_ackflag(code);
        return m;
    }
    // Builds the form in which a text carries its code: Composed("Wrong", 7) is the text for
    // "Wrong" followed by "(ID:7)".
    static std::string Composed(const char* key, int code) {
        return GetLanguageValue(key) + "(ID:" + std::to_string(code) + ")";
    }
    eng::Scene* scene = nullptr;
    std::map<int, FakeHost*> hosts;
    // Hosts and popups all write here through a pointer, so the order of calls across different
    // objects can be checked as well.
    Log log;
};

TEST_F(SocialAnswers, SixteenLinesKeepTheLastFifteenNewestFirst) {
    Run({19});  // only the room list is showing
    for (int i = 1; i <= 16; ++i) Answer(1071, Line(i % 3, "p" + std::to_string(i), "line " + std::to_string(i)));
    ASSERT_EQ(message_list.size(), 15u);
    for (int k = 0; k < 15; ++k) {
        const int i = 16 - k;
        EXPECT_EQ(message_list[k].strText, "line " + std::to_string(i));
        EXPECT_EQ(message_list[k].strName, "p" + std::to_string(i));
        EXPECT_EQ(message_list[k].nType, i % 3);
    }
    // The room list's board was told of every line, and only the waiting box went otherwise.
    EXPECT_EQ(std::count(log.begin(), log.end(), "host19: ReloadChatDialog"), 16);
    EXPECT_EQ(std::count(log.begin(), log.end(), "host19: RemoveWaitingDialog"), 16);
    // Sixteen reloads and sixteen waiting box removals make 32, so this total rules out any other
    // call.
    EXPECT_EQ(log.size(), 32u);
}

TEST_F(SocialAnswers, ChatLineReachesEveryBoardAndTheOpenChatPopup) {
    struct Case {
        std::initializer_list<int> tags;
        bool chatOpen;
        Log told;  // besides the waiting boxes
    };
    const Case cases[] = {
        {{42}, false, {"host42: ShowChatMessage"}},
        {{42}, true, {"host42: ShowChatMessage", "popup55: ShowMessageBoard"}},
        {{9}, false, {"host9: ReloadChatDialog"}},
        {{35}, false, {"host35: ReloadChatDialog"}},
        {{}, false, {}},
    };
    for (const Case& c : cases) {
        Run(c.tags);
        if (c.chatOpen) hosts[42]->Open(kPopupChat);
        // The count check matters because hosts[42] would insert a null entry when the case has no
        // such host.
        if (hosts.count(42)) hosts[42]->Open(kPopupFriends);  // other popups are not told
        // Cleared after the setup, so that what is left comes from this one answer.
        log.clear();
        message_list.clear();
        Answer(1071, Line(2, "Ann", "hello"));
        Log told;
        for (auto& l : log)
            if (l.find("RemoveWaitingDialog") == std::string::npos) told.push_back(l);
        EXPECT_EQ(told, c.told);
        ASSERT_EQ(message_list.size(), 1u);  // the history takes the line with or without a host
        EXPECT_EQ(message_list.front().strText, "hello");
    }
}

TEST_F(SocialAnswers, MalformedChatLineLeavesTheHistory) {
    Run({42});
    Answer(1071, Line(1, "a", "kept"));
    // Every byte has its continuation bit set, so the first protobuf tag never ends and parsing
    // fails.
    AnswerBytes(1071, "\xff\xff\xff");
    ASSERT_EQ(message_list.size(), 1u);
    EXPECT_EQ(message_list.front().strText, "kept");
}

TEST_F(SocialAnswers, ResultTexts) {
    struct Case {
        int id;
        int code;
        std::string shown;  // empty: no message
    };
    // The table is built inside the test body because GetLanguageValue needs the tables that SetUp
    // loads.
    const Case cases[] = {
        {1056, 0, GetLanguageValue("SuccessfulOperation")},
        {1056, 3, GetLanguageValue("OperationFailed")},
        {1081, 0, ""},
        {1081, 1, GetLanguageValue("UserError")},
        {1081, 2, GetLanguageValue("VIPLevelIsNotEnough")},
        {1081, 3, GetLanguageValue("NameAlreadyAxists")},
        {1081, 4, GetLanguageValue("OperationFailed")},
        {1081, 5, ""},
        {1085, 0, GetLanguageValue("SuccessfulOperation")},
        {1085, 7, Composed("Wrong", 7)},
        {1095, 0, GetLanguageValue("SuccessfulOperation")},
        {1095, 2, Composed("Wrong", 2)},
        {1097, 0, GetLanguageValue("SuccessfulOperation")},
        {1097, 9, Composed("Wrong", 9)},
        {1109, 0, ""},
        {1109, 4, Composed("Wrong", 4)},
        {1111, 0, ""},
        {1111, 6, Composed("Wrong", 6)},
        {1113, 0, GetLanguageValue("SuccessfulOperation")},
        {1113, 1, GetLanguageValue("HasBeenAdded")},
        {1113, -5, GetLanguageValue("HasBeenAdded")},
        {1119, 0, GetLanguageValue("DeleteSuccessfully")},
        {1119, 3, Composed("Wrong", 3)},
        {3101, 1, Composed("OperationFailed", 1)},
        {3102, 2, Composed("OperationFailed", 2)},
        {3103, 5, Composed("OperationFailed", 5)},
        {3101, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " code " + std::to_string(c.code));
        Run({42});
        log.clear();
        // Every one of these answers has its result code in field 1.
        game::ProtocolPlayerFriendGiftPacketAck_1056 m;
        m.set_ackflag(c.code);
        Answer(c.id, m);
        // The whole log is compared, so the waiting box must go before the message appears, and a
        // case without a text must produce no further call.
        Log expected{"host42: RemoveWaitingDialog"};
        if (!c.shown.empty()) expected.push_back("host42: MessageDialog " + c.shown);
        EXPECT_EQ(log, expected);
    }
}

TEST_F(SocialAnswers, OpenPopupsAreRefreshedOnlyOnSuccess) {
    struct Case {
        int id, code, popup;
        const char* refresh;  // null: none
    };
    const Case cases[] = {
        {1056, 0, kPopupFriends, "popup33: ReFreashData"},
        {1056, 1, kPopupFriends, nullptr},
        {3101, 0, kPopupMail, "popup37: ShowPlayerMailData"},
        {3102, 0, kPopupMail, "popup37: ShowPlayerMailData"},
        {3103, 0, kPopupMail, "popup37: ShowPlayerMailData"},
        {3103, 2, kPopupMail, nullptr},
        {1056, 0, kPopupMail, nullptr},  // the friends popup is closed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Run({42});
        hosts[42]->Open(c.popup);
        log.clear();
        Answer(c.id, Result<game::ProtocolPlayerFriendGiftPacketAck_1056>(c.code));
        // When no refresh is expected the search is for an empty string, which no log entry
        // equals, so the result is false as required.
        const bool refreshed = std::find(log.begin(), log.end(), c.refresh ? c.refresh : "") != log.end();
        EXPECT_EQ(refreshed, c.refresh != nullptr);
        if (!c.refresh) {
            // Searching backwards from position 0 tests for a prefix: no entry of any popup may
            // appear, whichever refresh it names.
            for (auto& l : log) EXPECT_EQ(l.rfind("popup", 0), std::string::npos) << l;
        }
    }
}

TEST_F(SocialAnswers, QuitUnionClosesTheOpenPopupsWhateverTheBody) {
    // The three bodies are an empty one, one whose tag decodes to 255 and so has the invalid wire
    // type 7, and a well-formed one with field 1 set to 2.
    for (const std::string& body : {std::string(), std::string("\xff\x01", 2), std::string("\x08\x02", 2)}) {
        Run({42});
        hosts[42]->Open(kPopupChat);
        hosts[42]->Open(kPopupFriends);
        AnswerBytes(1087, body);
        // Both the host's map and its child list are checked, since a popup could vanish from one
        // and stay in the other.
        EXPECT_TRUE(hosts[42]->popups.empty());
        EXPECT_EQ(hosts[42]->getChildByTag(kPopupChat), nullptr);
        EXPECT_NE(std::find(log.begin(), log.end(), "host42: RemoveDialogLayer"), log.end());
    }
}

TEST_F(SocialAnswers, UnusedUnionAnswersOnlyTakeTheWaitingBox) {
    for (int id : {1083, 1105, 1107}) {
        Run({42});
        log.clear();
        // The body sets field 1 to 5, a code that brings up an error text in several other
        // answers; here it must not.
        AnswerBytes(id, "\x08\x05");
        EXPECT_EQ(log, Log{"host42: RemoveWaitingDialog"}) << id;
    }
}

TEST_F(SocialAnswers, BoardsAreKeptAndShownWithTheWaitingBoxKept) {
    Run({42});
    game::ProtocolGetGameBillBoardPacketAck_5005 m;
    m.set_npostion(3);
    m.set_strlilianboard("A,1,2,3\nB,4,5,6");
    m.set_strzhanjiboard("C,7,8,9");
    Answer(5005, m);  // no board popup open: only stored
    EXPECT_EQ(strLilianBoard, "A,1,2,3\nB,4,5,6");
    EXPECT_EQ(strZhanjiBoard, "C,7,8,9");
    // An empty log also proves that the waiting box was left alone, unlike with the result
    // answers.
    EXPECT_TRUE(log.empty());
    hosts[42]->Open(kPopupLeaderboard);
    // An empty board must overwrite the stored one rather than be taken as "no change".
    m.set_strzhanjiboard("");
    Answer(5005, m);
    EXPECT_EQ(strZhanjiBoard, "");
    // The log was empty before the popup opened, so this single entry is everything the second
    // answer caused.
    EXPECT_EQ(log, Log{"popup46: ShowBoardList"});
}

TEST_F(SocialAnswers, SystemNoticeIsStoredAndShownWithoutAHostToo) {
    // With no host in the scene there is nobody to show the notice, yet the global must still take
    // the text.
    Run({});
    game::ProtocolPlayerSystemNotice_7004 m;
    m.set_strnotice("maintenance at six");
    Answer(7004, m);
    EXPECT_EQ(strSystemNotice, "maintenance at six");
    Run({42});
    m.set_strnotice("welcome");
    Answer(7004, m);
    EXPECT_EQ(log, Log{"host42: ShowSystemNotice welcome"});
}

}  // namespace
