// hldesk run as a process on a copy of the demo installation, on the kit's virtual clock: the
// keep-alive and time-out of idle applications, the default window written at close, the
// connections menu's limit, a free-form Go To item and document entry. Each run's effects are
// read from the journal, the diagnostic output, the user INI file and the host database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hldesk/tests/desktop_session.h"
#include "platform/os/os.h"
#include "utilbox/prof.h"

namespace {

using namespace hldesk_test;

// FIN (time-out 600, flag "N") is kept alive: after ten idle minutes on the clock one dummy
// transaction reached the host, sent at the first tick with 560 or more idle seconds (so none at
// 550). The vendor window set as default is written as "VEND@FIN" at close; the notes' Go To item
// opens its free-form window over a text of 1000 lines, of which 999 are kept.
TEST_F(DesktopSession, KeepAliveDefaultWindowAndFreeFormItem) {
    std::string lines = "INSERT INTO free_form_texts VALUES ";
    for (int i = 1; i <= 1000; ++i) lines += (i > 1 ? ", " : "") + std::string("('NOTE', '', ") + std::to_string(i) + ", 'line')";
    HostRun(db_, lines + ";");
    Result r = Desktop("session-keepalive.txt");
    EXPECT_EQ(r.status, 0) << r.output;
    std::vector<long long> idle = HostNumbers(db_, "SELECT idle_seconds FROM host_calls WHERE call = 'dummy' ORDER BY at_seconds");
    ASSERT_EQ(idle.size(), 1u) << r.journal;
    EXPECT_GE(idle[0], 560);
    EXPECT_LT(idle[0], 590);   // the tick 30 seconds before (idle 540 or 550) sent nothing
    EXPECT_NE(Step(r.journal, "default").find("Message1 TextEdit \"Vendor maintenance set as default\""), std::string::npos)
        << r.journal;
    EXPECT_NE(Read(os::JoinPath(demo_, "DEMO.INI")).find("DefaultWin = VEND@FIN\n"), std::string::npos);
    std::string notes = Step(r.journal, "notes");
    EXPECT_NE(notes.find("alert info \"Maximum length exceeded, 999 lines will be processed\""), std::string::npos) << notes;
    EXPECT_NE(notes.find("open Win1 \"Vendor Notes\""), std::string::npos) << notes;
}

// A host whose database cannot be opened (a full disk: its journal files cannot be made) does not
// answer a right password as a wrong one: the sign-on panel comes back saying the host failed.
TEST_F(DesktopSession, AHostThatCannotOpenItsDatabaseAtSignOnIsNotAWrongPassword) {
    const std::vector<std::pair<const char*, std::string>> shim = {
        {"LD_PRELOAD", std::string(HL_BINARY_DIR) + "/lib/libhlfault.so"},
        {"HL_FAULT_MATCH", "*host.db-shm|*host.db-wal|*host.db-journal"},
        {"HL_FAULT_CALL", "open"}};
    for (const auto& [name, value] : shim) setenv(name, value.c_str(), 1);
    Result r = DesktopText("");
    for (const auto& [name, value] : shim) unsetenv(name);
    EXPECT_NE(r.journal.find("gatein panel GATEIN_DESKTOP_1 \"The host could not check the sign-on (host database "),
              std::string::npos) << r.journal;
    EXPECT_EQ(r.journal.find("Sign-on attempt failed"), std::string::npos) << r.journal;
}

// With flag "Y" and 60 seconds FIN's vendor window is closed, then FIN disconnected. Sixteen
// applications: the connections menu keeps the first 15 and reports the 16th.
TEST_F(DesktopSession, IdleApplicationDisconnectsOnceItsWindowsCloseAndTheMenuKeepsFifteen) {
    EditIni("AppTimeoutFlag=N\nAppTimeoutSeconds=600", "AppTimeoutFlag=Y\nAppTimeoutSeconds=60");
    std::string apps = "Applications=FIN;HR", sections;
    for (int i = 3; i <= 16; ++i) {
        std::string name = "A" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        apps += ";" + name;
        sections += "\n[" + name + "]\nName=App" + name + "\nModuleSuffix=" + std::string(1, static_cast<char>('a' + i)) +
                    "\nOpenOnInit=N\nRLXSession=FINSESS\n";
    }
    EditIni("Applications=FIN;HR", apps);
    os::WriteWholeFile(os::JoinPath(demo_, "DEMO.INI"), Read(os::JoinPath(demo_, "DEMO.INI")) + sections);
    Result r = Desktop("session-timeout.txt");
    EXPECT_EQ(r.status, 0) << r.output;
    std::string idle = Step(r.journal, "idle");
    size_t closed = idle.find("close Win1 \"Vendor Maintenance\"");
    EXPECT_NE(closed, std::string::npos) << idle;
    size_t disconnected = idle.find("Message1 TextEdit \"Application FIN Timeout, Disconnected\"");
    EXPECT_NE(disconnected, std::string::npos) << idle;
    EXPECT_LT(closed, disconnected) << idle;
    EXPECT_NE(r.output.find("Connections menu cannot have more than 15 item(s).\nAppA16 not added.\n"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("AppA15 not added"), std::string::npos) << r.output;
}

// Document entry: the number typed with leading blanks is stripped after the alert; mode 1
// creates invoice 9, which the host holds once it is saved; the Go To panel's invoice item opens
// the entry window again and the existing invoice opens.
TEST_F(DesktopSession, DocumentEntryCreatesAndOpensAnInvoice) {
    Result r = Desktop("session-entry.txt");
    EXPECT_EQ(r.status, 0) << r.output;
    std::string created = Step(r.journal, "created");
    EXPECT_NE(r.journal.find("alert info \"The document number contains leading spaces, which will be removed.\""),
              std::string::npos)
        << r.journal;
    EXPECT_EQ(HostNumbers(db_, "SELECT COUNT(*) FROM documents WHERE doc_key LIKE '%INV%00000009%'"),
              std::vector<long long>{1})
        << r.journal;
    EXPECT_NE(Step(r.journal, "again").find("open Win1 \"Batch:"), std::string::npos) << r.journal;
}

// The lasso on the free-form notes window, driven by the mouse as a user drags it: the copy holds
// only the field it enclosed, so pasting over both typed-over fields brings back only that one.
TEST_F(DesktopSession, LassoOnTheFreeFormWindowCopiesOnlyTheFieldItEncloses) {
    Result r = Desktop("session-lasso.txt");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.journal.find("error"), std::string::npos) << r.journal;
    std::string lassoed = Step(r.journal, "lassoed");
    EXPECT_NE(lassoed.find("Win1.VEND_NUM CTEd \"V100\""), std::string::npos) << lassoed;
    EXPECT_NE(lassoed.find("Win1.NOTE_REF CTEd \"X2\""), std::string::npos) << lassoed;
}

// A Shift click on a field marks it for Copy fields, as a lasso around it does: the copy holds only
// that field.
TEST_F(DesktopSession, AShiftClickMarksAFieldForCopyFields) {
    Result r = Desktop("session-shift-mark.txt");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.journal.find("error"), std::string::npos) << r.journal;
    std::string marked = Step(r.journal, "marked");
    EXPECT_NE(marked.find("Win1.VEND_NUM CTEd \"V100\""), std::string::npos) << marked;
    EXPECT_NE(marked.find("Win1.NOTE_REF CTEd \"X2\""), std::string::npos) << marked;
}

