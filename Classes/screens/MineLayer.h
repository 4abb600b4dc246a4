#pragma once
// The skill shop (popup and node tag 31, the mine building): skills for game currency, the attack
// and the aid skills on two tabs, listed from the product table's skill goods with the shop's
// padlock rule. A buy sends 2000 for the touched row; the answer 2001 calls ShowBuySucessfull.
// Opened by the main menu's host and the room list, or as scene 31.
#include "screens/ProductScreenLayer.h"

class MineLayer : public ProductScreenLayer, public BuyToastView {
public:
    static constexpr int kTag = 31;
    enum ButtonId { kClose = 0, kAttack = 1, kAid = 2, kRecharge = 4, kBuy = 5 };

    static eng::Scene* scene();
    static MineLayer* create();
    bool init() override;
    void SetScaleValue(float s) override;

    // ---- what the hosts and the answers call
    void ShowSkillData(int tab);
    int InterfaceFunc(int rowTag) override;
    void ShowProductInfo(int rowTag);
    void BuyProduct();
    void ShowBuySucessfull() override { ShowToast(kBuyToast); }
    void ShowWaiting() override;
    static std::string GetIconSpritePath(const char* name);
    void toExtensionsMainLayer(eng::Node* sender);
    void toExtensionsMainLayerChongzhi(eng::Node* sender);

    // The rows a tab lists: the skills of that category, then on the recharge tab the offers.
    static std::vector<RowSpec> SkillRows(int tab);
    float GetScaleValue() const { return m_fScale; }
    int GetSkillCategory() const { return m_nCategory; }

private:
    bool Act(int id) override;
    void ShowTabRows(int tab) override { ShowSkillData(tab); }

    float m_fScale = 1.0f;
    int m_nCategory = 0;  // the skill category being listed
};
