// The program formsmith run as a process through the interaction script: a setting saved in one
// run is shown in the next; a detail file with two screens becomes maps, ASD definitions and
// resource scripts that panelcc compiles and the kit opens; the build window's close copies the
// definitions and removes the working directory; a missing resource library is reported; the
// build window's log view, drawn, shows the build's log line under line.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "tests/support/other_user.h"

namespace {

const std::string kBin = std::string(HL_BINARY_DIR) + "/bin/";
const std::string kSource = std::string(HL_TEST_DATA) + "/../../";

std::string Read(const std::string& name) {
    std::string text;
    os::ReadWholeFile(name, text);
    return text;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        home_ = cwd;
        dir_ = os::MakeTempDirectory("fsprog-");
        ASSERT_FALSE(dir_.empty());
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(home_.c_str()), 0);
        std::system(("rm -rf '" + dir_ + "'").c_str());
        kit::Reset();
    }
    void Compile(const std::string& script, const std::string& library) {
        ASSERT_EQ(os::StartProcess({kBin + "panelcc", script, "-o", library}, true), 0) << script;
    }
    // Runs formsmith with the script (as the given user and group, when given); the journal of the run.
    std::string Run(const std::string& script, unsigned uid = 0, unsigned gid = 0) {
        static int n = 0;
        std::string name = "script" + std::to_string(++n) + ".txt", journal = "journal" + std::to_string(n) + ".txt";
        EXPECT_TRUE(os::WriteWholeFile(name, script));
        setenv("HL_KIT_SCRIPT", name.c_str(), 1);
        setenv("HL_KIT_JOURNAL", journal.c_str(), 1);
        std::vector<std::string> argv = {kBin + "formsmith"};
        EXPECT_EQ(os::StartProcess(uid ? other_user::As(uid, gid, argv) : argv, true), 0);
        unsetenv("HL_KIT_SCRIPT");
        unsetenv("HL_KIT_JOURNAL");
        return Read(journal);
    }
    // The detail file and the settings; the application's fonts and texts and the template are
    // the installation's.
    void PrepareBuild() {
        ASSERT_TRUE(os::WriteWholeFile("two.dtl", Read(std::string(HL_TEST_DATA) + "/two.dtl")));
        ASSERT_TRUE(os::WriteWholeFile("formsmith.ini", "[RC]\nSubSystems = APPLFONT;;RCBDATA\n"));
        ASSERT_TRUE(os::MakeDirectories("out"));
        ASSERT_TRUE(os::MakeDirectories("kept"));
    }
    std::string BuildScript() const {
        return "press FSMAIN.UTIL_Files.UTIL_Select\nfile " + dir_ + "/two.dtl\nfile cancel\n"
               "press FSMAIN.UTIL_Files.UTIL_Build\n"
               "press FSRC.FORMSMITH_RC\n"
               "type FSRC.RC_Panel.RC_Dest \"out\"\n"
               "pick FSRC.RC_Panel.RC_UsePosition 1\n"
               "press FSRC.UTIL_SelectAll\n"
               "press FSRC.RC_Panel.RC_Build\n"
               "dump FSRC\ndraw FSRC.FORMSMITH_LBox\n";
    }
    std::string home_, dir_;
};

TEST_F(Program, RememberedSettingSurvivesARestart) {
    std::string first = Run("press FSMAIN.UTIL_Files.UTIL_Settings\n"
                            "type Settings.RC_SettingsPanel.RC_Library \"ACCTLIB\"\n"
                            "press Settings.FORMSMITH_Save\n"
                            "choose FSMAIN 102\n");
    EXPECT_TRUE(Has(Read("formsmith.ini"), "[RC]")) << Read("formsmith.ini");
    // A first run without the settings file reads nothing and logs nothing about it.
    EXPECT_FALSE(Has(Read("ERROR.LOG"), "ParseGetVarValue")) << Read("ERROR.LOG");
    std::string second = Run("press FSMAIN.UTIL_Files.UTIL_Settings\ndump Settings\nclose Settings\n"
                             "press FSMAIN.UTIL_Files.UTIL_Settings\n"
                             "type Settings.RC_SettingsPanel.RC_Library \"OTHER\"\nclose Settings\n"
                             "type FSMAIN.UTIL_Files.UTIL_File \"nothing*.DTL\"\n"
                             "press FSMAIN.UTIL_Files.UTIL_Build\n"
                             "choose FSMAIN 102\n");
    EXPECT_TRUE(Has(second, "alert info \"No files matching nothing*.DTL were found\"")) << second;
    EXPECT_FALSE(Has(second, "open Status"));
    EXPECT_TRUE(Has(second, "Settings.RC_SettingsPanel.RC_Library TextEdit \"ACCTLIB\"")) << second;
    // Closing without Save keeps the file; the main window's own widgets are never stored.
    EXPECT_TRUE(Has(Read("formsmith.ini"), "Library = ACCTLIB")) << Read("formsmith.ini");
    EXPECT_FALSE(Has(Read("formsmith.ini"), "[UTIL]"));
    // Settings not stored yet, and sections made on the way, are no warnings in the error log.
    for (const char* noise : {"ParseFindSection", "ParseGetVarValue", "ParseSetVarValue", "UTILBOXmsg"})
        EXPECT_FALSE(Has(Read("ERROR.LOG"), noise)) << Read("ERROR.LOG");
}

// A setting saved into a section that an existing settings file lacks makes the section, and
// that is no warning in the error log either.
TEST_F(Program, ASettingInANewSectionOfAnExistingFileLogsNothing) {
    ASSERT_TRUE(os::WriteWholeFile("formsmith.ini", "[RC]\nSubSystems = APPLFONT;RCBDATA\n"));
    Run("press FSMAIN.UTIL_Files.UTIL_Settings\ntype Settings.RC_SettingsPanel.ASD_FileSpec \"vi\"\n"
        "press Settings.FORMSMITH_Save\nchoose FSMAIN 102\n");
    EXPECT_TRUE(Has(Read("formsmith.ini"), "[ASD]\nFileSpec = vi")) << Read("formsmith.ini");
    for (const char* noise : {"ParseFindSection", "UTILBOXmsg"}) EXPECT_FALSE(Has(Read("ERROR.LOG"), noise)) << Read("ERROR.LOG");
}

// Values whose outer blanks or enclosing quotes belong to them come back whole in the next run;
// a plain value is written as it always was, so other readers of the file see no change.
TEST_F(Program, SettingsKeepTheirOuterBlanksAndQuotes) {
    struct Case { const char* field; const char* typed; const char* dumped; };
    const Case cases[] = {
        {"RC_Library", "  ACCT LIB  ", "\"  ACCT LIB  \""},
        {"RC_Template", "\\\"RC200.TXT\\\"", "\"\\\"RC200.TXT\\\"\""},
        {"ASD_FileSpec", "   ", "\"   \""},
        {"RC_SubSystems", "APPLFONT;RCBDATA", "\"APPLFONT;RCBDATA\""},
    };
    std::string first = "press FSMAIN.UTIL_Files.UTIL_Settings\n";
    for (const Case& c : cases) first += std::string("type Settings.RC_SettingsPanel.") + c.field + " \"" + c.typed + "\"\n";
    Run(first + "press Settings.FORMSMITH_Save\nchoose FSMAIN 102\n");
    EXPECT_TRUE(Has(Read("formsmith.ini"), "SubSystems = APPLFONT;RCBDATA\n")) << Read("formsmith.ini");

    std::string second = Run("press FSMAIN.UTIL_Files.UTIL_Settings\ndump Settings\nclose Settings\nchoose FSMAIN 102\n");
    for (const Case& c : cases)
        EXPECT_TRUE(Has(second, std::string("Settings.RC_SettingsPanel.") + c.field + " TextEdit " + c.dumped)) << c.field << second;
}

// A value as long as one line of the settings file holds is saved and reads back whole; one
// character more is refused before anything is written: the person is told which setting, the
// window keeps the edit, and the next run reads back every setting as it was.
// A value replaced by a shorter one leaves nothing behind: after rounds of a long template and an
// empty one the settings file is as long as its lines.
TEST_F(Program, ShorterSettingsLeaveNoBlanksBehind) {
    ASSERT_TRUE(os::WriteWholeFile("formsmith.ini", "[RC]\nLibrary = ACCTLIB\n"));
    const std::string longer(100, 'T');
    std::string script;
    for (int round = 0; round < 4; ++round)
        for (const std::string& value : {longer, std::string()})
            script += "press FSMAIN.UTIL_Files.UTIL_Settings\ntype Settings.RC_SettingsPanel.RC_Template \"" + value +
                      "\"\npress Settings.FORMSMITH_Save\nclose Settings\n";
    Run(script + "choose FSMAIN 102\n");
    std::string ini = Read("formsmith.ini");
    EXPECT_EQ(ini.find("  "), std::string::npos) << ini;
    EXPECT_LT(ini.size(), 200u) << ini;
}

