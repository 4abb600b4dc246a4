/*
 * Builds the list of recharge offers and turns a press on a row's buy button into a purchase
 * request. init sets up the popup and the list, then ShowOnlineGift fills it through MakeRow,
 * which lays pictures out from left to right with an x cursor that AddVipRights carries on and
 * hands back. The offer's id travels as a tag through toExtensionsMainLayer to Claim, which looks
 * it up again before sending. The list has to exist before ShowOnlineGift runs, or no rows are
 * made.
 */
#include "screens/ChongZhiLayer.h"

#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/Label.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/NetGlobals.h"
#include "ui/CellListCtronller.h"

namespace {
constexpr eng::Color4B kInk{142, 73, 53, 255};
constexpr float kListWidth = 572, kListHeight = 440;

TablesManager* Tables() { return Singleton<TablesManager>::instance(); }

// An icon of the icon folder, or null when there is none by that name.
eng::Sprite* Icon(const std::string& name) {
    if (name.empty()) return nullptr;
    const std::string path = GetGameIconSpritePath((name + ".png").c_str());
    return path.empty() ? nullptr : eng::Sprite::create(path);
}

void AddText(eng::Node* row, const std::string& text, float x, float y) {
    if (eng::Label* l = eng::Label::createWithSystemFont(text, "", 20)) {
        l->setTextColor(kInk);
        l->setPosition(x, y);
        row->addChild(l, 1);
    }
}

// The picture must not be null: it is used without a check, so callers test the sprite first.
void Place(eng::Node* row, eng::Sprite* picture, float x, float y, int z, float scale = 1.0f) {
    picture->setScale(scale);
    picture->setPosition(x, y);
    row->addChild(picture, z);
}

// The icon of the goods of a shop product, looked up in the table of the gift's kind.
enum class Goods { Item, Weapon, Skill };
// The id is that of a shop product, not of the goods: the product's nGoodsID is the key into the
// item, weapon or skill table. A miss at either stage gives null, which AddVipRights takes as no
// gift.
eng::Sprite* GoodsIcon(int productId, Goods kind) {
    const _shop_data_Info* product = Tables()->GetMapShopDataInfo(productId);
    if (!product) return nullptr;
    const GoodsLookup goods = TablesGoodsLookup();
    switch (kind) {
        case Goods::Item:
            if (const _item_data_Info* i = goods.item(product->nGoodsID)) return Icon(i->strIconPicture);
            break;
        case Goods::Weapon:
            if (const _weapon_data_Info* w = goods.weapon(product->nGoodsID)) return Icon(w->strIconPicture);
            break;
        case Goods::Skill:
            if (const _skill_data_Info* s = goods.skill(product->nGoodsID)) return Icon(s->strIconPicture);
            break;
    }
    return nullptr;
}
}  // namespace

ChongZhiLayer* ChongZhiLayer::create() { return eng::makeRef<ChongZhiLayer>(); }

bool ChongZhiLayer::init() {
    if (!InitPopup(kTag, "comm/chongzhi/recharge.png", {313, 225})) return false;
    float rowHeight = 0;
    // The probe is measured and not added to the popup. If the picture fails to load, the height
    // stays 0 and the list is set up with a row height of 5.
    if (eng::Sprite* probe = eng::Sprite::create(kRowPicture)) rowHeight = probe->getContentSize().height;
    if ((m_pList = CellListCtronller::create({kListWidth, kListHeight}))) {
        m_pList->ShowTableViewList(22, 1, kListWidth, rowHeight + 5, 1);
        m_pList->SetPrentLayerTag(kTag);
        m_pList->setAnchorPoint({0, 0});
        // With the anchor at the lower left corner, -286 is half of the 572 list width, which
        // centres the list across the popup.
        m_pList->setPosition(Centre({-286, -237}));
        m_pList->pParentLayer = this;
        addChild(m_pList, 5);
    }
    ShowOnlineGift();
    scheduleUpdate();
    return true;
}

void ChongZhiLayer::ShowOnlineGift() {
    if (!m_pList) return;
    m_pList->ClearDataList();
    int k = 0;
    for (const _chongzhi_data_Info* offer : RechargePopupOffers(Tables()->ChongzhiList())) {
        // k counts the rows made, so an offer whose row fails uses up no number. The first row
        // made gets 1, which picks its badge picture.
        if (eng::Sprite* row = MakeRow(*offer, k + 1)) {
            InsertRow(row, offer->nID);
            ++k;
        }
    }
    eng::gamelog::write("screen", "ChongZhiLayer rows " + std::to_string(k));
}

