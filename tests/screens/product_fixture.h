#pragma once
// The product screens (shop, skill shop, castle exchange, tavern) on the headless engine: one
// opened over stand-in hosts, its grid read back as row tags, its rows and buttons touched.
#include <string>
#include <vector>

#include "Protocol/Game.pb.h"
#include "screens/ProductScreenLayer.h"
#include "screens/screens_fixture.h"
#include "ui/CellListCtronller.h"

namespace screentest {

namespace game = com::vurmelox::protocol::game;

class ProductScreenTest : public ScreenTest {
public:
    void SetUp() override {
        ScreenTest::SetUp();
        CPlayerData.nAttr[0] = 1;  // level
        CPlayerData.nAttr[1] = 0;  // VIP level
    }
    void TearDown() override {
        screen = nullptr;
        ScreenTest::TearDown();
    }

    // The screen made and added as its host adds it, over the given hosts; the requests and notes
    // of the opening are dropped.
    template <class T>
    T* Open(const std::vector<int>& hosts = {kTagMainMenuHost}) {
        eng::Scene* s = Stage(hosts);
        T* made = T::create();
        EXPECT_NE(made, nullptr);
        if (!made) return nullptr;
        s->addChild(made, 2, T::kTag);
        made->SetScaleValue(1.0f);
        frames(1);
        Drain();
        log.clear();
        screen = made;
        return made;
    }

    std::vector<int> RowTags() const {
        std::vector<int> tags;
        CellListCtronller* list = screen->GetList();
        for (int i = 0; list && i < list->GetCount(); ++i) tags.push_back(list->GetCellInfo(i)->pNode->getTag());
        return tags;
    }
    std::vector<eng::Node*> RowNodes() const {
        std::vector<eng::Node*> nodes;
        CellListCtronller* list = screen->GetList();
        for (int i = 0; list && i < list->GetCount(); ++i) nodes.push_back(list->GetCellInfo(i)->pNode);
        return nodes;
    }
    eng::Node* Row(int tag) const {
        for (eng::Node* n : RowNodes())
            if (n->getTag() == tag) return n;
        return nullptr;
    }
    // Touches the first row holding that tag (it must be on the first screen of rows).
    void TouchRow(int tag) {
        frames(1);
        eng::Node* row = Row(tag);
        ASSERT_NE(row, nullptr) << "no row " << tag;
        ASSERT_NE(row->getParent(), nullptr) << "row " << tag << " not shown";
        Tap(row);
    }
    void Press(int id) {
        ButtonSprite* b = screen->GetButton(id);
        ASSERT_NE(b, nullptr) << "no button " << id;
        Tap(b);
    }
    bool Pressed(int id) const {
        ButtonSprite* b = screen->GetButton(id);
        return b && b->getButtonStatus();
    }
    // Each request as "ID:ARG": the product of 2000 and 2106, the hero of 2004, the pay id of 7000.
    static std::vector<std::string> Requests(const std::vector<Sent>& sent) {
        std::vector<std::string> out;
        for (const Sent& s : sent) {
            std::string arg;
            switch (s.id) {
                case 2000: arg = std::to_string(s.as<game::ProtocolBuyProduct_2000>().nproductid()); break;
                case 2004: arg = std::to_string(s.as<game::ProtocolHeroRecruit_2004>().nheroid()); break;
                case 2106: arg = std::to_string(s.as<game::ProtocolExchangeProduct_2106>().nproductid()); break;
                case 7000: arg = std::to_string(s.as<game::ProtocolPlayerPayProduct_7000>().npayid()); break;
                default: break;
            }
            out.push_back(std::to_string(s.id) + (arg.empty() ? "" : ":" + arg));
        }
        return out;
    }
    std::vector<std::string> SentNow() { return Requests(Drain()); }

    // A product table of these rows (name, kind, goods id, price, hidden, level, VIP level, on sale).
    struct Product {
        int id, kind, goods, price, hidden, level, vip, onSale;
    };
    void OverlayProducts(const std::vector<Product>& rows) {
        std::string text = "nID,strName,nProductType,nGoodsID,nCol4,nCol5,nPrice,nHidden,nNeedLevel,nCol9,"
                           "nNeedVipLevel,nOnSale,strDesc,\n";
        for (const Product& p : rows) {
            const std::string id = std::to_string(p.id);
            text += id + ",P" + id + "," + std::to_string(p.kind) + "," + std::to_string(p.goods) + ",0,0," +
                    std::to_string(p.price) + "," + std::to_string(p.hidden) + "," + std::to_string(p.level) + ",0," +
                    std::to_string(p.vip) + "," + std::to_string(p.onSale) + ",D" + id + ",\n";
        }
        Overlay("product.csv", text);
    }

    ProductScreenLayer* screen = nullptr;
};

}  // namespace screentest
