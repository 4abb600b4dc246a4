// Downloaded tables replace the packaged ones: every table the manager loads, read through its own
// columns from any bytes, must fill or stay empty without ending the process. The first byte picks
// the table (its place in the load order); the rest is the file.
#include <cstdint>
#include <string>

#include "foundation/StaticDataLoader.h"
#include "foundation/TablesManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TablesManager* tables = new TablesManager();  // built once: sixty tables register
    if (size < 1) return 0;
    const TableLoadStep& step = kLoadOrder[data[0] % kLoadOrder.size()];
    CStaticDataLoader rows;
    rows.LoadStaticText(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    const size_t read = rows.rows().size();
    TableBase* table = tables->FindTable(step.loader);
    if (!table) return 0;  // not a record table (the switches)
    table->Fill(rows);
    if (table->Size() < 0 || size_t(table->Size()) > read) __builtin_trap();
    return 0;
}