// A person's drag over a field's text selects it, so what is typed next replaces it.
TEST_F(DesktopSession, ADragOverAFieldSelectsItsTextForTheKeysThatFollow) {
    Result r = Desktop("session-drag-select.txt");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.journal.find("error"), std::string::npos) << r.journal;
    std::string typed = Step(r.journal, "typed");
    EXPECT_NE(typed.find("Win1.VEND_NUM CTEd \"V200\""), std::string::npos) << r.journal;
}

// The text of a free-form window's multi-line field is the view's text: Read shows V100's note,
// what the user types over it is stored by Store and read back from the host.
TEST_F(DesktopSession, FreeFormTextFieldShowsAndStoresTheViewsText) {
    Result r = Desktop("session-freeform.txt");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.journal.find("error"), std::string::npos) << r.journal;
    std::string read = Step(r.journal, "read");
    EXPECT_NE(read.find("Win1.TEXT CMTEd \"Preferred supplier for paper.\\nNet 30 days.\\n\""), std::string::npos) << read;
    EXPECT_NE(read.find("Win1.VEND_NUM CTEd \"V100\""), std::string::npos) << read;
    std::vector<std::string> stored = HostStrings(db_, "SELECT text FROM free_form_texts WHERE table_name = 'NOTE' ORDER BY line_no");
    EXPECT_EQ(stored, std::vector<std::string>{"Preferred supplier for toner."});
}

}  // namespace

