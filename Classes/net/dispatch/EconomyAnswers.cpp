// Answers of the economy family: equipping, taking off and selling goods, the hero change, the
// purchases, the recruit, the castle exchange, the reward claims, gift codes and the two server
// steps of a recharge. They refresh the open popups of the main menu's host and, where the same
// popup opens over the rooms, of the room screen and the room list; the syncs that follow bring
// the changed records themselves.
#include <initializer_list>
#include <string>
#include <vector>

#include "Protocol/Game.pb.h"
#include "foundation/GlobalData.h"
#include "foundation/HostBridge.h"
#include "foundation/TablesManager.h"
#include "net/EventLayer.h"
#include "net/NetGlobals.h"
#include "net/PayCheck.h"
#include "net/ScreenHosts.h"
#include "net/dispatch/AnswerSupport.h"

namespace game = com::vurmelox::protocol::game;

namespace dispatch {

namespace {

PopupHostView* MenuHost() { return FindScreenHost<PopupHostView>(kTagMainMenuHost); }
RoomHostView* RoomHost() { return FindScreenHost<RoomHostView>(kTagRoom); }
RoomHostView* ArenaHost() { return FindScreenHost<RoomHostView>(kTagArena); }

void ShowKey(const char* key) { EventLayer::ShowMessageDialog(GetLanguageValue(key)); }

// The key for a failure code from a table indexed by code; null entries and codes past the end
// show the fallback (null: nothing).
void ShowCodeKey(int code, std::initializer_list<const char*> keys, const char* fallback = nullptr) {
    const std::vector<const char*> table(keys);
    const char* key = code >= 0 && code < int(table.size()) && table[code] ? table[code] : fallback;
    if (key) ShowKey(key);
}

// Every open backpack: the host's, the room screen's and the room list's.
std::vector<BackpackView*> OpenBackpacks() {
    std::vector<BackpackView*> open;
    if (PopupHostView* host = MenuHost())
        if (BackpackView* b = host->GetBackpackView()) open.push_back(b);
    for (RoomHostView* room : {RoomHost(), ArenaHost()})
        if (room)
            if (BackpackView* b = room->GetBackpackView()) open.push_back(b);
    return open;
}

// After an equip or a take-off: the backpacks, then the seat's clothes on the room screen.
template <class M>
void RefreshAfterEquip(const M& ack) {
    for (BackpackView* b : OpenBackpacks()) b->RefreshAllData();
    RoomHostView* room = RoomHost();
    if (!room || !ack.has_nseatid()) return;
    const int roomId = ack.has_nroomid() ? ack.nroomid() : 0;
    const int clothes = ack.has_nclosthid() ? ack.nclosthid() : 0;
    if (roomId > 0 && ack.nseatid() >= 0 && ack.nseatid() <= 7) room->RefreshHeroClosthes(ack.nseatid(), clothes);
}

// The shop or the skill shop after a purchase, by the goods kind of the product.
BuyToastView* BoughtPopup(int goodsKind, PopupHostView* host) {
    if (goodsKind == 2) return OpenPopupAs<BuyToastView>(host, kPopupSkillShop);
    if (goodsKind >= 1 && goodsKind <= 5) return OpenPopupAs<BuyToastView>(host, kPopupShop);
    return nullptr;
}
BuyToastView* BoughtPopup(int goodsKind, RoomHostView* room) {
    if (goodsKind == 2) return room->GetMineView();
    if (goodsKind >= 1 && goodsKind <= 5) return room->GetShopView();
    return nullptr;
}

}  // namespace

void OnEquipItemAck(::EventLayer&, const _MessageBuffer& record) {  // 1047: the code is not read
    game::ProtocolPlayerEquipItemAckPacket_1047 ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack)) return;
    RefreshAfterEquip(ack);
}

void OnTakeOffEquipAck(::EventLayer&, const _MessageBuffer& record) {  // 1049
    game::ProtocolPlayerTakeOffEquipItemAckPacket_1049 ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack)) return;
    RefreshAfterEquip(ack);
    ShowCodeKey(ResultCode(ack), {nullptr, "UserError", "ItemNotExist", "BackpackFull"});
}

void OnSaleItemAck(::EventLayer&, const _MessageBuffer& record) {  // 1051
    game::ProtocolPlayerSaleItemAckPacket_1051 ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack) || ResultCode(ack) != 0) return;
    for (BackpackView* b : OpenBackpacks()) {
        b->RefreshAllData();
        b->ShowSaleGem(ack.ngem());
    }
    if (PopupHostView* host = MenuHost()) host->RefreshPlayerInfo();
}