TEST_F(Program, AValueTooLongForTheSettingsLineIsRefusedAndTheFileKept) {
    const std::string before = "[RC]\nLibrary = ACCTLIB\nTemplate = RC200.TXT\n";
    ASSERT_TRUE(os::WriteWholeFile("formsmith.ini", before));
    // "Library = " and the line end leave 243 characters of the reader's 254 for the value.
    const std::string fits(243, 'L'), tooLong(244, 'L');

    std::string refused = Run("press FSMAIN.UTIL_Files.UTIL_Settings\n"
                              "type Settings.RC_SettingsPanel.RC_Template \"RC300.TXT\"\n"
                              "type Settings.RC_SettingsPanel.RC_Library \"" + tooLong + "\"\n"
                              "press Settings.FORMSMITH_Save\ndump Settings\nclose Settings\nchoose FSMAIN 102\n");
    EXPECT_TRUE(Has(refused, "alert info \"The setting Library in [RC] is too long")) << refused;
    EXPECT_TRUE(Has(refused, "Settings.RC_SettingsPanel.RC_Library TextEdit \"" + tooLong + "\"")) << refused;
    EXPECT_EQ(Read("formsmith.ini"), before);
    std::string second = Run("press FSMAIN.UTIL_Files.UTIL_Settings\ndump Settings\nclose Settings\nchoose FSMAIN 102\n");
    EXPECT_TRUE(Has(second, "Settings.RC_SettingsPanel.RC_Library TextEdit \"ACCTLIB\"")) << second;
    EXPECT_TRUE(Has(second, "Settings.RC_SettingsPanel.RC_Template TextEdit \"RC200.TXT\"")) << second;

    Run("press FSMAIN.UTIL_Files.UTIL_Settings\ntype Settings.RC_SettingsPanel.RC_Library \"" + fits + "\"\n"
        "press Settings.FORMSMITH_Save\nchoose FSMAIN 102\n");
    std::string third = Run("press FSMAIN.UTIL_Files.UTIL_Settings\ndump Settings\nclose Settings\nchoose FSMAIN 102\n");
    EXPECT_TRUE(Has(third, "Settings.RC_SettingsPanel.RC_Library TextEdit \"" + fits + "\"")) << third;
    EXPECT_TRUE(Has(third, "Settings.RC_SettingsPanel.RC_Template TextEdit \"RC200.TXT\"")) << third;
}

