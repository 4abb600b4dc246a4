#include "screens/MailLayer.h"

#include "engine/GameLog.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "net/MessageCommand.h"
#include "startflow/MainMenuLayer.h"
#include "ui/CellListCtronller.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

namespace {
constexpr eng::Color4B kInk{142, 73, 53, 255};
constexpr const char* kRowPicture = "comm/helper/helper_box1.png";

TablesManager* Tables() { return Singleton<TablesManager>::instance(); }

const char* WeaponIcon(int id) {
    const _weapon_data_Info* w = Tables()->GetMapWeaponDataInfo(id);
    return w ? w->strIconPicture.c_str() : "";
}
const char* SkillIcon(int id) {
    const _skill_data_Info* s = Tables()->GetMapSkillDataInfo(id);
    return s ? s->strIconPicture.c_str() : "";
}
const char* ItemIcon(int id) {
    const _item_data_Info* i = Tables()->GetMapItemDataInfo(id);
    return i ? i->strIconPicture.c_str() : "";
}
}  // namespace

MailLayer* MailLayer::create() { return eng::makeRef<MailLayer>(); }

bool MailLayer::init() {
    if (!MenuPopupLayer::init()) return false;
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    ui::addPicture(this, "comm/mail/mail.png", false, Centre({0, 0}), 0);
    AddButton("closeBtn.png", kClose, {342, 220}, 10);
    AddButton("comm/mail/mail_receive.png", kReceive, {260, -209}, 10);
    AddButton("comm/mail/mail_delete.png", kDelete, {121, -209}, 10);
    AddSideList(kRowPicture, kTag);
    if ((m_pText = eng::Label::createWithSystemFont("", "", 25, eng::Size(380, 240)))) {
        m_pText->setAnchorPoint({0, 1});
        m_pText->setTextColor(kInk);
        m_pText->setPosition(Centre({-84, 177}) + m_origin);
        addChild(m_pText, 5);
    }
    ShowPlayerMailData();
    scheduleUpdate();
    return true;
}

const char* MailLayer::KindText(int kind) {
    switch (kind) {
        case 1: return "好友赠送";
        case 2: return "系统赠送";
        case 3: return "系统消息";
        default: return "";
    }
}

void MailLayer::ShowPlayerMailData() {
    if (m_pText) m_pText->setString("");
    m_nSelect = -1;  // the rows are new: no row is touched yet
    if (!m_pList) return;
    m_pList->ClearDataList();
    int listed = 0;
    for (int i = 0; i < kMailCount; ++i) {
        const _PlayerMailInfo& mail = CPlayerData.mails[i];
        if (mail.nStatus <= 0) continue;
        eng::Sprite* row = eng::Sprite::create(kRowPicture);
        if (!row) continue;
        const eng::Size rs = row->getContentSize();
        if (ButtonSprite* b = ButtonSprite::InitButtonFile("comm/mail/mail_mail1.png", "comm/mail/mail_mail2.png",
                                                           "comm/mail/mail_mail2.png")) {
            b->setPosition(rs.width / 2, rs.height / 2);
            row->addChild(b, 3, kRowButtonTag);
        }
        if (eng::Label* l = eng::Label::createWithSystemFont(KindText(mail.nMailKind), "", 22)) {
            l->setTextColor(kInk);
            l->setAnchorPoint({0, 0.5f});
            l->setPosition(70, rs.height / 2);
            row->addChild(l, 5);
        }
        auto* cell = new _CellInfo();
        cell->nItemID = i;
        row->retain();
        row->setTag(i);
        cell->pNode = row;
        m_pList->InsertStringMessage(cell);
        ++listed;
    }
    eng::gamelog::write("screen", "MailLayer rows " + std::to_string(listed));
    if (listed == 0)
        if (eng::Scene* s = eng::Director::getInstance()->getRunningScene())
            if (auto* town = dynamic_cast<MainMenuLayer*>(s->getChildByTag(kTagTown))) town->ClearPromptFlag(0);
}

int MailLayer::InterfaceFunc(int index) {
    m_nSelect = index;
    ShowProductInfo(index);
    return 0;
}

