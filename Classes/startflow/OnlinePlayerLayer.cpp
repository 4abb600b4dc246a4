/*
 * Keeps one selected tab number and redraws the popup's buttons from it after each touch. A touch
 * down presses the button under the finger; the touch up either closes the popup or settles the
 * selection, and then the button whose id matches is shown pressed and the list is cleared for it.
 * The list may fail to build, so it is tested before it is cleared.
 */
#include "startflow/OnlinePlayerLayer.h"

#include "ui/CellListCtronller.h"
#include "ui/WidgetSupport.h"

OnlinePlayerLayer* OnlinePlayerLayer::create() { return eng::makeRef<OnlinePlayerLayer>(); }

bool OnlinePlayerLayer::init() {
    if (!MenuPopupLayer::init()) return false;
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    ui::addPicture(this, "comm/online/player.png", false, Centre({0, 0}), 0);
    AddButton("closeBtn.png", kCloseId, {342, 220}, 10);
    AddButton("comm/online/refresh.png", kRefreshId, {0, -212}, 10);
    if ((m_pList = CellListCtronller::create(eng::Size(648, 287)))) {
        m_pList->ShowTableViewList(22, 1, 620, 47, 1);
        m_pList->SetPrentLayerTag(kTag);
        m_pList->setPosition(Centre({-324, -184.5f}));
        m_pList->setAnchorPoint({0, 0});
        addChild(m_pList, 5);
    }
    // Comes after the list is made, because selecting the board tab goes straight to the list.
    ShowBoardList();
    scheduleUpdate();
    return true;
}

void OnlinePlayerLayer::ShowBoardList() {
    m_nSelectedTab = kBoardTab;
    ShowLeaderBoardList(kBoardTab);
}

void OnlinePlayerLayer::ShowLeaderBoardList(int) {
    if (m_pList) m_pList->ClearDataList();
}

bool OnlinePlayerLayer::TouchBegan(eng::Touch* t) {
    PressButton(ButtonAt(convertToNodeSpace(t->getLocation()), {0, 1, 3, 4}));
    return true;
}

void OnlinePlayerLayer::TouchEnded(eng::Touch* t) {
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    for (ButtonSprite* b : m_buttons) {
        b->setButtonStatus(false);
        ReleaseButton(b);
        if (!b->getBoundingBox().containsPoint(p)) continue;
        if (b->nButtonID == kCloseId) {
            // Leaves at once, so the second loop does not touch the buttons of a popup that is
            // being closed.
            ClosePopupThroughHost();
            return;
        }
        if (b->nButtonID == 3 || b->nButtonID == 4) m_nSelectedTab = b->nButtonID;
    }
    // A second pass, because the selection is known only when all buttons have been tested against
    // the touch point.
    for (ButtonSprite* b : m_buttons) {
        ReleaseButton(b);
        const bool selected = b->nButtonID == m_nSelectedTab;
        b->setButtonStatus(selected);
        if (selected) ShowLeaderBoardList(m_nSelectedTab);
    }
}
