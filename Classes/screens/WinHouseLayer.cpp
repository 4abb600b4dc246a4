/*
 * Lists heroes or recharge offers in a grid and sends a request for the chosen row. ShowHeroData
 * rebuilds the grid for a tab; a row id given to InterfaceFunc goes to ShowHeroInfo, which keeps
 * it in m_nSelect and fills the labels; the recruit button then has BuyItem send that selection.
 * Two tab fields take part: m_nTouchedTab decides how a row id is read, m_nTab which kind of
 * request goes out.
 */
#include "screens/WinHouseLayer.h"

#include <algorithm>

#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "net/MessageCommand.h"
#include "ui/CellListCtronller.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

namespace {
TablesManager* Tables() { return Singleton<TablesManager>::instance(); }

constexpr const char* kHeroCell = "comm/tavern/tavern_hero_0.png";
constexpr const char* kHeroCellPressed = "comm/tavern/tavern_hero_1.png";

bool Owned(int heroId) {
    return std::find(std::begin(CPlayerData.nOwnHeroID), std::end(CPlayerData.nOwnHeroID), heroId) !=
           std::end(CPlayerData.nOwnHeroID);
}
}  // namespace

eng::Scene* WinHouseLayer::scene() { return MakeScene<WinHouseLayer>(kTag); }

WinHouseLayer* WinHouseLayer::create() {
    auto* w = new WinHouseLayer();
    return ui::keepIfMade(w, w->init());
}

bool WinHouseLayer::init() {
    if (!ProductScreenLayer::init()) return false;
    m_pLogName = "WinHouseLayer";
    m_growIds = {kClose, kRecruit};
    ui::addPicture(this, "comm/tavern/tavern.png", false, Centre({0, 0}), 0);
    AddButton("closeBtn.png", kClose, {342, 220}, 10);
    if (ButtonSprite* heroes = AddButton("comm/tavern/tavern_hero.png", kHeroes, {-267, 156}, 2))
        heroes->setButtonStatus(true);
    AddButton("comm/tavern/tavern_recruit.png", kRecruit, {260, -204}, 2);
    AddGrid(eng::Size(379, 313), 122, 143, 3, {-287, -199}, 20, kTag);
    if (m_pList)
        if (eng::Sprite* face = eng::Sprite::create("comm/tavern/tavern_hero_tavita.png"))
            m_pList->SetCellHeight(face->getContentSize().height + 7);
    m_pName = AddInfoLabel(eng::Size(163, 224), 25, {142, 112});
    m_pDesc = AddInfoLabel(eng::Size(163, 224), 22, {142, 80});
    m_pPrice = AddInfoLabel(eng::Size(90, 30), 22, {233, -130});
    ShowHeroData(kHeroes);
    // The grid was filled directly above, so the tab fields are set by hand to match it; Act later
    // passes m_nTab to BuyItem.
    m_nShownTab = m_nTab = kHeroes;
    scheduleUpdate();
    ClearTownPrompt(3);
    return true;
}

// ------------------------------------------------------------------ rows