std::string MailLayer::MailText(const _PlayerMailInfo& m) {
    switch (m.nMailKind) {
        case 2: return "系统赠送你" + std::to_string(m.nCount) + "个宝石";
        case 3: return std::string(m.strContent, strnlen(m.strContent, sizeof m.strContent));
        case 1: {
            std::string t = std::string(m.strSender, strnlen(m.strSender, sizeof m.strSender)) + "赠送你游戏";
            switch (m.nItemKind) {
                case 1: return t + "武器1个";
                case 2: return t + "技能1种";
                case 3: return t + "道具" + std::to_string(m.nCount) + "个";
                case 4: return t + "服饰1套";
                default: return t;
            }
        }
        default: return "";
    }
}

void MailLayer::ClearIcons() {
    for (eng::Sprite* s : m_icons) s->removeFromParentAndCleanup(true);
    m_icons.clear();
}

void MailLayer::AddIcon(const std::string& iconName, const std::string& count) {
    if (iconName.empty()) return;
    eng::Sprite* icon = eng::Sprite::create(GetGameIconSpritePath((iconName + ".png").c_str()));
    if (!icon) return;
    icon->setScale(0.65f);
    icon->setPosition(Centre({-60 + 75.0f * float(m_icons.size()), -100}));
    if (eng::Label* l = eng::Label::createWithSystemFont(count, "", 25)) {
        l->setTextColor(kInk);
        l->setPosition(icon->getContentSize().width / 2, -15);
        icon->addChild(l, 10);
    }
    addChild(icon, 10);
    m_icons.push_back(icon);
}

void MailLayer::AddGiftIcons(const _PlayerMailInfo& m) {
    switch (m.nItemKind) {
        case 1: AddIcon(WeaponIcon(m.nItemID), "X1"); break;
        case 2: AddIcon(SkillIcon(m.nItemID), "X1"); break;
        case 3: AddIcon(ItemIcon(m.nItemID), "X" + std::to_string(m.nCount)); break;
        case 4: AddIcon(ItemIcon(m.nItemID), "X1"); break;
        default: break;
    }
}

void MailLayer::AddAwardIcons(int awardId) {
    const _award_data_info* award = Tables()->GetMapAwardDataInfo(awardId);
    if (!award) return;
    for (const RewardPair& p : award->Pairs())
        if (p.nItemID != 0 && p.nCount != 0) AddIcon(ItemIcon(p.nItemID), "X" + std::to_string(p.nCount));
    if (award->nExtraItemID) AddIcon(ItemIcon(award->nExtraItemID), "X1");
    if (award->nWeaponID) AddIcon(WeaponIcon(award->nWeaponID), "X1");
    if (award->nSkillID) AddIcon(SkillIcon(award->nSkillID), "X1");
}

void MailLayer::ShowProductInfo(int index) {
    if (index < 0 || index >= kMailCount) return;
    ClearIcons();
    const _PlayerMailInfo& mail = CPlayerData.mails[index];
    if (m_pText) m_pText->setString(MailText(mail));
    if (mail.nMailKind == 1) AddGiftIcons(mail);
    if (mail.nMailKind == 2) AddAwardIcons(mail.nItemID);
}

void MailLayer::ShowWaiting() {
    if (auto* host = FindScreenHost<PopupHostView>(kTagMainMenuHost)) host->ShowWaitingDialog();
}

bool MailLayer::TouchBegan(eng::Touch* t) {
    PressButton(ButtonAt(convertToNodeSpace(t->getLocation()), {kClose, kReceive, kDelete}));
    return true;
}

void MailLayer::TouchEnded(eng::Touch* t) {
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    MessageCommand* requests = Singleton<MessageCommand>::instance();
    for (ButtonSprite* b : m_buttons) {
        b->setButtonStatus(false);
        if (b->getBoundingBox().containsPoint(p)) {
            const bool selected = m_nSelect >= 0 && m_nSelect < kMailCount;
            const _PlayerMailInfo* mail = selected ? &CPlayerData.mails[m_nSelect] : nullptr;
            if (b->nButtonID == kReceive && mail && mail->nStatus == 1 && mail->nMailKind >= 1 &&
                mail->nMailKind <= 3) {
                ShowWaiting();
                requests->ProcessPlayerOpenMailPacket(m_nSelect);
            } else if (b->nButtonID == kDelete && mail) {
                ShowWaiting();
                requests->ProcessPlayerDeleteMailPacket(m_nSelect);
            } else if (b->nButtonID == kClose) {
                FinishGuideStep(kGuideFinishButton);
                if (auto* host = FindScreenHost<PopupHostView>(kTagMainMenuHost)) host->RemoveDialogLayer();
                return;
            }
        }
        ReleaseButton(b);
    }
}
