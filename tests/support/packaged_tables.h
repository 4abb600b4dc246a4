#pragma once
// The packaged root as the game sees it (its data root and the "iphoneHD" search path) and the
// shipped tables, loaded once per test program with the loader's chatter swallowed. For the
// fixtures of the floors that read tables (foundation and above).
#include <gtest/gtest.h>

#include <string>

#include "engine/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"

namespace testsupport {

// Resets the file lookup to `root` (the build's packaged root unless a fixture made its own).
inline void UsePackagedRoot(const std::string& root = std::string(TB_PACKAGED_DIR) + "/") {
    auto* fu = eng::FileUtils::getInstance();
    fu->reset();
    fu->setDataRoot(root);
    fu->setSearchPaths({"iphoneHD"});
}

// Every table of the current root, the first time only: the tables stay for the whole program.
inline void LoadTablesOnce() {
    static bool loaded = false;
    if (loaded) return;
    ::testing::internal::CaptureStdout();
    Singleton<TablesManager>::instance()->LoadTables();
    ::testing::internal::GetCapturedStdout();
    loaded = true;
}

}  // namespace testsupport
