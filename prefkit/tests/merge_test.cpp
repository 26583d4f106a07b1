// Base and user settings files: the split of an edited merged file back into a user file (only
// differing lines, no empty sections), stripping base values, and the load and save of a main
// window's user settings in a fresh directory, including a write-protected user file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "prefkit/inimerge.h"
#include "prefkit/prefkit.h"
#include "utilbox/prof.h"

namespace {

class MergeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Reset();
        dir_ = os::MakeTempDirectory("prefkit-merge");
        os::SetCurrentDirectory(dir_);
        unsetenv("HL_PATH");
    }
    void TearDown() override {
        os::SetCurrentDirectory("/");
        std::filesystem::remove_all(dir_);
    }
    std::string Path(const std::string& name) { return os::JoinPath(dir_, name); }
    void Write(const std::string& name, const std::string& text) { ASSERT_TRUE(os::WriteWholeFile(Path(name), text)); }
    std::string Read(const std::string& name) {
        std::string text;
        os::ReadWholeFile(Path(name), text);
        return text;
    }
    std::string dir_;
};

TEST_F(MergeFiles, SplitKeepsOnlyDifferingValuesAndTheUserFilesOwnLines) {
    Write("base.ini", "[DESKTOP]\nType=DESKTOP\nPrinter=lp0\nColour=blue\n\n[APPA]\nType=APP\nName=A\n");
    // Colour is back at the base value but the old user file held it: it stays. Width was
    // removed in the editor; Mode was set back to the base's value.
    Write("user.ini", "; mine\n[DESKTOP]\n# keep me\nColour = blue\nWidth=3\nodd line\nPrinter=lp7\n\n[APPA]\nName=B\n");
    Write("merged.ini",
          "; banner\n[DESKTOP]\nType = DESKTOP\nPrinter = lp9\nColour = blue\n  indented = 1\n\n"
          "[APPA]\nType = APP\nName = A\n\n[APPB]\nType = APP\n");
    ASSERT_EQ(UnMergeINIfiles(Path("base.ini").c_str(), Path("merged.ini").c_str(), Path("user.ini").c_str(),
                              Path("out.ini").c_str()),
              0);
    EXPECT_EQ(Read("out.ini"),
              "; mine\n[DESKTOP]\n# keep me\nColour = blue\nodd line\nPrinter=lp9\n  indented = 1\n\n"
              "[APPB]\nType = APP\n\n");

    ASSERT_EQ(SETUP_UnMergeFromBase(Path("base.ini").c_str(), Path("merged.ini").c_str(), Path("out2.ini").c_str()), 0);
    EXPECT_EQ(Read("out2.ini"), "[DESKTOP]\nPrinter = lp9\n  indented = 1\n\n[APPB]\nType = APP\n\n");
}

// Merge, edit nothing, split: the user file comes back byte for byte, whatever the base's form.
TEST_F(MergeFiles, MergeThenSplitGivesTheUserFileBack) {
    const std::string longValue(100000, 'x');
    std::string manyBase = "[DESKTOP]\nType=DESKTOP\n", manyUser = "[DESKTOP]\n";
    for (int i = 0; i < 40; ++i) {
        manyBase += "v" + std::to_string(i) + "=0\n";
        manyUser += "v" + std::to_string(i) + " = " + std::to_string(i + 1) + "\n";
    }
    struct Case {
        const char* name;
        std::string base, user;
    } cases[] = {
        {"base written name=value", "[DESKTOP]\nType=DESKTOP\nPrinter=lp0\nTimeout=30\n\n[FIN]\nName=Financials\n",
         "[DESKTOP]\nPrinter=lp7\n"},
        {"byte-order mark on the base", "\xEF\xBB\xBF[DESKTOP]\nType = DESKTOP\nPrinter = lp0\n", "[DESKTOP]\nPrinter = lp7\n"},
        {"comments, unknown lines, order and a long value",
         "; site\n[DESKTOP]\nType = DESKTOP\nA = 1\nB = 2\n",
         "\xEF\xBB\xBF; user\n[DESKTOP]\n# why\nB = 3\nPrinter Name = HP 4\nNoEquals\nA = 9\n\n[" +
             std::string(64, 'L') + "1]\nv = " + longValue + "\n[" + std::string(64, 'L') + "2]\nv = 2\n"},
        {"a section of many variables, its header repeated with a name again", manyBase,
         manyUser + "\n[APP]\nx = 1\n[DESKTOP]\nv3 = again\n"},
    };
    for (const Case& c : cases) {
        pk::IniDoc base, user, merged;
        pk::ParseIniDoc(c.base, base);
        pk::ParseIniDoc(c.user, user);
        std::string text = pk::MergeIni(base, user);
        // The editor's record of the merged text, saved without a change.
        IR* ir = IR_ReadINIText(text.data(), text.size(), "m.ini");
        pk::ParseIniDoc(IR_FormatINI(ir, IR_WORKING, 1), merged);
        IR_Free(ir);
        EXPECT_EQ(pk::SplitIni(base, merged, user), c.user) << c.name;
    }
}

