// The desktop's tool windows through hldesk run as a process on a copy of the demo installation:
// a password change on the host (refused with a wrong old password, accepted with the right one,
// signing on with the new one in a new run, never written to a journal, log or INI file), a local
// desktop password change whose save failed leaving the profile under its password, the
// open-window list and the to-do list; business functions imported into the user's hierarchy,
// window entries of an open business function, long descriptions saved and read back; the
// scratch pad's entries across runs; the options window's application paths; the navigator's tree
// and the business-function detail list as clicked.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hldesk/tests/demo_fixture.h"
#include "platform/os/os.h"
#include "platform/os/tests/run_program.h"
#include "utilbox/prof.h"

namespace {

namespace fs = std::filesystem;
using namespace hldesk_test;

class HldeskTools : public DemoInstall {
protected:
    HldeskTools() : DemoInstall("hldesk_tools") {}

    // One run of the desktop on the demo with the scripts joined (a file of the test data, or the
    // lines themselves); the journal and standard error.
    int Run(const std::vector<std::string>& scripts, std::string* journal, std::string* errors,
            const std::vector<std::string>& more = {}) {
        std::string script = os::JoinPath(dir_, "script.txt"), journalFile = os::JoinPath(dir_, "journal.txt");
        std::string text;
        for (const std::string& s : scripts) text += s.find('\n') != std::string::npos ? s : Read(kData + s);
        os::WriteWholeFile(script, text);
        os::RemoveFile(journalFile);
        std::string errFile = os::JoinPath(dir_, "stderr.txt");
        std::vector<std::string> env = {"HL_PATH=" + demo_ + ":" + std::string(HL_BINARY_DIR) + "/catalogues",
                                        "HL_KIT_SCRIPT=" + script, "HL_KIT_JOURNAL=" + journalFile,
                                        "HL_HOSTDB=" + os::JoinPath(demo_, "host.db"),
                                        "HL_DRIVES=" + os::JoinPath(dir_, "drives"), "TZ=UTC"};
        env.insert(env.end(), more.begin(), more.end());
        int status = ostest::RunProgramTo({kBin + "/hldesk"}, demo_, env, "", errFile);
        *journal = Read(journalFile);
        *errors = Read(errFile);
        return status;
    }

    // Every file of the installation copy that a password must never reach in the clear.
    std::string PlainFiles() {
        std::string all;
        for (const auto& entry : fs::recursive_directory_iterator(demo_)) {
            std::string name = entry.path().filename().string();
            std::string ext = entry.path().extension().string();
            for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (entry.is_regular_file() && (ext == ".INI" || ext == ".LOG" || ext == ".TXT")) all += Read(entry.path());
        }
        return all;
    }
};

TEST_F(HldeskTools, HostPasswordChangeIsRefusedWithAWrongOldPasswordAndTheNewOneSignsOnNextTime) {
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "tools-password.txt"}, &journal, &errors), 0) << errors;
    size_t refused = journal.find("ChgPwdServerWin.ServerStatusbar TextEdit \"Invalid old password\"");
    EXPECT_NE(refused, std::string::npos) << journal;
    size_t changed = journal.find("alert question \"Your password was successfully changed on the server");
    EXPECT_NE(changed, std::string::npos) << journal;
    EXPECT_LT(refused, changed);
    EXPECT_NE(journal.find("modal ChgPwdServerWin -> 1"), std::string::npos) << journal;
    // The local change: a wrong desktop password and an unconfirmed one are refused in place.
    for (const char* line : {"DesktopPwdReq.Statusbar TextEdit \"Incorrect password. Please re-enter\"",
                             "ChangePwdLocWin.Statusbar TextEdit \"Could not confirm password please re-enter\"",
                             "alert info \"Password updated locally\"", "modal ChangePwdLocWin -> 1"})
        EXPECT_NE(journal.find(line), std::string::npos) << line << "\n" << journal;

    // The old password no longer signs on; the new one does.
    ASSERT_EQ(Run({"tools-signon.txt"}, &journal, &errors), 1) << journal;
    EXPECT_EQ(journal.find("open Win1 \"HALCYON Desktop - DEMO\""), std::string::npos) << journal;
    std::string first = journal;
    ASSERT_EQ(Run({"tools-newpass.txt"}, &journal, &errors), 0) << errors;
    EXPECT_NE(journal.find("open Win1 \"HALCYON Desktop - DEMO\""), std::string::npos) << journal;

    std::string plain = PlainFiles() + first + journal + errors;
    for (const char* secret : {"fresh567", "wrong123", "nothing1", "stax"}) EXPECT_EQ(plain.find(secret), std::string::npos) << secret;
}

// A desktop password change whose profile save failed (the disk refused its rename) is told and
// cancelled; a later save of the profile (a standard password kept locally) writes it under the
// password it had, so the next sign-on still opens it.
TEST_F(HldeskTools, AFailedDesktopPasswordChangeLeavesTheProfileUnderItsPassword) {
    std::string journal, errors;
    const std::vector<std::string> refusedOnce = {"LD_PRELOAD=" + std::string(HL_BINARY_DIR) + "/lib/libhlfault.so",
                                                  "HL_FAULT_MATCH=*DEMO.PRO*", "HL_FAULT_CALL=rename",
                                                  "HL_FAULT_ERRNO=EIO", "HL_FAULT_COUNT=1"};
    ASSERT_EQ(Run({"tools-signon.txt",
                   "choose Win1 1553\n"
                   "press \"Main Password Prop Win.Tab pages.Desktop/E-Mail.DesktopPanel.ChgDesktopPwdPBut\"\n"
                   "type DesktopPwdReq.DesktopPwdTEd \"demo1234\"\npress DesktopPwdReq.DesktopOkBut\n"
                   "type ChangePwdLocWin.NewPwdTEd \"fresh567\"\ntype ChangePwdLocWin.ConfirmPwdTEd \"fresh567\"\n"
                   "press ChangePwdLocWin.ChangeBut\ndump ChangePwdLocWin\npress ChangePwdLocWin.CancelBut\n"
                   "pick \"Main Password Prop Win.List of Apps\" 0\n"
                   "press \"Main Password Prop Win.Tab pages.Application.AppPanel3.ChgStandardPwdLocPBut1\"\n"
                   "type ChangePwdLocWin.NewPwdTEd \"stab\"\ntype ChangePwdLocWin.ConfirmPwdTEd \"stab\"\n"
                   "press ChangePwdLocWin.ChangeBut\npress \"Main Password Prop Win.Close Button\"\nclose Win1\nanswer yes\n"},
                  &journal, &errors, refusedOnce),
              0)
        << errors;
    size_t refused = journal.find("Statusbar TextEdit \"Could not update password: the profile file could not be written\"");
    ASSERT_NE(refused, std::string::npos) << journal;
    EXPECT_NE(journal.find("alert info \"Password updated locally\"", refused), std::string::npos) << journal;
    // The profile opens with the password it had.
    const char* path = std::getenv("HL_PATH");
    std::string kept = path ? path : "";
    setenv("HL_PATH", demo_.c_str(), 1);
    _ProfileRec* profile = nullptr;
    ProfCreateProfile(&profile);
    ProfSetUserId(profile, "DEMO");
    ProfSetPassword(profile, "demo1234");
    ProfSetEncryptEnable(profile, 1);
    EXPECT_EQ(ProfLoadProfileFile(profile), PROF_DONE);
    ProfDestroyProfile(&profile);
    if (path)
        setenv("HL_PATH", kept.c_str(), 1);
    else
        unsetenv("HL_PATH");
}

