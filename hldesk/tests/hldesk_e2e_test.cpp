// hldesk run as a process on a fixture installation (tests/e2e/desktop): each scenario copies
// the fixture into a fresh folder, builds its host database, profile and resource library, runs
// the program with an interaction script and compares the user INI file, "ERROR.LOG" (dates
// masked), the profile and the kit's journal with the expected files. Under the sanitizer build
// a leak at exit fails the run's exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "hldesk/tests/demo_fixture.h"
#include "hldesk/tests/text_pattern.h"
#include "platform/os/os.h"
#include "platform/os/tests/run_program.h"
#include "platform/rlx/host.h"
#include <sqlite3.h>
#include "utilbox/prof.h"

namespace {

namespace fs = std::filesystem;
using hldesk_test::kBin;
using hldesk_test::Read;

const std::string kFixture = std::string(HL_SOURCE_DIR) + "/tests/e2e/desktop";

// "ERROR.LOG" with its date lines (and the dates inside entries) replaced by "<date>".
// ERROR.LOG without what changes from run to run or build to build: the date of each block and
// the source line of the code that reported it.
std::string MaskDates(const std::string& text) {
    std::string masked = hldesk_test::ReplaceMatches(
        text, "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}",
        [](const std::vector<std::string>&) { return std::string("<date>"); });
    return hldesk_test::ReplaceMatches(masked, "( in [A-Za-z0-9_]+, line )[0-9]+",
                                       [](const std::vector<std::string>& g) { return g[1] + "<n>"; });
}

// The journal without the kit's echo of the script's own commands ("> ..."): what the program did.
std::string WithoutEcho(const std::string& journal) {
    std::string out;
    size_t start = 0;
    while (start < journal.size()) {
        size_t end = journal.find('\n', start);
        if (end == std::string::npos) end = journal.size() - 1;
        std::string line = journal.substr(start, end - start + 1);
        if (line.rfind("> ", 0) != 0) out += line;
        start = end + 1;
    }
    return out;
}

struct RunResult {
    int status = -1;
    std::string journal, errors;
};

class Hldesk : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("hldesk_e2e");
        ASSERT_FALSE(dir_.empty());
        site_ = os::JoinPath(dir_, "site");
        user_ = os::JoinPath(dir_, "user");
        fs::copy(kFixture + "/site", site_, fs::copy_options::recursive);
        fs::copy(kFixture + "/user", user_, fs::copy_options::recursive);
        ASSERT_EQ(RunProgram({kBin + "/panelcc", site_ + "/main.rc", "-o", site_ + "/MAIN.DAT"}, dir_, {}, nullptr), 0);
        rlx::SetHostDatabasePath(os::JoinPath(site_, "host.db"));
        rlx::RunHostScript(Read(kFixture + "/host.sql"));
        rlx::SetPasswordHashIterations(1000);
        rlx::SetUserPassword("USER1", "pass1");
        rlx::CloseHostDb();
        WriteProfile("USER1", "pass1");
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // USER1.PRO as a signed-on user's saved profile, enciphered under the password.
    void WriteProfile(const std::string& user, const std::string& password) {
        _ProfileRec* profile = nullptr;
        ASSERT_EQ(ProfCreateProfile(&profile), PROF_DONE);
        ProfSetUserId(profile, user.c_str());
        ProfSetPassword(profile, password.c_str());
        ProfSetINIFile(profile, (user + ".INI").c_str());
        ProfSetProfileFile(profile, os::JoinPath(user_, user + ".PRO").c_str());
        ProfSetEncryptEnable(profile, 1);
        ProfAddVar(profile, "DESKTOP", "USERID", user.c_str());
        ProfAddVar(profile, "DESKTOP", "PASSWORD", password.c_str());
        ASSERT_EQ(ProfSaveProfileFile(profile), PROF_DONE);
        ProfDestroyProfile(&profile);
    }

    // Runs a program in a folder with extra environment; its standard error into *errors.
    static int RunProgram(const std::vector<std::string>& argv, const std::string& cwd,
                          const std::vector<std::string>& env, std::string* errors) {
        std::string errFile = os::JoinPath(cwd, "stderr.txt");
        int status = ostest::RunProgramTo(argv, cwd, env, "", errFile);
        if (errors) *errors = Read(errFile);
        os::RemoveFile(errFile);
        return status;
    }

    RunResult Desktop(const std::string& script, const std::string& installDir, const std::string& userDir,
                const std::string& hostDb, const std::vector<std::string>& args = {}) {
        RunResult run;
        std::string journal = os::JoinPath(dir_, "journal.txt");
        std::vector<std::string> env = {
            "HL_PATH=" + userDir + ":" + installDir + ":" + std::string(HL_BINARY_DIR) + "/catalogues",
            "HL_KIT_SCRIPT=" + (script.find('/') == std::string::npos ? kFixture + "/scripts/" + script : script),
            "HL_KIT_JOURNAL=" + journal,
            "HL_HOSTDB=" + hostDb,
            "HL_DRIVES=" + os::JoinPath(dir_, "drives"),
            "TZ=UTC",
            "HL_CLOCK_ORIGIN=1797465590",   // 2026-12-16 23:59:50 UTC on the kit's clock
        };
        std::vector<std::string> argv = {kBin + "/hldesk"};
        argv.insert(argv.end(), args.begin(), args.end());
        run.status = RunProgram(argv, userDir, env, &run.errors);
        run.journal = WithoutEcho(Read(journal));
        return run;
    }

    RunResult Fixture(const std::string& script) { return Desktop(script, site_, user_, os::JoinPath(site_, "host.db")); }

    // The expected file; with HL_UPDATE_EXPECTED set, the actual text is written as the expected
    // file first (for review before it is committed).
    std::string Expected(const std::string& scenario, const std::string& file, const std::string& actual) {
        std::string path = kFixture + "/expected/" + scenario + "/" + file;
        if (std::getenv("HL_UPDATE_EXPECTED")) {
            os::MakeDirectories(os::DirName(path));
            os::WriteWholeFile(path, actual);
        }
        return Read(path);
    }

    std::string dir_, site_, user_;
};

