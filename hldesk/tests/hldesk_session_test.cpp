// hldesk run as a process on a copy of the demo installation, on the kit's virtual clock: the
// keep-alive and time-out of idle applications, the default window written at close, the
// connections menu's limit, a free-form Go To item and document entry. Each run's effects are
// read from the journal, the diagnostic output, the user INI file and the host database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hldesk/tests/desktop_session.h"
#include "platform/os/os.h"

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