TEST_F(HldeskTools, OpenWindowListListsActivatesAndClosesTheOpenWindows) {
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "tools-openlist.txt"}, &journal, &errors), 0) << errors;
    for (const char* line : {"draw Win1.LBox1 row 1: \"Navigator\"", "draw Win1.LBox1 row 2: \"Vendor Maintenance\"",
                             "draw Win1.LBox1 row 3: \"Messages\"",
                             "Win1.STEd1 TextEdit \" No error messages. Cannot open messages window. \"",
                             "close Win1 \"Vendor Maintenance\"", "draw Win1.LBox1 row 2: \"Messages\"",
                             "draw Win1.LBox1 row 3: \"\""})
        EXPECT_NE(journal.find(line), std::string::npos) << line << "\n" << journal;
    // The vendor window closed from the list, before the desktop ended.
    EXPECT_LT(journal.find("close Win1 \"Vendor Maintenance\""), journal.find("alert question \"Do you really want"));
    // Activating the navigator ends the list with that window.
    size_t last = journal.rfind("modal Win1 -> ");
    ASSERT_NE(last, std::string::npos);
    EXPECT_NE(journal.substr(last, 16), "modal Win1 -> 0\n") << journal;
}

TEST_F(HldeskTools, ToDoListKeepsAMarkedTaskInTheUsersFile) {
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "tools-todo.txt"}, &journal, &errors), 0) << errors;
    EXPECT_NE(journal.find("draw Win1.List row 1: \"[x]\" | \"\" | \"Pay the rent\""), std::string::npos) << journal;
    std::string record(100, '\0');
    record[0] = 1;
    record.replace(4, 1, "1");
    record.replace(16, 12, "Pay the rent");
    EXPECT_EQ(Read(os::JoinPath(demo_, "DEMO.tdl")), record);
}

TEST_F(HldeskTools, BusinessFunctionsImportedFromAChosenFileJoinTheHierarchy) {
    // The user's own hierarchy: one area whose label no Go To list shares.
    os::WriteWholeFile(os::JoinPath(demo_, "DEMO.BF"), "[BusinessHierarchy]\nSignature = Halcyon Desktop 95\n"
                                                      "[BA1]\nLabel = Accounts\n\n[BF1.BA1]\nLabel = Vendors\n"
                                                      "Info = Vendor upkeep\n[SCR0.BF1.BA1]\nAppl = FIN\nCode = VEND\n"
                                                      "Label = VEND\n\n");
    fs::copy_file(kData + "import.bf", os::JoinPath(demo_, "import.bf"));
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "bf-import.txt"}, &journal, &errors), 0) << errors;
    for (std::string line : {"file \"Select Business Function File to Import\" -> \"" + os::JoinPath(demo_, "import.bf") + "\"",
                             "open bfimport \"Import Business Functions From " + os::JoinPath(demo_, "import.bf") + "\"",
                             std::string("draw bfimport.AreaList row 1: \"Payables\""),
                             std::string("draw bfimport.FuncList row 2: \"Transactions\""),
                             std::string("draw bfimport.ChosenList row 2: \"Transactions\""), std::string("modal bfimport -> 1")})
        EXPECT_NE(journal.find(line), std::string::npos) << line << "\n" << journal;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
    EXPECT_NE(journal.find("ShortName TextEdit \"3 business function(s) in 'Accounts' \"", journal.find("note imported")),
              std::string::npos) << journal;
    // Each lands first in the area, its label unique there; the answer Yes saves the hierarchy.
    std::string saved = Read(os::JoinPath(demo_, "DEMO.BF"));
    size_t transactions = saved.find("[BF1.BA1]\nLabel = Transactions\nInfo = Vendor transactions\n[SCR0.BF1.BA1]\nAppl = FIN\nCode = VTRN\n");
    size_t imported = saved.find("[BF2.BA1]\nLabel = Vendors(1)\nInfo = Payables vendors\n[SCR0.BF2.BA1]\nAppl = FIN\nCode = VITM\n");
    size_t own = saved.find("[BF3.BA1]\nLabel = Vendors\nInfo = Vendor upkeep\n");
    EXPECT_NE(transactions, std::string::npos) << saved;
    EXPECT_NE(imported, std::string::npos) << saved;
    EXPECT_NE(own, std::string::npos) << saved;
}

// Several business functions of the detail list are selected with Ctrl and Shift clicks: Delete
// asks about all of them; a plain click selects one alone.
TEST_F(HldeskTools, CtrlAndShiftClicksSelectSeveralBusinessFunctions) {
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "bf-detail-select.txt"}, &journal, &errors), 0) << errors << journal;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
    const std::string several = "alert question \"Are you sure you want to delete these 2 Business Functions?\" -> no";
    size_t first = journal.find(several);
    EXPECT_NE(first, std::string::npos) << journal;
    size_t shift = journal.find("> note shift");
    EXPECT_NE(journal.find(several, shift), std::string::npos) << journal;
    EXPECT_NE(journal.find("Are you sure you want to delete 'Payments' and all of its contents?", journal.find("> note plain")),
              std::string::npos)
        << journal;
    EXPECT_NE(Read(os::JoinPath(demo_, "DEMO.BF")).find("Label = Payments"), std::string::npos);
}

// A Go To item dragged by a person is added where the button is let go; one let go over nothing is
// dropped nowhere, so a later click adds nothing and exit saves only the first.
TEST_F(HldeskTools, AGoToItemDraggedOntoTheHierarchyDropsWhereItIsLetGo) {
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "goto-drag.txt"}, &journal, &errors), 0) << errors << journal;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
    EXPECT_NE(journal.find("drop GotoList on Tree\n> note dropped"), std::string::npos) << journal;
    EXPECT_NE(journal.find("drop GotoList cancelled"), std::string::npos) << journal;
    std::string saved = Read(os::JoinPath(demo_, "DEMO.BF"));
    EXPECT_NE(saved.find("[SCR2.BF1.BA1]\nAppl = FIN\nCode = VENDLIST\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("[SCR2.BF2.BA1]"), std::string::npos) << saved;
}

// A command dragged by a person from the customisation window onto the toolbar becomes a button
// where it is let go; let go elsewhere it is dropped nowhere.
TEST_F(HldeskTools, ACommandDraggedOntoTheToolbarBecomesAButtonThere) {
    std::string journal, errors;
    std::string toolbar = os::JoinPath(demo_, "TBMAIN.tba");
    ASSERT_EQ(Run({"tools-signon.txt", "toolbar-drag.txt", "file " + toolbar + "\nclose Win1\nanswer yes\n"}, &journal, &errors), 0)
        << errors << journal;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
    EXPECT_NE(journal.find("drop CustToolbarWin cancelled"), std::string::npos) << journal;
    std::string saved = Read(toolbar);
    size_t added = saved.find("\"File:Open document...\"");
    EXPECT_NE(added, std::string::npos) << saved;
    EXPECT_LT(added, saved.find("\"To-do list\"")) << saved;
    EXPECT_NE(saved.find("Number of Buttons:\t7"), std::string::npos) << saved;
}

// A lasso a person drags over a table window's header, starting on its empty face, selects the
// field it encloses for Copy fields.
TEST_F(HldeskTools, ALassoDraggedOverATableWindowsHeaderCopiesItsField) {
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "lasso-vitm.txt"}, &journal, &errors), 0) << errors << journal;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
    size_t pasted = journal.find("> note pasted");
    EXPECT_NE(journal.find("Win1.Panel.Win1.Header.VEND_NUM CTEd \"V100\"", pasted), std::string::npos) << journal;
}