TEST_F(Hldesk, SignOnShowsTheTitledMainWindowAndAClosedDesktopSavesItsSettings) {
    std::string profileBefore = Read(user_ + "/USER1.PRO");
    RunResult run = Fixture("signon_close.txt");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.journal, Expected("signon_close", "journal.txt", run.journal));
    EXPECT_EQ(Read(user_ + "/USER1.INI"), Expected("signon_close", "USER1.INI", Read(user_ + "/USER1.INI")));
    EXPECT_EQ(MaskDates(Read(user_ + "/ERROR.LOG")), Expected("signon_close", "ERROR.LOG", MaskDates(Read(user_ + "/ERROR.LOG"))));
    EXPECT_EQ(Read(user_ + "/USER1.PRO"), profileBefore);   // nothing asked to save the profile
    // FIN is read and given its defaults; HR, which has no section, is dropped before that.
    EXPECT_NE(run.errors.find("Warning: CustomCodeType not set for FIN logical application."), std::string::npos)
        << run.errors;
    EXPECT_EQ(run.errors.find("HR logical application"), std::string::npos) << run.errors;
}

TEST_F(Hldesk, ExitAnsweredNoKeepsTheDesktop) {
    std::string iniBefore = Read(user_ + "/USER1.INI");
    RunResult run = Fixture("exit_no.txt");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.journal, Expected("exit_no", "journal.txt", run.journal));
    EXPECT_EQ(Read(user_ + "/USER1.INI"), iniBefore);   // no close, nothing saved
}

TEST_F(Hldesk, ThreeWrongPasswordsEndWithoutAMainWindow) {
    RunResult run = Fixture("wrong_passwords.txt");
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_EQ(run.journal, Expected("wrong_passwords", "journal.txt", run.journal));
    EXPECT_EQ(run.journal.find("open Win1"), std::string::npos);
}

TEST_F(Hldesk, StatusBarClockCrossesMidnightAndEachTickChecksTimeoutAndKeepAlive) {
    RunResult run = Fixture("clock.txt");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.journal, Expected("clock", "journal.txt", run.journal));
    size_t first = run.journal.find("11:59 PM"), second = run.journal.find("12:00 AM");
    EXPECT_NE(first, std::string::npos) << run.journal;
    EXPECT_NE(second, std::string::npos) << run.journal;
    EXPECT_NE(run.journal.find("12/17/26", second), std::string::npos) << run.journal;
    auto count = [&](const std::string& text) {
        int n = 0;
        for (size_t p = run.errors.find(text); p != std::string::npos; p = run.errors.find(text, p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("not built yet: CWIN_CheckLogicalAppTimeout"), 0) << run.errors;
    EXPECT_EQ(count("not built yet: CWIN_SendDummyTran"), 0) << run.errors;
}

TEST_F(Hldesk, DemoUserOnTheDemoInstallation) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    RunResult run = Desktop("demo.txt", demo, demo, os::JoinPath(demo, "host.db"));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.journal.find("open Win1 \"HALCYON Desktop - DEMO\""), std::string::npos) << run.journal;
    EXPECT_NE(run.journal.find("close Win1 \"HALCYON Desktop - DEMO\""), std::string::npos) << run.journal;
}

// The DOCD lines of an invoice in a host database, in order, as "amount/description" texts.
std::vector<std::string> HostInvoiceLines(const std::string& db, const std::string& docKey) {
    rlx::SetHostDatabasePath(db);
    std::vector<std::string> lines;
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "SELECT l.line_no, COALESCE((SELECT value FROM document_values v WHERE v.doc_key = l.doc_key AND "
        "v.component = 'DOCD' AND v.line_no = l.line_no AND v.field_name = 'LINE_AMT'), ''), "
        "COALESCE((SELECT value FROM document_values v WHERE v.doc_key = l.doc_key AND v.component = 'DOCD' "
        "AND v.line_no = l.line_no AND v.field_name = 'DESCR'), '') FROM document_lines l "
        "WHERE l.doc_key = ? AND l.component = 'DOCD' ORDER BY l.line_no";
    if (sqlite3_prepare_v2(rlx::HostDb(), sql, -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, docKey.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            lines.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + "/" +
                            reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    }
    sqlite3_finalize(st);
    rlx::CloseHostDb();
    return lines;
}

// One step on invoice 1 of the demo: the sign-on script, then the step's script, in one script file.
std::string DocumentStepScript(const std::string& dir, const std::string& step) {
    const std::string data = std::string(HL_SOURCE_DIR) + "/hldesk/tests/data/";
    std::string path = os::JoinPath(dir, "document-" + step + ".txt");
    os::WriteWholeFile(path, Read(data + "document-signon.txt") + Read(data + "document-" + step + ".txt"));
    return path;
}

// Each step runs the desktop as a process on the same demo host, saves through the File menu and
// ends; the host document is read back after each one.
TEST_F(Hldesk, DemoInvoiceViewsStayInStepWithTheHostDocument) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    std::string db = os::JoinPath(demo, "host.db");
    const std::string key = "|||INV|AP|00000001|";
    const std::string title = "Batch:" + std::string(18, ' ') + "Document: INV  AP   00000001    ";
    auto rows = [](const std::string& dump, const std::string& panel) {
        int n = 0;
        std::string shown = "." + panel + " Panel \"\"\n";
        for (size_t p = dump.find(shown); p != std::string::npos; p = dump.find(shown, p + 1)) ++n;
        return n;
    };
    struct Step {
        const char* script;
        int lines, amounts;   // row panels in use in each view after the step
        const char* status;
        std::vector<std::string> host;   // "amount/description" of the host's lines after the save
    };
    const std::vector<std::string> before = HostInvoiceLines(db, key);
    ASSERT_EQ(before.size(), 2u);
    // One inserted line; the placeholder left by deleting every line; the placeholder, three
    // inserted lines and the two pasted ones at the end.
    const Step steps[] = {
        {"insert", 3, 3, "Ln 2/3", {before[0], "/", before[1]}},
        {"delete", 1, 1, "Ln 1/1", {"/"}},
        {"paste", 6, 5, "Ln 5/6", {"/", "/", "/", "/", "3.00/Pens", "7.50/Ink"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.script);
        os::RemoveFile(os::JoinPath(dir_, "journal.txt"));   // the kit appends to it: one run's journal each
        RunResult run = Desktop(DocumentStepScript(dir_, s.script), demo, demo, db, {"--document", "FIN", key});
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(run.journal.find("open Win1 \"" + title + "\""), std::string::npos) << run.journal;
        size_t from = run.journal.find("\nnote ");
        std::string dump = run.journal.substr(from, run.journal.find("\nnote ", from + 1) - from);
        EXPECT_EQ(rows(dump, "Lines.Row"), s.lines) << dump;
        EXPECT_EQ(rows(dump, "Amounts.AmountRow"), s.amounts) << dump;
        EXPECT_NE(dump.find(s.status), std::string::npos) << dump;
        size_t closed = run.journal.find("close Win1 \"" + title + "\"");
        EXPECT_NE(closed, std::string::npos) << run.journal;
        if (std::string(s.script) == "paste") {   // the close answered Cancel came first and kept it
            size_t cancel = run.journal.find("-> cancel");
            EXPECT_NE(cancel, std::string::npos) << run.journal;
            EXPECT_GT(closed, cancel) << run.journal;
        }
        EXPECT_EQ(HostInvoiceLines(db, key), s.host);
    }
}

// Invoice 1 is bookmarked through the Window menu's add-bookmark command, closed, and opened again
// from the navigator's bookmark list in a new window; the record stays in the user's bookmark file.
TEST_F(Hldesk, DemoBookmarkReopensAClosedInvoice) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    const std::string open = "open Win1 \"Batch:" + std::string(18, ' ') + "Document: INV  AP   00000001    ";
    const std::string closed = "close Win1 \"Batch:";
    RunResult run = Desktop(DocumentStepScript(dir_, "bookmark"), demo, demo, os::JoinPath(demo, "host.db"),
                            {"--document", "FIN", "|||INV|AP|00000001|"});
    EXPECT_EQ(run.status, 0) << run.errors;
    size_t adding = run.journal.find("note bookmarking"), reopening = run.journal.find("note reopening");
    size_t end = run.journal.find("note end");
    ASSERT_NE(adding, std::string::npos) << run.journal;
    ASSERT_NE(reopening, std::string::npos) << run.journal;
    ASSERT_NE(end, std::string::npos) << run.journal;
    std::string bookmarking = run.journal.substr(adding, reopening - adding);
    EXPECT_NE(bookmarking.find("open Win1 \"Add Bookmark\""), std::string::npos) << bookmarking;
    EXPECT_NE(bookmarking.find("modal Win1 -> 0"), std::string::npos) << bookmarking;
    EXPECT_NE(bookmarking.find(closed), std::string::npos) << bookmarking;
    EXPECT_EQ(bookmarking.find("Could not create bookmark"), std::string::npos) << bookmarking;
    std::string reopened = run.journal.substr(reopening, end - reopening);
    EXPECT_NE(reopened.find("popup BookmarkPopupMenu -> 1613"), std::string::npos) << reopened;
    EXPECT_NE(reopened.find(open), std::string::npos) << reopened;
    EXPECT_EQ(reopened.find("Could not open"), std::string::npos) << reopened;
    EXPECT_NE(Read(os::JoinPath(demo, "bmarks.btf")).find("Invoice one"), std::string::npos);
}