namespace {

// The desktop panel's sign-on with the password and a new password, then the two host panels (or,
// for a refused sign-on, Cancel on the panel shown again).
std::string SignOnWith(const std::string& password, const std::string& newPassword, const std::string& hostPassword) {
    std::string text = "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"" + password + "\"\n";
    if (!newPassword.empty()) text += "type GATEIN_DESKTOP_1.NEWPASSWORD \"" + newPassword + "\"\n";
    text += "press GATEIN_DESKTOP_1.OK\n";
    if (hostPassword.empty()) return text + "press GATEIN_DESKTOP_1.CANCEL\n";
    for (int panel = 0; panel < 2; ++panel)
        text += "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"" + hostPassword +
                "\"\npress GATEIN_SECTION_SIGNON.OK\n";
    return text + "close Win1\nanswer yes\n";
}

// Whether the user's profile file opens with the password.
bool ProfileOpensWith(const std::string& demo, const std::string& password) {
    const char* path = std::getenv("HL_PATH");
    std::string kept = path ? path : "";
    setenv("HL_PATH", demo.c_str(), 1);
    _ProfileRec* profile = nullptr;
    ProfCreateProfile(&profile);
    ProfSetUserId(profile, "DEMO");
    ProfSetPassword(profile, password.c_str());
    ProfSetEncryptEnable(profile, 1);
    bool opened = ProfLoadProfileFile(profile) == PROF_DONE;
    ProfDestroyProfile(&profile);
    if (path)
        setenv("HL_PATH", kept.c_str(), 1);
    else
        unsetenv("HL_PATH");
    return opened;
}

// A new password typed on the desktop panel replaces the old one at the host, also for a user
// whose password has expired, and the profile is saved under it: the next start signs on with the
// new password and opens the profile, the old one is refused. An expired password without a new
// one is refused with the reason.
TEST_F(DesktopSession, ANewPasswordTypedAtSignOnReplacesTheOldOneAndKeepsTheProfile) {
    const std::string profile = os::JoinPath(demo_, "DEMO.PRO");
    const std::string before = Read(profile);
    HostRun(db_, "UPDATE users SET expired = 1 WHERE user_id = 'DEMO'");
    Result expired = DesktopScript(SignOnWith("demo1234", "", ""));
    EXPECT_NE(expired.journal.find("PASSWORD EXPIRED - ENTER A NEW PASSWORD"), std::string::npos) << expired.journal;
    EXPECT_EQ(expired.journal.find("open Win1 \"HALCYON Desktop - DEMO\""), std::string::npos) << expired.journal;

    Result changed = DesktopScript(SignOnWith("demo1234", "secret99", "secret99"));
    EXPECT_EQ(changed.status, 0) << changed.output << changed.journal;
    EXPECT_NE(changed.journal.find("open Win1 \"HALCYON Desktop - DEMO\""), std::string::npos) << changed.journal;
    EXPECT_NE(Read(profile), before) << "the profile was not saved under the new password";
    EXPECT_EQ(changed.journal.find("secret99"), std::string::npos) << changed.journal;

    Result old = DesktopScript(SignOnWith("demo1234", "", ""));
    EXPECT_EQ(old.journal.find("open Win1 \"HALCYON Desktop - DEMO\""), std::string::npos) << old.journal;
    Result fresh = DesktopScript(SignOnWith("secret99", "", "secret99"));
    EXPECT_EQ(fresh.status, 0) << fresh.output << fresh.journal;
    EXPECT_NE(fresh.journal.find("open Win1 \"HALCYON Desktop - DEMO\""), std::string::npos) << fresh.journal;
    EXPECT_TRUE(ProfileOpensWith(demo_, "secret99"));
}

}  // namespace

