/*
 * Lets the player pick a server and then moves on to the update screen. init draws the background
 * and logo, fills the list from the server table and stores the time zone. Pressing a row's button
 * puts that server's id in nSelectLoginServerID before the scene changes. With exactly one server
 * no rows are built, and a two second timer moves on instead. Every way out goes through
 * GoToUpdate.
 */
#include "startflow/NetowrkSelectLayer.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Platform.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"
#include "ui/CellListCtronller.h"
#include "ui/WidgetSupport.h"

int nSelectServerID = 0;

int SystemMinutesWest(time_t at) {
    // tm_gmtoff counts seconds east of UTC, so the sign is turned: UTC+8 is 28800 and gives -480,
    // while UTC-5 gives 300. For UTC+5:30 the result is -330, which the division in init cuts to
    // -5. A failed conversion returns 0, the same as UTC.
    tm local{};
    if (!localtime_r(&at, &local)) return 0;
    return static_cast<int>(-local.tm_gmtoff / 60);
}

namespace {
void GoToUpdate() {
    // If the next scene can't be made, the current one stays up.
    if (eng::Scene* next = TransitionLoadingLayer::scene(kScreenUpdate)) eng::Director::getInstance()->replaceScene(next);
}
}  // namespace

eng::Scene* NetowrkSelectLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    if (!s) return nullptr;
    // If the layer can't be made, the caller still gets a scene, only an empty one.
    if (NetowrkSelectLayer* layer = create()) s->addChild(layer, kLayerZ);
    return s;
}

NetowrkSelectLayer* NetowrkSelectLayer::create() { return eng::makeRef<NetowrkSelectLayer>(); }

NetowrkSelectLayer::~NetowrkSelectLayer() {
    // Each entry must have been retained when it was stored, since this gives one reference back.
    for (eng::Node* b : m_buttons) b->release();
}

bool NetowrkSelectLayer::init() {
    if (!BaseLayer::init()) return false;
    ui::bindTouches(this, [this](eng::Touch* t) { return TouchBegan(t); });
    nSelectServerID = 0;
    m_winSize = eng::Director::getInstance()->getWinSize();
    m_origin = eng::Director::getInstance()->getVisibleOrigin();
    if (eng::Sprite* bg = eng::Sprite::create("whitebk.png")) {
        bg->setPosition(m_winSize.width / 2, m_winSize.height / 2);
        bg->setScale(nScaleUIPercent);
        addChild(bg, 0);
    }
    startgameLogo();
    ShowServerSelect();
    // Integer division, as the zone was always kept in whole hours.
    nTimeZone = SystemMinutesWest(eng::platform::now()) / 60;
    scheduleUpdate();
    eng::gamelog::write("screen", "NetowrkSelectLayer entries=" +
                                      std::to_string(Singleton<TablesManager>::instance()->GetServerUrlCount()));
    return true;
}

void NetowrkSelectLayer::onExit() {
    unscheduleUpdate();
    removeAllChildren();
    eng::Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

void NetowrkSelectLayer::startgameLogo() {
    if (eng::Sprite* logo = eng::Sprite::create("OrvikLogo.png")) {
        logo->setPosition(m_winSize.width / 2, m_winSize.height / 2);
        logo->setScale(0.7f * nScaleUIPercent);
        addChild(logo, 1);
    }
}

void NetowrkSelectLayer::FarlumeLogo() {
    eng::Sprite* logo = eng::Sprite::create("OrvikLogo.png");
    if (!logo) return;
    logo->setPosition(m_winSize.width / 2, m_winSize.height / 2);
    logo->setScale(0.6f * nScaleUIPercent);
    addChild(logo, 1);
    // The first picture stands for one second, LogoChange swaps it, and after one more second
    // LogoShowEnd is called.
    logo->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f),
                                          eng::CallFuncN::create([this](eng::Node* n) { LogoChange(n); }),
                                          eng::DelayTime::create(1.0f),
                                          eng::CallFuncN::create([this](eng::Node* n) { LogoShowEnd(n); })));
}

void NetowrkSelectLayer::LogoChange(eng::Node* node) {
    auto* logo = dynamic_cast<eng::Sprite*>(node);
    if (!logo) return;
    // The scale changes only if the new texture loads; otherwise the first picture stays at its
    // own 0.6 factor.
    if (logo->setTexture("FarlumeLogo.png")) logo->setScale(nScaleUIPercent);
}

