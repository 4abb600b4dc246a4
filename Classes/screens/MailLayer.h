#pragma once
// The mailbox (popup and node tag 37): the player's mail listed on the left, the touched mail's
// text and attachment icons on the right, and the buttons that receive a mail's gift and delete a
// mail. The mail lives in the player record; the mail sync and the open and delete answers call
// ShowPlayerMailData on the open mailbox (MailView).
#include <vector>

#include "engine/Label.h"
#include "net/ScreenHosts.h"
#include "startflow/MenuPopupLayer.h"

class MailLayer : public MenuPopupLayer, public MailView {
public:
    static constexpr int kTag = 37;
    enum ButtonId { kClose = 0, kReceive = 1, kDelete = 2 };
    static constexpr int kMailCount = 50;
    static constexpr int kRowButtonTag = 10;
    static eng::Scene* scene() { return MakeScene<MailLayer>(kTag); }
    static MailLayer* create();
    bool init() override;

    void ShowPlayerMailData() override;
    int InterfaceFunc(int index) override;
    void ShowProductInfo(int index);
    void ShowWaiting();

    // The row text of a mail kind, and a mail's text, as the mailbox shows them.
    static const char* KindText(int mailKind);
    static std::string MailText(const struct _PlayerMailInfo& mail);

    eng::Label* GetText() const { return m_pText; }
    const std::vector<eng::Sprite*>& GetIcons() const { return m_icons; }
    int GetSelection() const { return m_nSelect; }

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

private:
    void ClearIcons();
    void AddIcon(const std::string& iconName, const std::string& count);
    void AddGiftIcons(const _PlayerMailInfo& mail);
    void AddAwardIcons(int awardId);

    eng::Label* m_pText = nullptr;
    std::vector<eng::Sprite*> m_icons;  // children of the mailbox while shown
    int m_nSelect = -1;                 // the touched mail's index
};
