// The economy family of answers through the dispatcher: for each answer, code and set of hosts
// present (with their popups open), the texts shown and the calls on the hosts and popups; then
// the records the answers write: the current hero, the owned heroes, the pending payment.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "Protocol/Game.pb.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "foundation/GlobalData.h"
#include "foundation/HostBridge.h"
#include "foundation/TablesManager.h"
#include "net/EventLayer.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/PayCheck.h"
#include "net/ScreenHosts.h"
#include "net/dispatch/PacketDispatcher.h"
#include "support/packaged_tables.h"
#include "support/recording_activity.h"
#include "support/scratch_dir.h"

namespace game = com::vurmelox::protocol::game;

namespace {

using Log = std::vector<std::string>;

// Every popup the economy and claim answers tell; it notes each call with the host's tag.
class FakePopup : public eng::Layer,
                  public BackpackView,
                  public BuyToastView,
                  public GiftPopupView,
                  public CastleView,
                  public TavernView,
                  public MailView {
public:
    static FakePopup* create(Log* log, const std::string& name) {
        auto* p = eng::makeRef<FakePopup>();
        p->log_ = log;
        p->name_ = name;
        return p;
    }
    void RefreshAllData() override { note("RefreshAllData"); }
    void RefreshHero() override { note("RefreshHero"); }
    void ShowSaleGem(int g) override { note("ShowSaleGem " + std::to_string(g)); }
    void ShowBuySucessfull() override { note("ShowBuySucessfull"); }
    void DoActionSingIn(int id) override { note("DoActionSingIn " + std::to_string(id)); }
    void ExchangeBuySucessfull() override { note("ExchangeBuySucessfull"); }
    void RefreashData() override { note("RefreashData"); }
    void ShowAllHero() override { note("ShowAllHero"); }
    void ShowPlayerMailData() override { note("ShowPlayerMailData"); }

private:
    void note(const std::string& s) { log_->push_back(name_ + ": " + s); }
    Log* log_ = nullptr;
    std::string name_;
};

// What both kinds of host share: a log and popups by id.
class Recorder {
public:
    void note(const std::string& s) { sink_->push_back(who_ + ": " + s); }
    FakePopup* popup(int id) const {
        auto it = popups_.find(id);
        return it == popups_.end() ? nullptr : it->second;
    }
    void Open(eng::Node* self, int id) {
        auto* p = FakePopup::create(sink_, "popup" + who_.substr(4) + "/" + std::to_string(id));
        self->addChild(p, 100, id);
        popups_[id] = p;
    }
    Log* sink_ = nullptr;
    std::string who_;
    std::map<int, FakePopup*> popups_;
};

class FakeMenuHost : public eng::Layer, public PopupHostView, public Recorder {
public:
    static FakeMenuHost* create(Log* log) {
        auto* h = eng::makeRef<FakeMenuHost>();
        h->sink_ = log;
        h->who_ = "host42";
        return h;
    }
    void MessageDialog(const std::string& t) override { note("MessageDialog " + t); }
    void RemoveWaitingDialog() override { note("RemoveWaitingDialog"); }
    void RefreshPlayerInfo() override { note("RefreshPlayerInfo"); }
    void ChangeHero() override { note("ChangeHero"); }
    void RemovePromptEffect(int n) override { note("RemovePromptEffect " + std::to_string(n)); }
    void GetGemAction(int n) override { note("GetGemAction " + std::to_string(n)); }
    void SetShowDialogValue() override { note("SetShowDialogValue"); }
    BackpackView* GetBackpackView() override { return popup(kPopupBackpack); }
    eng::Node* GetPopupLayer(int id) const override { return popup(id); }
};

class FakeRoomHost : public eng::Layer, public RoomHostView, public Recorder {
public:
    static FakeRoomHost* create(Log* log, int tag) {
        auto* h = eng::makeRef<FakeRoomHost>();
        h->sink_ = log;
        h->who_ = "host" + std::to_string(tag);
        return h;
    }
    void MessageDialog(const std::string& t) override { note("MessageDialog " + t); }
    void RemoveWaitingDialog() override { note("RemoveWaitingDialog"); }
    BackpackView* GetBackpackView() override { return popup(kPopupBackpack); }
    BuyToastView* GetShopView() override { return popup(kPopupShop); }
    BuyToastView* GetMineView() override { return popup(kPopupSkillShop); }
    void RefreshHeroClosthes(int seat, int clothes) override {
        note("RefreshHeroClosthes " + std::to_string(seat) + " " + std::to_string(clothes));
    }
};

using Body = std::function<std::string()>;

// An answer with its result code and whatever else the case fills.
template <class M>
Body Ack(int code, std::function<void(M&)> fill = {}) {
    return [=] {
        M m;
        m.set_ackflag(code);
        if (fill) fill(m);
        return m.SerializePartialAsString();
    };
}

std::string K(const char* key) { return "host42: MessageDialog " + GetLanguageValue(key); }
std::string KOn(int tag, const char* key) { return "host" + std::to_string(tag) + ": MessageDialog " + GetLanguageValue(key); }
std::string Composed(const char* key, int code) {
    return "host42: MessageDialog " + GetLanguageValue(key) + "(ID:" + std::to_string(code) + ")";
}

class EconomyAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::UsePackagedRoot();
        testsupport::LoadTablesOnce();
        ASSERT_FALSE(GetLanguageValue("RecruitmentSuccess").empty());
        dispatch::InstallDispatcher();
        ResetMessageQueues();
        CPlayerData.clear();
        savedWritePath_ = strWritePath;
        strWritePath = scratch_.path().string() + "/";
        SetHostActivity(&activity_);
        ResetPayments();
        ClearPayOutcome();
    }
    void TearDown() override {
        ResetPayments();
        ClearPayOutcome();
        ResetMessageQueues();
        SetHostActivity(nullptr);
        eng::Director::getInstance()->reset();
        strWritePath = savedWritePath_;
        CPlayerData.clear();
    }
    // A running scene with a pump and hosts under the tags (42, 9, 19), each with the popups open.
    void Run(const std::vector<int>& tags, const std::vector<int>& open) {
        eng::Director::getInstance()->reset();
        scene_ = eng::Scene::create();
        EventLayer::AddTo(scene_);
        for (int tag : tags) {
            eng::Layer* host;
            Recorder* rec;
            if (tag == kTagMainMenuHost) {
                auto* h = FakeMenuHost::create(&log);
                host = h;
                rec = h;
            } else {
                auto* h = FakeRoomHost::create(&log, tag);
                host = h;
                rec = h;
            }
            scene_->addChild(host, 5, tag);
            for (int id : open) rec->Open(host, id);
        }
        eng::Director::getInstance()->runWithScene(scene_);
        log.clear();
    }
    void Answer(int id, const std::string& body) {
        _MessageBuffer record{kMessageFrame, id, 0, body};
        dynamic_cast<EventLayer*>(scene_->getChildByTag(EventLayer::kTag))->ProcessPacket(&record);
    }
    // The log without the waiting-box removals every handler starts with.
    // The channel reports the payment paid and the pay check runs, on a logged-in connection.
    int PaidAndChecked(const std::string& receipt) {
        EXPECT_TRUE(ReportPayOutcome(true, receipt));
        nConnSockfd = 1000;
        bGameLoggedIn = true;
        const int r = dynamic_cast<EventLayer*>(scene_->getChildByTag(EventLayer::kTag))->ProcessCheckPayItem();
        nConnSockfd = -1;
        bGameLoggedIn = false;
        return r;
    }
    Log Told() const {
        Log told;
        for (const auto& l : log)
            if (l.find("RemoveWaitingDialog") == std::string::npos) told.push_back(l);
        return told;
    }
    Log log;
    testsupport::RecordingActivity activity_;