void OnEquipHeroAck(::EventLayer&, const _MessageBuffer& record) {  // 1067
    game::ProtocolPlayerEquipHeroPacketAck_1067 ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack)) return;
    const int code = ResultCode(ack);
    if (code != 0) {
        ShowFailureCode("OperationFailed", code);
        return;
    }
    // The record's current hero only; the hero sent with room requests changes at the next login.
    CPlayerData.nHeroID = ack.nheroid();
    if (PopupHostView* host = MenuHost()) {
        if (BackpackView* b = host->GetBackpackView()) b->RefreshHero();
        host->ChangeHero();
    }
    if (RoomHostView* arena = ArenaHost())
        if (BackpackView* b = arena->GetBackpackView()) b->RefreshHero();
}

void OnBuyProductAck(::EventLayer&, const _MessageBuffer& record) {  // 2001
    game::ProtocolBuyProductAck_2001 ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack)) return;
    const int code = ResultCode(ack);
    if (code != 0) {
        ShowCodeKey(code, {nullptr, "ItemNotExist", "GemIsInsufficient", "LevelIsNotEnough", "VIPLevelIsNotEnough",
                           "ItemNotExist", "BackpackFull", "GemIsInsufficient"});
        return;
    }
    const _shop_data_Info* product = Singleton<TablesManager>::instance()->GetMapShopDataInfo(ack.nproductid());
    if (!product) return;  // a product this client does not list: not even a refresh
    const int kind = product->nProductType;
    if (PopupHostView* host = MenuHost()) {
        if (BuyToastView* popup = BoughtPopup(kind, host)) popup->ShowBuySucessfull();
        host->RefreshPlayerInfo();
    }
    for (RoomHostView* room : {RoomHost(), ArenaHost()})
        if (room)
            if (BuyToastView* popup = BoughtPopup(kind, room)) popup->ShowBuySucessfull();
}

void OnRechargeAck(::EventLayer&, const _MessageBuffer& record) {  // 2003
    game::ProtocolChongzhiAck_2003 ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack)) return;
    // The answer names the pay id only: it answers the oldest confirmation of that pay id, and
    // only that order's record goes (an older record of the same pay id may hold a receipt not
    // yet confirmed). A refusal keeps the record with its receipt.
    std::string order;
    const bool confirmed = TakePayConfirmation(ack.nplatformid(), order);
    if (ResultCode(ack) != 0) {
        ShowKey("PayFailed");
        return;
    }
    ShowKey("PaySuccessful");
    if (confirmed) Singleton<TablesManager>::instance()->UserPayInfoDeleteOrder(order);
}

void OnHeroRecruitAck(::EventLayer&, const _MessageBuffer& record) {  // 2005
    game::ProtocolHeroRecruitAck_2005 ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack)) return;
    const int code = ResultCode(ack);
    if (code != 0) {
        ShowCodeKey(code, {nullptr, "UserError", "HeroesNotExist", "LevelIsNotEnough", "HasRecruited",
                           "GemIsInsufficient", "VIPLevelIsNotEnough"});
        return;
    }
    ShowKey("RecruitmentSuccess");
    // All twenty places used: the next hero sync brings the hero.
    for (int32_t& place : CPlayerData.nOwnHeroID)
        if (place == 0) {
            place = ack.nheroid();
            break;
        }
    if (TavernView* tavern = OpenPopupAs<TavernView>(MenuHost(), kPopupTavern)) tavern->ShowAllHero();
}

void OnSignInAck(::EventLayer&, const _MessageBuffer& record) {  // 2101
    game::ProtocolSignInAck_2101 ack;
    EventLayer::RemoveWaitDialog();
    PopupHostView* host = MenuHost();
    if (host) {
        host->RemoveWaitingDialog();
        host->SetShowDialogValue();
    }
    if (!ParseAnswer(record, ack)) return;
    const int code = ResultCode(ack);
    if (code != 0) {
        ShowCodeKey(code, {nullptr, "RegistrationFailed", "Checked", "RegistrationRewardError", "ItemNotExist",
                           "BackpackFull"},
                    "OperationFailed");
        return;
    }
    if (!host) return;
    // The grid checks the day's cell; the reward itself comes with the syncs.
    if (GiftPopupView* signIn = OpenPopupAs<GiftPopupView>(host, kPopupSignIn)) signIn->DoActionSingIn(ack.nsign());
    host->RemovePromptEffect(1);
    host->GetGemAction(ack.ngem());
}

void OnWeekGiftAck(::EventLayer&, const _MessageBuffer& record) {  // 2103
    game::ProtocolGetWeekGiftAck_2103 ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack)) return;
    const int code = ResultCode(ack);
    if (code != 0) {
        ShowCodeKey(code, {nullptr, "UserError", "FailureToReceive", "HasAlreadyReceived", "BackpackFull"},
                    "OperationFailed");
        return;
    }
    if (PopupHostView* host = MenuHost()) {
        if (GiftPopupView* gifts = OpenPopupAs<GiftPopupView>(host, kPopupDailyGift)) gifts->DoActionSingIn(ack.nid());
        host->RemovePromptEffect(2);
    }
    ShowKey("ReceiveSuccess");
}

