// hldesk run as a process on a copy of the demo installation, on the kit's virtual clock: the
// keep-alive and time-out of idle applications, the default window written at close, the
// connections menu's limit, a free-form Go To item and document entry. Each run's effects are
// read from the journal, the diagnostic output, the user INI file and the host database.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "hldesk/tests/demo_fixture.h"
#include "platform/os/os.h"
#include "platform/rlx/host.h"

namespace {

namespace fs = std::filesystem;
using namespace hldesk_test;

int RunProgram(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env,
        const std::string& errFile) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(126);
        int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Integers of the first column of a query on the host database.
std::vector<long long> HostNumbers(const std::string& db, const std::string& sql) {
    std::vector<long long> out;
    rlx::SetHostDatabasePath(db);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(rlx::HostDb(), sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) out.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    rlx::CloseHostDb();
    return out;
}

// Texts of the first column of a query on the host database.
std::vector<std::string> HostStrings(const std::string& db, const std::string& sql) {
    std::vector<std::string> out;
    rlx::SetHostDatabasePath(db);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(rlx::HostDb(), sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
    sqlite3_finalize(st);
    rlx::CloseHostDb();
    return out;
}

void HostRun(const std::string& db, const std::string& sql) {
    rlx::SetHostDatabasePath(db);
    rlx::RunHostScript(sql);
    rlx::CloseHostDb();
}

struct Result {
    int status = -1;
    std::string journal, output;
};

class DesktopSession : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("hldesk_session");
        ASSERT_FALSE(dir_.empty());
        demo_ = os::JoinPath(dir_, "demo");
        fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo_, fs::copy_options::recursive);
        db_ = os::JoinPath(demo_, "host.db");
        // The vendor notes' window and the extra Go To items.
        ASSERT_EQ(RunProgram({kBin + "/panelcc", kData + "NOTE.rc", "-o", os::JoinPath(demo_, "NOTE.DAT")}, dir_, {},
                      os::JoinPath(dir_, "panelcc.txt")), 0);
        std::string gotoText = Read(std::string(HL_SOURCE_DIR) + "/demo/desktop/goto.txt");
        const std::string first = "entry All items\n";
        gotoText.insert(gotoText.find(first) + first.size(), Read(kData + "session-goto.txt"));
        std::string gotoFile = os::JoinPath(dir_, "goto.txt");
        os::WriteWholeFile(gotoFile, gotoText);
        ASSERT_EQ(RunProgram({kBin + "/gotomake", gotoFile, os::JoinPath(demo_, "hl-goto.bin")}, dir_, {},
                      os::JoinPath(dir_, "gotomake.txt")), 0);
        EditIni("Subsystems=VEND;VITM;VENDLIST", "Subsystems=VEND;VITM;VENDLIST;NOTE");
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    void EditIni(const std::string& from, const std::string& to) {
        std::string ini = Read(os::JoinPath(demo_, "DEMO.INI"));
        size_t at = ini.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        ini.replace(at, from.size(), to);
        os::WriteWholeFile(os::JoinPath(demo_, "DEMO.INI"), ini);
    }

    // The desktop signed on as DEMO, then the step's script.
    Result Desktop(const std::string& step) {
        std::string script = os::JoinPath(dir_, "script.txt");
        os::WriteWholeFile(script, Read(kData + "session-signon.txt") + Read(kData + step));
        std::string journal = os::JoinPath(dir_, "journal.txt");
        std::vector<std::string> env = {
            "HL_PATH=" + demo_ + ":" + std::string(HL_BINARY_DIR) + "/catalogues",
            "HL_KIT_SCRIPT=" + script,
            "HL_KIT_JOURNAL=" + journal,
            "HL_HOSTDB=" + db_,
            "TZ=UTC",
            "HL_CLOCK_ORIGIN=1797465590",
        };
        Result r;
        std::string out = os::JoinPath(dir_, "output.txt");
        r.status = RunProgram({kBin + "/hldesk"}, demo_, env, out);
        r.output = Read(out);
        std::istringstream lines(Read(journal));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("> ", 0) != 0) r.journal += line + "\n";
        return r;
    }

    // The journal from "note <from>" to the next note.
    static std::string Step(const std::string& journal, const std::string& from) {
        size_t start = journal.find("note " + from + "\n");
        if (start == std::string::npos) return "";
        size_t end = journal.find("note ", start + 1);
        return journal.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

    std::string dir_, demo_, db_;
};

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
