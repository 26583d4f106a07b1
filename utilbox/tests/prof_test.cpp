// User profiles in memory: setters' checks, the order of triples and the credential helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utilbox/prof.h"

namespace {

// Exercises profiles purely in memory, without touching a file. Each test owns a Profile, which
// creates the record and destroys it at the end of the scope, and changes it through the library's
// calls. Triples flattens the list into "section/variable=value" strings in stored order, so one
// comparison covers both content and position. Results are numeric codes: 1 is success, and 12 is
// what a missing section or variable gives.
struct Profile {
    Profile() { EXPECT_EQ(ProfCreateProfile(&prof), 1); }
    ~Profile() { ProfDestroyProfile(&prof); }
    std::vector<std::string> Triples() {
        std::vector<std::string> out;
        char *s, *v, *x;
        // The walk moves the profile's own position, so First must come before Next; any result
        // but 1 ends it.
        for (int r = ProfGetFirstVar(prof, &s, &v, &x); r == 1; r = ProfGetNextVar(prof, &s, &v, &x))
            out.push_back(std::string(s) + "/" + v + "=" + x);
        return out;
    }
    _ProfileRec* prof = nullptr;
};

TEST(Prof, SettersRefuseBadValuesAndKeepTheOldOne) {
    Profile p;
    // The setters run while this array is being initialised, in the order written and on the same
    // profile. The refused ids and passwords therefore come after the accepted ones, and the
    // getters below show that the earlier values survived.
    struct Case {
        int result;
        int expected;
    } cases[] = {
        {ProfSetUserId(p.prof, "ABCDEFGH"), 1},
        {ProfSetUserId(p.prof, "ABCDEFGHI"), 8},
        {ProfSetUserId(p.prof, nullptr), 8},
        {ProfSetPassword(p.prof, "SECRET12"), 1},
        {ProfSetPassword(p.prof, "TOOLONG99"), 9},
        {ProfSetINIFile(p.prof, nullptr), 4},
        {ProfSetProfileFile(p.prof, nullptr), 5},
        {ProfSetEncryptEnable(p.prof, 2), 7},
        {ProfSetEncryptEnable(nullptr, 1), 3},
        {ProfSetUserId(nullptr, "A"), 3},
        {ProfGetSaveCode(nullptr), 3},
        {ProfSetSaveCode(p.prof, 1), 1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_EQ(cases[i].result, cases[i].expected) << i;
    EXPECT_STREQ(ProfGetUserId(p.prof), "ABCDEFGH");
    EXPECT_STREQ(ProfGetPassword(p.prof), "SECRET12");
    EXPECT_EQ(ProfGetSaveCode(p.prof), 1);
    std::string longMessage(300, 'm');
    EXPECT_EQ(ProfSetErrorMsg(p.prof, longMessage.c_str()), 1);
    // A message of 300 characters is cut to 255 and still accepted, whereas an overlong user id or
    // password is refused.
    EXPECT_EQ(strlen(ProfGetErrorMsg(p.prof)), 255u);
    EXPECT_EQ(ProfGetINIFile(nullptr), nullptr);
}

TEST(Prof, TriplesOfOneSectionStayTogether) {
    Profile p;
    ProfAddVar(p.prof, "S", "a", "1");
    ProfAddVar(p.prof, "S", "b", "2");
    ProfAddVar(p.prof, "T", "c", "3");
    ProfAddVar(p.prof, "S", "d", "4");   // between the second S and T
    ProfAddVar(p.prof, "U", "e", "5");   // a new section is appended
    EXPECT_EQ(p.Triples(), (std::vector<std::string>{"S/a=1", "S/b=2", "S/d=4", "T/c=3", "U/e=5"}));
    EXPECT_EQ(ProfUpdateVar(p.prof, "S", "b", "22"), 1);
    // Updating a variable that doesn't exist adds it at the end of its section, so T/f lands
    // before U/e. ProfSetVarValue below returns 12 instead of adding.
    EXPECT_EQ(ProfUpdateVar(p.prof, "T", "f", "6"), 1);
    EXPECT_EQ(p.Triples(), (std::vector<std::string>{"S/a=1", "S/b=22", "S/d=4", "T/c=3", "T/f=6", "U/e=5"}));
    EXPECT_EQ(ProfSetVarValue(p.prof, "T", "nope", "x"), 12);
    EXPECT_EQ(ProfRemoveVar(p.prof, "S", "a"), 1);
    EXPECT_EQ(ProfRemoveVar(p.prof, "S", "a"), 12);
    char* value = nullptr;
    EXPECT_EQ(ProfGetVarValue(p.prof, "s", "b", &value), 12) << "names are compared with their letter case";
    EXPECT_EQ(ProfGetVarValue(p.prof, "S", "b", &value), 1);
    EXPECT_STREQ(value, "22");
}

TEST(Prof, SectionWalkStopsAtTheFirstTripleOfAnotherSection) {
    Profile p;
    ProfAddVar(p.prof, "S", "a", "1");
    ProfAddVar(p.prof, "S", "c", "3");
    ProfAddVar(p.prof, "T", "b", "2");
    ProfAddVar(p.prof, "X", "x", "x");        // now current
    // Insertion goes by the current position, not by section, so this S triple ends up apart from
    // the other two.
    ProfInsertVar(p.prof, "S", "late", "4");  // inserted before the current triple
    EXPECT_EQ(p.Triples(), (std::vector<std::string>{"S/a=1", "S/c=3", "T/b=2", "S/late=4", "X/x=x"}));
    char *v, *x;
    std::vector<std::string> walked;
    // The walk ends at T/b, so S/late is never reached although its section matches.
    for (int r = ProfGetFirstSectVar(p.prof, "S", &v, &x); r == 1; r = ProfGetNextSectVar(p.prof, "S", &v, &x))
        walked.push_back(v);
    EXPECT_EQ(walked, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(ProfGetFirstSectVar(p.prof, "none", &v, &x), 12);
}

TEST(Prof, CredentialHelpers) {
    Profile p;
    // The null second section is skipped even though UID2 and PWD2 are given; APP receives the id
    // and the password under two names each.
    EXPECT_EQ(ProfCloneDesktopUidPwd(p.prof, "APP", "UID", "PWD", nullptr, "UID2", "PWD2"), 1);
    EXPECT_EQ(p.Triples(), (std::vector<std::string>{"APP/FEUID=UID", "APP/STABUID=UID", "APP/FEPWD=PWD",
                                                     "APP/STABPWD=PWD"}));
    ProfCloneDesktopUidPwd(p.prof, nullptr, nullptr, nullptr, "SRV", "S1", "P1");
    char* value;
    ASSERT_EQ(ProfGetVarValue(p.prof, "SRV", "NVPWD", &value), 1);
    EXPECT_STREQ(value, "P1");

    // Copies the credentials the other way, from the section's variables into the profile's own
    // user id and password, and also records the id as DESKTOP/USERID.
    EXPECT_EQ(ProfResetDesktopUidPwd(p.prof, "APP", "FEUID", "FEPWD"), 1);
    EXPECT_STREQ(ProfGetUserId(p.prof), "UID");
    EXPECT_STREQ(ProfGetPassword(p.prof), "PWD");
    ASSERT_EQ(ProfGetVarValue(p.prof, "DESKTOP", "USERID", &value), 1);
    EXPECT_STREQ(value, "UID");
    ProfResetDesktopUidPwd(p.prof, "NONE", "FEUID", "FEPWD");
    EXPECT_STREQ(ProfGetUserId(p.prof), "UID") << "a missing user id changes nothing";
}

TEST(Prof, CreateAndDestroy) {
    _ProfileRec* prof = nullptr;
    ASSERT_EQ(ProfCreateProfile(&prof), 1);
    // Starting from -1 shows that the 0 checked below was written by the call.
    int flag = -1;
    EXPECT_EQ(ProfGetEncryptEnable(prof, &flag), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_STREQ(ProfGetErrorMsg(prof), "");
    EXPECT_EQ(ProfGetUserId(prof), nullptr);
    // Destroying takes the pointer's address so that it can set the caller's variable to null.
    EXPECT_EQ(ProfDestroyProfile(&prof), 1);
    EXPECT_EQ(prof, nullptr);
}

}  // namespace
