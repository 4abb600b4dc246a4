/*
 * Gives each test its own directory tree and points the process-wide state at it: the globals, the
 * FileUtils singleton, strWritePath and the working directory. SetUp clears the globals before
 * filling strWritePath, and TearDown restores the working directory and resets the rest. A derived
 * fixture must call both, SetUp before its own work and TearDown after it.
 */
#pragma once
// A scratch packaged root and writable directory per test, wired into the file utilities and
// strWritePath the way start-up wires them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/FileUtils.h"
#include "foundation/GlobalData.h"
#include "support/file_text.h"

class FoundationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobalData();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::path(TB_BINARY_DIR) / "test-scratch" / "foundation" /
                (std::string(info->test_suite_name()) + "." + info->name());
        // Scratch files are left behind after a test, so what an earlier run wrote is removed
        // here.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(packaged());
        std::filesystem::create_directories(writable());
        auto* fu = eng::FileUtils::getInstance();
        fu->reset();
        fu->setDataRoot(packaged().string() + "/");
        fu->setWritablePath(writable().string());
        fu->setSearchPaths({"iphoneHD"});
        // Read back from FileUtils, so that it has exactly the form getWritablePath returns.
        strWritePath = fu->getWritablePath();
        // A name found nowhere comes back relative; keep it from meeting the repository's data.
        oldCwd_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
    }
    void TearDown() override {
        std::filesystem::current_path(oldCwd_);
        eng::FileUtils::getInstance()->reset();
        ResetGlobalData();
    }

    std::filesystem::path packaged() const { return root_ / "packaged"; }
    std::filesystem::path writable() const { return root_ / "writable"; }

    static void write(const std::filesystem::path& p, const std::string& text) { testsupport::WriteText(p, text); }
    static std::string read(const std::filesystem::path& p) { return testsupport::ReadText(p); }
    // Call this before TablesManager::init, which reads the tables.
    void writeTable(const std::string& name, const std::string& text) {
        write(packaged() / "data/csv" / name, text);
    }

    std::filesystem::path root_, oldCwd_;
};
