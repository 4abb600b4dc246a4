// The user files from disk: the settings and the pending purchases load from any bytes, and what
// is saved from them loads back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"

namespace {
void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    // A failed open is passed over silently, so the loads then see whatever an earlier input left
    // under that name.
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        // The process id in the folder name keeps fuzzing processes that run side by side from
        // overwriting each other's files.
        auto d = std::filesystem::temp_directory_path() / ("tb_fuzz_user_files_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d.string() + "/";
    }();
    strWritePath = dir;
    // Both files get the same bytes, so one input tries both loaders. They are written again for
    // each input because the saves below work on the same folder.
    writeFile(dir + "GameSave.ini", data, size);
    writeFile(dir + "PayInfo.ini", data, size);

    TablesManager first;
    first.LoadUserConfigTables();
    first.UserPayInfoLoad();
    std::string pass = first.GetUserConfigValue("UserPass");
    first.UserConfigSave();
    first.UserPayInfoSave();

    TablesManager second;
    second.LoadUserConfigTables();
    second.UserPayInfoLoad();
    for (const char* key : {"UserName", "ServerID", "ServerName", "ServerPort"})
        if (first.GetUserConfigValue(key) != second.GetUserConfigValue(key)) __builtin_trap();
    if (!second.GetUserConfigValue("UserPass").empty()) __builtin_trap();  // never back from the file
    // The loop below looks up only the first manager's keys. Without this count, a record that
    // appears only after reloading would go unnoticed.
    if (first.PayInfos().size() != second.PayInfos().size()) __builtin_trap();
    for (const auto& [key, rec] : first.PayInfos()) {
        auto it = second.PayInfos().find(key);
        if (it == second.PayInfos().end() || it->second.strPayData != rec.strPayData ||
            it->second.strPayText != rec.strPayText || it->second.strOrderID != rec.strOrderID)
            __builtin_trap();
    }
    (void)pass;
    return 0;
}
