#pragma once
// Table look-ups the request builders and the payment report need, filled at start-up by the
// layer that owns the tables. Unset, a look-up finds no record.
#include <functional>
#include <string>

struct NetTableHooks {
    std::function<bool(int iconId)> unionIconExists;
    std::function<bool(int payId, std::string& productCode)> payProductCode;
};

NetTableHooks& NetHooks();
