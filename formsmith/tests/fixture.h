// Shared test fixture: a fresh working directory per test (the build code writes "ERROR.LOG" and
// its scripts there), the application fonts with known measures, and file helpers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "formsmith/atk.h"
#include "formsmith/kitseam_standalone.h"
#include "platform/os/os.h"

namespace fsmtest {

inline std::string Read(const std::string& name) {
    std::string text;
    os::ReadWholeFile(name, text);
    return text;
}

inline void Write(const std::string& name, const std::string& text) { ASSERT_TRUE(os::WriteWholeFile(name, text)); }

inline std::string Data(const std::string& name) { return Read(std::string(HL_TEST_DATA) + "/" + name); }

// The error log's entries without their time lines: " NAME(n):message." per entry, "" for an
// empty entry.
inline std::vector<std::string> LogEntries() {
    std::vector<std::string> lines, entries;
    os::ReadLines("ERROR.LOG", lines);
    for (const std::string& line : lines) {
        if (line.rfind(' ', 0) == 0 || line.empty()) entries.push_back(line);
    }
    return entries;
}

// Application fonts: every character of DATAFONT is 7 wide and the font 13 high, and so on.
inline void InstallFonts() {
    motbkit::StandaloneReset();
    auto font = [](const char* name, int advance, int height) {
        motbkit::StandaloneFont f{"APPLFONT", name, advance, {height - 3, 3, 0, 0, 0, 0, advance, 0}};
        motbkit::StandaloneAddFont(f);
    };
    font("DATAFONT", 7, 13);
    font("KEYFONT", 8, 14);
    font("DEFFONT", 6, 12);
    font("LBOXFONT", 7, 13);
    font("LBOXHEAD", 6, 13);
}

inline AtkRecord* LoadedAtk() {
    InstallFonts();
    AtkRecord* atk = ATK_Init("FORMBAKE");
    EXPECT_EQ(ATK_LoadFonts(atk), 1);
    return atk;
}

// A temporary working directory for the length of a test.
class WorkDir : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous_ = cwd;
        dir_ = os::MakeTempDirectory("fsm-");
        ASSERT_FALSE(dir_.empty());
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(previous_.c_str()), 0);
        std::system(("rm -rf '" + dir_ + "'").c_str());
        motbkit::StandaloneReset();
    }
    std::string dir_;
    std::string previous_;
};

}  // namespace fsmtest