// The README's run: the road of one request on the demo installation. The navigator's GoTo panel
// finds "VEND", Enter opens its table window with the host's state, closing all windows closes
// it, and the desktop ends.
TEST_F(Hldesk, DemoRoadOfOneRequest) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    RunResult run = Desktop(os::JoinPath(demo, "road.txt"), demo, demo, os::JoinPath(demo, "host.db"));
    EXPECT_EQ(run.status, 0) << run.errors;
    for (const char* line : {"open Win1 \"Navigator\"", "draw Win1.GotoList row 2: \"VEND\" | \"Vendor maintenance\"",
                             "open Win1 \"Vendor Maintenance\"", "Win1.Panel.Win1.Header.STATE.CA RadioButton on",
                             "Win1.Panel.Win1.Header.STATE.NY RadioButton off", "close Win1 \"Vendor Maintenance\"",
                             "close Win1 \"HALCYON Desktop - DEMO\""})
        EXPECT_NE(run.journal.find(line), std::string::npos) << line << "\n" << run.journal;
    EXPECT_EQ(run.journal.find("error"), std::string::npos) << run.journal;
    EXPECT_EQ(run.errors.find("not built yet: GOTO"), std::string::npos) << run.errors;
}

// A table's lines for one row key in a host database, in order, as "field=value" texts joined
// by "|" (the fields named, blanks where a line has no value).
std::vector<std::string> HostTableLines(const std::string& db, const std::string& table, const std::string& key,
                                        const std::vector<std::string>& fields) {
    rlx::SetHostDatabasePath(db);
    std::vector<std::string> lines;
    sqlite3_stmt* st = nullptr;
    const char* sql = "SELECT row_no, field_name, value FROM table_rows WHERE table_name = ? AND row_key = ? "
                      "ORDER BY row_no";
    std::vector<std::pair<int, std::vector<std::string>>> rows;
    if (sqlite3_prepare_v2(rlx::HostDb(), sql, -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, key.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            int row = sqlite3_column_int(st, 0);
            if (rows.empty() || rows.back().first != row) rows.push_back({row, std::vector<std::string>(fields.size())});
            std::string field = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            for (size_t i = 0; i < fields.size(); ++i)
                if (fields[i] == field) rows.back().second[i] = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        }
    }
    sqlite3_finalize(st);
    rlx::CloseHostDb();
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < fields.size(); ++i) line += (i ? "|" : "") + row.second[i];
        lines.push_back(line);
    }
    return lines;
}