// The demo installation's own hierarchy: the window entry of an open business function is not
// deleted, and a cut entry leaves no toolbar button behind; the buttons still open their window
// and close-all closes it (under the sanitizers a freed record pressed would end the run).
TEST_F(HldeskTools, AWindowEntryOfAnOpenBusinessFunctionKeepsItsToolbarSound) {
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "bf-open-delete.txt"}, &journal, &errors), 0) << errors << journal;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("Are you sure you want to delete 'VEND'"), std::string::npos) << journal;
    size_t refused = journal.find("Message1 TextEdit \"You can not delete a window while the Business Function is open\"");
    EXPECT_NE(refused, std::string::npos) << journal;
    // After the cut the toolbar holds one window entry: nothing left to scroll to.
    size_t laidOut = journal.find("|-||-|Next windows (disabled)]", refused);
    EXPECT_NE(laidOut, std::string::npos) << journal;
    EXPECT_NE(journal.find("ShortName TextEdit \"1 window(s) in 'Vendors' \"", refused), std::string::npos) << journal;
    size_t closed = journal.find("close Win1 \"Vendor Maintenance\"");
    EXPECT_LT(closed, journal.find("alert question \"Do you really want to exit")) << journal;
    // Not saved: the shipped hierarchy keeps both entries.
    EXPECT_NE(Read(os::JoinPath(demo_, "DEMO.BF")).find("Code = VITM"), std::string::npos);
}

// A description longer than any line buffer, holding " = ", is saved whole and reads back whole
// in the next run: nothing of it becomes an item of its own (an Icon here).
TEST_F(HldeskTools, ALongDescriptionSavedInTheHierarchyReadsBackWhole) {
    const std::string info = std::string(150, 'x') + std::string(150, 'y') + " = tail Icon = x.bmp";
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "bf-long-info.txt"}, &journal, &errors), 0) << errors;
    std::string saved = Read(os::JoinPath(demo_, "DEMO.BF"));
    EXPECT_NE(saved.find("[BF1.BA1]\nLabel = Vendors\nInfo = " + info + "\n[SCR0.BF1.BA1]"), std::string::npos) << saved;
    ASSERT_EQ(Run({"tools-signon.txt", "bf-long-info-check.txt"}, &journal, &errors), 0) << errors;
    EXPECT_NE(journal.find("Properties1.Fields.Info TextEdit \"" + info + "\""), std::string::npos) << journal;
    EXPECT_EQ(Read(os::JoinPath(demo_, "DEMO.BF")), saved);
}

// The scratch pad keeps UTF-8 text (whose bytes hold the newline and "=" marks), an entry longer
// than 1,023 characters and an entry with blank data through the select window, a save from the
// setup window and the next run; the marks of an older file still read as newline and "=".
TEST_F(HldeskTools, ScratchPadKeepsUtf8LongAndBlankEntriesAcrossRuns) {
    const std::string text = "\xD0\xBC\xD0\xB0\xD0\xBC\xD0\xB0 20\xC2\xB0" "C \xC2\xB1\xD0\xB1";   // "мама 20°C ±б"
    const std::string longData(1500, 'q');
    const std::string file = "[LIST]\nBuffer=Rus\n[ENTRIES]\nRus=" + text + "\nEmpty\nMulti=a\xB0" "b\xB1" "c\nLong=" + longData + "\n";
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(demo_, "SPAD.INI"), file));
    const std::string expected = "[LIST]\nBuffer=Rus\n[ENTRIES]\nRus=" + text + "\nEmpty=\nMulti=a\xB0" "b\xB1" "c\nLong=" + longData + "\n";
    std::string journal, errors;
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(Run({"tools-signon.txt", "spad-roundtrip.txt"}, &journal, &errors), 0) << errors;
        for (std::string line : {"draw Win2.List row 1: \"Rus\" | \"" + text + "\"", std::string("draw Win2.List row 2: \"Empty\" | \"\""),
                                 std::string("draw Win2.List row 3: \"Multi\" | \"a\\nb=c\""),
                                 "draw Win2.List row 4: \"Long\" | \"" + longData + "\""})
            EXPECT_NE(journal.find(line), std::string::npos) << run << ": " << line << "\n" << journal;
        EXPECT_EQ(Read(os::JoinPath(demo_, "SPAD.INI")), expected) << run;
    }
}

// A user application's path longer than the 480 characters the user's INI file keeps is refused
// in the options window; one of 480 characters is written whole.
TEST_F(HldeskTools, OptionsRefuseAPathTheIniFileCannotKeepAndKeepOneThatFits) {
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "options-long-path.txt"}, &journal, &errors), 0) << errors;
    EXPECT_NE(journal.find("alert info \"Make Path shorter: a path of at most 480 characters is kept\""), std::string::npos) << journal;
    const std::string path = "/opt/" + std::string(467, 'd') + "/tool.sh";
    std::string ini = Read(os::JoinPath(demo_, "DEMO.INI"));
    EXPECT_NE(ini.find("NumApps = 1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("App0 = MyTool"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Path1App0 = " + path.substr(0, 240) + "\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Path2App0 = " + path.substr(240) + "\n"), std::string::npos) << ini;
}

// The menu box reached from the menus on the demo installation: refused in the status bar without
// a table window; over the vendor window it shows the Financials branch of the shipped host menu
// and opens the entry chosen from it.
TEST_F(HldeskTools, MenuBoxShowsTheApplicationsHostMenuAndOpensAnEntry) {
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "menubox.txt"}, &journal, &errors), 0) << errors;
    for (const char* line : {"Message1 TextEdit \"Open a table window to show its application's menu box\"",
                             "open Win1 \"Financials : Menu Box\"", "draw Win1.ListPanel.GotoList row 1: \"VITM\" | \"Vendor items\"",
                             "draw Win1.ListPanel.GotoList row 3: \"VEND\" | \"Vendor maintenance\"", "open Win1 \"Vendor Items\"",
                             "close Win1 \"Vendor Items\""})
        EXPECT_NE(journal.find(line), std::string::npos) << line << "\n" << journal;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
    EXPECT_EQ(errors.find("not find"), std::string::npos) << errors;
}

// A hierarchy whose labels no Go To list shares: AlphaArea (FnOne: VEND, VITM; FnTwo: VENDLIST)
// and BetaArea (FnThree: PAYM).
const char* const kBaseHierarchy =
    "[BusinessHierarchy]\nSignature = Halcyon Desktop 95\n[BA1]\nLabel = AlphaArea\n\n"
    "[BF1.BA1]\nLabel = FnOne\nInfo = first function\n[SCR0.BF1.BA1]\nAppl = FIN\nCode = VEND\nLabel = VendScr\n\n"
    "[SCR1.BF1.BA1]\nAppl = FIN\nCode = VITM\nLabel = ItemsScr\n\n"
    "[BF2.BA1]\nLabel = FnTwo\nInfo = second function\n[SCR0.BF2.BA1]\nAppl = FIN\nCode = VENDLIST\nLabel = ListScr\n\n"
    "[BA2]\nLabel = BetaArea\n\n"
    "[BF1.BA2]\nLabel = FnThree\nInfo = third\n[SCR0.BF1.BA2]\nAppl = FIN\nCode = PAYM\nLabel = PayScr\n\n";

// A person's drag in the desktop window: pressed at one point (a node's label as drawn), moved
// with the button held and released at another.
std::string ToolsDrag(int x, int y, int x2, int y2) {
    return "sweep Win1 " + std::to_string(x) + " " + std::to_string(y) + " Win1 " + std::to_string(x2) + " " +
           std::to_string(y2) + "\n";
}