// The split decides alike for a section of a few lines and one of many (whose variables are
// looked up through a hash table rather than line by line).
TEST_F(MergeFiles, SplitOfSmallAndLargeSectionsAgrees) {
    for (int variables : {8, 40}) {
        std::string base = "[S]\nType=APP\n", edited = base, loaded = base;
        for (int i = 0; i < variables; ++i) {
            std::string v = "v" + std::to_string(i);
            // An administrator changed v5 in the base file during the session.
            base += v + (i == 5 ? "=9\n" : "=0\n");
            // v1 kept, v2 set back to the base value, v3 removed, v4 changed, v5 untouched.
            if (i != 3) edited += v + (i == 1 ? " = 1\n" : i == 4 ? " = 4\n" : " = 0\n");
            loaded += v + (i == 1 ? " = 1\n" : i == 2 ? " = 2\n" : i == 3 ? " = 3\n" : " = 0\n");
        }
        // A name only the section's second entry holds.
        edited += "[S]\nw = 7\n";
        loaded += "[S]\nw = 7\n";
        pk::IniDoc baseDoc, editedDoc, userDoc, loadedDoc;
        pk::ParseIniDoc(base, baseDoc);
        pk::ParseIniDoc(edited, editedDoc);
        pk::ParseIniDoc("[S]\nv1 = 1\nv2 = 2\nv3 = 3\n[S]\nv1 = again\nw = 7\n", userDoc);
        pk::ParseIniDoc(loaded, loadedDoc);
        EXPECT_EQ(pk::SplitIni(baseDoc, editedDoc, userDoc, &loadedDoc),
                  "[S]\nv1 = 1\nv4 = 4\n[S]\nv1 = again\nw = 7\n")
            << variables << " variables";
    }
}

TEST_F(MergeFiles, MissingFilesAreReportedAndNothingIsWritten) {
    Write("base.ini", "[DESKTOP]\nType = DESKTOP\n");
    struct Case {
        const char* base;
        const char* merged;
        const char* user;
        const char* text;
    } cases[] = {
        {"none.ini", "base.ini", "base.ini", "Could not open HL.INI during Save in UnMerge"},
        {"base.ini", "none.ini", "base.ini", "Could not open Temporary File during Save in UnMerge"},
        {"base.ini", "base.ini", "none.ini", "Could not open USER.INI during Save in UnMerge"},
    };
    for (const Case& c : cases) {
        kit::ClearJournal();
        kit::AnswerNextAlert(4);
        EXPECT_NE(UnMergeINIfiles(Path(c.base).c_str(), Path(c.merged).c_str(), Path(c.user).c_str(),
                                  Path("out.ini").c_str()),
                  0);
        ASSERT_FALSE(kit::Journal().empty());
        EXPECT_NE(kit::Journal().back().find(c.text), std::string::npos) << kit::Journal().back();
        EXPECT_FALSE(os::FileExists(Path("out.ini")));
    }
}

// A main window stand-in: it keeps the record 10004 brings.
IR* g_received = nullptr;
int KeepRecord(void* window, int event) {
    if (event == PK_EV_REBUILD) {
        IR_Free(g_received);
        g_received = static_cast<IR*>(RES_GetNfyData(window));
        return 1;
    }
    return RES_DefNfy(window, event);
}

class UserSettings : public MergeFiles {
protected:
    void SetUp() override {
        MergeFiles::SetUp();
        ProfCreateProfile(&data_.profile);
        ProfSetUserId(data_.profile, "abc");
        window_ = WIN_Create("main");
        RES_SetClient(window_, &data_);
        RES_SetNfy(window_, KeepRecord);
    }
    void TearDown() override {
        RES_SetClient(window_, nullptr);
        WIN_Close(window_);
        IR_Free(g_received);
        g_received = nullptr;
        ProfDestroyProfile(&data_.profile);
        MergeFiles::TearDown();
    }
    WindowClientData data_{};
    void* window_ = nullptr;
};