eng::Sprite* ChongZhiLayer::MakeRow(const _chongzhi_data_Info& offer, int k) {
    eng::Sprite* row = eng::Sprite::create(kRowPicture);
    if (!row) return nullptr;
    const float w = row->getContentSize().width, h = row->getContentSize().height;
    const float top = h / 2 + 14, caption = h / 2 - 35;
    int x = 0;
    if (eng::Sprite* icon = Icon(offer.strIcon)) {
        // The cursor starts here. In a row 560 wide that is 45; an extra picture then goes to 127,
        // a hero and a weapon gift to 209 and 291, and the bonus to 373.
        x = static_cast<int>(w / 2 - 235);
        Place(row, icon, float(x), top, 4);
        AddText(row, std::to_string(offer.nAmount), float(x), caption);
    }
    if (eng::Sprite* badge = eng::Sprite::create(RechargeCellPicture(k)))
        Place(row, badge, w / 2 + 218, h / 2 + 25, 3);
    AddClaimItem(row, kBuyPicture, offer.nID, {w / 2 + 218, h / 2 - 25}, 3);
    if (!offer.strIcon2.empty()) {
        if (eng::Sprite* extra = Icon(offer.strIcon2)) {
            x += kStep;
            Place(row, extra, float(x), top, 4);
        } else {
            x += 27;
        }
    }
    x = AddVipRights(row, offer.nVipRightsID, x);
    if (offer.nBonus != 0) {
        if (eng::Sprite* bonus = Icon("recharge_icon_01")) Place(row, bonus, float(x + kStep), top, 4);
        AddText(row, "+" + std::to_string(offer.nBonus), float(x + kStep), caption);
    }
    row->setTag(offer.nID);
    return row;
}

int ChongZhiLayer::AddVipRights(eng::Sprite* row, int rightsId, int x) {
    const _vip_right_data_Info* rights = rightsId ? Tables()->GetVipRightsDataInfo(rightsId) : nullptr;
    if (!rights) return x;
    const float h = row->getContentSize().height;
    // These heights repeat the ones in MakeRow, so the gifts line up with the offer's own icon and
    // captions; change both together.
    const float top = h / 2 + 14, caption = h / 2 - 35;
    AddText(row, DiscountText(rights->nDiscount), float(x), caption);
    // A gift shows when its picture exists: one step on, the picture (framed for clothes and
    // weapons) and its caption.
    auto gift = [&](eng::Sprite* picture, const char* text, bool framed, int z, float scale) {
        if (!picture) return;
        // x is captured by reference and moves after the null check, so a missing gift leaves no
        // gap and the caller gets the place of the last gift drawn.
        x += kStep;
        if (framed)
            if (eng::Sprite* frame = eng::Sprite::create("comm/chongzhi/recharge_item.png"))
                Place(row, frame, float(x), top, 1);
        Place(row, picture, float(x), top, z, scale);
        AddText(row, text, float(x), caption);
    };
    const _heroInfo* hero = Tables()->GetHeroInfo(rights->nGiftHeroID);
    gift(hero ? Icon(hero->strIconPicture) : nullptr, "英雄", false, 1, 1.0f);
    gift(GoodsIcon(rights->nItemProductID, Goods::Item), "服饰", true, 1, 0.8f);
    gift(GoodsIcon(rights->nWeaponProductID, Goods::Weapon), "武器", true, 2, 0.8f);
    gift(GoodsIcon(rights->nSkillProductID, Goods::Skill), "技能", false, 1, 1.0f);
    return x;
}

void ChongZhiLayer::toExtensionsMainLayer(eng::Node* sender) {
    if (sender) Claim(sender->getTag());
}

void ChongZhiLayer::Claim(int rechargeId) {
    nClientProductID = rechargeId;
    eng::gamelog::write("input", "ChongZhiLayer buy " + std::to_string(rechargeId));
    // The id is checked before the waiting display goes up, so an offer missing from the table
    // does not leave the player waiting for a request that was not sent.
    if (Tables()->GetMapChongzhiDataInfo(rechargeId)) {
        ShowWaiting();
        Singleton<MessageCommand>::instance()->ProcessPlayerPayProductPacket(rechargeId);
        return;
    }
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    if (s && dynamic_cast<EventLayer*>(s->getChildByTag(EventLayer::kTag)))
        EventLayer::ShowMessageDialog(GetLanguageValue("PayFailed"));
}