// A settings file shared by a group (another member owns it) and one with a second name (a
// hard-link backup) are saved by a member of the group: the values go in, and the owner, group,
// mode and the other name stay.
TEST_F(Program, ASharedOrHardLinkedSettingsFileIsSavedKeepingOwnerAndNames) {
    if (std::string why = other_user::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(other_user::OpenToAll(dir_));
    struct Case {
        const char* name;
        bool hardLinked;
    } cases[] = {{"group-shared", false}, {"hard-linked", true}};
    for (const Case& c : cases) {
        const std::string before = "[RC]\nLibrary = ACCTLIB\nTemplate = RC200.TXT\n";
        os::RemoveFile("formsmith.ini");
        os::RemoveFile("backup.ini");
        ASSERT_TRUE(os::WriteWholeFile("formsmith.ini", before));
        ASSERT_EQ(::chown("formsmith.ini", c.hardLinked ? 1002 : 1001, 1500), 0);
        ASSERT_EQ(::chmod("formsmith.ini", 0664), 0);
        if (c.hardLinked) ASSERT_EQ(::link("formsmith.ini", "backup.ini"), 0);
        struct stat was {};
        ASSERT_EQ(::stat("formsmith.ini", &was), 0);
        std::string journal = Run("press FSMAIN.UTIL_Files.UTIL_Settings\n"
                                  "type Settings.RC_SettingsPanel.RC_Library \"SHARED\"\n"
                                  "press Settings.FORMSMITH_Save\nclose Settings\nchoose FSMAIN 102\n", 1002, 1500);
        std::string saved = Read("formsmith.ini");
        EXPECT_TRUE(Has(saved, "Library = SHARED")) << c.name << "\n" << saved << "\n" << journal;
        EXPECT_TRUE(Has(saved, "Template = RC200.TXT")) << c.name << "\n" << saved;
        struct stat now {};
        ASSERT_EQ(::stat("formsmith.ini", &now), 0);
        EXPECT_EQ(now.st_uid, was.st_uid) << c.name;
        EXPECT_EQ(now.st_gid, was.st_gid) << c.name;
        EXPECT_EQ(now.st_mode, was.st_mode) << c.name;
        EXPECT_EQ(now.st_ino, was.st_ino) << c.name;
        if (c.hardLinked) EXPECT_EQ(Read("backup.ini"), saved) << c.name;
        EXPECT_FALSE(os::FileExists(".formsmith.ini.safe")) << c.name;
        EXPECT_FALSE(Has(Read("ERROR.LOG"), "rewriting the file failed")) << c.name << "\n" << Read("ERROR.LOG");
    }
}

TEST_F(Program, DetailFileBecomesMapsDefinitionsAndScriptsTheKitOpens) {
    PrepareBuild();
    std::string journal = Run(BuildScript());
    EXPECT_TRUE(Has(journal, "open Status \"Processing...   0 % Complete\"")) << journal;
    // One detail file of two screens: two steps per file, rescaled to two maps after the detail
    // stage (1 of 2 done becomes 2 of 4); the display counts the steps finished before each one.
    EXPECT_TRUE(Has(journal, "close Status \"Processing...   75 % Complete\"")) << journal;
    EXPECT_TRUE(Has(journal, "FSRC.FORMSMITH_LBox ListBox 2x1 cur=2,1 [ORDERS  (built)] [CUSTS  (built)]")) << journal;
    EXPECT_TRUE(Has(journal, "draw FSRC.FORMSMITH_LBox row 1: frame(0,0,")) << journal;
    EXPECT_TRUE(Has(journal, "\"ORDERS  (built)\"")) << journal;   // drawn as the list says it
    EXPECT_TRUE(Has(journal, "FORMBAKEWIN(0):FORMBAKE\\nVersion 2.00.")) << journal;
    EXPECT_TRUE(Has(journal, "FORMBAKE complete on ORDERS. 0 Errors. 0 Warnings.")) << journal;

    // The maps and definitions of the working directory, byte for byte.
    const std::string work = "$UTLTMP$/";
    for (const char* name : {"ORDERS.map", "CUSTS.map", "ORDERS.ASD", "CUSTS.ASD"})
        EXPECT_EQ(Read(work + name), Read(std::string(HL_TEST_DATA) + "/" + name)) << name;
    EXPECT_TRUE(Has(Read("FORMSMITHERR.LOG"), "DTL2MAP done.\nRecords processed:      2\n"));
    std::string log = Read("ERROR.LOG");
    EXPECT_TRUE(Has(log, " FORMBAKEWIN(0):Begin Messages.")) << log;

    // The scripts compile and the kit opens their windows.
    Compile("out/ORDERS.RC", "ORDERS.dat");
    Compile("out/CUSTS.RC", "CUSTS.dat");
    ASSERT_EQ(RES_LoadFile("ORDERS.dat"), 1);
    ASSERT_EQ(RES_LoadFile("CUSTS.dat"), 1);
    void* orders = WIN_Load("ORDERS", "ORDERS");
    ASSERT_NE(orders, nullptr) << kit::DiagnosticText();
    WIN_Init(orders);
    EXPECT_NE(PANEL_FindObject(orders, "CUST_NAME"), nullptr);
    EXPECT_NE(PANEL_FindObject(orders, "Lines"), nullptr);
    void* custs = WIN_Load("CUSTS", "CUSTS");
    ASSERT_NE(custs, nullptr) << kit::DiagnosticText();
    WIN_Init(custs);
    EXPECT_NE(PANEL_FindObject(custs, "CITY"), nullptr);
}

TEST_F(Program, CloseWithSaveCopiesTheDefinitionsAndRemovesTheWorkingDirectory) {
    PrepareBuild();
    // A stand-in editor that records its arguments.
    ASSERT_TRUE(os::WriteWholeFile("ed.sh", "#!/bin/sh\nprintf '%s:%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/edited.txt\"\n"));
    ASSERT_EQ(chmod("ed.sh", 0755), 0);
    std::string journal = Run(BuildScript() + "press FSRC.RC_Panel.RC_Build\n"
                              "press FSRC.FORMSMITH_ASD\n"
                              "type FSRC.ASD_Panel.ASD_FileSpec \"" + dir_ + "/ed.sh\"\n"
                              "click FSRC.FORMSMITH_LBox 1 1\n"
                              "press FSRC.ASD_Panel.ASD_Edit\n"
                              "dump FSRC\n"
                              "type FSRC.ASD_Panel.ASD_Dest \"" + dir_ + "/kept\"\n"
                              "press FSRC.ASD_Panel.ASD_Save\n"
                              "press FSRC.UTIL_Close\n"
                              "choose FSMAIN 102\n");
    EXPECT_TRUE(Has(journal, "close FSRC")) << journal;
    // The list says which definitions were built and which edited since.
    EXPECT_TRUE(Has(journal, "[ORDERS  (edited)] [CUSTS  (built)]")) << journal;
    // The second build had nothing selected (a build unselects what it built): a new log says so.
    std::string log = Read("ERROR.LOG");
    EXPECT_TRUE(Has(log, " FORMBAKEWIN(0):Begin Messages.")) << log;
    EXPECT_TRUE(Has(log, " FORMBAKEWIN(0):FORMBAKE Failed: No File(s) Selected for Conversion.")) << log;
    EXPECT_FALSE(Has(log, "Parse Tree Built")) << log;
    for (int i = 0; i < 100 && Read("edited.txt").empty(); ++i) usleep(50000);
    EXPECT_EQ(Read("edited.txt"), "1:" + dir_ + "/$UTLTMP$/ORDERS.ASD");
    EXPECT_EQ(Read("kept/ORDERS.ASD"), Read(std::string(HL_TEST_DATA) + "/ORDERS.ASD"));
    EXPECT_EQ(Read("kept/CUSTS.ASD"), Read(std::string(HL_TEST_DATA) + "/CUSTS.ASD"));
    EXPECT_FALSE(os::FileExists("$UTLTMP$"));
    // The build window's settings were saved (UTIL_Save is on): the next opening shows them.
    std::string ini = Read("formsmith.ini");
    EXPECT_TRUE(Has(ini, "Dest = out")) << ini;
    EXPECT_TRUE(Has(ini, "UsePosition = Y")) << ini;
    EXPECT_TRUE(Has(ini, "Save = Y")) << ini;
}

// A file chosen in another folder does not move the run: the build works in the folder the
// person started in and leaves the chosen file's folder alone, the document window reads the
// run's settings and saves none elsewhere, and a chooser opened after the build window removed
// the folder of the last file chosen starts in the run's folder.
TEST_F(Program, ChoosingAFileElsewhereLeavesTheRunWhereItWas) {
    PrepareBuild();
    ASSERT_TRUE(os::WriteWholeFile("formsmith.ini", "[RC]\nSubSystems = APPLFONT;;RCBDATA\nLibrary = RUNDIR\n"));
    ASSERT_TRUE(os::MakeDirectories("src"));
    ASSERT_EQ(std::rename("two.dtl", "src/two.dtl"), 0);
    // A stand-in editor that records the definition it is given: where the build put its work.
    ASSERT_TRUE(os::WriteWholeFile("ed.sh", "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/edited.txt\"\n"));
    ASSERT_EQ(chmod("ed.sh", 0755), 0);
    std::string journal = Run("press FSMAIN.UTIL_Files.UTIL_Select\nfile " + dir_ + "/src/two.dtl\nfile cancel\n"
                              "press FSMAIN.UTIL_Files.UTIL_Build\ndump FSRC\n"
                              "press FSRC.FORMSMITH_ASD\ntype FSRC.ASD_Panel.ASD_FileSpec \"" + dir_ + "/ed.sh\"\n"
                              "click FSRC.FORMSMITH_LBox 1 1\npress FSRC.ASD_Panel.ASD_Edit\n"
                              "press FSMAIN.UTIL_Files.UTIL_Select1\nfile " + dir_ + "/$UTLTMP$/ORDERS.ASD\n"
                              "press FSRC.UTIL_Close\n"
                              "press FSMAIN.UTIL_Files.UTIL_Select1\nfile two.dtl\n"
                              "choose FSMAIN 103\ndump DrcbWin\npress DrcbWin.DrcbQuit\n"
                              "choose FSMAIN 102\n");
    EXPECT_TRUE(Has(journal, "FSRC.FORMSMITH_LBox ListBox 2x1 cur=3,1 [ORDERS] [CUSTS]")) << journal;
    EXPECT_TRUE(Has(journal, "file \"Select TermPress CPY Files (1 chosen: choose another, or Cancel when done)\" cancelled"))
        << journal;
    for (int i = 0; i < 100 && Read("edited.txt").empty(); ++i) usleep(50000);
    EXPECT_EQ(Read("edited.txt"), dir_ + "/$UTLTMP$/ORDERS.ASD");   // built in the run's folder
    EXPECT_EQ(os::ListDirectory("src"), std::vector<std::string>{"two.dtl"});   // no build litter beside it
    // The next chooser took a bare name in the run's folder, not in the removed work folder.
    EXPECT_TRUE(Has(journal, "file \"Select Action Line File\" -> \"" + dir_ + "/two.dtl\"")) << journal;
    EXPECT_TRUE(Has(journal, "DrcbWin.DocRc.RC_Library TextEdit \"RUNDIR\"")) << journal;   // the run's own settings
    EXPECT_FALSE(os::FileExists("src/formsmith.ini"));
    EXPECT_FALSE(os::FileExists("$UTLTMP$/formsmith.ini"));
    EXPECT_TRUE(Has(Read("formsmith.ini"), "Library = RUNDIR")) << Read("formsmith.ini");
}

TEST_F(Program, MissingLibrariesAreReported) {
    // The application's subsystem is missing: the window does not open.
    ASSERT_TRUE(os::WriteWholeFile("two.dtl", Read(std::string(HL_TEST_DATA) + "/two.dtl")));
    ASSERT_TRUE(os::WriteWholeFile("formsmith.ini", "[RC]\nSubSystems = NOSUCH\n"));
    std::string journal = Run("press FSMAIN.UTIL_Files.UTIL_Select\nfile " + dir_ + "/two.dtl\nfile cancel\n"
                              "press FSMAIN.UTIL_Files.UTIL_Build\n");
    EXPECT_TRUE(Has(journal, "alert info \"Unable to load application subsystems\"")) << journal;
    EXPECT_FALSE(Has(journal, "open FSRC"));
    EXPECT_TRUE(Has(Read("ERROR.LOG"), " UTILS(0):Unable to load application subsystems.")) << Read("ERROR.LOG");

    // The program's own resource library is missing from the installation: a new log and the
    // alert, no window.
    ASSERT_TRUE(os::MakeDirectories("emptylib"));
    setenv("HL_LIBDIR", (dir_ + "/emptylib").c_str(), 1);
    journal = Run("");
    unsetenv("HL_LIBDIR");
    EXPECT_TRUE(Has(journal, "alert info \"FORMSMITH cannot continue. Check ERROR.LOG for details.\"")) << journal;
    EXPECT_FALSE(Has(journal, "open FSMAIN"));
    std::string log = Read("ERROR.LOG");
    EXPECT_TRUE(Has(log, " UTILS(0):Utils.Dat could not be loaded.")) << log;
    EXPECT_FALSE(Has(log, "subsystems")) << log;
}

// The converter program is found along PATH; the copybooks sit in the working directory.
class Copybooks : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        path_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
        setenv("PATH", (kBin + ":" + path_).c_str(), 1);
        PrepareBuild();
        for (const char* name : {"orders.cpy", "custs.cpy"})
            ASSERT_TRUE(os::WriteWholeFile(name, Read(std::string(HL_TEST_DATA) + "/" + name)));
        ASSERT_TRUE(os::MakeDirectories("bad"));
        ASSERT_TRUE(os::WriteWholeFile("bad/broken.cpy", Read(std::string(HL_TEST_DATA) + "/broken.cpy")));
    }
    void TearDown() override {
        setenv("PATH", path_.c_str(), 1);
        Program::TearDown();
    }
    std::string BuildFrom(const std::string& pattern) {
        return Run("type FSMAIN.UTIL_Files.UTIL_File \"" + pattern + "\"\n"
                   "press FSMAIN.UTIL_Files.UTIL_Build\n"
                   "dump FSRC\n");
    }
    std::string path_;
};

TEST_F(Copybooks, TwoCopybooksRunThroughTheChainIntoTheBuildWindow) {
    std::string journal = BuildFrom(dir_ + "/*.cpy");
    // Each copybook became a detail file beside it, the last log says so.
    EXPECT_TRUE(Has(Read("orders.dtl"), "CMP ORDHDR\nFLD TITLE")) << Read("orders.dtl");
    EXPECT_TRUE(Has(Read("custs.dtl"), "CMP CUSTMAIN\n")) << Read("custs.dtl");
    EXPECT_TRUE(Has(Read("error.log"), "INKWELL Done\n")) << Read("error.log");
    // The build window opened on the working directory holding the maps and definitions.
    EXPECT_TRUE(Has(journal, "open FSRC")) << journal;
    EXPECT_TRUE(Has(journal, "[ORDHDR]") && Has(journal, "[CUSTMAIN]")) << journal;
    for (const char* name : {"ORDHDR.map", "CUSTMAIN.map", "ORDHDR.ASD", "CUSTMAIN.ASD"})
        EXPECT_TRUE(os::FileExists(std::string("$UTLTMP$/") + name)) << name;
    EXPECT_FALSE(Has(journal, "alert info")) << journal;
}

TEST_F(Copybooks, AFailedConversionShowsTheAlertAndBuildsNothing) {
    std::string journal = BuildFrom(dir_ + "/bad/broken.cpy");
    EXPECT_TRUE(Has(journal, "alert info \"Crt to DTL file conversion failed. Check error.log for details\""))
        << journal;
    EXPECT_TRUE(Has(Read("error.log"), "INKWELL Failed\n")) << Read("error.log");
    EXPECT_FALSE(Has(journal, "open Status"));
    EXPECT_FALSE(Has(journal, "open FSRC"));
    EXPECT_FALSE(os::FileExists("$UTLTMP$"));

    // Without the converter along PATH nothing is started.
    setenv("PATH", path_.c_str(), 1);
    journal = BuildFrom(dir_ + "/*.cpy");
    EXPECT_TRUE(Has(journal, "alert info \"INKWELLW.exe not found in PATH\"")) << journal;
    EXPECT_FALSE(os::FileExists("orders.dtl"));
}