// The journal between "note <from>" and the next note.
std::string Step(const std::string& journal, const std::string& from) {
    size_t start = journal.find("note " + from + "\n");
    if (start == std::string::npos) return "";
    size_t end = journal.find("note ", start + 1);
    return journal.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The vendor items window of the demo, opened from the Go To panel: its grid over the host's five
// lines, driven by the script and checked through the drawing journal and the host database.
TEST_F(Hldesk, DemoGridShowsEditsAndStoresTheVendorItems) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    std::string db = os::JoinPath(demo, "host.db");
    RunResult run = Desktop(std::string(HL_SOURCE_DIR) + "/hldesk/tests/data/grid.txt", demo, demo, db);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.journal.find("open Win1 \"Vendor Items\""), std::string::npos) << run.journal;
    EXPECT_EQ(run.journal.find("error"), std::string::npos) << run.journal;
    auto row = [](int n, const std::string& cells) { return "draw Win1.Lines_LBOX row " + std::to_string(n) + ": " + cells + "\n"; };
    struct Shown {
        const char* step;
        std::vector<std::string> lines;
    } shown[] = {
        // The five lines read, trimmed, the date of three fields shown as one; the cursor on
        // the first editable cell.
        {"read", {row(0, "\"Item\" | \"Description\" | \"Due\" | \"Price\""),
                  row(1, "\"PAPER\" | \"Copier paper, A4\" focus | \"15 06 27\" | \"4.50\""),
                  row(3, "\"STAPLER\" | \"Desk stapler\" | \"\" | \"12.00\""), row(5, "\"PENS\" | \"Pens, blue\" | \"\" | \"3.20\"")}},
        // Six digits typed into the date: three pairs.
        {"date", {row(2, "\"TONER\" | \"Toner cartridge\" | \"01 02 99\" focus | \"61.00\"")}},
        // After the store with line 2 alone selected, the host's lines: line 4's change is gone.
        {"store", {row(2, "\"TONER\" | \"Toner, black\" | \"01 02 99\" | \"61.00\""), row(4, "\"INK\" | \"Ink, black\" | \"\" | \"9.90\"")}},
        // Shift+Down three times from line 2 ends on line 5.
        {"range", {row(5, "\"PENS\" | \"Pens, red\" focus | \"\" | \"3.20\"")}},
        // Clicks on the protected item and price of other lines leave the cursor on the price
        // clicked last, where nothing can be typed.
        {"protected", {row(3, "\"STAPLER\" | \"Stapler, heavy\" | \"\" | \"12.00\""),
                       row(5, "\"PENS\" | \"Pens, red\" | \"\" | \"3.20\" focus")}},
    };
    for (const Shown& s : shown) {
        std::string step = Step(run.journal, s.step);
        for (const std::string& line : s.lines) EXPECT_NE(step.find(line), std::string::npos) << line << step;
    }
    EXPECT_EQ(Step(run.journal, "read").find("row 6"), std::string::npos);
    // Each store asked about the changed lines outside the selection: line 4, then line 1 only
    // (lines 2 to 5 were selected), both answered No.
    for (const char* step : {"store", "range"}) {
        std::string lines = std::string(step) == "store" ? "4" : "1";
        EXPECT_NE(Step(run.journal, step).find("alert question \"Data in line(s) " + lines + " have been changed, but the "
                                               "line(s) is/are unselected.  Do you want to select them before executing "
                                               "the action?\" -> no"),
                  std::string::npos)
            << Step(run.journal, step);
    }
    // The column menu hid three columns; the item of the last visible one could not be chosen.
    std::string columns = Step(run.journal, "columns");
    EXPECT_NE(columns.find("popup LBoxPopUpMenu -> 101\npopup LBoxPopUpMenu -> 102\npopup LBoxPopUpMenu -> 104\n"
                           "popup LBoxPopUpMenu -> 0\n"),
              std::string::npos)
        << columns;
    // F12 clears the lines and runs the window's clear action: the description typed into line 4
    // and not stored gives way to the host's.
    std::string cleared = Step(run.journal, "clear");
    EXPECT_NE(cleared.find("row 4: \"INK\" | \"Ink, black\" | \"\" | \"9.90\""), std::string::npos) << cleared;
    // The host holds what the selected lines meant: the date's three parts and line 2's text from
    // the first store, lines 2, 3 and 5 from the second; lines 1 and 4, changed but not
    // selected, are as they were.
    EXPECT_EQ(HostTableLines(db, "VITM", "V100", {"ITEM", "DESCR", "DUE_D", "DUE_M", "DUE_Y", "PRICE"}),
              (std::vector<std::string>{"PAPER|Copier paper, A4|15|06|27|4.50", "TONER|Toner, blue|01|02|99|61.00",
                                        "STAPLER|Stapler, heavy||||12.00", "INK|Ink, black||||9.90",
                                        "PENS|Pens, red||||3.20"}));
}

// Lines 1 and 3 of the vendor items grid copied with the Edit menu and pasted from line 4: lines
// 4 and 5 take the copied descriptions (as the grid shows them, trimmed) and dates, the protected
// items and prices stay, and the store writes them to the host.
TEST_F(Hldesk, DemoGridRowsCopiedAndPastedThroughTheEditMenu) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    std::string db = os::JoinPath(demo, "host.db");
    RunResult run = Desktop(std::string(HL_SOURCE_DIR) + "/hldesk/tests/data/grid-clipboard.txt", demo, demo, db);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.journal.find("error"), std::string::npos) << run.journal;
    std::string paste = Step(run.journal, "paste");
    EXPECT_NE(paste.find("draw Win1.Lines_LBOX row 4: \"INK\" | \"Copier paper, A4\""), std::string::npos) << paste;
    EXPECT_NE(paste.find("draw Win1.Lines_LBOX row 5: \"PENS\" | \"Desk stapler\""), std::string::npos) << paste;
    EXPECT_EQ(HostTableLines(db, "VITM", "V100", {"ITEM", "DESCR", "DUE_D", "DUE_M", "DUE_Y", "PRICE"}),
              (std::vector<std::string>{"PAPER|Copier paper, A4|15|06|27|4.50", "TONER|Toner cartridge||||61.00",
                                        "STAPLER|  Desk stapler  ||||12.00", "INK|Copier paper, A4|15|06|27|9.90",
                                        "PENS|Desk stapler||||3.20"}));
}

// The vendor window of the demo, opened from the Go To panel: the host's header and lines, an
// action answered 72 opens the vendor list in a second window, one answered 110 shows the first
// window again from the host (a description typed over and not stored is replaced by the host's),
// and closing the vendor window leaves the list and its own view working.
TEST_F(Hldesk, DemoVendorWindowOpensTheListRefreshesAndCloses) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    std::string db = os::JoinPath(demo, "host.db");
    RunResult run = Desktop(std::string(HL_SOURCE_DIR) + "/hldesk/tests/data/vend.txt", demo, demo, db);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.journal.find("error"), std::string::npos) << run.journal;
    EXPECT_EQ(run.journal.find("alert warning"), std::string::npos) << run.journal;
    auto row = [](int n, const std::string& cells) { return "draw Win1.Lines_LBOX row " + std::to_string(n) + ": " + cells + "\n"; };
    const std::string paper = "\"PAPER\" | \"Copier paper, A4\" focus | \"4.50\"";
    struct Shown {
        const char* step;
        std::vector<std::string> lines;
    } shown[] = {
        {"read", {"Win1.Panel.Win1.Header.STATE.CA RadioButton on", "Win1.Panel.Win1.Header.STATE.NY RadioButton off",
                  row(0, "\"Item\" | \"Description\" | \"Price\""), row(1, paper),
                  row(2, "\"TONER\" | \"Toner cartridge\" | \"61.00\""), row(3, "\"\" | \"\" | \"\"")}},
        {"edit", {row(1, "\"PAPER\" | \"Copier paper, A3\" focus | \"4.50\"")}},
        {"refresh", {row(1, paper)}},
        {"list", {"open Win1 \"Vendor List\"\n"}},
        // The navigator, then the vendor window; the list is the one table window left.
        {"close", {"close Win1 \"Navigator\"\nclose Win1 \"Vendor Maintenance\"\n",
                   "  Win1.Panel.Win1 TWin \"Vendor List\"\n  Win1.Panel.Win1.Lines_LBOX", row(0, "\"Name\" | \"Vendor\""),
                   row(1, "\"Acme Office Supply\" focus | \"V100\""), row(2, "\"Westside Furniture\" | \"V200\"")}},
        {"end", {"close Win1 \"Vendor List\"\n"}},
    };
    for (const Shown& s : shown) {
        std::string step = Step(run.journal, s.step);
        for (const std::string& line : s.lines) EXPECT_NE(step.find(line), std::string::npos) << line << step;
    }
    EXPECT_EQ(Step(run.journal, "close").find("Vendor Maintenance\"\n  "), std::string::npos);
    // One table window each: the 110 answer showed the vendor window again rather than a new one.
    size_t opened = 0;
    for (size_t at = run.journal.find("open Win1 \"Vendor"); at != std::string::npos; at = run.journal.find("open Win1 \"Vendor", at + 1))
        ++opened;
    EXPECT_EQ(opened, 2u) << run.journal;
    // The typed description was never stored: the host keeps its lines.
    EXPECT_EQ(HostTableLines(db, "VEND", "V100", {"ITEM", "DESCR", "PRICE"}),
              (std::vector<std::string>{"PAPER|Copier paper, A4|4.50", "TONER|Toner cartridge|61.00"}));
}

}  // namespace