// An open business function, or the area holding it, dragged to another area is refused as Cut
// refuses it: the tree and file stay as they were and the toolbar's window button still works
// (it held the records a move would have freed).
TEST_F(HldeskTools, AnOpenBusinessFunctionOrAreaIsNotMovedByADrag) {
    // The navigator brought up over the opened window by its toolbar button (where it was), both
    // areas opened: the tree's rows as drawn (AlphaArea, FnOne and BetaArea at 195, 215 and 255).
    struct Case {
        const char* dragged;
        int x, y;
        const char* refusal;
    } cases[] = {{"FnOne", 102, 215, "Can not cut or delete a Business Function when one of its windows is open."},
                 {"AlphaArea", 97, 195, "Can not cut or delete a Business Area when one of its Business Functions is open."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragged);
        const std::string refusal = c.refusal;
        const std::string bf = os::JoinPath(demo_, "DEMO.BF");
        ASSERT_TRUE(os::WriteWholeFile(bf, kBaseHierarchy));
        std::string script = "node Win1.Tree \" Business Areas \"\nnode Win1.Tree \"AlphaArea\"\ndclick Win1.BFuncPanel \"FnOne\"\n"
                             "hit Win1 52 547\nclick Win1.Tree \" Business Areas \" expander\nclick Win1.Tree \"AlphaArea\" expander\n" +
                             ToolsDrag(c.x, c.y, 93, 255) + "dump Win1\ntoolbar Win1.Panel.BFTBar 6\nclose Win1\nanswer yes\nanswer no\n";
        std::string journal, errors;
        ASSERT_EQ(Run({"tools-signon.txt", script}, &journal, &errors), 0) << errors << journal;
        EXPECT_NE(journal.find(std::string("Message1 TextEdit \"") + refusal + "\""), std::string::npos) << journal;
        EXPECT_EQ(journal.find("Do you want to save the changes"), std::string::npos) << journal;
        EXPECT_EQ(Read(bf), kBaseHierarchy);
    }
}

// A node of the hierarchy (an area's function, or one of its window entries) dropped on a node of
// the Go To lists is refused: nothing leaves the hierarchy, nothing is read as a hierarchy record.
TEST_F(HldeskTools, AHierarchyNodeDroppedOnAGoToListIsRefused) {
    const std::string bf = os::JoinPath(demo_, "DEMO.BF");
    const std::string shipped = Read(bf);
    ASSERT_NE(shipped.find("Label = Payments"), std::string::npos);
    // Go To and Business Areas opened, then the area Purchasing (by its expander as drawn) and its
    // function Payments: Payments and its window PAYM at 295 and 315, Go To's Listings at 195.
    const std::pair<const char*, int> cases[] = {{"Payments", 295}, {"PAYM", 315}};
    for (const auto& [dragged, y] : cases) {
        SCOPED_TRACE(dragged);
        std::string script = "click Win1.Tree \" Go To \" expander\nclick Win1.Tree \" Business Areas \" expander\n"
                             "hit Win1 55 255\nclick Win1.Tree \"Payments\" expander\n" + ToolsDrag(112, y, 90, 195) +
                             "dclick Win1.Tree \" Go To \"\ndraw Win1.Tree\nclose Win1\nanswer yes\nanswer yes\n";
        std::string journal, errors;
        ASSERT_EQ(Run({"tools-signon.txt", script}, &journal, &errors), 0) << errors << journal;
        EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
        EXPECT_NE(journal.find("drop Tree on Tree refused"), std::string::npos) << journal;
        EXPECT_EQ(Read(bf), shipped);
    }
}

// An area deleted from the pop-up menu is a change like any other: the save question comes, and
// Yes writes the hierarchy without it.
TEST_F(HldeskTools, AnAreaDeletedFromThePopupMenuIsSaved) {
    const std::string bf = os::JoinPath(demo_, "DEMO.BF");
    ASSERT_TRUE(os::WriteWholeFile(bf, kBaseHierarchy));
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "node Win1.Tree \" Business Areas \"\nnode Win1.Tree \"BetaArea\"\npopup 1585\n"
                                       "rclick Win1.Tree \"BetaArea\"\nanswer yes\nclose Win1\nanswer yes\nanswer yes\n"},
                  &journal, &errors), 0) << errors;
    EXPECT_NE(journal.find("Are you sure you want to delete 'BetaArea' and all of its contents?"), std::string::npos) << journal;
    EXPECT_NE(journal.find("Do you want to save the changes you made to the Business Functions?"), std::string::npos) << journal;
    std::string saved = Read(bf);
    EXPECT_EQ(saved.find("BetaArea"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Label = FnTwo"), std::string::npos) << saved;
}

// A name with leading blanks and signs the file uses, and an emptied description, saved from the
// Properties dialog, read back in the next run as they were and saved again unchanged.
TEST_F(HldeskTools, BlanksOfANameAndAnEmptiedDescriptionReadBackAsSaved) {
    const std::string bf = os::JoinPath(demo_, "DEMO.BF");
    ASSERT_TRUE(os::WriteWholeFile(bf, kBaseHierarchy));
    const std::string name = "  T\xC3\xA9st = [x] }";
    const std::string open = "node Win1.Tree \" Business Areas \"\nnode Win1.Tree \"AlphaArea\"\n";
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", open + "node Win1.Tree \"FnOne\"\npopup 1580\nrclick Win1.Tree \"FnOne\"\n"
                                              "type Properties1.Fields.Name \"" + name + "\"\ntype Properties1.Fields.Info \"\"\n"
                                              "press Properties1.OK\nclose Win1\nanswer yes\nanswer yes\n"},
                  &journal, &errors), 0) << errors;
    std::string saved = Read(bf);
    EXPECT_NE(saved.find("[BF1.BA1]\nLabel = " + name + "\nInfo = "), std::string::npos) << saved;
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(Run({"tools-signon.txt", open + "node Win1.Tree \"" + name + "\"\npopup 1580\nrclick Win1.Tree \"" + name + "\"\n"
                                                  "dump Properties1\npress Properties1.Cancel\npopup 1578\nrclick Win1.Tree \"AlphaArea\"\n"
                                                  "close Win1\nanswer yes\nanswer no\n"},
                      &journal, &errors), 0) << errors;
        EXPECT_NE(journal.find("Properties1.Fields.Name TextEdit \"" + name + "\""), std::string::npos) << run << journal;
        EXPECT_EQ(Read(bf), saved) << run;
    }
}

// Scratch-pad entry names that look like a section header stay entries: the select window lists
// every entry after them, and the next run's save keeps them.
TEST_F(HldeskTools, ScratchPadEntriesNamedLikeASectionHeaderStayEntries) {
    const std::string add = "choose Win1 7006\nclipboard \"some ]data\"\npress Win1.New\ntype Win1.List \"[draft]\"\nkey Win1.List 7\n"
                            "clipboard \"after\"\npress Win1.New\ntype Win1.List \"later\"\nkey Win1.List 7\npress Win1.SaveClose\n"
                            "choose Win1 65412\ndraw Win2.List\npress Win2.Cancel\nclose Win1\nanswer yes\n";
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", add}, &journal, &errors), 0) << errors;
    for (const char* row : {"draw Win2.List row 1: \"[draft]\" | \"some ]data\"", "draw Win2.List row 2: \"later\" | \"after\""})
        EXPECT_NE(journal.find(row), std::string::npos) << row << "\n" << journal;
    const std::string file = "[LIST]\n[ENTRIES]\n[draft]=some ]data\nlater=after\n";
    EXPECT_EQ(Read(os::JoinPath(demo_, "SPAD.INI")), file);
    ASSERT_EQ(Run({"tools-signon.txt", "spad-roundtrip.txt"}, &journal, &errors), 0) << errors;
    EXPECT_NE(journal.find("draw Win2.List row 2: \"later\" | \"after\""), std::string::npos) << journal;
    EXPECT_EQ(Read(os::JoinPath(demo_, "SPAD.INI")), file);
}

