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
#include "formsmith/kitseam.h"
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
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

// Compiles a resource script into a library in the working directory and loads it.
inline void LoadModule(const std::string& script) {
    kitres::Library library;
    std::string error;
    ASSERT_TRUE(kitres::ParseScript(script, library, error)) << error;
    std::string file = library.module + ".dat";
    ASSERT_TRUE(os::WriteWholeFile(file, kitres::WriteLibrary(library)));
    ASSERT_EQ(RES_LoadFile(file.c_str()), 1);
}

// Application fonts of the kit's fixed metric: size 11 is 7 wide and 15 high, 13 is 8 and 17,
// 10 is 6 and 14.
inline std::string FontScript(bool withDefFont = true) {
    return std::string("module APPLFONT\n"
                       "object DATAFONT : Font { size = 11 }\n"
                       "object KEYFONT : Font { size = 13 }\n") +
           (withDefFont ? "object DEFFONT : Font { size = 10 }\n" : "") +
           "object LBOXFONT : Font { size = 11 }\n"
           "object LBOXHEAD : Font { size = 10 }\n";
}

inline void InstallFonts(bool withDefFont = true) {
    kit::Reset();
    motbkit::RegisterFontClass();
    LoadModule(FontScript(withDefFont));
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
        kit::Reset();
    }
    std::string dir_;
    std::string previous_;
};

}  // namespace fsmtest