TEST_F(Copybooks, AdvancedCopybookPanelsConvertAndHandOnToTheDetailPanel) {
    ASSERT_TRUE(os::MakeDirectories("dtlout"));
    ASSERT_TRUE(os::MakeDirectories("mapout"));
    std::string journal = Run("choose FSMAIN 101\n"
                              "press Advanced.Target.Dtl\n"
                              "type Advanced.P8.ABLD_CpyFiles \"" + dir_ + "/*.cpy\"\n"
                              "type Advanced.P8.ABLD_DtlDest \"" + dir_ + "/dtlout\"\n"
                              "press Advanced.P8.Run\n"
                              "press Advanced.Target.Map\n"
                              "type Advanced.P7.ABLD_CpyFiles \"" + dir_ + "/orders.cpy\"\n"
                              "type Advanced.P7.ABLD_MapDest \"" + dir_ + "/mapout\"\n"
                              "press Advanced.P7.Run\n"
                              "dump Advanced\n");
    // Copybook to detail: the details are in the destination, no alert.
    EXPECT_TRUE(os::FileExists("dtlout/orders.dtl"));
    EXPECT_TRUE(os::FileExists("dtlout/custs.dtl"));
    // Copybook to map: the detail panel got the detail path and ran the chain into the map folder.
    EXPECT_TRUE(Has(journal, "Advanced.P11.ABLD_DtlFiles TextEdit \"" + dir_ + "/orders.dtl\"")) << journal;
    EXPECT_TRUE(os::FileExists("mapout/ORDHDR.map"));
    EXPECT_TRUE(Has(journal, "alert info \"Successfully completed\"")) << journal;
    EXPECT_EQ(journal.find("alert info"), journal.rfind("alert info")) << journal;
}

// The demo's document: header and detail definitions, the parts' template and the document template.
class Documents : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        for (const char* name : {"ABCDDOCH.ASD", "ABCDDOCD.ASD", "DOCRC.TXT", "DOCTMPLT.DRT"})
            ASSERT_TRUE(os::WriteWholeFile(name, Read(kDemo + name)));
        ASSERT_TRUE(os::WriteWholeFile("formsmith.ini", "[RC]\nSubSystems = APPLFONT;;RCBDATA\nTemplate = DOCRC.TXT\n"
                                                        "Library = c:\\libs\\DOCLIB.DAT\n"
                                                        "[RCBDATA]\nDOC_TMPLT = DOCTMPLT.DRT\nNumDoch = 1\n"
                                                        "NumPnlst = 2\nNumDpanl = 0\n"));
    }
    const std::string kDemo = kSource + "../../demo/formsmith/";
};

TEST_F(Documents, HeaderAndDetailBecomeTheDocumentScript) {
    std::string journal = Run("choose FSMAIN 103\n"
                              "type DrcbWin.DocSource.RCBDATA_Doc_SrcName \"abcd\"\n"
                              "press DrcbWin.DrcbBuild\n"
                              "dump DrcbWin\n");
    EXPECT_TRUE(Has(journal, "DOCFORMBAKE SUCCESS:  [ abcd ] document has been built...")) << journal;
    EXPECT_EQ(Read("ABCD.RC"), Read(std::string(HL_TEST_DATA) + "/ABCD.RC"));
    // The generated parts and the assembly's intermediate files are gone.
    for (const char* name : {"ABCDDOCH.RC", "ABCDDOCD.RC", "H_TEMP.RC", "D_TEMP.RC", "DUMP.RC", "TEMPLATE.RC"})
        EXPECT_FALSE(os::FileExists(name)) << name;
    // The document compiles.
    Compile("ABCD.RC", "ABCD.dat");
    // A code is not cut to four characters.
    journal = Run("choose FSMAIN 103\n"
                  "type DrcbWin.DocSource.RCBDATA_Doc_SrcName \"abcdef\"\n"
                  "dump DrcbWin\n");
    EXPECT_TRUE(Has(journal, "RCBDATA_Doc_SrcName TextEdit \"abcdef\"")) << journal;
}

// With the installation's files alone (no template of the run's own, none named in the settings)
// a document builds; parts built with a table template fail with the reason on the message line,
// not only in the log.
TEST_F(Documents, TheInstallationsTemplatesBuildADocumentAndAFailureSaysWhy) {
    for (const char* name : {"DOCRC.TXT", "DOCTMPLT.DRT"}) ASSERT_TRUE(os::RemoveFile(name));
    const std::string build = "choose FSMAIN 103\ntype DrcbWin.DocSource.RCBDATA_Doc_SrcName \"abcd\"\n"
                              "press DrcbWin.DrcbBuild\ndump DrcbWin\n";
    ASSERT_TRUE(os::WriteWholeFile("formsmith.ini", "[RC]\nSubSystems = APPLFONT;;RCBDATA\n"
                                                    "[RCBDATA]\nNumDoch = 1\nNumPnlst = 2\nNumDpanl = 0\n"));
    std::string journal = Run(build);
    EXPECT_TRUE(Has(journal, "DOCFORMBAKE SUCCESS:  [ abcd ] document has been built...")) << journal;
    Compile("ABCD.RC", "ABCD.dat");

    ASSERT_TRUE(os::WriteWholeFile("formsmith.ini", "[RC]\nSubSystems = APPLFONT;;RCBDATA\nTemplate = RC200.TXT\n"));
    journal = Run(build);
    EXPECT_TRUE(Has(journal, "DOCFORMBAKE ERROR:  ABCDDOCH.RC does not hold definitions that document assembly reads: "
                             "it was built with a table template, not a parts template such as DOCRC.TXT. FATAL ERROR"))
        << journal;
}

// A document code longer than four characters builds; a code that is a path is refused before any
// file is touched, and the work directory with the chain's definitions stays.
TEST_F(Documents, LongCodesBuildAndPathsAreRefused) {
    for (const char* part : {"DOCH.ASD", "DOCD.ASD"}) {
        std::string text = Read(std::string("ABCD") + part);
        for (size_t at; (at = text.find("ABCD")) != std::string::npos;) text.replace(at, 4, "INVOICE");
        ASSERT_TRUE(os::WriteWholeFile(std::string("INVOICE") + part, text));
    }
    ASSERT_TRUE(os::MakeDirectories("$UTLTMP$"));
    ASSERT_TRUE(os::WriteWholeFile("$UTLTMP$/OTHERDOCH.ASD", "kept"));
    std::string journal = Run("choose FSMAIN 103\n"
                              "type DrcbWin.DocSource.RCBDATA_Doc_SrcName \"../x\"\n"
                              "press DrcbWin.DrcbBuild\n"
                              "dump DrcbWin\n"
                              "type DrcbWin.DocSource.RCBDATA_Doc_SrcName \"invoice\"\n"
                              "press DrcbWin.DrcbBuild\n"
                              "dump DrcbWin\n");
    EXPECT_TRUE(Has(journal, "DrcbMessage TextEdit \"DOCFORMBAKE ERROR:  [ ../x ] is not a document code")) << journal;
    EXPECT_TRUE(Has(journal, "DOCFORMBAKE SUCCESS:  [ invoice ] document has been built...")) << journal;
    EXPECT_TRUE(os::FileExists("INVOICE.RC"));
    EXPECT_EQ(Read("$UTLTMP$/OTHERDOCH.ASD"), "kept");
    EXPECT_FALSE(os::FileExists("xDOCH.ASD"));
}

// A list file of codes builds each document it names.
TEST_F(Documents, ListModeBuildsEveryListedDocument) {
    ASSERT_TRUE(os::WriteWholeFile("docs.lst", "abcd\nzz/../x\n"));
    std::string journal = Run("choose FSMAIN 103\n"
                              "press DrcbWin.RCBDATA_IsEntry.DocList\n"
                              "type DrcbWin.DocSource.RCBDATA_Doc_SrcName \"docs.lst\"\n"
                              "press DrcbWin.DrcbBuild\n"
                              "dump DrcbWin\n");
    // A line that is a path, not a code, is skipped with a word on the screen and in the log.
    EXPECT_TRUE(Has(journal, "DOCFORMBAKE MESSAGE:  Completed List Building... 1 not a code, see ERROR.LOG")) << journal;
    EXPECT_TRUE(Has(Read("ERROR.LOG"), "List line skipped, not a document code:  zz/../x")) << Read("ERROR.LOG");
    EXPECT_EQ(Read("ABCD.RC"), Read(std::string(HL_TEST_DATA) + "/ABCD.RC"));
}