// Cuts of a label for its 30 or 32 characters keep a letter with its accent (a decomposed "é":
// "e" and U+0301): the copy pasted beside its original ("(1)"), the second of two imported copies
// ("(1)") and a label too long for Properties lose the whole letter, never only its accent. A
// label of a zero-width character alone is no name: Properties keeps the old one.
TEST_F(HldeskTools, CutLabelsKeepALetterWithItsAccentAndAZeroWidthLabelIsNoName) {
    const std::string accent = "e\xCC\x81", zeroWidth = "\xE2\x80\x8B";
    const std::string longOne = std::string(31, 'a') + accent + "bcd", longThree = std::string(28, 'A') + accent + "BC";
    std::string hierarchy = kBaseHierarchy;
    hierarchy.replace(hierarchy.find("Label = FnOne"), 13, "Label = " + longOne);
    hierarchy.replace(hierarchy.find("Label = FnThree"), 15, "Label = " + longThree);
    const std::string bf = os::JoinPath(demo_, "DEMO.BF");
    ASSERT_TRUE(os::WriteWholeFile(bf, hierarchy));
    const std::string script =
        "node Win1.Tree \" Business Areas \"\nnode Win1.Tree \"AlphaArea\"\nnode Win1.Tree \"" + longOne + "\"\n"
        "popup 1580\nrclick Win1.Tree \"" + longOne + "\"\nnote shown\ndump Properties1\npress Properties1.OK\n"
        "node Win1.Tree \"FnTwo\"\npopup 1580\nrclick Win1.Tree \"FnTwo\"\ntype Properties1.Fields.Name \"" + zeroWidth + "\"\n"
        "press Properties1.OK\nnode Win1.Tree \"BetaArea\"\nnode Win1.Tree \"" + longThree + "\"\npopup 1576\n"
        "rclick Win1.Tree \"" + longThree + "\"\npopup 1577\nrclick Win1.Tree \"BetaArea\"\nclose Win1\nanswer yes\nanswer yes\n";
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", script}, &journal, &errors), 0) << errors;
    EXPECT_NE(journal.find("Properties1.Fields.Name TextEdit \"" + std::string(31, 'a') + "\"", journal.find("note shown")),
              std::string::npos) << journal;
    std::string saved = Read(bf);
    EXPECT_NE(saved.find("Label = " + std::string(31, 'a') + "\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Label = " + std::string(28, 'A') + "(1)\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Label = FnTwo\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("e(1)"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Label = " + zeroWidth), std::string::npos) << saved;

    // Imported twice with ADDALL: the second copy is renamed within the importer's 30 characters.
    ASSERT_TRUE(os::WriteWholeFile(bf, kBaseHierarchy));
    const std::string imported = std::string(26, 'A') + accent + "B";
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(demo_, "imp.bf"),
                                   "[BusinessHierarchy]\nSignature = Halcyon Desktop 95\n[BA1]\nLabel = Source\n\n[BF1.BA1]\nLabel = " +
                                       imported + "\nInfo = one\n[SCR0.BF1.BA1]\nAppl = FIN\nCode = VITM\nLabel = VITM\n\n"));
    ASSERT_EQ(Run({"tools-signon.txt", "node Win1.Tree \" Business Areas \"\nrclick Win1.Tree \"BetaArea\"\npopup 1583\n"
                                       "file \"imp.bf\"\npress bfimport.ADDALL\npress bfimport.ADDALL\ndraw bfimport.ChosenList\n"
                                       "press bfimport.OK\nclose Win1\nanswer yes\nanswer yes\n"},
                  &journal, &errors), 0) << errors;
    EXPECT_NE(journal.find("draw bfimport.ChosenList row 2: \"" + std::string(26, 'A') + "(1)\""), std::string::npos) << journal;
    saved = Read(bf);
    EXPECT_NE(saved.find("Label = " + std::string(26, 'A') + "(1)\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Label = " + imported + "\n"), std::string::npos) << saved;
}

// The scratch pad's long entries: one used by name from the select window reaches the clipboard
// whole (600 two-byte letters, more than its 1,024-byte lookup held) and New from clipboard saves
// all of it; a name longer than the 255 characters an entry keeps is refused with the reason,
// never kept cut.
TEST_F(HldeskTools, ScratchPadLongValuesAndNamesAreKeptWholeOrRefused) {
    std::string value;
    for (int i = 0; i < 600; ++i) value += "\xD0\xB6";   // "ж"
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(demo_, "SPAD.INI"), "[LIST]\n[ENTRIES]\nLang=" + value + "\nKurz=abc\n"));
    const std::string tooLong = std::string(255, 'a') + "Z";
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "choose Win1 65412\nselect Win2.List 1 1\npress Win2.OK\nchoose Win1 7006\npress Win1.New\n"
                                       "type Win1.List \"Copy\"\nkey Win1.List 7\nclipboard \"Daten\"\npress Win1.New\n"
                                       "type Win1.List \"" + tooLong + "\"\nkey Win1.List 7\nnote refused\ndump Win1\n"
                                       "press Win1.SaveClose\nclose Win1\nanswer yes\n"},
                  &journal, &errors), 0) << errors;
    std::string file = Read(os::JoinPath(demo_, "SPAD.INI"));
    EXPECT_NE(file.find("\nCopy=" + value + "\n"), std::string::npos) << file;
    EXPECT_EQ(file.find(std::string(255, 'a')), std::string::npos) << file;
    EXPECT_NE(journal.find("Data Name too long: a name holds at most 255 characters", journal.find("note refused")),
              std::string::npos) << journal;
}

// The options window's limits are the INI file's bytes, told in characters of the letters typed:
// an Arabic name of 150 letters (300 bytes) is refused as longer than 122 of them; a path of
// Hebrew letters is divided between two whole letters, so both values of the file are text, and
// reads back whole in the next run.
TEST_F(HldeskTools, OptionsCountTheIniFilesBytesAndDivideAPathBetweenWholeLetters) {
    std::string arabic, hebrew;
    for (int i = 0; i < 150; ++i) arabic += "\xD8\xB9", hebrew += "\xD7\x90";
    const std::string path = "/opt/" + hebrew;
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "choose Win1 1552\ntype Win1.Panel5.Name \"" + arabic + "\"\ntype Win1.Panel5.Path \"/usr/bin/bc\"\n"
                                       "press Win1.Panel5.Add\ntype Win1.Panel5.Name \"Tool\"\ntype Win1.Panel5.Path \"" + path + "\"\n"
                                       "press Win1.Panel5.Add\npress Win1.OK\nclose Win1\nanswer yes\n"},
                  &journal, &errors), 0) << errors;
    EXPECT_NE(journal.find("alert info \"Make Name shorter: a name of at most 122 characters of these letters is kept\""),
              std::string::npos) << journal;
    std::string ini = Read(os::JoinPath(demo_, "DEMO.INI"));
    std::string first = "/opt/", second;
    for (int i = 0; i < 117; ++i) first += "\xD7\x90";
    for (int i = 0; i < 33; ++i) second += "\xD7\x90";
    EXPECT_NE(ini.find("Path1App0 = " + first + "\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Path2App0 = " + second + "\n"), std::string::npos) << ini;
    ASSERT_EQ(Run({"tools-signon.txt", "choose Win1 1552\ndraw Win1.Panel4.ApplicationList\npress Win1.Cancel\nclose Win1\nanswer yes\n"},
                  &journal, &errors), 0) << errors;
    EXPECT_NE(journal.find("\"Tool\" | \"" + path + "\""), std::string::npos) << journal;
}