namespace {

// The document window's own menu reaches the document information, the document text, Find
// Account on the vendor, re-entry of another invoice, and the help of a host message from the
// status bar. Each run opens invoice 1 from File > Open document and ends with a window of its own
// open. The entry's document type box offers its types only: keys a person presses in it leave
// no type that does not exist.
TEST_F(DesktopSession, TheInvoiceMenuReachesItsInformationTextReEntryAndMessageHelp) {
    const std::string open = "choose Win1 2042\nnote typebox\nclick Win1.Type\nkeys Win1 \"{Home}P{Backspace}x\"\ndump Win1\n"
                             "type Win1.DocPart2 \"AP\"\ntype Win1.DocPart3 \"00000001\"\npress Win1.OK\n";
    const std::string end = "note end\nclose Win1\nanswer yes\nanswer yes\n";
    auto run = [&](const std::string& steps) {
        Result r = DesktopText(open + steps + end);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.journal.find("error"), std::string::npos) << r.journal;
        return r.journal;
    };
    std::string first = run("note info\nchoose Win1 65523\ndump Win1\npress Win1.OK\n"
                            "note text\nclick Win1.Header.VEND_NUM\nchoose Win1 65525\ndump TextTable\nlayout TextTable\n"
                            "press TextTable.Cancel\n");
    EXPECT_NE(Step(first, "typebox").find("Win1.Type ChoiceBox sel=0 \"Invoice\""), std::string::npos) << first;
    EXPECT_NE(Step(first, "info").find("Win1.DocPart3 TextEdit \"00000001\""), std::string::npos) << first;
    // The text is shown whole, wrapped in its field, with its buttons and the document's number
    // beside their labels, none over another.
    std::string text = Step(first, "text");
    EXPECT_NE(text.find("TextTable.TEXT_LINE MultiTextEdit \"Deliver to the loading dock"), std::string::npos) << first;
    EXPECT_NE(text.find("layout INV.TextTable: clean"), std::string::npos) << text;
    std::string second = run("note reenter\nchoose Win1 2062\ntype Win1.DocPart3 \"00000002\"\npress Win1.OK\n"
                             "note msghelp\ntype Win1.Header.VEND_NUM \"V999\"\nclick Win1.Header.TOTAL\nchoose Win1 2059\n"
                             "dclick Win1.STATUSBAR.Message1\ndump Win1\n");
    EXPECT_NE(Step(second, "reenter").find("open Win1 \"Batch:                  Document: INV  AP   00000002    \""),
              std::string::npos)
        << second;
    std::string help = Step(second, "msghelp");
    EXPECT_NE(help.find("open Win1 \"Message Help\""), std::string::npos) << help;
    EXPECT_NE(help.find("[The vendor number is not on the vendor file"), std::string::npos) << help;
    std::string third = run("note account\npopup -21\nrclick Win1.Header.VEND_NUM\n");
    EXPECT_NE(Step(third, "account").find("open Win1 \"Find Code on Vendor Maintenance\""), std::string::npos) << third;
}

// Document text is about the field that holds the cursor: chosen while none does, it tells the
// person to click in a field and opens nothing; a field clicked afterwards shows its text.
TEST_F(DesktopSession, DocumentTextWithNoFieldInTheCursorSaysWhatToDo) {
    Result r = DesktopText("choose Win1 2042\ntype Win1.DocPart2 \"AP\"\ntype Win1.DocPart3 \"00000001\"\npress Win1.OK\n"
                           "note nofield\nchoose Win1 65525\ndump Win1\n"
                           "note field\nclick Win1.Header.VEND_NUM\nchoose Win1 65525\ndump TextTable\npress TextTable.Cancel\n"
                           "note end\nclose Win1\nanswer yes\nanswer yes\n");
    EXPECT_EQ(r.status, 0) << r.output;
    std::string none = Step(r.journal, "nofield");
    EXPECT_NE(none.find("You are not in a field. Click in a field, then choose Document text again."), std::string::npos)
        << r.journal;
    EXPECT_EQ(none.find("TextTable"), std::string::npos) << none;
    EXPECT_NE(Step(r.journal, "field").find("TextTable.TEXT_LINE MultiTextEdit \"Deliver to the loading dock"),
              std::string::npos)
        << r.journal;
}