TEST_F(Documents, AMissingDetailIsReportedAndSettingsAreSavedOnQuit) {
    ASSERT_TRUE(os::RemoveFile("ABCDDOCD.ASD"));
    std::string journal = Run("choose FSMAIN 103\n"
                              "type DrcbWin.DocSource.RCBDATA_Doc_SrcName \"ABCD\"\n"
                              "press DrcbWin.DrcbBuild\n"
                              "dump DrcbWin\n"
                              "press DrcbWin.RCBDATA_SaveOnExit\n"
                              "press DrcbWin.DrcbQuit\n");
    EXPECT_TRUE(Has(journal, "FORMBAKE ERROR:  Related DOCD.ASD not found...")) << journal;
    EXPECT_TRUE(Has(journal, "Confirm:  Do you wish to quit Builder?")) << journal;
    EXPECT_FALSE(os::FileExists("ABCD.RC"));
    std::string ini = Read("formsmith.ini");
    EXPECT_TRUE(Has(ini, "Doc_SrcName = ABCD")) << ini;
    EXPECT_TRUE(Has(ini, "IsEntry = Y")) << ini;
    EXPECT_TRUE(Has(ini, "SaveOnExit = Y")) << ini;
}

TEST_F(Program, AdvancedWindowPicksPairsAndAnEmptyDestinationCopiesNothing) {
    PrepareBuild();
    std::string journal = Run("choose FSMAIN 101\n"
                              "press Advanced.Target.Dtl\n"
                              "press Advanced.Start.Map\n"
                              "dump Advanced\n"
                              "press Advanced.Start.Dtl\n"
                              "press Advanced.Target.Map\n"
                              "type Advanced.P11.ABLD_DtlFiles \"" + dir_ + "/two.dtl\"\n"
                              "press Advanced.P11.Run\n"
                              "type Advanced.P11.ABLD_MapDest \"" + dir_ + "/out\"\n"
                              "press Advanced.P11.Run\n"
                              "press Advanced.P11.Close\n");
    // The start "map" moved the target from "detail" to "ASD": the map to ASD panel shows.
    EXPECT_TRUE(Has(journal, "Advanced.Target.Asd RadioButton on")) << journal;
    EXPECT_TRUE(Has(journal, "Advanced.Target.Map RadioButton off \"Map\" disabled")) << journal;
    EXPECT_TRUE(Has(journal, "Advanced.P13 Panel \"\"\n")) << journal;
    EXPECT_TRUE(Has(journal, "Advanced.P12 Panel \"\" hidden")) << journal;
    // Without a destination nothing is copied and the alert says so; with one the maps arrive.
    EXPECT_TRUE(Has(journal, "alert info \"No destination directory given: the results were not copied\""))
        << journal;
    EXPECT_FALSE(os::FileExists("ORDERS.map"));
    EXPECT_TRUE(Read("out/ORDERS.map") == Read(std::string(HL_TEST_DATA) + "/ORDERS.map"));
    EXPECT_TRUE(os::FileExists("out/CUSTS.map"));
    EXPECT_TRUE(os::ListDirectory("$UTLTMP$").empty());
    // Close with the Save boxes on keeps the fields' values.
    std::string ini = Read("formsmith.ini");
    EXPECT_TRUE(Has(ini, "MapDest = " + dir_ + "/out")) << ini;
    EXPECT_TRUE(Has(ini, "DtlFiles = " + dir_ + "/two.dtl")) << ini;
}

// Copybooks of a document's header and detail through the converter and the chain into the
// document window, whose Build makes a document that panelcc compiles and the kit loads.
TEST_F(Copybooks, CopybooksBecomeADocumentTheKitLoads) {
    for (const char* name : {"DOCRC.TXT", "DOCTMPLT.DRT"})
        ASSERT_TRUE(os::WriteWholeFile(name, Read(kSource + "../../demo/formsmith/" + name)));
    for (const char* name : {"xyzdoch.cpy", "xyzdocd.cpy"})
        ASSERT_TRUE(os::WriteWholeFile(name, Read(std::string(HL_TEST_DATA) + "/" + name)));
    // Files of the user's that share the names of the old assembly's scrap files stay.
    ASSERT_TRUE(os::WriteWholeFile("template.rc", "mine"));
    ASSERT_TRUE(os::WriteWholeFile("Dump.rc", "mine too"));
    ASSERT_TRUE(os::WriteWholeFile("formsmith.ini", "[RC]\nSubSystems = APPLFONT;RCBDATA\nTemplate = DOCRC.TXT\n"
                                                    "[RCBDATA]\nDOC_TMPLT = DOCTMPLT.DRT\nNumDoch = 1\nNumPnlst = 1\n"
                                                    "NumDpanl = 0\n"));
    std::string journal = Run("press FSMAIN.UTIL_TabDocPanel.UTIL_DocRBut\n"
                              "type FSMAIN.UTIL_Files.UTIL_File \"xyzdoc?.cpy\"\n"
                              "press FSMAIN.UTIL_Files.UTIL_Build\n"
                              "point DrcbWin.DocSource.RCBDATA_Doc_SrcName\n"
                              "point DrcbWin.DocSource.RCBDATA_NumDoch\n"
                              "point DrcbWin.DrcbBuild\n"
                              "press DrcbWin.DrcbBuild\n"
                              "dump DrcbWin\n");
    EXPECT_TRUE(Has(journal, "RCBDATA_Doc_SrcName TextEdit \"xyz\"")) << journal;
    EXPECT_TRUE(Has(journal, "DOCFORMBAKE SUCCESS:  [ xyz ] document has been built...")) << journal;
    EXPECT_FALSE(Has(journal, "alert")) << journal;
    // Help lines: the window's own, then each object's while the pointer is over it.
    EXPECT_TRUE(Has(journal, "help line DrcbWin \"Select radio button, enter document code or list, and press Build...\""))
        << journal;
    EXPECT_TRUE(Has(journal, "help line DrcbWin \"Enter document code...\"")) << journal;
    EXPECT_TRUE(Has(journal, "help line DrcbWin \"Enter number of header panels required...\"\n"
                             "> point DrcbWin.DrcbBuild\nhelp line DrcbWin \"Enter document .rc file information\"\n"
                             "help line DrcbWin \"Press to build document RC file...\"")) << journal;
    EXPECT_EQ(Read("template.rc"), "mine");
    EXPECT_EQ(Read("Dump.rc"), "mine too");

    Compile("XYZ.RC", "XYZ.dat");
    ASSERT_EQ(RES_LoadFile("XYZ.dat"), 1);
    void* document = WIN_Load("XYZ", "Win1");
    ASSERT_NE(document, nullptr) << kit::DiagnosticText();
    WIN_Init(document);
    void* header = PANEL_FindObject(document, "DOCH_HeaderView0");
    ASSERT_NE(header, nullptr);
    void* order = PANEL_FindObject(header, "ORD_NO");
    ASSERT_NE(order, nullptr);
    EXPECT_STREQ(TED_GetCaption(order), "Ord No");
    EXPECT_NE(PANEL_FindObject(PANEL_FindObject(document, "Repeating_Panel"), "Lines"), nullptr);
}

// A detail file built with the build window's default settings: the generated windows compile,
// and in the kit no control covers another, every field has its label beside it, the layout check
// finds nothing and the list carries the definition's headings.
TEST_F(Program, DefaultBuildGivesWindowsLaidOutLikeTheirDefinitions) {
    PrepareBuild();
    std::string journal = Run("type FSMAIN.UTIL_Files.UTIL_File \"two.dtl\"\n"
                              "press FSMAIN.UTIL_Files.UTIL_Build\n"
                              "press FSRC.FORMSMITH_RC\n"
                              "type FSRC.RC_Panel.RC_Dest \"out\"\n"
                              "press FSRC.UTIL_SelectAll\n"
                              "press FSRC.RC_Panel.RC_Build\n"
                              "dump FSRC\n");
    EXPECT_TRUE(Has(journal, "FSRC.RC_Panel.RC_UsePosition ChoiceBox sel=0")) << journal;
    int fields = 0;
    for (const char* name : {"ORDERS", "CUSTS"}) {
        Compile(std::string("out/") + name + ".RC", std::string(name) + ".dat");
        ASSERT_EQ(RES_LoadFile((std::string(name) + ".dat").c_str()), 1);
        void* window = WIN_Load(name, name);
        ASSERT_NE(window, nullptr) << kit::DiagnosticText();
        WIN_Init(window);
        void* panel = PANEL_FindObject(window, "HDRSPanel");
        ASSERT_NE(panel, nullptr);
        std::vector<std::pair<void*, VOBJ_Rect>> seen;
        for (int i = 0; i < RES_GetChildCount(panel); ++i) {
            void* child = RES_GetChild(panel, i);
            VOBJ_Rect r{};
            VOBJ_GetRect(child, &r);
            for (const auto& [other, o] : seen)
                EXPECT_FALSE(r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom)
                    << name << ": " << RES_GetName(child) << " covers " << RES_GetName(other);
            seen.emplace_back(child, r);
            if (!CLASS_IsSubclass(RES_GetClass(child), TED_Class())) continue;
            ++fields;
            void* label = PANEL_FindObject(panel, (std::string(RES_GetName(child)) + "Label").c_str());
            ASSERT_NE(label, nullptr) << RES_GetName(child);
            VOBJ_Rect l{};
            VOBJ_GetRect(label, &l);
            EXPECT_EQ(l.top, r.top) << RES_GetName(child);
            EXPECT_LE(l.right, r.left) << RES_GetName(child);
        }
        setenv("HL_KIT_PICTURES", "pictures", 1);   // drawn at open, with the layout check's findings
        WIN_Show(window);
        unsetenv("HL_KIT_PICTURES");
        std::string drawn;
        for (const std::string& line : kit::Journal()) {
            EXPECT_NE(line.rfind("layout ", 0), 0u) << line;
            if (line.rfind("picture ", 0) == 0) drawn += line + "\n";
        }
        EXPECT_TRUE(Has(drawn, std::string("picture ") + name + " ")) << drawn;
        void* lines = PANEL_FindObject(panel, "Lines");
        if (std::string(name) != "ORDERS") continue;
        ASSERT_NE(lines, nullptr);
        const char* headings[] = {"Line no", "Item", "Qty"};
        ASSERT_EQ(LBOX_GetNCols(lines), 3);
        for (int c = 0; c < 3; ++c) EXPECT_STREQ(LBOX_GetText(lines, 0, c + 1), headings[c]);
    }
    EXPECT_GE(fields, 4);
}