// The Find Code window's toolbar from the keys: Tab reaches it, its arrow keys and Enter choose
// the vendor, and Escape closes a Find Code window as its Close button does.
TEST_F(Hldesk, FindCodeIsWorkedWithTheKeysAlone) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    RunResult run = Desktop(DocumentStepScript(dir_, "findcode-keys"), demo, demo, os::JoinPath(demo, "host.db"),
                            {"--document", "FIN", "|||INV|AP|00000001|"});
    EXPECT_EQ(run.status, 0) << run.errors;
    std::string chosen = Step(run.journal, "chosen");
    EXPECT_NE(Step(run.journal, "find code open").find("close Win1 \"Find Code on Vendor Maintenance\""), std::string::npos)
        << run.journal;
    EXPECT_NE(chosen.find("Header.VEND_NUM CTEd \"V100\""), std::string::npos) << chosen;
    EXPECT_NE(Step(run.journal, "escape").find("close Win1 \"Find Code on Vendor Maintenance\""), std::string::npos)
        << run.journal;
}

// Find Code from the invoice's vendor field's menu through the desktop process: a field without a
// lookup has it greyed; the vendor window opens as a Find Code window and its choose button fills
// the field.
TEST_F(Hldesk, DemoFindCodeFillsTheVendorField) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    std::string db = os::JoinPath(demo, "host.db");
    RunResult run = Desktop(DocumentStepScript(dir_, "findcode"), demo, demo, db, {"--document", "FIN", "|||INV|AP|00000001|"});
    EXPECT_EQ(run.status, 0) << run.errors;
    // The date field's Find code is greyed: the menu chooses nothing and nothing opens.
    std::string date = Step(run.journal, "date menu");
    EXPECT_NE(date.find("popup TEdMenu -> 0"), std::string::npos) << date;
    EXPECT_EQ(date.find("open Win1"), std::string::npos) << date;
    EXPECT_NE(run.journal.find("open Win1 \"Find Code on Vendor Maintenance\""), std::string::npos) << run.journal;
    size_t typed = run.journal.find("Win1.Panel.Win1.Header.VEND_NUM CTEd \"V999\"");
    size_t closed = run.journal.find("close Win1 \"Find Code on Vendor Maintenance\"");
    size_t chosen = run.journal.find("note chosen");
    ASSERT_NE(chosen, std::string::npos) << run.journal;
    EXPECT_LT(typed, closed) << run.journal;
    EXPECT_LT(closed, chosen) << run.journal;
    std::string after = run.journal.substr(chosen);
    EXPECT_NE(after.find("Win1.Panel.Win1.Header.VEND_NUM CTEd \"V100\""), std::string::npos) << after;
    EXPECT_EQ(after.find("\"V999\""), std::string::npos) << after;
}

// The record view through the desktop process: a double click in the vendor items grid's cell
// editor shows the row being edited as a form; Next steps to the following row.
TEST_F(Hldesk, DemoRecordViewShowsTheCurrentRow) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    std::string db = os::JoinPath(demo, "host.db");
    RunResult run = Desktop(std::string(HL_SOURCE_DIR) + "/hldesk/tests/data/recview.txt", demo, demo, db);
    EXPECT_EQ(run.status, 0) << run.errors;
    size_t opened = run.journal.find("open VITM_REC \"Vendor item\"");
    size_t shown = run.journal.find("note record view");
    ASSERT_NE(shown, std::string::npos) << run.journal;
    EXPECT_LT(opened, shown) << run.journal;
    std::string after = run.journal.substr(shown);
    // Row 3 of the five read, then row 4 after Next; OK ends the modal run.
    EXPECT_NE(after.find("VITM_REC.1 TextEdit \"STAPLER\" readonly\n"), std::string::npos) << after;
    EXPECT_NE(after.find("VITM_REC.2 TextEdit \"Desk stapler\"\n"), std::string::npos) << after;
    EXPECT_NE(after.find("Record  3 of  5 Current Records"), std::string::npos) << after;
    EXPECT_NE(after.find("VITM_REC.1 TextEdit \"INK\" readonly"), std::string::npos) << after;
    EXPECT_NE(after.find("Record  4 of  5 Current Records"), std::string::npos) << after;
    EXPECT_NE(after.find("modal VITM_REC -> 0"), std::string::npos) << after;
}

// Record-view edits reach the host: a description changed in the view while the cell editor was
// open on it survives the store, and a date typed with slashes is stored as its three parts. The
// view's Help shows its text; the view closed by the user, the desktop's exit closes the table
// window and ends normally.
TEST_F(Hldesk, DemoRecordViewEditsAreStoredAndAClosedViewIsLeftAlone) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    std::string db = os::JoinPath(demo, "host.db");
    RunResult run = Desktop(std::string(HL_SOURCE_DIR) + "/hldesk/tests/data/grid-recview-edit.txt", demo, demo, db);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.journal.find("error"), std::string::npos) << run.journal;
    std::string edit = Step(run.journal, "edit");
    EXPECT_NE(edit.find("alert info \"Record view: one row of the table as a form."), std::string::npos) << edit;
    EXPECT_NE(edit.find("row 3: \"STAPLER\" | \"Stapler via recview\""), std::string::npos) << edit;
    EXPECT_NE(edit.find("row 4: \"INK\" | \"Ink, black\" | \"01 02 99\""), std::string::npos) << edit;
    size_t closedView = run.journal.find("close VITM_REC");
    ASSERT_NE(closedView, std::string::npos) << run.journal;
    EXPECT_NE(run.journal.find("close Win1 \"Vendor Items\"", closedView), std::string::npos) << run.journal;
    EXPECT_EQ(HostTableLines(db, "VITM", "V100", {"ITEM", "DESCR", "DUE_D", "DUE_M", "DUE_Y"}),
              (std::vector<std::string>{"PAPER|Copier paper, A4|15|06|27", "TONER|Toner cartridge|||",
                                        "STAPLER|Stapler via recview|||", "INK|Ink, black|01|02|99",
                                        "PENS|Pens, blue|||"}));
}

