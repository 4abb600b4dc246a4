// Table rows from outside (downloaded tables, user files): the reader, in both text forms, and a
// typed table over what it read.
#include <cstdint>
#include <string>

#include "foundation/StaticDataLoader.h"

namespace {
struct _fuzz_Info : TableRow {
    std::string strName;
    int nValue = 0;
};
const TableSpec<_fuzz_Info> kFuzzTable{"fuzz.csv", "LoadFuzz",
                                       {TextCol(1, &_fuzz_Info::strName), IntCol(2, &_fuzz_Info::nValue)}};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    CStaticDataLoader utf;
    utf.LoadStaticText(text);
    CStaticDataLoader gb;
    gb.LoadStaticFileText(text);
    Table<_fuzz_Info> table(kFuzzTable);
    table.Fill(utf);
    for (int i = 0; i < table.Size(); ++i) {
        const _fuzz_Info* r = table.At(i);
        if (table.ById(r->nID) != r) __builtin_trap();
        (void)r->ColInt(r->ColumnCount());
    }
    return 0;
}