// Application entries of the options window read back in the next run as they were added: a
// blank where the INI file divides a long path, a name as long as a line keeps. What the file
// cannot keep (a longer name, a "}" in a path) is refused with a message, never cut or changed.
TEST_F(HldeskTools, OptionsApplicationsReadBackAsAddedOrAreRefused) {
    const std::string longName(245, 'N'), spacey = "/opt/my tools/" + std::string(225, 'p') + " x/run.sh";
    ASSERT_EQ(spacey[239], ' ');
    const std::string add = "choose Win1 1552\n"
                            "type Win1.Panel5.Name \"" + longName + "N\"\ntype Win1.Panel5.Path \"/bin/true\"\npress Win1.Panel5.Add\n"
                            "type Win1.Panel5.Name \"" + longName + "\"\npress Win1.Panel5.Add\n"
                            "type Win1.Panel5.Name \"Spacey\"\ntype Win1.Panel5.Path \"" + spacey + "\"\npress Win1.Panel5.Add\n"
                            "type Win1.Panel5.Name \"Brace\"\ntype Win1.Panel5.Path \"/usr/bin/tool}x --flag\"\npress Win1.Panel5.Add\n"
                            "press Win1.OK\nclose Win1\nanswer yes\n";
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", add}, &journal, &errors), 0) << errors;
    for (const char* refusal : {"alert info \"Make Name shorter: a name of at most 245 characters is kept\"",
                                "alert info \"Remove } from Path: the user's INI file cannot keep it in a path\""})
        EXPECT_NE(journal.find(refusal), std::string::npos) << refusal << "\n" << journal;
    ASSERT_EQ(Run({"tools-signon.txt", "choose Win1 1552\ndraw Win1.Panel4.ApplicationList\npress Win1.Cancel\nclose Win1\nanswer yes\n"},
                  &journal, &errors), 0) << errors;
    EXPECT_NE(journal.find("\"" + longName + "\" | \"/bin/true\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("\"Spacey\" | \"" + spacey + "\""), std::string::npos) << journal;
    EXPECT_EQ(journal.find("Brace"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("x --flag"), std::string::npos) << journal;
}

// A date that fills its field and a task of Cyrillic text (more bytes than its record's field)
// are read back whole when the to-do list opens again.
TEST_F(HldeskTools, ToDoListKeepsAFullDateAndAUtf8TaskWhole) {
    const std::string task = "\xD0\x9A\xD1\x83\xD0\xBF\xD0\xB8\xD1\x82\xD1\x8C \xD0\xBC\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE "
                             "\xD0\xB8 \xD1\x85\xD0\xBB\xD0\xB5\xD0\xB1, \xD0\xBF\xD0\xBE\xD0\xB7\xD0\xB2\xD0\xBE\xD0\xBD\xD0\xB8\xD1\x82\xD1\x8C "
                             "\xD0\xB1\xD0\xB0\xD0\xB1\xD1\x83\xD1\x88\xD0\xBA\xD0\xB5, \xD0\xBE\xD0\xBF\xD0\xBB\xD0\xB0\xD1\x82\xD0\xB8\xD1\x82\xD1\x8C "
                             "\xD1\x81\xD1\x87\xD0\xB5\xD1\x82\xD0\xB0 \xD0\xB7\xD0\xB0 \xD0\xBA\xD0\xB2\xD0\xB0\xD1\x80\xD1\x82\xD0\xB8\xD1\x80\xD1\x83";
    ASSERT_GT(task.size(), 84u);
    const std::string script = "choose Win1 7002\nclick Win1.List 1 1\nclick Win1.List 1 3\ntype Win1.List \"" + task +
                               "\"\nkey Win1.List 7\nclick Win1.List 1 2\ntype Win1.List \"2024-12-31\"\nkey Win1.List 7\n"
                               "press Win1.Buttons.SaveClose\nchoose Win1 7002\ndraw Win1.List\npress Win1.Buttons.Close\nclose Win1\nanswer yes\n";
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", script}, &journal, &errors), 0) << errors;
    EXPECT_NE(journal.find("draw Win1.List row 1: \"[x]\" | \"2024-12-31\" | \"" + task + "\""), std::string::npos) << journal;
}

// The navigator's tree and the business-function detail list as a person clicks them: a right
// click in the list's empty area pops the object's menu up (its view-mode command shows the
// headings and the Windows column); a click on a row selects it and its business function; the
// list losing the focus clears its rows; the expander opens and closes a node without selecting
// it; a right click in the tree's empty area pops the navigator's own menu up; a double click on a
// business function's icon opens it.
TEST_F(HldeskTools, TheTreeAndTheDetailListAnswerClicksOnTheirNodesAndEmptyAreas) {
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(demo_, "DEMO.BF"), kBaseHierarchy));
    const std::string detail = "Win1.Panel.Win1.DetailPanel.BFuncPanel TreeView ";
    const std::string columns = "detail [  Business Function | Windows] [FnOne|VendScr, ItemsScr] [FnTwo|ListScr]";
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "node Win1.Tree \"FnOne\"\npopup 1584\nrclick Win1.BFuncPanel @empty\ndump Win1\n"
                                       "click Win1.BFuncPanel \"FnTwo\"\ndump Win1\nclick Win1.Tree \"AlphaArea\" expander\ndump Win1\n"
                                       "click Win1.Tree \"AlphaArea\" expander\ndump Win1\npopup 0\nrclick Win1.Tree @empty\n"
                                       "dclick Win1.Tree \"FnOne\" icon\nclose Win1\nanswer yes\nanswer no\n"},
                  &journal, &errors), 0) << errors;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
    size_t menu = journal.find("popup BFuncActObjNodePopup -> 1584");
    size_t shown = journal.find(detail + "selected=0 " + columns, menu);
    size_t picked = journal.find(detail + "selected=1 " + columns, shown);
    size_t named = journal.find("Win1.Panel.Win1.ShortName TextEdit \"1 window(s) in 'FnTwo' \"", picked);
    size_t cleared = journal.find(detail + "selected=0 " + columns, named);
    size_t kept = journal.find("Win1.Panel.Win1.ShortName TextEdit \"1 window(s) in 'FnTwo' \"", cleared);
    size_t ownMenu = journal.find("popup DefPopupMenu -> 0", kept);
    size_t opened = journal.find("open Win1 \"Vendor Maintenance\"", ownMenu);
    for (size_t at : {menu, shown, picked, named, cleared, kept, ownMenu, opened}) EXPECT_NE(at, std::string::npos) << journal;
}

// A business function of three windows opened on the 800-pixel desktop: the toolbar has room for
// them all, so it shows a button for each and nothing lies beyond them.
TEST_F(HldeskTools, TheBusinessFunctionToolbarShowsEveryWindowThatFits) {
    std::string hierarchy = kBaseHierarchy;
    const std::string second = "Label = ItemsScr\n\n";
    hierarchy.insert(hierarchy.find(second) + second.size(), "[SCR2.BF1.BA1]\nAppl = FIN\nCode = VENDLIST\nLabel = ListScr\n\n");
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(demo_, "DEMO.BF"), hierarchy));
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "node Win1.Tree \" Business Areas \"\nnode Win1.Tree \"AlphaArea\"\n"
                                       "dclick Win1.BFuncPanel \"FnOne\"\nnote bar\ndump Win1\nnote end\n"
                                       "close Win1\nanswer yes\nanswer no\n"},
                  &journal, &errors), 0) << errors;
    std::string bar = journal.substr(journal.find("note bar\n"));
    EXPECT_NE(bar.find("BFTBar HlTbr 11 buttons"), std::string::npos) << bar;
    EXPECT_NE(bar.find("|Previous windows (disabled)|-||||-|Next windows (disabled)]"), std::string::npos) << bar;
}