// The grid's editing roads through the desktop: Cut fields empties the selected lines' editable
// cells into the window clipboard and Paste fields puts them into lines 4 and 5; keys typed into
// the cell editor are what the cell holds; the right button's Copy, Paste and Cut act on the cell.
TEST_F(Hldesk, DemoGridCutFieldsCellKeysAndTheEditMenuReachTheHost) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    std::string db = os::JoinPath(demo, "host.db");
    RunResult run = Desktop(std::string(HL_SOURCE_DIR) + "/hldesk/tests/data/grid-editing.txt", demo, demo, db);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.journal.find("error"), std::string::npos) << run.journal;
    std::string cut = Step(run.journal, "cut");
    EXPECT_NE(cut.find("row 1: \"PAPER\" | \"\" | \"\" | \"4.50\""), std::string::npos) << cut;
    EXPECT_NE(cut.find("row 3: \"STAPLER\" | \"\""), std::string::npos) << cut;
    EXPECT_NE(Step(run.journal, "keys").find("row 2: \"TONER\" | \"Toner cartridge\" | \"01 02 99\""),
              std::string::npos) << run.journal;
    // Line 3 took line 2's description by the menu's Copy and Paste; line 5's was cut; lines 4
    // and 5 took lines 1 and 3's fields first.
    EXPECT_EQ(HostTableLines(db, "VITM", "V100", {"ITEM", "DESCR", "DUE_D", "DUE_M", "DUE_Y", "PRICE"}),
              (std::vector<std::string>{"PAPER|||||4.50", "TONER|Toner cartridge|01|02|99|61.00",
                                        "STAPLER|Toner cartridge||||12.00", "INK|Copier paper, A4|15|06|27|9.90",
                                        "PENS|||||3.20"}));
}

// The invoice's fields through the desktop: the vendor field's menu pastes V200, describes it and
// opens its Find Code; Down and Up in a line's field move the current line (the status bar's line
// number); Paste lines with the cursor in the header says so once.
TEST_F(Hldesk, DemoDocumentFieldMenuRowKeysAndPasteWithoutALine) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    std::string db = os::JoinPath(demo, "host.db");
    RunResult run = Desktop(std::string(HL_SOURCE_DIR) + "/hldesk/tests/data/document-fields.txt", demo, demo, db,
                            {"--document", "FIN", "|||INV|AP|00000001|"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.journal.find("error"), std::string::npos) << run.journal;
    std::string menu = Step(run.journal, "field menu");
    for (const char* line : {"popup TEdMenu -> -126", "alert info \"Westside Furniture\"", "open Win1 \"Find Code on Vendor Maintenance\""})
        EXPECT_NE(menu.find(line), std::string::npos) << line << "\n" << menu;
    std::string keys = Step(run.journal, "row keys");
    size_t down = keys.find("Message2 TextEdit \"Status: SAVED    Ln 2/2\"");
    EXPECT_NE(down, std::string::npos) << keys;
    EXPECT_NE(keys.find("Message2 TextEdit \"Status: SAVED    Ln 1/2\"", down), std::string::npos) << keys;
    std::string paste = Step(run.journal, "paste");
    size_t first = paste.find("Cursor not in any document line.");
    EXPECT_NE(first, std::string::npos) << paste;
    EXPECT_EQ(paste.find("Cursor not in any document line.", first + 1), std::string::npos) << paste;
}

// A chart of lines 1 and 3 of the vendor items grid through the desktop process: the window's
// chart button opens the chart window, titled by the chart's label, whose chart draws the two
// selected lines' prices labelled by their items; the pie button and Refresh redraw it as a pie.
// The window passes the layout check.
TEST_F(Hldesk, DemoChartOfTwoSelectedRowsShowsTheirPrices) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    std::string db = os::JoinPath(demo, "host.db");
    RunResult run = Desktop(std::string(HL_SOURCE_DIR) + "/hldesk/tests/data/chart.txt", demo, demo, db);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.journal.find("error"), std::string::npos) << run.journal;
    std::string chart = Step(run.journal, "chart");
    EXPECT_NE(chart.find("open ChartWin \"Prices: Chart\""), std::string::npos) << chart;
    EXPECT_NE(chart.find("chart CHART \"Prices\" type 1 style 0 2x1 [4.5] [12] rows \"PAPER\",\"STAPLER\"\n"),
              std::string::npos)
        << chart;
    std::string pie = Step(run.journal, "pie");
    EXPECT_NE(pie.find("chart CHART \"Prices\" type 0 style 2 2x1 [4.5] [12] rows \"PAPER\",\"STAPLER\"\n"),
              std::string::npos)
        << pie;
    EXPECT_EQ(Read(os::JoinPath(demo, "ERROR.LOG")).find("NCHRT"), std::string::npos);
    // The type and style buttons stand one under another, inside their panels, texts whole.
    EXPECT_NE(Step(run.journal, "looks").find("layout ChartWin.ChartWin: clean"), std::string::npos) << run.journal;
}

// The demo user's business hierarchy: the navigator shows "Vendors" under "Purchasing"; a double
// click opens its first window, the vendor table window, with the host's state.
TEST_F(Hldesk, DemoBusinessFunctionOpensItsTableWindow) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    std::string road;
    ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(demo, "road.txt"), road));
    std::string signOn = road.substr(0, road.find("note the navigator"));
    std::string script = signOn + "node Win1.Tree \"Purchasing\"\ndclick Win1.Tree \"Vendors\" icon\n"
                         "choose Win1 3001\nclose Win1\nanswer yes\n";
    std::string scriptFile = os::JoinPath(dir_, "bfunc.txt");
    ASSERT_TRUE(os::WriteWholeFile(scriptFile, script));
    RunResult run = Desktop(scriptFile, demo, demo, os::JoinPath(demo, "host.db"));
    EXPECT_EQ(run.status, 0) << run.errors;
    for (const char* line : {"open Win1 \"Navigator\"", "open Win1 \"Vendor Maintenance\"",
                             "close Win1 \"Vendor Maintenance\"", "close Win1 \"HALCYON Desktop - DEMO\""})
        EXPECT_NE(run.journal.find(line), std::string::npos) << line << "\n" << run.journal;
    EXPECT_EQ(run.errors.find("not built yet: BHNAV"), std::string::npos) << run.errors;
}