// A definition edited by hand, as a person adds a radio group and a combo box without rows to
// fields that have rows, is built by the advanced window's ASD to RC road with positioning: in
// the kit the window passes the layout check (no control on another, each label on its field's
// row).
TEST_F(Program, AHandEditedDefinitionBuildsAWindowWithNothingOnAnotherControl) {
    PrepareBuild();
    ASSERT_TRUE(os::WriteWholeFile("MINI.ASD",
                                   "@TABLE=\"MINI\"\n@LABEL=\"Mini\"\n@HEADER\n@LABEL=\"Head\"\n"
                                   "@TEXTEDIT\n@FIELD=\"CODE\"\n@LABEL=\"code\"\n@WIDTH=10\n@YCOORD=1\n"
                                   "@RADIO\n@FIELD=\"ZONE\"\n@LABEL=\"zone\"\n@VALUE=\"A\"\n@LABEL=\"ambient\"\n"
                                   "@VALUE=\"C\"\n@LABEL=\"chilled\"\n@VALUE=\"F\"\n@LABEL=\"frozen\"\n"
                                   "@CBOX\n@FIELD=\"UOM\"\n@LABEL=\"unit of measure\"\n@CITEM=\"E\"\n@LABEL=\"Each\"\n"
                                   "@CITEM=\"P\"\n@LABEL=\"Pallet of twelve\"\n"
                                   "@LINE\n@LABEL=\"Lines\"\n@ROWS=3\n@COLUMN=1\n@FIELD=\"SKU\"\n@HEADING=\"SKU\"\n"
                                   "@LABEL=\"sku\"\n@WIDTH=12\n@JUST=L\n@END\n"));
    std::string journal = Run("choose FSMAIN 101\npress Advanced.Start.Asd\npress Advanced.Target.Rc\n"
                              "type Advanced.P14.ABLD_AsdFiles \"" + dir_ + "/MINI.ASD\"\n"
                              "type Advanced.P14.ABLD_RcDest \"" + dir_ + "/out\"\n"
                              "press Advanced.P14.Run\npress FSRC.FORMSMITH_RC\n"
                              "pick FSRC.RC_Panel.RC_UsePosition 1\npress FSRC.UTIL_SelectAll\n"
                              "press FSRC.RC_Panel.RC_Build\ndump FSRC\n");
    EXPECT_TRUE(Has(journal, "[MINI  (built)]")) << journal;
    Compile("out/MINI.RC", "MINI.dat");
    ASSERT_EQ(RES_LoadFile("MINI.dat"), 1);
    void* window = WIN_Load("MINI", "MINI");
    ASSERT_NE(window, nullptr) << kit::DiagnosticText();
    WIN_Init(window);
    setenv("HL_KIT_PICTURES", "pictures", 1);   // drawn at open, with the layout check's findings
    WIN_Show(window);
    unsetenv("HL_KIT_PICTURES");
    bool drawn = false;
    for (const std::string& line : kit::Journal()) {
        EXPECT_NE(line.rfind("layout ", 0), 0u) << line;
        drawn = drawn || line.rfind("picture MINI ", 0) == 0;
    }
    EXPECT_TRUE(drawn);
}

// Narrow columns under long headings: the built list gives every column room for each line of
// its heading as the kit draws it, and for its data.
TEST_F(Program, NarrowColumnsShowTheirWholeHeadings) {
    PrepareBuild();
    ASSERT_TRUE(os::WriteWholeFile("RCPT.ASD",
                                   "@TABLE=\"RCPT\"\n@LABEL=\"Receipts\"\n@LINE\n@LABEL=\"Lines\"\n@ROWS=4\n"
                                   "@COLUMN=1\n@FIELD=\"SKU\"\n@HEADING=\"SKU\"\n@LABEL=\"sku\"\n@WIDTH=12\n@JUST=L\n"
                                   "@COLUMN=2\n@FIELD=\"QTY\"\n@HEADING=\"Quantity received\"\n@LABEL=\"qty\"\n@WIDTH=3\n@JUST=R\n"
                                   "@COLUMN=3\n@FIELD=\"ZONE\"\n@HEADING=\"Temperature_Zone\"\n@LABEL=\"zone\"\n@WIDTH=1\n@JUST=C\n"
                                   "@END\n"));
    std::string journal = Run("choose FSMAIN 101\npress Advanced.Start.Asd\npress Advanced.Target.Rc\n"
                              "type Advanced.P14.ABLD_AsdFiles \"" + dir_ + "/RCPT.ASD\"\n"
                              "type Advanced.P14.ABLD_RcDest \"" + dir_ + "/out\"\n"
                              "press Advanced.P14.Run\npress FSRC.FORMSMITH_RC\npress FSRC.UTIL_SelectAll\n"
                              "press FSRC.RC_Panel.RC_Build\ndump FSRC\n");
    ASSERT_TRUE(Has(journal, "[RCPT  (built)]")) << journal;
    Compile("out/RCPT.RC", "RCPT.dat");
    ASSERT_EQ(RES_LoadFile("RCPT.dat"), 1);
    void* window = WIN_Load("RCPT", "RCPT");
    ASSERT_NE(window, nullptr) << kit::DiagnosticText();
    void* lines = PANEL_FindObject(window, "Lines");
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(LBOX_GetNCols(lines), 3);
    const int inset = 8;   // the drawn text's margins in its cell
    for (int col = 1; col <= 3; ++col) {
        std::string heading = LBOX_GetText(lines, 0, col);
        for (size_t start = 0; start <= heading.size();) {
            size_t end = std::min(heading.find('\n', start), heading.size());
            std::string line = heading.substr(start, end - start);
            EXPECT_LE(VOBJ_TextWidth(lines, line.c_str()) + inset, LBOX_GetDrawnColWidth(lines, col)) << line;
            start = end + 1;
        }
    }
    EXPECT_STREQ(LBOX_GetText(lines, 0, 3), "Temperature\nZone");
    RES_Destroy(window);
}

// After a copybook Build the log view shows the build (the converter's "error.log" is the
// builder's log too); copying definitions to an empty destination copies nothing and says so.
TEST_F(Copybooks, TheLogViewShowsTheBuildAndAnEmptyDestinationCopiesNothing) {
    std::string journal = Run("type FSMAIN.UTIL_Files.UTIL_File \"orders.cpy\"\n"
                              "press FSMAIN.UTIL_Files.UTIL_Build\n"
                              "press FSRC.FORMSMITH_RC\n"
                              "press FSRC.UTIL_SelectAll\n"
                              "press FSRC.RC_Panel.RC_Build\n"
                              "dump FSRC\n"
                              "press FSRC.FORMSMITH_ASD\n"
                              "type FSRC.ASD_Panel.ASD_Dest \"\"\n"
                              "press FSRC.ASD_Panel.ASD_Save\n"
                              "dump FSRC\n"
                              "press FSRC.UTIL_Close\n");
    EXPECT_TRUE(Has(journal, "FSRC.FORMSMITH_Message MultiTextEdit \"") &&
                Has(journal, "FORMBAKE complete on ORDHDR. 0 Errors. 0 Warnings.")) << journal;
    EXPECT_FALSE(Has(journal, "FSRC.FORMSMITH_Message MultiTextEdit \"\"")) << journal;
    EXPECT_TRUE(Has(journal, "FSRC.ASD_Panel.ASD_Save CheckButton on")) << journal;
    EXPECT_TRUE(Has(journal, "alert info \"No destination directory given: the definitions were not copied; they "
                             "stay in ")) << journal;
    EXPECT_FALSE(os::FileExists("/ORDHDR.ASD"));
    EXPECT_TRUE(os::FileExists("$UTLTMP$/ORDHDR.ASD"));
}

// The rows of a picture's box that hold ink, counted as runs: the lines of text drawn there.
int DrawnLines(const std::string& png, int left, int top, int right, int bottom) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    int lines = -1;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        lines = 0;
        const unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        bool inked = false;
        for (int y = top; y < bottom && y < cairo_image_surface_get_height(s); ++y) {
            bool row = false;
            for (int x = left; x < right && x < cairo_image_surface_get_width(s) && !row; ++x) {
                uint32_t c = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
                row = ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 300;
            }
            lines += row && !inked;
            inked = row;
        }
    }
    cairo_surface_destroy(s);
    return lines;
}