// The vendor window tiled beside the navigator keeps every field where a person sees and clicks
// it: the state's radio buttons cover no field, and nothing lies outside the window.
TEST_F(DesktopSession, TheTiledVendorWindowKeepsItsFieldsClear) {
    Result r = DesktopText("node Win1.Tree \" Go To \"\ntype Win1.Code \"vend\"\nenter Win1.Code\nchoose Win1 65489\n"
                           "note tiled\nlayout Win1\nnote end\nclose Win1\nanswer yes\n");
    EXPECT_EQ(r.status, 0) << r.output;
    std::string tiled = Step(r.journal, "tiled");
    EXPECT_NE(tiled.find("layout MAIN.Win1: clean"), std::string::npos) << tiled;
}

// A person's click on a heading of the bookmark list sorts it by that column; a second click on
// the same heading reverses the order, and another heading sorts upwards again (the name breaking
// ties). The person sizes a column by its heading's edge and renames a row in place.
TEST_F(DesktopSession, ABookmarkListSortsBySizesAndRenamesInPlaceAsAPersonUsesIt) {
    Result r = Desktop("session-bookmark-sort.txt");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.journal.find("error"), std::string::npos) << r.journal;
    const std::string alphaFirst = "[ Alpha| VEND| Financials] [ Zeta| VEND| Financials]";
    const std::string zetaFirst = "[ Zeta| VEND| Financials] [ Alpha| VEND| Financials]";
    EXPECT_NE(Step(r.journal, "name").find(alphaFirst), std::string::npos) << r.journal;
    EXPECT_NE(Step(r.journal, "again").find(zetaFirst), std::string::npos) << r.journal;
    EXPECT_NE(Step(r.journal, "application").find(alphaFirst), std::string::npos) << r.journal;
    // A person's drag of a heading's edge fits that column's texts and heading to the new width,
    // and the release sorts nothing; widened again, they are whole.
    EXPECT_NE(Step(r.journal, "narrowed").find("[Bookmark Name|Table Name| Appl...] [ Alpha| VEND| Fina...] [ Zeta| VEND| Fina...]"),
              std::string::npos)
        << r.journal;
    EXPECT_NE(Step(r.journal, "widened").find(alphaFirst), std::string::npos) << r.journal;
    // A name renamed in place in the detail list is stored: the next run lists it.
    EXPECT_NE(Step(r.journal, "renamed").find("[ Alpha| VEND| Financials] [ Omega| VEND| Financials]"), std::string::npos)
        << r.journal;
    Result again = DesktopText("node Win1.Tree \"Tables\"\nnote listed\ndump Win1\nnote end\n"
                               "close Win1\nanswer yes\n");
    EXPECT_NE(Step(again.journal, "listed").find("[ Omega| VEND| Financials] [ Alpha| VEND| Financials]"), std::string::npos)
        << again.journal;
}

