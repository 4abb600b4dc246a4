/*
 * Lists the special offers as cells with an icon, a price and a buy button, and sends the purchase
 * for the offer whose button is pressed. ShowProduct walks the offer table and has OfferCell build
 * each cell, with OfferIcon choosing the picture by goods type. The offer's id is the key that
 * ties a cell and its button to Claim. A completed purchase is shown by ShowBuySucessfull, whose
 * toast is removed again in ShowSpriteActionEnd.
 */
#include "screens/DailyPrivilegeLayer.h"

#include <string>

#include "engine/Actions.h"
#include "foundation/GlobalData.h"
#include "net/MessageCommand.h"
#include "ui/ButtonSprite.h"
#include "ui/CellListCtronller.h"

namespace {
// The icon file of an offer's thing and its scale; empty when the thing is not in its table.
std::string OfferIcon(const _tejia_product_info& offer, float& scale) {
    TablesManager* t = Singleton<TablesManager>::instance();
    std::string name;
    // The scale is set before any lookup, so the caller has a usable value even when the returned
    // path is empty. Skills are drawn at full size, the other types at 0.7.
    scale = 0.7f;
    switch (offer.nGoodsType) {
        case 1:
            if (const _weapon_data_Info* w = t->GetMapWeaponDataInfo(offer.nGoodsID)) name = w->strIconPicture;
            break;
        case 2:
            scale = 1.0f;
            if (const _skill_data_Info* s = t->GetMapSkillDataInfo(offer.nGoodsID)) name = s->strIconPicture;
            break;
        case 3:
        case 4:
            if (const _item_data_Info* i = t->GetMapItemDataInfo(offer.nGoodsID)) name = i->strIconPicture;
            break;
        default: break;
    }
    return name.empty() ? name : IconSprite::GetIconSpritePath((name + ".png").c_str());
}
}  // namespace

DailyPrivilegeLayer* DailyPrivilegeLayer::create() { return eng::makeRef<DailyPrivilegeLayer>(); }

bool DailyPrivilegeLayer::init() {
    if (!InitPopup(kTag, "SandUIMore/special_offer.png", {247, 194})) return false;
    MakeList({460, 385}, 155, 197, 3, {-230, -209.5f});
    ShowProduct();
    scheduleUpdate();
    return true;
}

eng::Sprite* DailyPrivilegeLayer::OfferCell(const _tejia_product_info& offer) {
    eng::Sprite* cell = eng::Sprite::create("SandUIMore/special_offer_box.png");
    if (!cell) return nullptr;
    const eng::Size cs = cell->getContentSize();
    const float cx = cs.width / 2, cy = cs.height / 2;
    float scale = 1;
    const std::string icon = OfferIcon(offer, scale);
    // An offer without an icon still gets its price and buy button, since a missing picture skips
    // this block alone.
    if (eng::Sprite* s = icon.empty() ? nullptr : eng::Sprite::create(icon)) {
        s->setScale(scale);
        s->setPosition(cx, cy + 44);
        cell->addChild(s, 2);
    }
    // Only items are counted: a weapon or a skill is one.
    if (offer.nGoodsType == 3 || offer.nGoodsType == 4)
        if (eng::Label* count = eng::Label::createWithSystemFont("x" + std::to_string(offer.nCount), "", 18)) {
            // Anchoring at the lower right corner fixes the right edge, so a longer count such as
            // x100 grows to the left, over the icon.
            count->setAnchorPoint({1, 0});
            count->setPosition(cx + 33, cy + 12);
            cell->addChild(count, 5);
        }
    if (eng::Label* price = eng::Label::createWithSystemFont(std::to_string(offer.nPrice), "", 18)) {
        price->setTextColor({125, 125, 125, 255});
        price->setPosition(cx, cy - 16);
        cell->addChild(price, 5);
    }
    AddClaimItem(cell, "SandUIMore/special_offer_buy.png", offer.nID, {cx, cy - 59}, 3);
    return cell;
}

void DailyPrivilegeLayer::ShowProduct() {
    if (!m_pList) return;
    m_pList->ClearDataList();
    TablesManager* tables = Singleton<TablesManager>::instance();
    // The first null offer ends the walk, so the table index must have no gaps. A cell that can't
    // be made is passed over without ending it.
    for (int i = 0; const _tejia_product_info* offer = tables->GetVecTejiaDataInfo(i); ++i)
        if (eng::Sprite* cell = OfferCell(*offer)) {
            cell->setTag(offer->nID);
            InsertRow(cell, offer->nID);
        }
}

void DailyPrivilegeLayer::Claim(int offerId) { Singleton<MessageCommand>::instance()->ProcessPlayerTejiaPacket(offerId); }

void DailyPrivilegeLayer::ShowBuySucessfull() {
    RiseToast(kToastPicture, 50, [this](eng::Node* toast) { ShowSpriteActionEnd(toast); });
}

void DailyPrivilegeLayer::ShowSpriteActionEnd(eng::Node* toast) {
    if (!toast) return;
    // The toast's children go first, then the toast itself with its actions cleaned up; it must
    // not be used after this.
    toast->removeAllChildren();
    toast->removeFromParentAndCleanup(true);
}