std::vector<RowSpec> WinHouseLayer::HeroRows() {
    std::vector<RowSpec> rows;
    // The walk stops at the first null entry, so a hero behind a gap in the table would not be
    // listed.
    for (int i = 0; const _heroInfo* hero = Tables()->GetVecHeroInfo(i); ++i) {
        if (hero->nHeroType != 0) continue;  // not offered in the tavern
        RowSpec r;
        r.cell = kHeroCell;
        // Locked only when both levels fall short. With open level 20 and open VIP level 2, a
        // player at level 5 and VIP 2 gets the hero, while level 5 and VIP 1 gets the padlock.
        if (CPlayerData.nAttr[0] < hero->nOpenLevel && CPlayerData.nAttr[1] < hero->nOpenVipLevel) {
            r.cover = "comm/tavern/tavern_hero_lock.png";  // tag 0: nothing to recruit
        } else {
            r.tag = hero->nID;
            r.icon = "comm/tavern/tavern_hero_" + hero->strKeyName + ".png";
            r.iconZ = 1;
            r.iconTag = kPortraitTag;
            r.overlay = kHeroCell;
            r.overlayPressed = kHeroCellPressed;
            r.overlayZ = 3;
            if (Owned(hero->nID)) r.cover = kOwnedMark;
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

void WinHouseLayer::ShowHeroData(int tab) {
    if (!m_pList) return;
    PressTab(tab);
    if (tab == kRecharge) {
        // Without the recharge switch the page lists nothing and the grid keeps its form.
        if (nChongzhiSwitch) m_pList->SetTableViewListArgs(22, 1, 73, 73, 5);
        FillGrid(tab, RechargeRows());
        return;
    }
    // Set again on each heroes fill, because the recharge branch may have left its own form in the
    // same grid. Both branches set the form before filling.
    m_pList->SetTableViewListArgs(22, 1, 120, 143, 3);
    FillGrid(tab, HeroRows());
}

int WinHouseLayer::InterfaceFunc(int heroId) {
    ShowHeroInfo(heroId);
    return 0;
}

void WinHouseLayer::ShowHeroInfo(int id) {
    if (m_nTouchedTab == kRecharge) {
        // An offer becomes the selection only when its text could be shown; otherwise the earlier
        // selection stays.
        if (ShowRechargeInfo(id, m_pName)) m_nSelect = id;  // the offer's text in the name label here
        return;
    }
    if (m_nTouchedTab != kHeroes) return;
    // A locked row (id 0) is a selection too: the recruit then sends nothing rather than the hero
    // touched before it.
    m_nSelect = id;
    const _heroInfo* hero = Tables()->GetHeroInfo(id);
    // An id without a table entry is still selected, and the labels keep their last text.
    if (!hero) return;
    if (m_pName) m_pName->setString(hero->strName);
    if (m_pPrice) m_pPrice->setString(std::to_string(hero->nPrice));
    // Speed is shown as its distance from 100, so a stored 30 reads as 70 and a smaller stored
    // value looks faster.
    if (m_pDesc)
        m_pDesc->setString(hero->strDesc + "\r\n" + "生命:" + std::to_string(hero->nHp) + "\r\n" + "速度:" +
                           std::to_string(100 - hero->nSpeed) + "\r\n" + "攻击:" + std::to_string(hero->nAttack));
}

// ------------------------------------------------------------------ requests and touches

void WinHouseLayer::ShowWaiting() { ShowWaitingOn({kTagMainMenuHost}, true); }

void WinHouseLayer::BuyItem(int tab) {
    if (tab == kHeroes) {
        if (!Tables()->GetHeroInfo(m_nSelect)) return;  // none touched, or a locked row
        ShowWaiting();
        Singleton<MessageCommand>::instance()->ProcessPlayerHeroRecruitPacket(m_nSelect);
        return;
    }
    // Zero passes as an offer id here; only the initial -1 is turned away.
    if (tab == kRecharge && m_nSelect >= 0) OrderRecharge(m_nSelect, false);
}

void WinHouseLayer::TouchStartedOn(ButtonSprite* b) {
    // Touches on close or recruit leave the field alone, so rows are still read by the last tab
    // touched.
    if (b->nButtonID == kHeroes || b->nButtonID == kRecharge) m_nTouchedTab = b->nButtonID;
}

bool WinHouseLayer::Act(int id) {
    FinishGuideStep(kGuideFinishButton);
    switch (id) {
        // The popup may be gone once the hosts have closed it, so nothing of it is used after this
        // call.
        case kClose: CloseThroughHosts({kTagMainMenuHost}); return false;
        case kRecruit: BuyItem(m_nTab); return true;
        case kHeroes:
        case kRecharge:
            SelectTab(id);
            return true;
        default: return true;
    }
}
