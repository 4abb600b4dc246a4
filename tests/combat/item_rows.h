#pragma once
// The shipped item rows a test changes, found by effect kind and put back as they were once the
// test is over (the tables load once per program).
#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/TablesManager.h"

namespace combattest {

class ItemRows {
public:
    ItemRows() = default;
    ItemRows(const ItemRows&) = delete;
    ItemRows& operator=(const ItemRows&) = delete;
    ~ItemRows() { Restore(); }

    // The first battle item (ids 100 to 599) of an effect kind, or null; its row as it was is kept.
    _item_data_Info* OfKind(int kind) {
        TablesManager* tables = Singleton<TablesManager>::instance();
        for (int id = 100; id < 600; ++id) {
            _item_data_Info* i = tables->GetMapItemDataInfo(id);
            if (!i || i->nItemKind != 1 || i->nEffectType != kind) continue;
            if (std::none_of(saved_.begin(), saved_.end(), [i](auto& p) { return p.first == i; }))
                saved_.emplace_back(i, *i);
            return i;
        }
        return nullptr;
    }
    void Restore() {
        for (auto& [item, row] : saved_) *item = row;
        saved_.clear();
    }

private:
    std::vector<std::pair<_item_data_Info*, _item_data_Info>> saved_;
};

}  // namespace combattest