// Whether two pictures differ inside a box.
bool RegionsDiffer(const std::string& a, const std::string& b, int left, int top, int right, int bottom) {
    cairo_surface_t* sa = cairo_image_surface_create_from_png(a.c_str());
    cairo_surface_t* sb = cairo_image_surface_create_from_png(b.c_str());
    bool differ = false;
    if (cairo_surface_status(sa) == CAIRO_STATUS_SUCCESS && cairo_surface_status(sb) == CAIRO_STATUS_SUCCESS) {
        int stride = cairo_image_surface_get_stride(sa);
        const unsigned char* da = cairo_image_surface_get_data(sa);
        const unsigned char* db = cairo_image_surface_get_data(sb);
        for (int y = top; y < bottom && !differ; ++y)
            differ = std::memcmp(da + y * stride + left * 4, db + y * stride + left * 4, static_cast<size_t>(right - left) * 4) != 0;
    }
    cairo_surface_destroy(sa);
    cairo_surface_destroy(sb);
    return differ;
}

// Whether every pixel inside a box is white.
bool RegionIsWhite(const std::string& png, int left, int top, int right, int bottom) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    bool white = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    for (int y = top; white && y < bottom; ++y)
        for (int x = left; white && x < right; ++x)
            white = (*reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) +
                                                        x * 4) & 0xFFFFFF) == 0xFFFFFF;
    cairo_surface_destroy(s);
    return white;
}

// After a Build the log view, drawn as a person sees it, shows the build's log line under line
// from its top, not one line of it.
TEST_F(Program, TheLogViewShowsTheBuildLineUnderLine) {
    PrepareBuild();
    std::string journal = Run(BuildScript() + "snap FSRC " + dir_ + "/fsrc.png\nkey FSRC.FORMSMITH_Message 20 \"\" 16\n"
                              "snap FSRC " + dir_ + "/top.png\n");
    EXPECT_TRUE(Has(journal, "FORMBAKE complete on ORDERS. 0 Errors. 0 Warnings.")) << journal;
    // The view lies at 220, 30 (410 x 180) below the title bar; its frame is left out.
    int top = 24 + 30;
    EXPECT_GE(DrawnLines(dir_ + "/fsrc.png", 224, top + 3, 220 + 410 - 22, top + 180 - 3), 6) << journal;
    // The log is longer than the view: a scroll bar is drawn at its right edge (grey, not the
    // field's white), the view shows its end (the last definition's result), and Ctrl+Home scrolls
    // it to its start.
    EXPECT_TRUE(RegionsDiffer(dir_ + "/fsrc.png", dir_ + "/top.png", 224, top + 3, 220 + 410 - 22, top + 180 - 3));
    EXPECT_FALSE(RegionIsWhite(dir_ + "/fsrc.png", 220 + 410 - 12, top + 4, 220 + 410 - 6, top + 20));
}

// A person who reached the definition list with the keyboard chooses its row with Space: the
// build then builds that definition (it said "No File(s) Selected for Conversion").
TEST_F(Program, SpaceOnTheDefinitionListChoosesTheRowToBuild) {
    PrepareBuild();
    std::string script = BuildScript();
    size_t at = script.find("press FSRC.UTIL_SelectAll\n");
    ASSERT_NE(at, std::string::npos);
    script.replace(at, std::strlen("press FSRC.UTIL_SelectAll\n"), "key FSRC.FORMSMITH_LBox 1 \" \"\n");
    std::string journal = Run(script);
    // The current row (the last definition) alone is built.
    EXPECT_TRUE(Has(journal, "FORMBAKE complete on CUSTS. 0 Errors.")) << journal;
    EXPECT_FALSE(Has(journal, "No File(s) Selected")) << journal;
    EXPECT_FALSE(Has(journal, "FORMBAKE complete on ORDERS")) << journal;
}

// Copying the definitions on close fails: the alert says so and the working directory, with the
// hand-edited definition, stays.
TEST_F(Program, AFailedCopyOnCloseKeepsTheWorkingDirectory) {
    PrepareBuild();
    ASSERT_TRUE(os::WriteWholeFile("ed.sh", "#!/bin/sh\necho '* my hand edit' >> \"$1\"\ntouch \"$(dirname \"$0\")/edited\"\n"));
    ASSERT_EQ(chmod("ed.sh", 0755), 0);
    ASSERT_TRUE(os::WriteWholeFile("afile", ""));
    ASSERT_TRUE(os::MakeDirectories("clash/ORDERS.ASD"));  // the copy of ORDERS.ASD cannot be written
    ASSERT_TRUE(os::MakeDirectories("protected"));          // an earlier copy there is write-protected
    ASSERT_TRUE(os::WriteWholeFile("protected/ORDERS.ASD", "earlier\n"));
    ASSERT_EQ(chmod("protected/ORDERS.ASD", 0444), 0);
    const struct {
        const char* dest;
        const char* alert;
    } cases[] = {
        {"   ", "No destination directory given: the definitions were not copied"},
        {"keep", "The destination directory keep does not exist: the definitions were not copied"},
        {"afile", "The destination directory afile does not exist"},
        {"clash", "1 definition(s) could not be copied to clash"},
        // The disk is not full: the alert names the cause.
        {"protected", "ERROR: protected/ORDERS.ASD is write-protected: it was not replaced"},
    };
    for (const auto& c : cases) {
        os::RemoveFile("edited");
        // The box "Copy definitions on close" starts off in each run (its setting is remembered).
        ASSERT_TRUE(os::WriteWholeFile("formsmith.ini", "[RC]\nSubSystems = APPLFONT;;RCBDATA\n"));
        std::string journal = Run("type FSMAIN.UTIL_Files.UTIL_File \"two.dtl\"\n"
                                  "press FSMAIN.UTIL_Files.UTIL_Build\n"
                                  "press FSRC.FORMSMITH_ASD\n"
                                  "type FSRC.ASD_Panel.ASD_FileSpec \"" + dir_ + "/ed.sh\"\n"
                                  "click FSRC.FORMSMITH_LBox 1 1\n"
                                  "press FSRC.ASD_Panel.ASD_Edit\n"
                                  "await edited 5000\n"
                                  "type FSRC.ASD_Panel.ASD_Dest \"" + std::string(c.dest) + "\"\n"
                                  "press FSRC.ASD_Panel.ASD_Save\n"
                                  "press FSRC.UTIL_Close\n"
                                  "choose FSMAIN 102\n");
        EXPECT_TRUE(Has(journal, std::string("alert info \"") + c.alert)) << c.dest << journal;
        EXPECT_FALSE(Has(journal, "Insufficient disk space")) << c.dest << journal;
        EXPECT_TRUE(Has(journal, "they stay in " + dir_ + "/$UTLTMP$ until the next build")) << journal;
        EXPECT_TRUE(Has(Read("$UTLTMP$/ORDERS.ASD"), "* my hand edit")) << c.dest;
        EXPECT_TRUE(os::FileExists("$UTLTMP$/CUSTS.ASD")) << c.dest;
        EXPECT_FALSE(os::FileExists("keep"));
    }
    EXPECT_EQ(Read("clash/CUSTS.ASD"), Read("$UTLTMP$/CUSTS.ASD"));  // what could be copied was
    EXPECT_EQ(Read("protected/ORDERS.ASD"), "earlier\n");
}

// A day of builds keeps nothing of them: the heap journaled at the build window's close after
// the warm-up and after the last build differ by less than a small number of bytes a build.
TEST_F(Program, BuildsAllDayKeepNothing) {
    PrepareBuild();
    constexpr int kWarmUp = 10, kBuilds = 60;
    std::string script;
    for (int i = 0; i < kBuilds; ++i)
        script += "type FSMAIN.UTIL_Files.UTIL_File \"two.dtl\"\npress FSMAIN.UTIL_Files.UTIL_Build\n"
                  "press FSRC.FORMSMITH_RC\ntype FSRC.RC_Panel.RC_Dest \"out\"\n"
                  "press FSRC.UTIL_SelectAll\npress FSRC.RC_Panel.RC_Build\npress FSRC.UTIL_Close\n";
    setenv("HL_KIT_JOURNAL_HEAP", "1", 1);
    std::string journal = Run(script + "choose FSMAIN 102\n");
    unsetenv("HL_KIT_JOURNAL_HEAP");
    EXPECT_FALSE(Has(journal, "alert")) << journal;
    // The first heap note after each close of the build window.
    std::vector<double> heap;
    for (size_t at = 0; (at = journal.find("> press FSRC.UTIL_Close\n", at)) != std::string::npos; ++at) {
        size_t note = journal.find("\nheap ", at);
        if (note != std::string::npos) heap.push_back(std::atof(journal.c_str() + note + 6));
    }
    ASSERT_EQ(heap.size(), static_cast<size_t>(kBuilds)) << journal;
    const double kept = (heap[kBuilds - 1] - heap[kWarmUp - 1]) / (kBuilds - kWarmUp);
    std::printf("heap kept per build: %.1f bytes\n", kept);
    EXPECT_LT(kept, 32.0) << "bytes kept per build";
}