// A business function cut with Ctrl+X from the detail list and pasted with Ctrl+V on another area:
// both areas' counts and the detail list follow at once; the Properties dialog's OK counts the
// function's windows in words.
TEST_F(HldeskTools, CutAndPasteByKeysRenewTheAreasCounts) {
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(demo_, "DEMO.BF"), kBaseHierarchy));
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "node Win1.Tree \" Business Areas \"\nclick Win1.Tree \"AlphaArea\"\npopup 1584\n"
                                       "rclick Win1.BFuncPanel @empty\nclick Win1.BFuncPanel \"FnOne\"\n"
                                       "key Win1.BFuncPanel 2 \"X\" 16\nclick Win1.Tree \"BetaArea\"\n"
                                       "key Win1.Tree 2 \"V\" 16\nnote pasted\ndump Win1\nclick Win1.Tree \"AlphaArea\"\n"
                                       "note cut\ndump Win1\nnode Win1.Tree \"FnTwo\"\npopup 1580\nrclick Win1.Tree \"FnTwo\"\n"
                                       "press Properties1.OK\nnote properties\ndump Win1\nnote end\n"
                                       "close Win1\nanswer yes\nanswer no\n"},
                  &journal, &errors), 0) << errors;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
    auto step = [&](const std::string& name) {
        size_t at = journal.find("\nnote " + name + "\n");
        return at == std::string::npos ? std::string() : journal.substr(at, journal.find("\nnote ", at + 1) - at);
    };
    std::string pasted = step("pasted"), cut = step("cut"), properties = step("properties");
    EXPECT_NE(pasted.find("ShortName TextEdit \"2 business function(s) in 'BetaArea' \""), std::string::npos) << pasted;
    EXPECT_NE(pasted.find("detail [  Business Function | Windows] [FnOne|VendScr, ItemsScr] [FnThree|PayScr]"),
              std::string::npos) << pasted;
    EXPECT_NE(cut.find("ShortName TextEdit \"1 business function(s) in 'AlphaArea' \""), std::string::npos) << cut;
    EXPECT_NE(cut.find("detail [  Business Function | Windows] [FnTwo|ListScr]"), std::string::npos) << cut;
    EXPECT_NE(properties.find("ShortName TextEdit \"1 window(s) in 'FnTwo' \""), std::string::npos) << properties;
}

// The navigator's organization field, shown for the bookmarks and the work list, has a labelled
// place of its own: the layout check finds nothing over the tree.
TEST_F(HldeskTools, TheNavigatorsOrganizationFieldLiesClearOfTheTree) {
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "node Win1.Tree \" Bookmarks \"\nlayout Win1.Panel.Win1\n"
                                       "node Win1.Tree \" Worklist \"\nlayout Win1.Panel.Win1\nclose Win1\nanswer yes\n"},
                  &journal, &errors), 0) << errors;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
    size_t first = journal.find("layout HLNAV.Win1: clean");
    ASSERT_NE(first, std::string::npos) << journal;
    EXPECT_NE(journal.find("layout HLNAV.Win1: clean", first + 1), std::string::npos) << journal;
}

}  // namespace

namespace {

// A hierarchy of more areas than the tree can count, or of one area with more functions than it
// can count: refused at start and told; the desktop starts with the rest of the navigator and
// leaves the file as it was.
TEST_F(HldeskTools, AHierarchyTooLargeToCountIsRefusedAndTheDesktopStarts) {
    std::string areas = "[BusinessHierarchy]\nSignature = Halcyon Desktop 95\n";
    for (int a = 1; a <= 32769; ++a) areas += "[BA" + std::to_string(a) + "]\nLabel = A" + std::to_string(a) + "\n";
    std::string functions = "[BusinessHierarchy]\nSignature = Halcyon Desktop 95\n[BA1]\nLabel = Many\n";
    for (int f = 1; f <= 32769; ++f) functions += "[BF" + std::to_string(f) + ".BA1]\nLabel = F" + std::to_string(f) + "\n";
    for (const std::string* file : {&areas, &functions}) {
        SCOPED_TRACE(file == &areas ? "areas" : "functions");
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(demo_, "DEMO.BF"), *file));
        std::string journal, errors;
        ASSERT_EQ(Run({"tools-signon.txt", "dump Win1\nclose Win1\nanswer yes\n"}, &journal, &errors), 0) << errors;
        EXPECT_NE(journal.find("DEMO.BF is too large: more than 32767 entries at one level\""), std::string::npos) << journal;
        EXPECT_NE(journal.find("open Win1 \"Navigator\""), std::string::npos) << journal;
        EXPECT_EQ(Read(os::JoinPath(demo_, "DEMO.BF")), *file);
    }
}

}  // namespace

namespace {

// The Save Profile window asked after the server's sign-on: the password is confirmed in a hidden
// field, by Enter as a person presses it, and neither the journal nor the screen's picture shows
// it; the profile is saved.
TEST_F(HldeskTools, TheSaveProfilePasswordIsHiddenAndEnterSaves) {
    const std::string before = Read(os::JoinPath(demo_, "DEMO.PRO"));
    std::string journal, errors;
    ASSERT_EQ(Run({"type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\n"
                   "press GATEIN_DESKTOP_1.OK\n"
                   "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"wrongpw\"\n"
                   "press GATEIN_SECTION_SIGNON.OK\n"
                   "type GATEIN_SERVER_SIGNON_1.USERID \"DEMO\"\ntype GATEIN_SERVER_SIGNON_1.PASSWORD \"demo1234\"\n"
                   "press GATEIN_SERVER_SIGNON_1.OK\n"
                   "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
                   "press GATEIN_SECTION_SIGNON.OK\n"
                   "type Win3.STEd2 \"demo1234\"\ndraw Win3.STEd2\nenter Win3.STEd2\nclose Win1\nanswer yes\n"},
                  &journal, &errors),
              0)
        << errors;
    EXPECT_NE(journal.find("open Win3 \"Save Profile\""), std::string::npos) << journal;
    EXPECT_EQ(journal.find("demo1234", journal.find("open Win3")), std::string::npos) << journal;
    EXPECT_NE(Read(os::JoinPath(demo_, "DEMO.PRO")), before) << journal;
}

}  // namespace

namespace {

// A row of the detail list renamed in place as a person does it: a click on the selected row's
// label opens the editor on the function's name as it is (not as the row wraps it), Enter without
// typing renames nothing, and text typed at its end is added to the whole name. The wrap counts
// characters, so a long name of two-byte letters is drawn and renamed whole.
TEST_F(HldeskTools, RenamingADetailRowInPlaceStartsFromTheNameAsItIs) {
    const std::string umlauts = "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ";   // 20 letters
    std::string hierarchy = kBaseHierarchy;
    hierarchy.replace(hierarchy.find("Label = FnOne"), 13, "Label = " + umlauts);
    hierarchy.replace(hierarchy.find("Label = FnTwo"), 13, "Label = ZahlungslaeufefuerKunden");
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(demo_, "DEMO.BF"), hierarchy));
    // A person's two clicks on a row's label as drawn (the rows lie 20 pixels apart), a moment apart.
    auto rename = [](int row, const std::string& keys) {
        std::string click = "hit Win1 278 " + std::to_string(98 + 20 * row) + "\nadvance 1000\n";
        return click + click + keys;
    };
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "node Win1.Tree \" Business Areas \"\nclick Win1.Tree \"AlphaArea\"\n" +
                                           rename(1, "keys Win1 \"{Enter}\"\n") +
                                           rename(0, "keys Win1 \"{End}\"\nkeys Win1 \"Ö\"\nkeys Win1 \"{Enter}\"\n") +
                                           "popup 1578\nrclick Win1.BFuncPanel @empty\n"
                                           "close Win1\nanswer yes\n"},
                  &journal, &errors), 0) << errors;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
    std::string saved = Read(os::JoinPath(demo_, "DEMO.BF"));
    EXPECT_NE(saved.find("Label = ZahlungslaeufefuerKunden\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Label = " + umlauts + "Ö\n"), std::string::npos) << saved;
}

