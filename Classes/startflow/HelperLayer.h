#pragma once
// The help popup (popup 59): the topics of "help.csv" in a list on the left, the touched topic's
// text on the right. Opened and closed by the main menu's popup host.
#include "engine/Label.h"
#include "startflow/MenuPopupLayer.h"

class HelperLayer : public MenuPopupLayer {
public:
    static constexpr int kTag = 59;
    static constexpr int kRowButtonTag = 10;
    static eng::Scene* scene() { return MakeScene<HelperLayer>(kTag); }
    static HelperLayer* create();
    bool init() override;

    int InterfaceFunc(int id) override;
    void ShowHelperInfo();
    // Eight spaces and the topic's body; an id without a record leaves the text as it is.
    void ShowProductInfo(int id);

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    eng::Label* GetBody() const { return m_pBody; }

private:
    eng::Label* m_pBody = nullptr;
};
