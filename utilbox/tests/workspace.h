// Test fixture: a fresh temporary directory made current (so "ERROR.LOG" lands there), HL_PATH
// naming a search folder inside it and the toolkit's catalogue folder, and default filters.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/os/os.h"
#include "utilbox/elog.h"

class Workspace : public ::testing::Test {
protected:
    void SetUp() override {
        root = os::MakeTempDirectory("utilbox-");
        ASSERT_FALSE(root.empty());
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd = cwd;
        ASSERT_EQ(chdir(root.c_str()), 0);
        searchDir = root + "/search";
        os::MakeDirectories(searchDir);
        std::string catalogues = os::DirName(HL_TEST_DATA);  // the toolkit folder holds the catalogue
        setenv("HL_PATH", (searchDir + ";" + catalogues).c_str(), 1);
        ElogRecord zero {};
        ElogSetGlobalFilterLevel(&zero);
    }
    void TearDown() override {
        ElogRecord zero {};
        ElogSetGlobalFilterLevel(&zero);
        unsetenv("HL_PATH");
        if (!oldCwd.empty()) {
            EXPECT_EQ(chdir(oldCwd.c_str()), 0);
        }
        if (!root.empty()) std::system(("rm -rf '" + root + "'").c_str());
    }
    static std::string Read(const std::string& name) {
        std::string bytes;
        os::ReadWholeFile(name, bytes);
        return bytes;
    }
    static void Write(const std::string& name, const std::string& bytes) { ASSERT_TRUE(os::WriteWholeFile(name, bytes)); }
    static std::string ErrorLogText() { return Read("ERROR.LOG"); }

    std::string root, oldCwd, searchDir;
};
