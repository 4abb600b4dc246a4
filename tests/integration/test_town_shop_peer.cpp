// The product screens opened by the real town's host (and by the room list) against the peer: a
// touched row's request reaches the peer with its goods, and the peer's answer comes back through
// the dispatcher to the open screen: the purchase toast on the shop or the skill shop by the goods
// kind, the exchange toast and new balances on the castle, the rebuilt tavern with the new hero.
#include "Protocol/Game.pb.h"
#include "integration/town_peer_fixture.h"
#include "screens/CastleLayer.h"
#include "screens/MineLayer.h"
#include "screens/ShopLayer.h"
#include "screens/WinHouseLayer.h"
#include "ui/CellListCtronller.h"

namespace game = com::vurmelox::protocol::game;

namespace {

// Plays purchases, an exchange and a recruit from tap to toast. A test opens a popup through its
// host, touches a row by its product tag and taps the action button; Received then checks what
// reached the peer, and stepUntil runs frames until the answer shows on the screen. Town, room
// list and room screen are each used as host. The row must be touched before the button, since the
// request carries the goods of the touched row.
class TownShopPeer : public towntest::TownPeerTest {
protected:
    // The popup of that id opened by the town's host and grown to its size.
    template <class T>
    T* OpenPopup(int id) {
        host()->ShowDialogLayer(id);
        d()->stepFrames(20);
        return dynamic_cast<T*>(host()->GetPopupLayer(id));
    }
    // Rows are found by tag, not by position. A row can be in the list yet have no parent, which
    // means it is not on screen and cannot be tapped. A null list ends in the same failure as a
    // missing tag. The assertions return from this helper only, so the calling test goes on after
    // a failure here.
    static void TouchRow(ProductScreenLayer* screen, int tag) {
        CellListCtronller* list = screen->GetList();
        for (int i = 0; list && i < list->GetCount(); ++i) {
            eng::Node* row = list->GetCellInfo(i)->pNode;
            if (row->getTag() != tag) continue;
            ASSERT_NE(row->getParent(), nullptr) << "row " << tag << " not shown";
            tap(row);
            return;
        }
        FAIL() << "no row " << tag;
    }
    // Toasts are told from the screen's other children by their z order alone.
    static int Toasts(const eng::Node* screen) {
        int n = 0;
        for (eng::Node* child : screen->getChildren()) n += child->getLocalZOrder() == ProductScreenLayer::kToastZ;
        return n;
    }
    // The request of that id the peer received, parsed.
    template <class M>
    M Received(uint32_t id) {
        peer::Received r;
        // EXPECT is used because a function that returns a value cannot hold an ASSERT. After a
        // timeout the body is empty, so the message has its default fields and the caller's check
        // of the id fails as well.
        EXPECT_TRUE(peer_.WaitFor(id, r, 2000)) << "no " << id;
        M m;
        m.ParsePartialFromString(r.frame.body);
        return m;
    }
};

TEST_F(TownShopPeer, ABoughtGunToastsOnTheShopAndASkillOnTheSkillShop) {
    ShopLayer* shop = OpenPopup<ShopLayer>(ShopLayer::kTag);
    ASSERT_NE(shop, nullptr);
    TouchRow(shop, 1001);
    tap(shop->GetButton(ShopLayer::kBuy));
    EXPECT_EQ(Received<game::ProtocolBuyProduct_2000>(2000).nproductid(), 1001);
    ASSERT_TRUE(stepUntil([&] { return Toasts(shop) == 1; }));
    tap(shop->GetButton(ShopLayer::kClose));
    d()->stepFrames(20);
    ASSERT_EQ(host()->GetPopupLayer(ShopLayer::kTag), nullptr);

    MineLayer* mine = OpenPopup<MineLayer>(MineLayer::kTag);
    ASSERT_NE(mine, nullptr);
    TouchRow(mine, 2001);  // a skill product (goods kind 2)
    tap(mine->GetButton(MineLayer::kBuy));
    ASSERT_TRUE(stepUntil([&] { return Toasts(mine) == 1; }));
    // Both purchases use request 2000, one for the gun and one for the skill, so a total of 2
    // shows that neither tap was lost or sent twice.
    int buys = 0;
    for (const peer::Received& r : peer_.received()) buys += r.frame.id == 2000;
    EXPECT_EQ(buys, 2);
}

TEST_F(TownShopPeer, AnExchangeRewritesTheCastlesBalancesAndARecruitMarksTheTavern) {
    // The default script is kept and one line added, which sends a 1043 sync after the exchange's
    // answer. AttrMask holds 32 bits per word: the second word, 96, has bits 5 and 6 set, which
    // are attributes 32+5=37 and 32+6=38. The values follow in that order, so 37 becomes 77 and 38
    // becomes 880.
    ASSERT_TRUE(peer_.LoadScript(peer::ScriptedPeer::DefaultScript() + "2106 +1043 AttrMask=0,96 AttrValue=77,880\n"));
    CastleLayer* castle = OpenPopup<CastleLayer>(CastleLayer::kTag);
    ASSERT_NE(castle, nullptr);
    TouchRow(castle, 6);
    tap(castle->GetButton(CastleLayer::kExchange));
    EXPECT_EQ(Received<game::ProtocolExchangeProduct_2106>(2106).nproductid(), 6);
    ASSERT_TRUE(stepUntil([&] { return Toasts(castle) == 1; }));
    // The toast comes with the answer and the sync is a later packet, so the new balance needs a
    // wait of its own.
    ASSERT_TRUE(stepUntil([] { return CPlayerData.nAttr[38] == 880; }));
    // The sync came after the answer: the balances the answer wrote are the ones before it.
    castle->RefreashData();
    EXPECT_EQ(castle->GetBalanceLabel(1)->getString(), "880");
    EXPECT_EQ(castle->GetBalanceLabel(2)->getString(), "77");
    tap(castle->GetButton(CastleLayer::kClose));
    d()->stepFrames(20);

    WinHouseLayer* tavern = OpenPopup<WinHouseLayer>(WinHouseLayer::kTag);
    ASSERT_NE(tavern, nullptr);
    TouchRow(tavern, 100004);
    tap(tavern->GetButton(WinHouseLayer::kRecruit));
    EXPECT_EQ(Received<game::ProtocolHeroRecruit_2004>(2004).nheroid(), 100004);
    ASSERT_TRUE(stepUntil([] { return CPlayerData.nOwnHeroID[0] == 100004; }));
    d()->stepFrames(1);
    // The row is looked up afresh because the recruit rebuilds the grid, and a node pointer taken
    // before that may no longer be valid.
    eng::Node* row = nullptr;
    for (int i = 0; i < tavern->GetList()->GetCount(); ++i)
        if (tavern->GetList()->GetCellInfo(i)->pNode->getTag() == 100004) row = tavern->GetList()->GetCellInfo(i)->pNode;
    ASSERT_NE(row, nullptr);
    bool marked = false;
    for (eng::Node* child : row->getChildren()) marked |= child->getLocalZOrder() == 10;
    EXPECT_TRUE(marked) << "the rebuilt grid marks the recruited hero";
}

TEST_F(TownShopPeer, EachScreenTakesItsMarkOffTheTownsPlate) {
    auto* town = dynamic_cast<MainMenuLayer*>(d()->getRunningScene()->getChildByTag(MainMenuLayer::kTag));
    ASSERT_NE(town, nullptr);
    // 0xE has bits 1, 2 and 3 set, one for each case below. Opening the screens in turn takes the
    // word from 0xE to 0xC, then 0x8, then 0.
    nClientPromptFlag = 0xE;  // new goods in the shop, the skill shop and the tavern
    town->SetClientUpdateOpenFlag();
    struct Case {
        int popup, bit;
    } const cases[] = {{ShopLayer::kTag, 1}, {MineLayer::kTag, 2}, {WinHouseLayer::kTag, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        ASSERT_NE(town->GetPlate(c.popup)->getChildByTag(MainMenuLayer::kMarkerTag), nullptr);
        host()->ShowDialogLayer(c.popup);
        d()->stepFrames(20);
        EXPECT_EQ(town->GetPlate(c.popup)->getChildByTag(MainMenuLayer::kMarkerTag), nullptr);
        EXPECT_EQ(nClientPromptFlag & (1u << c.bit), 0u);
        // Each popup is removed before the next one is opened, so the marks are checked with one
        // screen up at a time.
        host()->RemoveDialogLayer();
        d()->stepFrames(20);
    }
    EXPECT_EQ(nClientPromptFlag, 0u);
}

TEST_F(TownShopPeer, TheRoomListsShopAndSkillShopGetTheirToasts) {
    ::testing::internal::CaptureStdout();
    d()->replaceScene(ArenaLayer::scene());
    d()->stepFrames(2);
    ::testing::internal::GetCapturedStdout();
    auto* arena = dynamic_cast<ArenaLayer*>(d()->getRunningScene()->getChildByTag(19));
    ASSERT_NE(arena, nullptr);
    arena->ShowPopDialogLayer(ArenaLayer::kShop);
    d()->stepFrames(20);
    auto* shop = dynamic_cast<ShopLayer*>(arena->GetShopLayer());
    ASSERT_NE(shop, nullptr);
    // The view that the room list gives out for toasts must be the very popup on screen. The cast
    // brings both pointers to the same base type for the comparison.
    EXPECT_EQ(arena->GetShopView(), static_cast<BuyToastView*>(shop));
    TouchRow(shop, 1001);
    tap(shop->GetButton(ShopLayer::kBuy));
    EXPECT_EQ(Received<game::ProtocolBuyProduct_2000>(2000).nproductid(), 1001);
    ASSERT_TRUE(stepUntil([&] { return Toasts(shop) == 1; }));
    arena->RemoveDialogLayer();
    d()->stepFrames(20);

    arena->ShowPopDialogLayer(ArenaLayer::kSkillShop);
    d()->stepFrames(20);
    auto* mine = dynamic_cast<MineLayer*>(arena->GetMineLayer());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(arena->GetMineView(), static_cast<BuyToastView*>(mine));
    TouchRow(mine, 2001);
    tap(mine->GetButton(MineLayer::kBuy));
    ASSERT_TRUE(stepUntil([&] { return Toasts(mine) == 1; }));
}

TEST_F(TownShopPeer, TheRoomScreensShopGetsItsToastAndClosesThroughTheRoom) {
    // The room record is global, so it is cleared of what other tests left and filled before the
    // scene is built from it, with the player's own id in seat 0.
    CBattleRoom.clear();
    CBattleRoom.nRoomID = 40000;
    CBattleRoom.bRoomFlag = 1;
    CBattleRoom.seats[0].nPlayerID = CPlayerData.nPlayerID;
    CBattleRoom.seats[0].nHeroID = 100001;
    ::testing::internal::CaptureStdout();
    d()->replaceScene(CreateRoomLayer::scene());
    d()->stepFrames(2);
    ::testing::internal::GetCapturedStdout();
    auto* room = dynamic_cast<CreateRoomLayer*>(d()->getRunningScene()->getChildByTag(9));
    ASSERT_NE(room, nullptr);
    room->ShowPopDialogLayer(CreateRoomLayer::kShop);
    d()->stepFrames(20);
    auto* shop = dynamic_cast<ShopLayer*>(room->GetShopLayer());
    ASSERT_NE(shop, nullptr);
    TouchRow(shop, 1002);
    tap(shop->GetButton(ShopLayer::kBuy));
    EXPECT_EQ(Received<game::ProtocolBuyProduct_2000>(2000).nproductid(), 1002);
    ASSERT_TRUE(stepUntil([&] { return Toasts(shop) == 1; }));
    // The shop's own close button must also make the room let go of it, which the null
    // GetShopLayer shows.
    tap(shop->GetButton(ShopLayer::kClose));
    d()->stepFrames(20);
    EXPECT_EQ(room->GetShopLayer(), nullptr);
}

}  // namespace