// Two runs building in one folder at once: each keeps its own working directory, so the second
// run's build and close (which removes its directory) leave the first run's definitions in place,
// and the first builds them again after it.
TEST_F(Program, TwoRunsBuildingInOneFolderKeepTheirOwnDefinitions) {
    PrepareBuild();
    for (const char* dir : {"outA", "outB", "keptB"}) ASSERT_TRUE(os::MakeDirectories(dir));
    auto build = [&](const std::string& dest) {
        return "type FSMAIN.UTIL_Files.UTIL_File \"two.dtl\"\npress FSMAIN.UTIL_Files.UTIL_Build\n"
               "press FSRC.FORMSMITH_RC\ntype FSRC.RC_Panel.RC_Dest \"" + dest + "\"\n"
               "press FSRC.UTIL_SelectAll\npress FSRC.RC_Panel.RC_Build\n";
    };
    // A builds and keeps its build window open until B has built and closed its own.
    std::string a = build("outA") + "await keptB/CUSTS.ASD 60000\n"
                    "press FSRC.UTIL_SelectAll\npress FSRC.RC_Panel.RC_Build\ndump FSRC\n"
                    "press FSRC.UTIL_Close\nchoose FSMAIN 102\n";
    std::string b = "await outA/CUSTS.RC 60000\n" + build("outB") + "dump FSRC\n"
                    "press FSRC.FORMSMITH_ASD\ntype FSRC.ASD_Panel.ASD_Dest \"" + dir_ + "/keptB\"\n"
                    "press FSRC.ASD_Panel.ASD_Save\npress FSRC.UTIL_Close\nchoose FSMAIN 102\n";
    ASSERT_TRUE(os::WriteWholeFile("a.txt", a));
    ASSERT_TRUE(os::WriteWholeFile("b.txt", b));
    std::vector<int> runs;
    for (const char* name : {"a", "b"}) {
        setenv("HL_KIT_SCRIPT", (std::string(name) + ".txt").c_str(), 1);
        setenv("HL_KIT_JOURNAL", (std::string(name) + "-journal.txt").c_str(), 1);
        runs.push_back(os::StartProcess({kBin + "formsmith"}, false));
        ASSERT_GT(runs.back(), 0);
    }
    unsetenv("HL_KIT_SCRIPT");
    unsetenv("HL_KIT_JOURNAL");
    for (int pid : runs) {
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::string journalA = Read("a-journal.txt"), journalB = Read("b-journal.txt");
    for (const std::string* journal : {&journalA, &journalB}) {
        EXPECT_FALSE(Has(*journal, "alert")) << *journal;
        EXPECT_TRUE(Has(*journal, "FORMBAKE complete on CUSTS. 0 Errors. 0 Warnings.")) << *journal;
    }
    // A's second build found its definitions where its first left them.
    EXPECT_TRUE(Has(journalA, "[ORDERS  (built)] [CUSTS  (built)]")) << journalA;
    EXPECT_EQ(Read("keptB/ORDERS.ASD"), Read(std::string(HL_TEST_DATA) + "/ORDERS.ASD"));
    for (const char* out : {"outA/ORDERS.RC", "outB/ORDERS.RC", "outA/CUSTS.RC", "outB/CUSTS.RC"})
        EXPECT_TRUE(os::FileExists(out)) << out;
    // Each run removed its own working directory on close.
    EXPECT_FALSE(os::FileExists("$UTLTMP$"));
    EXPECT_FALSE(os::FileExists("$UTLTMP$2"));
}

// The document window and the advanced window closed with their frames open again (the first
// reopening used a freed window, the second never opened).
TEST_F(Program, WindowsClosedByTheirFrameOpenAgain) {
    std::string journal = Run("choose FSMAIN 103\nclose DrcbWin\nchoose FSMAIN 103\ndump DrcbWin\n"
                              "close DrcbWin\nchoose FSMAIN 103\nclose DrcbWin\n"
                              "choose FSMAIN 101\nclose Advanced\nchoose FSMAIN 101\ndump Advanced\n"
                              "press Advanced.P5.Close\nchoose FSMAIN 101\ndump Advanced\n");
    EXPECT_FALSE(Has(journal, "error")) << journal;
    size_t opened = 0;
    for (size_t at = 0; (at = journal.find("open DrcbWin", at)) != std::string::npos; ++at) ++opened;
    EXPECT_EQ(opened, 3u) << journal;
    EXPECT_TRUE(Has(journal, "dump DrcbWin")) << journal;
    opened = 0;
    for (size_t at = 0; (at = journal.find("open Advanced", at)) != std::string::npos; ++at) ++opened;
    EXPECT_EQ(opened, 3u) << journal;
}

// Escape in a window does what its Close (or Quit) button does: Settings closes without saving
// what was typed, the document build window asks first and stays on Cancel, the advanced window
// closes; the main window, with no such button, stays.
TEST_F(Program, EscapeDoesWhatTheWindowsCloseButtonDoes) {
    ASSERT_TRUE(os::WriteWholeFile("formsmith.ini", "[RC]\nLibrary = ACCTLIB\n"));
    std::string journal = Run("keys FSMAIN {Escape}\n"
                              "press FSMAIN.UTIL_Files.UTIL_Settings\n"
                              "type Settings.RC_SettingsPanel.RC_Library \"OTHER\"\nkeys Settings {Escape}\n"
                              "choose FSMAIN 103\nkeys DrcbWin {Escape}\nkeys alert {Escape}\ndump DrcbWin\n"
                              "keys DrcbWin {Escape}\nkeys alert {Enter}\n"
                              "choose FSMAIN 101\nkeys Advanced {Escape}\ndump FSMAIN\n");
    for (const char* closed : {"close Settings", "close DrcbWin", "close Advanced"})
        EXPECT_TRUE(Has(journal, closed)) << closed << "\n" << journal;
    EXPECT_LT(journal.find("dump FSMAIN"), journal.find("close FSMAIN")) << journal;
    size_t asked = 0;
    for (size_t at = 0; (at = journal.find("Do you wish to quit Builder?", at)) != std::string::npos; ++at) ++asked;
    EXPECT_EQ(asked, 2u) << journal;
    EXPECT_LT(journal.find("dump DrcbWin"), journal.find("close DrcbWin")) << journal;
    EXPECT_TRUE(Has(journal, "dump FSMAIN")) << journal;
    std::string ini = Read("formsmith.ini");
    EXPECT_FALSE(Has(ini, "OTHER")) << ini;
}

// Every field of the program's windows has a label left of it on its row, and the build window's
// log view is a box of many lines.
TEST(Windows, EveryFieldHasItsLabelBesideIt) {
    ASSERT_EQ(RES_LoadModule("Utils", (std::string(HL_BINARY_DIR) + "/lib/Utils.Dat").c_str()), 1);
    std::vector<std::string> unlabelled;
    std::function<void(void*, const std::string&)> walk = [&](void* parent, const std::string& path) {
        for (int i = 0; i < RES_GetChildCount(parent); ++i) {
            void* field = RES_GetChild(parent, i);
            std::string name = path + "." + RES_GetName(field);
            walk(field, name);
            CLASS_Rec* cls = RES_GetClass(field);
            if (!CLASS_IsSubclass(cls, TED_Class()) && !CLASS_IsSubclass(cls, CBOX_Class())) continue;
            if (CLASS_IsSubclass(cls, TED_MTEdClass())) continue;   // the log view
            VOBJ_Rect f{};
            VOBJ_GetRect(field, &f);
            bool labelled = false;
            for (int j = 0; j < RES_GetChildCount(parent); ++j) {
                void* label = RES_GetChild(parent, j);
                VOBJ_Rect l{};
                VOBJ_GetRect(label, &l);
                labelled = labelled || (CLASS_IsSubclass(RES_GetClass(label), LABEL_Class()) && l.right <= f.left &&
                                        f.left - l.right <= 20 && std::abs(l.top - f.top) <= 4);
            }
            if (!labelled) unlabelled.push_back(name);
        }
    };
    for (const char* name : {"FSMAIN", "FSRC", "DrcbWin", "Advanced"}) {
        void* window = WIN_Load("Utils", name);
        ASSERT_NE(window, nullptr) << name;
        walk(window, name);
        if (std::string(name) == "FSRC") {
            VOBJ_Rect log{};
            VOBJ_GetRect(PANEL_FindObject(window, "FORMSMITH_Message"), &log);
            EXPECT_GE(log.bottom - log.top, 150);
        }
        RES_Destroy(window);
    }
    EXPECT_TRUE(unlabelled.empty()) << ::testing::PrintToString(unlabelled);
}

TEST(Programs, HelpGivesTheUsageAndStartsNothing) {
    std::string dir = os::MakeTempDirectory("fshelp-");
    for (const char* program : {"formsmith", "motbrun"}) {
        std::string out = dir + "/" + program + ".txt";
        ASSERT_EQ(std::system((kBin + program + " --help > '" + out + "'").c_str()), 0) << program;
        EXPECT_TRUE(Has(Read(out), std::string("usage: ") + program)) << Read(out);
    }
    EXPECT_TRUE(Has(Read(dir + "/formsmith.txt"), "HL_KIT_JOURNAL"));
    EXPECT_FALSE(os::FileExists(dir + "/ERROR.LOG"));
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