void OnActiveGiftAck(::EventLayer&, const _MessageBuffer& record) {  // 2105
    game::ProtocolGetActiveGiftAck_2105 ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack)) return;
    const int code = ResultCode(ack);
    switch (code) {
        case 0: break;
        case 1: return;
        case 2:
        case 3: ShowKey("FailureToReceive"); return;
        case 4: ShowKey("HasAlreadyReceived"); return;
        case 5: ShowKey("BackpackFull"); return;
        default: ShowFailureCode("Wrong", code); return;
    }
    if (PopupHostView* host = MenuHost()) {
        if (GiftPopupView* gifts = OpenPopupAs<GiftPopupView>(host, kPopupOnlineGift)) gifts->DoActionSingIn(0);
        host->RemovePromptEffect(4);
    }
    ShowKey("SuccessfulOperation");
}

void OnExchangeProductAck(::EventLayer&, const _MessageBuffer& record) {  // 2107
    game::ProtocolExchangeProductAck_2107 ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack)) return;
    const int code = ResultCode(ack);
    if (code != 0) {
        ShowCodeKey(code, {nullptr, "UserError", "ItemNotExist", "JusticeValueLess", "LackOfHonor", "ItemNotExist",
                           "BackpackFull"});
        return;
    }
    PopupHostView* host = MenuHost();
    if (!host) return;
    if (CastleView* castle = OpenPopupAs<CastleView>(host, kPopupCastle)) {
        castle->ExchangeBuySucessfull();
        castle->RefreashData();
    }
    host->RefreshPlayerInfo();
}

void OnSpecialOfferAck(::EventLayer&, const _MessageBuffer& record) {  // 2111
    game::ProtocolBuyEveryDaySpacilProductAck_2111 ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack)) return;
    const int code = ResultCode(ack);
    if (code != 0) {
        ShowCodeKey(code, {nullptr, nullptr, "ItemNotExist", "GemIsInsufficient", "ItemNotExist", "BackpackFull"});
        return;
    }
    PopupHostView* host = MenuHost();
    if (!host) return;
    host->RemovePromptEffect(3);
    if (GiftPopupView* offers = OpenPopupAs<GiftPopupView>(host, kPopupPrivilege)) offers->ShowBuySucessfull();
}

void OnBillBoardGiftAck(::EventLayer&, const _MessageBuffer& record) {  // 5007; the waiting box stays
    game::ProtocolGetBillBoardGiftPacketAck_5007 ack;
    if (!ParseAnswer(record, ack)) return;
    const int code = ResultCode(ack);
    if (code == 0) {
        if (PopupHostView* host = MenuHost()) host->GetGemAction(ack.ngem());
        return;
    }
    ShowCodeKey(code, {nullptr, nullptr, "HasAlreadyReceived", "Absent"});
}

void OnPayProductAck(::EventLayer&, const _MessageBuffer& record) {  // 7001; the waiting box goes at the end
    game::ProtocolPlayerPayProductAck_7001 ack;
    if (!ParseAnswer(record, ack)) {
        EventLayer::RemovePayWaitDialog();
        return;
    }
    if (ResultCode(ack) != 0) {
        // A refused order: the player hears of it at once rather than after the waiting box's time.
        EventLayer::RemovePayWaitDialog();
        ShowKey("PayFailed");
        return;
    }
    nClientProductID = ack.npayid();
    const _chongzhi_data_Info* offer = Singleton<TablesManager>::instance()->GetMapChongzhiDataInfo(ack.npayid());
    if (!offer) {
        EventLayer::RemovePayWaitDialog();
        ShowKey("PayFailed");
        return;
    }
    Singleton<TablesManager>::instance()->UserPayInfoAdd(ack.npayid(), ack.strorderid());
    strServerOrderID = ack.strorderid();
    PayStarted(ack.npayid(), ack.strorderid());
    std::string code = offer->strProductID, order = ack.strorderid(), openId = strOpenID;
    BuyProductRequest(code.data(), order.data(), offer->nPrice, openId.data(), nullptr);
    EventLayer::RemovePayWaitDialog();
}

void OnGameCodeAck(::EventLayer&, const _MessageBuffer& record) {  // 7003
    game::ProtocolPlayerGameCodeAck_7003 ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack)) return;
    const int code = ResultCode(ack);
    if (code == 0) {
        if (PopupHostView* host = MenuHost()) host->GetGemAction(ack.ngem());
        return;
    }
    ShowCodeKey(code, {nullptr, "TheUsersExisted", "GiftCodeError", "HasAlreadyReceived"});
}

}  // namespace dispatch