TEST_F(UserSettings, FirstStartCreatesBlankFilesThenSavesOnlyDifferences) {
    kit::AnswerNextAlert(4);   // "Could Not Locate Default Settings File."
    ASSERT_EQ(SETUP_InitINIData("hl.ini", window_), 1);
    EXPECT_EQ(Read("hl.ini"), "[DESKTOP]\nType = DESKTOP\n");
    EXPECT_EQ(Read("abc.INI"), "[DESKTOP]\nType = DESKTOP\n");
    ASSERT_TRUE(g_received);
    EXPECT_STREQ(g_received->fileName, Path("abc$$.INI").c_str());
    EXPECT_STREQ(data_.filePath, Path("hl.ini").c_str());
    EXPECT_STREQ(ProfGetProfileFile(data_.profile), Path("abc.PRO").c_str());

    // The editor saves the merged file with one change; the split keeps it and the line the blank
    // user file held itself.
    Write("abc$$.INI", "[DESKTOP]\nType = DESKTOP\nPrinter = lp9\n");
    ASSERT_EQ(SETUP_SaveINIData("hl.ini", window_), 1);
    EXPECT_EQ(Read("abc.INI"), "[DESKTOP]\nType = DESKTOP\nPrinter = lp9\n");
    EXPECT_FALSE(os::FileExists(Path("abc##.INI")));

    // Next load (through the profile's file now) merges the edit back in.
    ASSERT_EQ(SETUP_InitINIData("hl.ini", window_), 1);
    EXPECT_NE(Read("abc$$.INI").find("Printer = lp9"), std::string::npos);
}

TEST_F(UserSettings, WriteProtectedUserFile) {
    Write("hl.ini", "[DESKTOP]\nType = DESKTOP\n");
    Write("abc.INI", "[DESKTOP]\nColour = red\n");
    ProfSetProfileFile(data_.profile, Path("abc.PRO").c_str());
    chmod(Path("abc.INI").c_str(), 0444);

    kit::AnswerNextAlert(1);   // No: do not load
    EXPECT_EQ(SETUP_InitINIData("hl.ini", window_), 2);
    EXPECT_FALSE(g_received);
    kit::AnswerNextAlert(2);   // Yes: load without saving
    ASSERT_EQ(SETUP_InitINIData("hl.ini", window_), 1);

    Write("abc$$.INI", "[DESKTOP]\nType = DESKTOP\nPrinter = lp9\n");
    kit::AnswerNextAlert(1);   // No: nothing written
    EXPECT_EQ(SETUP_SaveINIData("hl.ini", window_), 0);
    EXPECT_EQ(Read("abc.INI"), "[DESKTOP]\nColour = red\n");
    kit::AnswerNextAlert(2);   // Yes: the protection goes and the save goes on
    EXPECT_EQ(SETUP_SaveINIData("hl.ini", window_), 1);
    EXPECT_EQ(Read("abc.INI"), "[DESKTOP]\nPrinter = lp9\n");
}

TEST_F(UserSettings, DefaultSettingsCommandCreatesTheBaseFile) {
    kit::AnswerNextAlert(1);   // do not save the current profile
    IMBAR_Command(window_, 18);
    EXPECT_EQ(Read("HL.INI"), "[DESKTOP]\nType = DESKTOP\n");
    ASSERT_TRUE(g_received);
    EXPECT_STREQ(g_received->fileName, Path("HL.INI").c_str());
    EXPECT_STREQ(ProfGetUserId(data_.profile), "HL");
    EXPECT_STREQ(ProfGetProfileFile(data_.profile), Path("HL.PRO").c_str());
    IR_Free(data_.profileIR);
    data_.profileIR = nullptr;
}

TEST_F(UserSettings, SaveUserProfileAsRefusesLongNamesAndOtherExtensions) {
    data_.profileIR = IR_ProfileInit(data_.profile);
    kit::SetScript("file " + Path("ABCDEFGHI.pro") + "\nanswer ok\nfile " + Path("abc.txt") +
                   "\nanswer ok\nfile cancel\nanswer ok\n");
    IMBAR_Command(window_, 32);
    int refusals = 0;
    for (const std::string& line : kit::Journal())
        if (line.find("Profile name cannot exceed 8 characters") != std::string::npos) ++refusals;
    EXPECT_EQ(refusals, 2);
    EXPECT_TRUE(kit::ScriptExhausted());
    EXPECT_FALSE(os::FileExists(Path("abc.pro")));
    IR_Free(data_.profileIR);
    data_.profileIR = nullptr;
}

}  // namespace
