// The library's profile functions: variables in memory and the "PROFV100" file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "comm/bedrock/prof.h"
#include "platform/os/os.h"

namespace {

// One profile carries through the whole test, so the order of steps matters. Setting a variable
// that is not there answers 12 and creates nothing, while ProfUpdateVar both creates and changes
// variables.
TEST(Profile, VariablesAreSetUpdatedWalkedAndRemoved) {
    _ProfileRec* p = nullptr;
    ASSERT_EQ(ProfCreateProfile(&p), 1);
    char* value = nullptr;
    EXPECT_EQ(ProfGetVarValue(p, "S", "A", &value), 12);
    EXPECT_EQ(ProfSetVarValue(p, "S", "A", "1"), 12);
    EXPECT_EQ(ProfUpdateVar(p, "S", "A", "1"), 1);
    // A second section now follows S, so the next S variable cannot simply be found at the end of
    // all the variables.
    EXPECT_EQ(ProfUpdateVar(p, "T", "X", "x"), 1);
    EXPECT_EQ(ProfUpdateVar(p, "S", "B", "2"), 1);  // after the last variable of its section
    EXPECT_EQ(ProfUpdateVar(p, "S", "A", "one"), 1);
    EXPECT_EQ(ProfGetVarValue(p, "S", "A", &value), 1);
    EXPECT_STREQ(value, "one");
    EXPECT_EQ(ProfGetVarValue(p, "s", "A", &value), 12);  // exact and case-sensitive
    char *name = nullptr, *text = nullptr;
    ASSERT_EQ(ProfGetFirstSectVar(p, "S", &name, &text), 1);
    EXPECT_STREQ(name, "A");
    ASSERT_EQ(ProfGetNextSectVar(p, "S", &name, &text), 1);
    EXPECT_STREQ(name, "B");
    EXPECT_EQ(ProfGetNextSectVar(p, "S", &name, &text), 12);
    EXPECT_EQ(ProfRemoveVar(p, "S", "A"), 1);
    // The repeated removal answers 12, which proves that the first one took the variable out.
    EXPECT_EQ(ProfRemoveVar(p, "S", "A"), 12);
    EXPECT_EQ(ProfSetEncryptEnable(p, 2), 7);
    // Saving is refused here with 14: this profile has been given no file name, user id or
    // password.
    EXPECT_EQ(ProfSaveProfileFile(p), 14);
    EXPECT_EQ(ProfDestroyProfile(&p), 1);
    EXPECT_EQ(p, nullptr);
}

TEST(Profile, SavesAndLoadsTheOlderFileForm) {
    // The encrypted save and load need this library, so the test is skipped rather than failed
    // without it.
    if (!os::LoadLibrary("CIPHERAID.dll")) GTEST_SKIP() << "the crypt service is not built";
    std::string dir = os::MakeTempDirectory("bedrock");
    ::setenv("HL_PATH", dir.c_str(), 1);
    _ProfileRec* p = nullptr;
    ProfCreateProfile(&p);
    ProfSetUserId(p, "USER1");
    ProfSetPassword(p, "secret");
    ProfSetEncryptEnable(p, 1);
    ProfUpdateVar(p, "SWITCHES", "UsageCount", "3");
    ProfUpdateVar(p, "HOST", "SERVERUID", "uid");
    ProfSetProfileFile(p, os::JoinPath(dir, "USER1.PRO").c_str());
    ASSERT_EQ(ProfSaveProfileFile(p), 1);
    EXPECT_EQ(os::FileSize(os::JoinPath(dir, "USER1.PRO")) % 8, 0);

    _ProfileRec* q = nullptr;
    ProfCreateProfile(&q);
    ProfSetUserId(q, "USER1");
    ProfSetPassword(q, "secret");
    ProfSetEncryptEnable(q, 1);
    // The second profile is given no file name, so finding USER1.PRO rests on HL_PATH and the user
    // id.
    ASSERT_EQ(ProfLoadProfileFile(q), 1);
    char* value = nullptr;
    EXPECT_EQ(ProfGetVarValue(q, "SWITCHES", "UsageCount", &value), 1);  // every triple is saved
    EXPECT_STREQ(value, "3");
    // Only the password changes, so the answer 10 comes from the password and not from a missing
    // file.
    ProfSetPassword(q, "wrong");
    EXPECT_EQ(ProfLoadProfileFile(q), 10);
    ProfDestroyProfile(&p);
    ProfDestroyProfile(&q);
}

}  // namespace