// The bookmark list's columns have room for their whole headings: a name as long as its column's
// heading is shown whole, not cut.
TEST_F(DesktopSession, BookmarkColumnsHoldTheirWholeHeadings) {
    Result r = DesktopText("node Win1.Tree \" Go To \"\ntype Win1.Code \"vend\"\nenter Win1.Code\nchoose Win1 1609\n"
                           "type Win1.TEDName \"Vendors on hold\"\npress Win1.OK\nchoose Win1 3001\nnode Win1.Tree \"Tables\"\n"
                           "note listed\ndump Win1\nnote end\nclose Win1\nanswer yes\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(Step(r.journal, "listed").find("[ Vendors on hold| VEND| Financials]"), std::string::npos) << r.journal;
}

// The vendor window reaches remarks kept in two host fields (read back whole in a second run),
// its screen help, the picture demonstration, and the bookmark lists with their headings and
// columns; the Help menu reaches the chart demonstration.
TEST_F(DesktopSession, TheVendorWindowReachesLongRemarksHelpPicturesBookmarksAndTheChartDemo) {
    Result r = DesktopScript(Read(kData + "session-signon.txt") + Read(kData + "session-reach-vendor.txt"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.journal.find("error"), std::string::npos) << r.journal;
    EXPECT_EQ(HostStrings(db_, "SELECT value FROM table_key_header_values WHERE table_name = 'VEND' AND row_key = 'V100' "
                               "AND field_name LIKE 'REMARK_%' ORDER BY field_name"),
              (std::vector<std::string>{"Delivers on Mondays and Thursd", "ays; call ahead."}));
    EXPECT_NE(Step(r.journal, "help").find("open Win1 \"Screen Help\""), std::string::npos) << r.journal;
    std::string pictures = Step(r.journal, "pictures");
    EXPECT_NE(pictures.find("open Win1 \"Picture demonstration\""), std::string::npos) << pictures;
    EXPECT_NE(pictures.find("Win1.Panel.Win1.Second Panel \"\" hidden"), std::string::npos) << pictures;
    std::string listed = Step(r.journal, "bookmarks");
    EXPECT_NE(listed.find("TableTView TreeView selected=0 detail [Bookmark Name|Table Name|Application] "
                          "[ Zeta| VEND| Financials] [ Alpha| VEND| Financials]"),
              std::string::npos) << listed;
    std::string chart = Step(r.journal, "chart");
    EXPECT_NE(chart.find("open Win2 \"Chart of the demonstration values\""), std::string::npos) << r.journal;
    EXPECT_NE(chart.find(" 1x30 [1250,0,0,"), std::string::npos) << chart;   // as the demo drew it

    Result again = DesktopText("node Win1.Tree \" Go To \"\ntype Win1.Code \"vend\"\nenter Win1.Code\n"
                               "type Win1.VEND_NUM \"V100\"\nchoose Win1 1001\nnote read\ndump Win1\nnote end\n"
                               "close Win1\nanswer yes\n");
    EXPECT_NE(Step(again.journal, "read").find("REMARKS CTEd \"Delivers on Mondays and Thursdays; call ahead.\""),
              std::string::npos) << again.journal;
}

}  // namespace

namespace {

// A transaction window (the test's TRAN, type 1004) shows its system id in the status bar's second
// message. The person clicks that message and presses Enter: the id is written into the window's
// header and the message cleared; leaving the field then writes nothing over it, so the window
// made active again shows the same id.
TEST_F(DesktopSession, TheTranIdEnteredInTheStatusBarIsNotOverwrittenAsThePersonLeavesIt) {
    ASSERT_EQ(RunProgram({kBin + "/panelcc", kData + "TRAN.rc", "-o", os::JoinPath(demo_, "TRAN.DAT")}, dir_, {},
                  os::JoinPath(dir_, "panelcc.txt")), 0);
    HostRun(db_, "INSERT INTO host_tables(table_name, kind, description, key_fields) VALUES ('TRAN', 'T', 'Payment transactions', '');"
                 "INSERT INTO table_fields VALUES ('TRAN', 'XKM_TRANS_SYSTEM_ID', 'H', 1, 12), ('TRAN', 'VEND_NUM', 'H', 2, 10);"
                 "INSERT INTO table_header_values VALUES ('TRAN', 'XKM_TRANS_SYSTEM_ID', '000000000007');");
    EditIni("Subsystems=VEND;VITM;VENDLIST;NOTE", "Subsystems=VEND;VITM;VENDLIST;NOTE;TRAN");
    std::string gotoText = Read(std::string(HL_SOURCE_DIR) + "/demo/desktop/goto.txt");
    const std::string first = "entry All items\n";
    gotoText.insert(gotoText.find(first) + first.size(), "item TRAN|Payment transaction|FIN||||T\n");
    std::string gotoFile = os::JoinPath(dir_, "goto.txt");
    os::WriteWholeFile(gotoFile, gotoText);
    ASSERT_EQ(RunProgram({kBin + "/gotomake", gotoFile, os::JoinPath(demo_, "hl-goto.bin")}, dir_, {},
                  os::JoinPath(dir_, "gotomake.txt")), 0);

    // Back to the transaction window through the open-window list (the navigator, then it): it
    // shows its id again as it is made active.
    const std::string activate = "choose Win1 1554\nclick Win1.LBox1 1 1\npress Win1.PBut1\n"
                                 "choose Win1 1554\nclick Win1.LBox1 2 1\npress Win1.PBut1\n";
    Result r = DesktopText("node Win1.Tree \" Go To \"\ntype Win1.Code \"tran\"\nenter Win1.Code\nnote opened\ndump Win1\n"
                           "click Win1.STATUSBAR.Message2\nenter Win1.STATUSBAR.Message2\nnote entered\ndump Win1\n"
                           "click Win1.Header.VEND_NUM\n" + activate + "note again\ndump Win1\nnote end\nclose Win1\nanswer yes\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.journal.find("\nerror "), std::string::npos) << r.journal;
    const std::string shown = "Win1.STATUSBAR.Message2 TextEdit \"Tran ID: 000000000007\"";
    EXPECT_NE(Step(r.journal, "opened").find(shown), std::string::npos) << r.journal;
    EXPECT_NE(Step(r.journal, "entered").find("Win1.STATUSBAR.Message2 TextEdit \"\""), std::string::npos) << r.journal;
    EXPECT_NE(Step(r.journal, "again").find(shown), std::string::npos) << Step(r.journal, "again");
}

// While the toolbar is being customised, a close goes as every close goes: closing the desktop
// asks its exit question, then the toolbar's, then saves the toolbar and the desktop's settings
// (the run ends whole, with nothing left on the screen); a changed invoice asks before it closes,
// and Yes stores the change on the host.
TEST_F(DesktopSession, ClosesWhileTheToolbarIsCustomisedAskFirstAndSave) {
    std::string toolbar = os::JoinPath(demo_, "TBSAVED.tba");
    Result desktop = DesktopText(Read(kData + "toolbar-close-desktop.txt") + "file " + toolbar + "\n");
    EXPECT_EQ(desktop.status, 0) << desktop.output;
    EXPECT_EQ(desktop.journal.find("error"), std::string::npos) << desktop.journal;
    EXPECT_EQ(Step(desktop.journal, "kept").find("close Win1 \"HALCYON Desktop"), std::string::npos) << desktop.journal;
    std::string closed = Step(desktop.journal, "closed");
    size_t exit = closed.find("alert question \"Do you really want to exit HALCYON Desktop?\" -> yes");
    size_t asked = closed.find("alert ask \"The toolbar has changed. Do you want to save it?\" -> yes");
    size_t gone = closed.find("close Win1 \"HALCYON Desktop - DEMO\"");
    EXPECT_LT(exit, asked) << closed;
    EXPECT_LT(asked, closed.find("close CustToolbarWin")) << closed;
    EXPECT_LT(closed.find("close CustToolbarWin"), gone) << closed;
    EXPECT_NE(gone, std::string::npos) << closed;
    EXPECT_NE(Read(toolbar).find("\"File:Open document...\""), std::string::npos) << Read(toolbar);
    EXPECT_NE(Read(os::JoinPath(demo_, "DEMO.INI")).find("GotoOptionFlags"), std::string::npos);

    Result invoice = DesktopText(Read(kData + "toolbar-close-invoice.txt"));
    EXPECT_EQ(invoice.status, 0) << invoice.output;
    EXPECT_EQ(invoice.journal.find("error"), std::string::npos) << invoice.journal;
    EXPECT_NE(Step(invoice.journal, "closing").find("alert ask \"Document INV AP 00000001 has changed. Save the changes ?\" -> yes"),
              std::string::npos)
        << invoice.journal;
    EXPECT_EQ(HostStrings(db_, "SELECT value FROM document_values WHERE doc_key = '|||INV|AP|00000001|' AND "
                               "component = 'DOCD' AND line_no = 1 AND field_name = 'DESCR'"),
              std::vector<std::string>{"Kept change"});
}

}  // namespace

// A toolbar caption with a double quote is refused at its field with a word, and nothing of it
// reaches the button; the caption typed instead is saved and reads back equal in the next start.
TEST_F(DesktopSession, AToolbarCaptionWithAQuoteIsRefusedAndASavedOneReadsBackEqual) {
    const std::string caption = "Open quick doc \u00FC \u00E9\u0301";
    Result first = DesktopText("choose Win1 65496\npage CustToolbarWin.NBook1 1\nselect CustToolbarWin.LBoxButtons 2 1\n"
                               "type CustToolbarWin.STEdHelpCaption \"Open \\\"quick\\\" doc\"\npress CustToolbarWin.PButApply\n"
                               "press CustToolbarWin.PButOK\nnote refused\ndump CustToolbarWin\nnote typed\n"
                               "type CustToolbarWin.STEdHelpCaption \"" + caption + "\"\npress CustToolbarWin.PButApply\n"
                               "press CustToolbarWin.PButOK\nanswer yes\nfile TBMAIN.tba\nanswer yes\nclose Win1\nanswer yes\n");
    ExpectCleanRun(first);
    std::string refused = Step(first.journal, "refused");
    EXPECT_NE(first.journal.find("alert info \"A button's caption may not contain a double quote (\\\").\""), std::string::npos)
        << first.journal;
    EXPECT_NE(refused.find("dump CustToolbarWin"), std::string::npos) << refused;   // the window stays for the correction
    EXPECT_EQ(Read(os::JoinPath(demo_, "TBMAIN.tba")).find("quick\""), std::string::npos)
        << Read(os::JoinPath(demo_, "TBMAIN.tba"));

    Result second = DesktopText("note toolbar\ndump Win1\nclose Win1\nanswer yes\n");
    ExpectCleanRun(second);
    EXPECT_NE(Step(second.journal, "toolbar").find("|" + caption + "|"), std::string::npos) << Step(second.journal, "toolbar");
}

// The Go To set-up, the toolbar's customisation window (both pages) and Options pass the layout
// check: every text whole, every field labelled, nothing outside its window; the customisation
// window opens where the program puts it. Their pictures are kept for a look (HL_KIT_PICTURES).
TEST_F(DesktopSession, TheDesktopsSmallWindowsPassTheLayoutCheck) {
    const std::string pictures = os::JoinPath(dir_, "pictures");
    fs::create_directories(pictures);
    Result r = DesktopText("choose Win1 1538\nnote goto\ndump Setup\nlayout Setup\nsnap Setup " + pictures + "/goto.png\npress Setup.Cancel\n"
                           "choose Win1 65496\nnote toolbar\ndump CustToolbarWin\nlayout CustToolbarWin\nsnap CustToolbarWin " + pictures +
                           "/toolbar1.png\npage CustToolbarWin.NBook1 1\nlayout CustToolbarWin\nsnap CustToolbarWin " + pictures +
                           "/toolbar2.png\npress CustToolbarWin.PButCancel\nchoose Win1 1552\nnote options\nlayout Win1\n"
                           "snap Win1 " + pictures + "/options.png\npress Win1.Cancel\nnote end\nclose Win1\nanswer yes\n");
    ExpectCleanRun(r);
    for (const char* step : {"goto", "toolbar", "options"}) {
        std::string seen = Step(r.journal, step);
        EXPECT_NE(seen.find(": clean"), std::string::npos) << seen;
        for (const char* kind : {": cut", ": outside", ": overlaps", ": unlabelled"})
            EXPECT_EQ(seen.find(kind), std::string::npos) << seen;
    }
    // The set-up is as large as its two labelled groups and buttons need, not a bare 640x440.
    EXPECT_NE(Step(r.journal, "goto").find("dump"), std::string::npos);
    std::string png = Read(pictures + "/goto.png");   // the size stands in the header, big-endian
    ASSERT_GE(png.size(), 24u);
    auto word = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_LT(word(16), 400) << word(16) << "x" << word(20);
    EXPECT_LT(word(20), 260) << word(16) << "x" << word(20);
    for (const char* label : {"Label \"List the items in\"", "Label \"When an item is chosen\"", "Label \"Menu commands\"",
                              "Label \"Caption\""})
        EXPECT_NE(r.journal.find(label), std::string::npos) << label;
    if (const char* keep = std::getenv("HL_KEEP_PICTURES")) fs::copy(pictures, keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}