void NetowrkSelectLayer::ShowServerSelect() {
    const float s = nScaleUIPercent;
    // This sprite is parked far outside the window. It supplies the row height and, when there is
    // only one server, carries the timer.
    m_pTemplate = eng::Sprite::create("roomseatbk.png");
    const float rowH = m_pTemplate ? m_pTemplate->getContentSize().height : 0;
    if (m_pTemplate) {
        addChild(m_pTemplate, 0);
        m_pTemplate->setPosition(-2048, -2048);
    }
    const float W = 600 * s, H = 300 * s;
    m_pList = CellListCtronller::create(eng::Size(W, H));
    if (!m_pList) return;
    m_pList->ShowTableViewList(22, 1, W, H, 1);
    // Replaces the full list height passed just above with the height of one row picture.
    m_pList->SetCellHeight(rowH);
    m_pList->setPosition(0, 0);
    m_pList->setScale(s);
    m_pList->setPosition(m_winSize.width / 2 - W / 2, m_winSize.height / 2 - H / 2);
    addChild(m_pList, 3);

    TablesManager* tables = Singleton<TablesManager>::instance();
    // nSelectLoginServerID is not set on this path; it keeps the value it had.
    if (tables->GetServerUrlCount() == 1) {
        if (m_pTemplate)
            m_pTemplate->runAction(eng::Sequence::create(
                eng::DelayTime::create(2.0f), eng::CallFuncN::create([this](eng::Node* n) { StartGameEnd(n); })));
        return;
    }
    // The loop stops at the first null entry, so an empty table leaves an empty list.
    for (int i = 0; _Server_Data_Info* entry = tables->GetVecServerUrlInfo(i); ++i) {
        eng::Sprite* row = eng::Sprite::create("roomseatbk.png");
        // Only this row is skipped. The index still advances, so the tags and labels of later rows
        // keep matching the table.
        if (!row) continue;
        auto* cell = new _CellInfo();
        cell->strText2 = "label:" + std::to_string(i);
        row->setTag(i);
        // The row has no parent yet and the cell holds a bare pointer, so this reference keeps it
        // alive until the list takes it up.
        row->retain();
        row->setScale(s);
        cell->pNode = row;
        const eng::Size rs = row->getContentSize();
        if (auto* item = eng::MenuItemImage::create("sheep.png", "sheep.png",
                                                    [this](eng::Node* sender) { toExtensionsMainLayer(sender); })) {
            // The button carries the server's nID, which toExtensionsMainLayer reads back, while
            // the row's own tag is the table index. The two may differ.
            item->setTag(entry->nID);
            item->setPosition(rs.width - 50, rs.height * 0.5f);
            eng::Menu* menu = eng::Menu::createWithItems({item});
            // With the menu at the row's origin, the item's position counts in row points: 50 in
            // from the right edge, so 550 on a row 600 wide.
            menu->setPosition(0, 0);
            row->addChild(menu, kRowButtonZ);
        }
        if (auto* number = eng::Label::createWithSystemFont(std::to_string(entry->nServerNo), "", 24, eng::Size(200, 60))) {
            number->setAnchorPoint({0, 0.5f});
            number->setPosition(40, rs.height * 0.5f);
            number->setTextColor({222, 222, 144, 255});
            row->addChild(number, 3);
        }
        if (auto* title = eng::Label::createWithSystemFont(entry->strTitle, "", 25, eng::Size(442, 130))) {
            title->setAnchorPoint({0, 1});
            title->setPosition(170, rs.height * 0.5f);
            row->addChild(title, 3);
        }
        m_pList->InsertStringMessage(cell);
    }
}

void NetowrkSelectLayer::toExtensionsMainLayer(eng::Node* sender) {
    if (!sender) return;
    // Stored before the switch, so the choice is already in place when the next scene is built.
    nSelectLoginServerID = sender->getTag();
    GoToUpdate();
}

void NetowrkSelectLayer::StartGameEnd(eng::Node*) { GoToUpdate(); }

bool NetowrkSelectLayer::TouchBegan(eng::Touch* t) {
    // A null touch is treated as the default point instead of being refused.
    const eng::Vec2 at = t ? t->location : eng::Vec2();
    for (eng::Node* b : m_buttons)
        if (b->getBoundingBox().containsPoint(at)) GoToUpdate();
    // The touch is claimed whether or not it hit a button.
    return true;
}