// The Find Code toolbar clicked as a user does: the next-page button pages the vendor window and
// the close button closes it, leaving the invoice's vendor in the field.
TEST_F(Hldesk, DemoFindCodeToolbarPagesAndCloses) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    RunResult run = Desktop(DocumentStepScript(dir_, "findcode-pages"), demo, demo, os::JoinPath(demo, "host.db"),
                            {"--document", "FIN", "|||INV|AP|00000001|"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.journal.find("error"), std::string::npos) << run.journal;
    size_t open = run.journal.find("note find code open");
    size_t paged = run.journal.find("note paged");
    size_t closed = run.journal.find("close Win1 \"Find Code on Vendor Maintenance\"");
    size_t done = run.journal.find("note closed");
    ASSERT_NE(done, std::string::npos) << run.journal;
    EXPECT_NE(run.journal.substr(open, paged - open).find("TBar1 TBar 4 buttons"), std::string::npos) << run.journal;
    EXPECT_LT(paged, closed) << run.journal;
    EXPECT_LT(closed, done) << run.journal;
    EXPECT_NE(run.journal.substr(done).find("Win1.Panel.Win1.Header.VEND_NUM CTEd \"V100\""), std::string::npos) << run.journal;
}

// A complex Find Code from the vendor items window: module buttons for the vendor and vendor list
// tables after the toolbar's own; the list's button opens the list as a second view, which becomes
// the current one (the first view's toolbar is disabled); both close with the desktop, before their caller.
TEST_F(Hldesk, DemoComplexFindCodeOpensAViewPerTable) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    RunResult run = Desktop(std::string(HL_SOURCE_DIR) + "/hldesk/tests/data/vitm-complex.txt", demo, demo,
                            os::JoinPath(demo, "host.db"));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.journal.find("error"), std::string::npos) << run.journal;
    const std::string bar = "TBar1 TBar 8 buttons cur=7 [Previous|Next|Close|Choose| (disabled)|Vendors|Vendor list| (disabled)]";
    size_t list = run.journal.find("note list view");
    ASSERT_NE(list, std::string::npos) << run.journal;
    std::string first = run.journal.substr(0, list);
    EXPECT_NE(first.find("open Win1 \"Find Code on Vendor Maintenance\""), std::string::npos) << first;
    EXPECT_NE(first.find(bar + "\n"), std::string::npos) << first;
    EXPECT_NE(first.find("open Win1 \"Find Code on Vendor List\""), std::string::npos) << first;
    std::string second = run.journal.substr(list);
    EXPECT_NE(second.find("|Vendors|Vendor list| (disabled)] disabled\n"), std::string::npos) << second;   // the first view's
    EXPECT_NE(second.find(bar + "\n"), std::string::npos) << second;            // the list view's
    size_t closedList = second.find("close Win1 \"Find Code on Vendor List\"");
    size_t closedVend = second.find("close Win1 \"Find Code on Vendor Maintenance\"");
    size_t closedCaller = second.find("close Win1 \"Vendor Items\"");
    EXPECT_LT(closedList, closedCaller) << second;
    EXPECT_LT(closedVend, closedCaller) << second;
}

// The invoice's text window from its vendor field: the editor shows the host's text and OK stores
// the new text in lines of the line field's 60 characters.
TEST_F(Hldesk, DemoDocumentTextIsShownAndStored) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    std::string db = os::JoinPath(demo, "host.db");
    RunResult run = Desktop(DocumentStepScript(dir_, "text"), demo, demo, db, {"--document", "FIN", "|||INV|AP|00000001|"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.journal.find("error"), std::string::npos) << run.journal;
    EXPECT_NE(run.journal.find("open TextTable \"Invoice text\""), std::string::npos) << run.journal;
    EXPECT_NE(run.journal.find("Deliver to the loading dock behind the office building; the front desk does not sign"),
              std::string::npos) << run.journal;
    EXPECT_NE(run.journal.find("close TextTable \"Invoice text\""), std::string::npos) << run.journal;
    EXPECT_EQ(HostTableLines(db, "INVTEXT", "00000001", {"TEXT_LINE"}),
              (std::vector<std::string>{"Leave the parcels with the porter at the side entrance, who ",
                                        "signs for every delivery made before noon."}));
}

// "--import FILE": a fixed-width invoice file becomes a new invoice shown in its window. Left
// unsaved, the file stays for the next import; saving stores the document with its lines on the
// host and deletes the file.
TEST_F(Hldesk, DemoImportedDocumentIsShownAndStored) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    std::string db = os::JoinPath(demo, "host.db");
    auto pad = [](std::string text, size_t width) {
        text.resize(width, ' ');
        return text;
    };
    std::string file = pad("EXPORT", 12) + "01" + pad("", 14) + pad("INV", 4) + pad("AP", 4) + pad("", 12) +
                       pad(pad("V200", 10) + "20261216" + pad("30.00", 12), 1750) + "\n";
    for (int n = 1; n <= 3; ++n)
        file += pad("LINE", 36) + pad(pad(std::to_string(n * 10) + ".00", 12) + pad("Item " + std::to_string(n), 30) + "6100", 1750) + "\n";
    std::string path = os::JoinPath(dir_, "invoice.fw");
    ASSERT_TRUE(os::WriteWholeFile(path, file));
    std::string script = os::JoinPath(dir_, "import.txt");
    const std::string data = std::string(HL_SOURCE_DIR) + "/hldesk/tests/data/";
    ASSERT_TRUE(os::WriteWholeFile(script, Read(data + "document-signon.txt") + "close Win1\nanswer yes\nclose Win1\n"));
    RunResult unsaved = Desktop(script, demo, demo, db, {"--import", path});
    EXPECT_EQ(unsaved.status, 0) << unsaved.errors;
    EXPECT_NE(unsaved.journal.find("changes won't be saved"), std::string::npos) << unsaved.journal;
    EXPECT_TRUE(os::FileExists(path));
    ASSERT_TRUE(os::WriteWholeFile(script, Read(data + "document-signon.txt") + Read(data + "document-import.txt")));
    RunResult run = Desktop(script, demo, demo, db, {"--import", path});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.journal.find("error"), std::string::npos) << run.journal;
    EXPECT_FALSE(os::FileExists(path));
    std::string shown = run.journal.substr(run.journal.find("note imported"));
    EXPECT_NE(shown.find("Win1.Panel.Win1.Header.VEND_NUM CTEd \"V200\""), std::string::npos) << shown;
    rlx::SetHostDatabasePath(db);
    std::string key;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(rlx::HostDb(), "SELECT d.doc_key FROM documents d JOIN document_values v ON v.doc_key = d.doc_key "
                           "WHERE v.field_name = 'VEND_NUM' AND v.value = 'V200' AND d.doc_key LIKE '|||INV|AP|%' "
                           "AND d.doc_key <> '|||INV|AP|00000002|'", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    rlx::CloseHostDb();
    ASSERT_FALSE(key.empty()) << run.journal;
    EXPECT_EQ(HostInvoiceLines(db, key), (std::vector<std::string>{"10.00/Item 1", "20.00/Item 2", "30.00/Item 3"}));
}