// Labels longer than a rename may give (a file may hold them; 40 and 43 characters, some of two
// bytes): the tree's and the detail list's editors open on them whole, Enter without typing renames
// nothing, and a label shortened but still too long is refused with a message. Both are saved whole.
TEST_F(HldeskTools, ALabelLongerThanARenameTakesIsNeverCutByItsEditor) {
    const std::string area = "Geschäftsbereich mit einem Namen über 32", function = "Eine Funktion, deren Name länger ist als 32";
    std::string hierarchy = kBaseHierarchy;
    hierarchy.replace(hierarchy.find("Label = AlphaArea"), 17, "Label = " + area);
    hierarchy.replace(hierarchy.find("Label = FnOne"), 13, "Label = " + function);
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(demo_, "DEMO.BF"), hierarchy));
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "bf-long-rename.txt"}, &journal, &errors), 0) << errors;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
    auto step = [&](const std::string& note) {
        size_t from = journal.find("> note " + note + "\n");
        return from == std::string::npos ? std::string() : journal.substr(from, journal.find("> note ", from + 1) - from);
    };
    EXPECT_NE(step("tree").find("Tree.? TextEdit \"" + area + "\""), std::string::npos) << journal;
    EXPECT_NE(step("detail").find("BFuncPanel.? TextEdit \"" + function + "\""), std::string::npos) << journal;
    EXPECT_NE(step("shortened").find("alert info \"The label you have specified is too long."), std::string::npos) << journal;
    std::string saved = Read(os::JoinPath(demo_, "DEMO.BF"));
    EXPECT_NE(saved.find("Label = " + area + "\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Label = " + function + "\n"), std::string::npos) << saved;
}

}  // namespace

namespace {

// The window buttons of the business-function toolbar as the dump counts its buttons: all but the
// six before them (navigator, minimise, close, left arrow and two separators) and the two after.
int WindowButtons(const std::string& bar) {
    size_t at = bar.find("HlTbr ");
    return at == std::string::npos ? -1 : std::atoi(bar.c_str() + at + 6) - 8;
}

// A business function of fifteen windows on the 800-pixel desktop: only the window buttons the
// kit draws inside the strip are shown, with the arrow to the next ones enabled; widened to 1400
// pixels, the desktop shows more of them at once.
TEST_F(HldeskTools, TheBusinessFunctionToolbarShowsOnlyTheWindowsDrawnInsideIt) {
    std::string hierarchy = "[BusinessHierarchy]\nSignature = Halcyon Desktop 95\n[BA1]\nLabel = ManyArea\n\n"
                            "[BF1.BA1]\nLabel = ManyFn\nInfo = many windows\n";
    const char* codes[] = {"VEND", "VITM", "VENDLIST", "PAYM"};
    for (int w = 0; w < 15; ++w) {
        char label[8];
        std::snprintf(label, sizeof label, "W%02d", w + 1);
        hierarchy += "[SCR" + std::to_string(w) + ".BF1.BA1]\nAppl = FIN\nCode = " + codes[w % 4] + "\nLabel = " + label + "\n\n";
    }
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(demo_, "DEMO.BF"), hierarchy));
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "node Win1.Tree \" Business Areas \"\nnode Win1.Tree \"ManyArea\"\n"
                                       "dclick Win1.Tree \"ManyFn\" icon\nnote narrow\ndump Win1\n"
                                       "place Win1 0 0 1400 700\nnote wide\ndump Win1\nnote end\n"
                                       "close Win1\nanswer yes\nanswer no\n"},
                  &journal, &errors), 0) << errors;
    auto bar = [&](const std::string& step) {
        size_t at = journal.find("note " + step + "\n");
        size_t line = at == std::string::npos ? at : journal.find("BFTBar HlTbr", at);
        return line == std::string::npos ? std::string() : journal.substr(line, journal.find('\n', line) - line);
    };
    std::string narrow = bar("narrow"), wide = bar("wide");
    EXPECT_GT(WindowButtons(narrow), 0) << narrow;
    // The fixed buttons are drawn with their texts, so fewer than ten window buttons fit beside them
    // and the right arrow on 800 pixels.
    EXPECT_LT(WindowButtons(narrow), 10) << narrow;
    EXPECT_NE(narrow.find("|Next windows]"), std::string::npos) << narrow;
    EXPECT_GT(WindowButtons(wide), WindowButtons(narrow)) << wide;
}

}  // namespace

namespace {

// Save As accepted with the name it proposes ("DEMO.BF") writes that file, not "DEMO.BF.bf".
TEST_F(HldeskTools, SaveAsWithTheProposedNameWritesThatFile) {
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(demo_, "DEMO.BF"), kBaseHierarchy));
    std::string journal, errors;
    ASSERT_EQ(Run({"tools-signon.txt", "node Win1.Tree \" Business Areas \"\npopup 1579\nrclick Win1.Tree \"AlphaArea\"\n"
                                       "file \"DEMO.BF\"\nanswer ok\nclose Win1\nanswer yes\n"},
                  &journal, &errors), 0) << errors;
    EXPECT_FALSE(fs::exists(os::JoinPath(demo_, "DEMO.BF.bf"))) << journal;
    EXPECT_NE(Read(os::JoinPath(demo_, "DEMO.BF")).find("Label = AlphaArea"), std::string::npos);
}

}  // namespace

// A business function's label wrapped in the detail list breaks between graphemes: a letter with a
// combining accent, or a Hebrew letter with its point, where the wrap falls keeps its mark and
// goes whole to the next line.
TEST_F(HldeskTools, TheDetailListWrapsALabelBetweenGraphemes) {
    struct Case {
        const char* label;
        const char* wrapped;
    } cases[] = {{"ABCDEFGHIJKLMNOPe\u0301xyz", "ABCDEFGHIJKLMNOP-\\ne\u0301xyz"},
                 {"\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05E9\u05BC\u05EA\u05EA\u05EA",
                  "\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE\u05DE-\\n\u05E9\u05BC\u05EA\u05EA\u05EA"}};
    std::string hierarchy = kBaseHierarchy;
    const std::string two = "Label = FnTwo\n", three = "Label = FnThree\n";
    hierarchy.replace(hierarchy.find(two), two.size(), std::string("Label = ") + cases[0].label + "\n");
    hierarchy.replace(hierarchy.find(three), three.size(), std::string("Label = ") + cases[1].label + "\n");
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(demo_, "DEMO.BF"), hierarchy));
    std::string journal, errors;
    // A click on a detail row names the row by its text as drawn: the wrapped label.
    std::string script = "node Win1.Tree \"FnOne\"\nclick Win1.BFuncPanel \"" + std::string(cases[0].wrapped) + "\"\n" +
                         "node Win1.Tree \"" + cases[1].label + "\"\nclick Win1.BFuncPanel \"" + cases[1].wrapped + "\"\n";
    ASSERT_EQ(Run({"tools-signon.txt", script + "close Win1\nanswer yes\nanswer no\n"}, &journal, &errors), 0) << errors;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
}
