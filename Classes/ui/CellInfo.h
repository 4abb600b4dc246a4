#pragma once
#include <string>

#include "engine/Node.h"

// One list item (and one button of a button bar). The owner builds and retains pNode; a node that
// wants a highlight carries a ButtonSprite child with node tag 10.
struct _CellInfo {
    int nReserved = 0;
    int nItemID = 0;
    std::string strText1, strText2, strText3, strText4;
    eng::Node* pNode = nullptr;
};