// An import file whose line has a character across two fields (the lead byte of "ü" the
// description's last byte, its second byte the account's first) is refused whole with the reason:
// no document is opened, nothing reaches the host, and the file is kept to be mended.
TEST_F(Hldesk, AnImportLineWithACharacterAcrossTwoFieldsIsRefused) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    std::string db = os::JoinPath(demo, "host.db");
    auto pad = [](std::string text, size_t width) {
        text.resize(width, ' ');
        return text;
    };
    std::string file = pad("EXPORT", 12) + "01" + pad("", 14) + pad("INV", 4) + pad("AP", 4) + pad("", 12) +
                       pad(pad("V200", 10) + "20261216" + pad("10.00", 12), 1750) + "\n" + pad("LINE", 36) +
                       pad(pad("10.00", 12) + std::string(29, 'a') + "\xC3\xBC" + "6100", 1750) + "\n";
    std::string path = os::JoinPath(dir_, "invoice.fw");
    ASSERT_TRUE(os::WriteWholeFile(path, file));
    std::string script = os::JoinPath(dir_, "import.txt");
    const std::string data = std::string(HL_SOURCE_DIR) + "/hldesk/tests/data/";
    ASSERT_TRUE(os::WriteWholeFile(script, Read(data + "document-signon.txt") + "close Win1\nanswer yes\n"));
    RunResult run = Desktop(script, demo, demo, db, {"--import", path});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.journal.find("the line's field DESCR begins or ends inside a character"), std::string::npos) << run.journal;
    EXPECT_EQ(run.journal.find("open Win1 \"Invoice"), std::string::npos) << run.journal;
    EXPECT_TRUE(os::FileExists(path));
}

// A Go To item dragged with the mouse onto the business hierarchy: VEND onto "Vendors", which has a
// window of that label, is refused with the reason; VENDLIST is added as its third window and the
// hierarchy saved at the end holds it.
TEST_F(Hldesk, GotoItemDraggedOntoHierarchyIsAddedOrRefused) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    std::string road;
    ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(demo, "road.txt"), road));
    std::string signOn = road.substr(0, road.find("note the navigator"));
    // The Go To list is in description order: VENDLIST ("Vendor list") is drawn at 174, VEND ("Vendor
    // maintenance") at 194; "Vendors" at 216 once Business Areas and Purchasing are open. The left
    // button pressed on a row and moved while held drags it to where it is let go.
    auto dragOnto = [](int y) {
        return "sweep Win1 250 " + std::to_string(y) + " Win1 110 216\ndump Win1\n";
    };
    std::string script = signOn + "node Win1.Tree \" Go To \"\nnode Win1.Tree \"Purchasing\"\n"
                                  "click Win1.Tree \" Business Areas \" expander\nhit Win1 55 196\n" +
                         dragOnto(194) + dragOnto(174) + "close Win1\nanswer yes\n";
    std::string scriptFile = os::JoinPath(dir_, "bfdrag.txt");
    ASSERT_TRUE(os::WriteWholeFile(scriptFile, script));
    RunResult run = Desktop(scriptFile, demo, demo, os::JoinPath(demo, "host.db"));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.journal.find("drag GotoList \"BusinessFunctionItem\""), std::string::npos) << run.journal;
    EXPECT_NE(run.journal.find("drop GotoList on Tree refused"), std::string::npos) << run.journal;
    EXPECT_NE(run.journal.find("Cannot paste, window ( screen ) exists"), std::string::npos) << run.journal;
    EXPECT_NE(run.journal.find("drop GotoList on Tree\n"), std::string::npos) << run.journal;
    std::string saved;
    ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(demo, "DEMO.BF"), saved));
    EXPECT_NE(saved.find("[SCR2.BF1.BA1]\nAppl = FIN\nCode = VENDLIST\nLabel = VENDLIST\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("[SCR3"), std::string::npos) << saved;
}

namespace {

// A person's keys at the desktop take the kit's road: each goes to the focused field of the
// window the person sees, the text edit keeps its caret and selection, Enter presses the sign-on's
// OK, F10 and Alt with a mnemonic drop the menu bar's menus, and Ctrl+Tab leaves a grid.
TEST_F(Hldesk, APersonsKeysTakeTheKitsRoad) {
    std::string demo = os::JoinPath(dir_, "demo");
    fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    RunResult run = Desktop(std::string(HL_SOURCE_DIR) + "/hldesk/tests/data/person-keys.txt", demo, demo,
                            os::JoinPath(demo, "host.db"));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.journal.find("error"), std::string::npos) << run.journal;
    // "DMO" mended to "DEMO" at the caret: the sign-on takes it.
    EXPECT_NE(run.journal.find("modal GATEIN_DESKTOP_1 -> 1"), std::string::npos) << run.journal;
    std::string menu = Step(run.journal, "menu");
    // F10, then Alt+F: the File menu both times, nothing chosen.
    EXPECT_NE(menu.find("menu Win1 \"&File\" -> 0\nmenu Win1 \"&File\" -> 0\n"), std::string::npos) << menu;
    // Go To opened the vendor items: the vendor number went there, not to the navigator's code
    // field; "V200" replaced the "V100" shown selected after Read; "zz" after Ctrl+Tab went to the
    // next field, entered with its text selected, and the grid's cells kept their texts.
    std::string grid = Step(run.journal, "grid");
    EXPECT_NE(grid.find("GotoPanel.Code TextEdit \"vitm\""), std::string::npos) << grid;
    EXPECT_NE(grid.find("Header.VEND_NUM CTEd \"zz\""), std::string::npos) << grid;
    EXPECT_NE(grid.find("[TONER|Toner cartridge||61.00]"), std::string::npos) << grid;
    EXPECT_NE(Step(run.journal, "actions").find("menu Win1 \"&Actions\" -> 1001"), std::string::npos) << run.journal;
}

}  // namespace