private:
    eng::Scene* scene_ = nullptr;
    testsupport::ScratchDir scratch_{"economy_answers"};
    std::string savedWritePath_;
};

constexpr int kShopWeapon = 1001;  // product.csv kind 1
constexpr int kSkillGoods = 2001;  // kind 2

TEST_F(EconomyAnswers, TextsAndPopupCallsByAnswerCodeAndHosts) {
    using Equip = game::ProtocolPlayerEquipItemAckPacket_1047;
    using TakeOff = game::ProtocolPlayerTakeOffEquipItemAckPacket_1049;
    using Sale = game::ProtocolPlayerSaleItemAckPacket_1051;
    using Hero = game::ProtocolPlayerEquipHeroPacketAck_1067;
    using Buy = game::ProtocolBuyProductAck_2001;
    using Pay = game::ProtocolChongzhiAck_2003;
    using Recruit = game::ProtocolHeroRecruitAck_2005;
    using SignIn = game::ProtocolSignInAck_2101;
    using Week = game::ProtocolGetWeekGiftAck_2103;
    using Active = game::ProtocolGetActiveGiftAck_2105;
    using Exchange = game::ProtocolExchangeProductAck_2107;
    using Offer = game::ProtocolBuyEveryDaySpacilProductAck_2111;
    using Board = game::ProtocolGetBillBoardGiftPacketAck_5007;
    using Code = game::ProtocolPlayerGameCodeAck_7003;
    using OpenMail = game::ProtocolOpenMailPacketAck_3101;
    using DeleteMail = game::ProtocolDeleteMailPacketAck_3103;
    auto seat = [](int room, int seatId, int clothes) {
        return [=](auto& m) {
            m.set_nroomid(room);
            m.set_nseatid(seatId);
            m.set_nclosthid(clothes);
        };
    };
    struct Case {
        const char* what;
        int id;
        Body body;
        std::vector<int> hosts;
        std::vector<int> open;
        Log told;
    };
    const std::vector<int> all = {42, 9, 19};
    const Case cases[] = {
        {"equip, failure code: still refreshes every backpack and the seat", 1047,
         Ack<Equip>(4, seat(12, 3, 4005)), all, {16},
         {"popup42/16: RefreshAllData", "popup9/16: RefreshAllData", "popup19/16: RefreshAllData",
          "host9: RefreshHeroClosthes 3 4005"}},
        {"equip outside a room: no clothes step", 1047, Ack<Equip>(0, seat(0, 3, 4005)), {9}, {16},
         {"popup9/16: RefreshAllData"}},
        {"equip, seat out of range", 1047, Ack<Equip>(0, seat(12, 8, 4005)), {9}, {}, {}},
        {"equip without a clothes id: clothes 0", 1047,
         Ack<Equip>(0, [](Equip& m) { m.set_nroomid(5), m.set_nseatid(0); }), {9}, {}, {"host9: RefreshHeroClosthes 0 0"}},
        {"take off, code 2: refresh first, then the text", 1049, Ack<TakeOff>(2, seat(12, 1, 0)), {42, 9}, {16},
         {"popup42/16: RefreshAllData", "popup9/16: RefreshAllData", "host9: RefreshHeroClosthes 1 0",
          K("ItemNotExist")}},
        {"take off, codes 1 and 3", 1049, Ack<TakeOff>(3), {42}, {}, {K("BackpackFull")}},
        {"take off, code 1", 1049, Ack<TakeOff>(1), {42}, {}, {K("UserError")}},
        {"sale: every backpack, the toast, the host's panel", 1051, Ack<Sale>(0, [](Sale& m) { m.set_ngem(35); }), all,
         {16},
         {"popup42/16: RefreshAllData", "popup42/16: ShowSaleGem 35", "popup9/16: RefreshAllData",
          "popup9/16: ShowSaleGem 35", "popup19/16: RefreshAllData", "popup19/16: ShowSaleGem 35",
          "host42: RefreshPlayerInfo"}},
        {"sale refused: nothing", 1051, Ack<Sale>(1, [](Sale& m) { m.set_ngem(35); }), all, {16}, {}},
        {"hero change: host and room list, not the room screen", 1067, Ack<Hero>(0, [](Hero& m) { m.set_nheroid(7); }),
         all, {16}, {"popup42/16: RefreshHero", "host42: ChangeHero", "popup19/16: RefreshHero"}},
        {"hero change refused: composed", 1067, Ack<Hero>(3), {42}, {16}, {Composed("OperationFailed", 3)}},
        {"purchase of shop goods", 2001, Ack<Buy>(0, [](Buy& m) { m.set_nproductid(kShopWeapon); }), all, {30, 31},
         {"popup42/30: ShowBuySucessfull", "host42: RefreshPlayerInfo", "popup9/30: ShowBuySucessfull",
          "popup19/30: ShowBuySucessfull"}},
        {"purchase of skill goods tells the skill shop, still the panel", 2001,
         Ack<Buy>(0, [](Buy& m) { m.set_nproductid(kSkillGoods); }), {42, 19}, {30, 31},
         {"popup42/31: ShowBuySucessfull", "host42: RefreshPlayerInfo", "popup19/31: ShowBuySucessfull"}},
        {"purchase with the popups closed: the panel only", 2001,
         Ack<Buy>(0, [](Buy& m) { m.set_nproductid(kShopWeapon); }), all, {}, {"host42: RefreshPlayerInfo"}},
        {"purchase of an unknown product: nothing at all", 2001, Ack<Buy>(0, [](Buy& m) { m.set_nproductid(999999); }),
         all, {30, 31}, {}},
        {"purchase code 2", 2001, Ack<Buy>(2), {42}, {}, {K("GemIsInsufficient")}},
        {"purchase code 4", 2001, Ack<Buy>(4), {42}, {}, {K("VIPLevelIsNotEnough")}},
        {"purchase code 6", 2001, Ack<Buy>(6), {42}, {}, {K("BackpackFull")}},
        {"purchase code 7", 2001, Ack<Buy>(7), {42}, {}, {K("GemIsInsufficient")}},
        {"purchase code 8: nothing", 2001, Ack<Buy>(8), {42}, {}, {}},
        {"purchase failure in the room: the room shows it", 2001, Ack<Buy>(3), {9}, {}, {KOn(9, "LevelIsNotEnough")}},
        {"recharge confirmed", 2003, Ack<Pay>(0, [](Pay& m) { m.set_nplatformid(1); }), {42}, {}, {K("PaySuccessful")}},
        {"recharge refused", 2003, Ack<Pay>(1), {42}, {}, {K("PayFailed")}},
        {"recruit", 2005, Ack<Recruit>(0, [](Recruit& m) { m.set_nheroid(100004); }), {42}, {38},
         {K("RecruitmentSuccess"), "popup42/38: ShowAllHero"}},
        {"recruit code 4", 2005, Ack<Recruit>(4), {42}, {38}, {K("HasRecruited")}},
        {"recruit code 6", 2005, Ack<Recruit>(6), {42}, {38}, {K("VIPLevelIsNotEnough")}},
        {"sign-in of cell 7", 2101,
         Ack<SignIn>(0,
                     [](SignIn& m) {
                         m.set_nsign(7);
                         m.set_nitemid(3001);
                         m.set_ncount(2);
                         m.set_ngem(50);
                     }),
         {42}, {48},
         {"host42: SetShowDialogValue", "popup42/48: DoActionSingIn 7", "host42: RemovePromptEffect 1",
          "host42: GetGemAction 50"}},
        {"sign-in with the popup closed", 2101, Ack<SignIn>(0, [](SignIn& m) { m.set_ngem(5); }), {42}, {},
         {"host42: SetShowDialogValue", "host42: RemovePromptEffect 1", "host42: GetGemAction 5"}},
        {"sign-in code 2", 2101, Ack<SignIn>(2), {42}, {48}, {"host42: SetShowDialogValue", K("Checked")}},
        {"sign-in code 9", 2101, Ack<SignIn>(9), {42}, {48}, {"host42: SetShowDialogValue", K("OperationFailed")}},
        {"weekly gift", 2103, Ack<Week>(0, [](Week& m) { m.set_nid(4); }), {42}, {49},
         {"popup42/49: DoActionSingIn 4", "host42: RemovePromptEffect 2", K("ReceiveSuccess")}},
        {"weekly gift without the host still says so", 2103, Ack<Week>(0), {9}, {}, {KOn(9, "ReceiveSuccess")}},
        {"weekly gift code 3", 2103, Ack<Week>(3), {42}, {49}, {K("HasAlreadyReceived")}},
        {"weekly gift code 7", 2103, Ack<Week>(7), {42}, {49}, {K("OperationFailed")}},
        {"online gift", 2105, Ack<Active>(0), {42}, {51},
         {"popup42/51: DoActionSingIn 0", "host42: RemovePromptEffect 4", K("SuccessfulOperation")}},
        {"online gift code 1: nothing", 2105, Ack<Active>(1), {42}, {51}, {}},
        {"online gift code 3", 2105, Ack<Active>(3), {42}, {51}, {K("FailureToReceive")}},
        {"online gift code 5", 2105, Ack<Active>(5), {42}, {51}, {K("BackpackFull")}},
        {"online gift code 9: composed", 2105, Ack<Active>(9), {42}, {51}, {Composed("Wrong", 9)}},
        {"castle exchange", 2107, Ack<Exchange>(0), {42}, {32},
         {"popup42/32: ExchangeBuySucessfull", "popup42/32: RefreashData", "host42: RefreshPlayerInfo"}},
        {"castle exchange code 4", 2107, Ack<Exchange>(4), {42}, {32}, {K("LackOfHonor")}},
        {"special offer", 2111, Ack<Offer>(0), {42}, {50}, {"host42: RemovePromptEffect 3", "popup42/50: ShowBuySucessfull"}},
        {"special offer code 1: nothing", 2111, Ack<Offer>(1), {42}, {50}, {}},
        {"special offer code 3", 2111, Ack<Offer>(3), {42}, {50}, {K("GemIsInsufficient")}},
        {"board gift", 5007, Ack<Board>(0, [](Board& m) { m.set_ngem(20); }), {42}, {}, {"host42: GetGemAction 20"}},
        {"board gift code 3", 5007, Ack<Board>(3), {42}, {}, {K("Absent")}},
        {"gift code", 7003, Ack<Code>(0, [](Code& m) { m.set_ngem(88); }), {42}, {}, {"host42: GetGemAction 88"}},
        {"gift code code 2", 7003, Ack<Code>(2), {42}, {}, {K("GiftCodeError")}},
        {"mail opened: the open mailbox rebuilds", 3101, Ack<OpenMail>(0), {42}, {37}, {"popup42/37: ShowPlayerMailData"}},
        {"mail deleted: the open mailbox rebuilds", 3103, Ack<DeleteMail>(0), {42}, {37},
         {"popup42/37: ShowPlayerMailData"}},
        {"mail refused: composed, no rebuild", 3101, Ack<OpenMail>(2), {42}, {37}, {Composed("OperationFailed", 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(c.hosts, c.open);
        Answer(c.id, c.body());
        EXPECT_EQ(Told(), c.told);
    }
}

TEST_F(EconomyAnswers, WaitingBoxGoesFirstButForBoardGiftsAndRechargeOrders) {
    for (int id : {1047, 1049, 1051, 1067, 2001, 2003, 2005, 2101, 2103, 2105, 2107, 2111, 7003}) {
        SCOPED_TRACE(id);
        Run({42}, {});
        Answer(id, Ack<game::ProtocolBuyProductAck_2001>(1)());  // field 1 alone parses as any of them
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "host42: RemoveWaitingDialog");
    }
    Run({42}, {});
    Answer(5007, Ack<game::ProtocolGetBillBoardGiftPacketAck_5007>(0)());
    EXPECT_EQ(std::count(log.begin(), log.end(), "host42: RemoveWaitingDialog"), 0);
}

TEST_F(EconomyAnswers, HeroChangeWritesTheRecordsCurrentHeroOnly) {
    nHeroID = 100001;
    CPlayerData.nHeroID = 100001;
    Run({}, {});
    Answer(1067, Ack<game::ProtocolPlayerEquipHeroPacketAck_1067>(
                     0, [](auto& m) { m.set_nheroid(100003); })());
    EXPECT_EQ(CPlayerData.nHeroID, 100003);
    EXPECT_EQ(nHeroID, 100001);
    Answer(1067, Ack<game::ProtocolPlayerEquipHeroPacketAck_1067>(
                     1, [](auto& m) { m.set_nheroid(100002); })());
    EXPECT_EQ(CPlayerData.nHeroID, 100003);  // a refusal changes nothing
}

TEST_F(EconomyAnswers, RecruitTakesTheFirstEmptyPlace) {
    using Recruit = game::ProtocolHeroRecruitAck_2005;
    Run({}, {});
    CPlayerData.nOwnHeroID[0] = 3;
    CPlayerData.nOwnHeroID[2] = 5;
    Answer(2005, Ack<Recruit>(0, [](Recruit& m) { m.set_nheroid(9); })());
    EXPECT_EQ(CPlayerData.nOwnHeroID[1], 9);
    EXPECT_EQ(CPlayerData.nOwnHeroID[3], 0);
    // All twenty used: nothing is overwritten.
    for (int i = 0; i < 20; ++i) CPlayerData.nOwnHeroID[i] = 100 + i;
    Answer(2005, Ack<Recruit>(0, [](Recruit& m) { m.set_nheroid(9); })());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(CPlayerData.nOwnHeroID[i], 100 + i);
    // A refused recruit adds nothing.
    CPlayerData.nOwnHeroID[19] = 0;
    Answer(2005, Ack<Recruit>(5, [](Recruit& m) { m.set_nheroid(9); })());
    EXPECT_EQ(CPlayerData.nOwnHeroID[19], 0);
}

TEST_F(EconomyAnswers, RechargeOrderRecordsThePaymentAndStartsTheChannelPayment) {
    using Order = game::ProtocolPlayerPayProductAck_7001;
    TablesManager* tables = Singleton<TablesManager>::instance();
    for (auto ids = tables->PayInfos(); const auto& [key, rec] : ids) tables->UserPayInfoDelete(rec.nPayID);
    strOpenID = "Pelq_1";
    const _chongzhi_data_Info* offer = tables->GetMapChongzhiDataInfo(1);
    ASSERT_NE(offer, nullptr);
    // An order id longer than any fixed field comes back whole.
    const std::string longOrder = "O-" + std::string(300, '7');
    Run({42}, {});
    Answer(7001, Ack<Order>(0, [&](Order& m) {
                     m.set_npayid(1);
                     m.set_nnplayerid(5);
                     m.set_strorderid(longOrder);
                 })());
    EXPECT_EQ(nClientProductID, 1);
    EXPECT_EQ(strServerOrderID, longOrder);
    ASSERT_EQ(tables->PayInfos().size(), 1u);
    EXPECT_EQ(tables->PayInfos().begin()->second.nPayID, 1);
    EXPECT_EQ(tables->PayInfos().begin()->second.strOrderID, longOrder);
    ASSERT_EQ(activity_.calls.size(), 1u);
    EXPECT_EQ(activity_.calls[0], "DoPayAction " + offer->strProductID + " " + offer->strProductID + " " + longOrder +
                                      " " + std::to_string(offer->nPrice));
    EXPECT_EQ(log, Log{"host42: RemoveWaitingDialog"});  // removed at the end, nothing shown

    // Paid: the check confirms the order, and its answer drops the pending payment.
    ASSERT_EQ(PaidAndChecked("receipt-1"), kPayConfirmSent);
    Answer(2003, Ack<game::ProtocolChongzhiAck_2003>(0, [](auto& m) { m.set_nplatformid(1); })());
    EXPECT_TRUE(tables->PayInfos().empty());

    // An offer this client does not know: "PayFailed", nothing pending, no payment started.
    log.clear();
    Answer(7001, Ack<Order>(0, [](Order& m) {
                     m.set_npayid(777);
                     m.set_strorderid("O-2");
                 })());
    EXPECT_TRUE(tables->PayInfos().empty());
    EXPECT_EQ(activity_.calls.size(), 1u);
    EXPECT_EQ(Told(), Log{K("PayFailed")});
    EXPECT_EQ(std::count(log.begin(), log.end(), "host42: RemoveWaitingDialog"), 1);

    // A refused order: the waiting box goes and the player is told.
    log.clear();
    Answer(7001, Ack<Order>(1, [](Order& m) { m.set_npayid(1); })());
    EXPECT_TRUE(tables->PayInfos().empty());
    EXPECT_EQ(Told(), Log{K("PayFailed")});
}

// Two records of one pay id: an older order of the same offer (not confirmed) and the order the
// check confirmed. The answer names the pay id only; it goes to the confirmed order's record, and a
// refusal keeps the record with its receipt.
TEST_F(EconomyAnswers, RechargeConfirmationAnswersTheOrderTheCheckSent) {
    using Order = game::ProtocolPlayerPayProductAck_7001;
    using Confirm = game::ProtocolChongzhiAck_2003;
    TablesManager* tables = Singleton<TablesManager>::instance();
    for (auto records = tables->PayInfos(); const auto& [key, rec] : records) tables->UserPayInfoDeleteOrder(rec.strOrderID);
    Run({42}, {});
    auto order = [&](const std::string& id) {
        Answer(7001, Ack<Order>(0, [&](Order& m) {
                         m.set_npayid(1);
                         m.set_strorderid(id);
                     })());
    };
    tables->UserPayInfoAdd(1, "O-old");  // an earlier run's order of the same offer, from the file
    order("O-1");
    ASSERT_EQ(PaidAndChecked("receipt-1"), kPayConfirmSent);
    ASSERT_EQ(tables->PayInfos().size(), 2u);

    log.clear();
    Answer(2003, Ack<Confirm>(1, [](auto& m) { m.set_nplatformid(1); })());
    EXPECT_EQ(Told(), Log{K("PayFailed")});
    ASSERT_EQ(tables->PayInfos().size(), 2u);
    ASSERT_NE(tables->GetPayInfoInfo(0, "O-1"), nullptr);
    EXPECT_EQ(tables->GetPayInfoInfo(0, "O-1")->strPayData, "receipt-1");  // kept with its receipt
    EXPECT_EQ(tables->GetPayInfoInfo(0, "O-1")->nPayKey, 0);

    order("O-2");
    ASSERT_EQ(PaidAndChecked("receipt-2"), kPayConfirmSent);
    log.clear();
    Answer(2003, Ack<Confirm>(0, [](auto& m) { m.set_nplatformid(1); })());
    EXPECT_EQ(Told(), Log{K("PaySuccessful")});
    EXPECT_EQ(tables->GetPayInfoInfo(0, "O-2"), nullptr);
    EXPECT_NE(tables->GetPayInfoInfo(0, "O-old"), nullptr);
    EXPECT_NE(tables->GetPayInfoInfo(0, "O-1"), nullptr);

    // An answer no confirmation waits for deletes nothing.
    Answer(2003, Ack<Confirm>(0, [](auto& m) { m.set_nplatformid(1); })());
    EXPECT_EQ(tables->PayInfos().size(), 2u);
    // The file holds what is left: an earlier run's records come back from it.
    TablesManager reread;
    ASSERT_EQ(reread.UserPayInfoLoad(), 0);
    EXPECT_EQ(reread.PayInfos().size(), 2u);
    EXPECT_EQ(reread.GetPayInfoInfo(0, "O-1")->strPayData, "receipt-1");
}

TEST_F(EconomyAnswers, MalformedBodiesChangeNothing) {
    Run({42, 9}, {16, 30});
    CPlayerData.nHeroID = 4;
    for (int id : {1047, 1049, 1051, 1067, 2001, 2005, 2101, 2103, 2105, 2107, 2111, 5007, 7001, 7003})
        Answer(id, "\xff\xff\xff");
    EXPECT_EQ(Told(), Log{"host42: SetShowDialogValue"});  // the sign-in's host step comes before the body
    EXPECT_EQ(CPlayerData.nHeroID, 4);
}

}  // namespace
