// The demo installation end to end: hldemosession runs as its own process against a copy of the
// built demo, answered by an interaction script. DEMO signs on, connects FIN through the host
// session's panel, reads VEND by the key typed into its header and stores one selected line while
// the other lines are blanked as the grid blanks them; wrong passwords are refused without locking
// the account; every demo account signs on with its profile and connects FIN.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "platform/rlx/host.h"

namespace {

const std::string kDemo = std::string(HL_BINARY_DIR) + "/demo-image";
const std::string kProgram = std::string(HL_BINARY_DIR) + "/bin/hldemosession";

std::string SignOn(const std::string& user, const std::string& password) {
    return "type GATEIN_DESKTOP_1.USERID \"" + user + "\"\ntype GATEIN_DESKTOP_1.PASSWORD \"" + password +
           "\"\npress GATEIN_DESKTOP_1.OK\n";
}

// The host session's panel and the application's panel, typed as a user would.
std::string ConnectPanels(const std::string& user, const std::string& password) {
    std::string panel = "type GATEIN_SECTION_SIGNON.USERID \"" + user + "\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"" +
                        password + "\"\npress GATEIN_SECTION_SIGNON.OK\n";
    return panel + panel;
}

class DemoEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("demo-e2e");
        ASSERT_FALSE(dir_.empty());
        for (const char* file : {"host.db", "DEMO.INI", "DEMO.PRO", "CLERK.INI", "CLERK.PRO", "ADMIN.INI", "ADMIN.PRO"}) {
            std::string bytes;
            ASSERT_TRUE(os::ReadWholeFile(kDemo + "/" + file, bytes)) << file << ": build target demo_host first";
            ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, file), bytes));
        }
        db_ = os::JoinPath(dir_, "host.db");
        rows_ = Rows();
    }
    void TearDown() override {
        rlx::CloseHostDb();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Runs the program with the script; its exit status, report lines and kit journal.
    int Run(const std::string& script, const std::vector<std::string>& args, std::vector<std::string>* report = nullptr) {
        std::string scriptFile = os::JoinPath(dir_, "script.txt");
        std::string reportFile = os::JoinPath(dir_, "report.txt");
        journalFile_ = os::JoinPath(dir_, "journal.txt");
        os::WriteWholeFile(scriptFile, script);
        std::remove(journalFile_.c_str());
        rlx::CloseHostDb();
        setenv("HL_HOSTDB", db_.c_str(), 1);
        setenv("HL_PATH", dir_.c_str(), 1);
        setenv("HL_KIT_SCRIPT", scriptFile.c_str(), 1);
        setenv("HL_KIT_JOURNAL", journalFile_.c_str(), 1);
        std::vector<std::string> argv = {kProgram, reportFile};
        argv.insert(argv.end(), args.begin(), args.end());
        int status = os::StartProcess(argv, true, dir_);
        for (const char* name : {"HL_HOSTDB", "HL_KIT_SCRIPT", "HL_KIT_JOURNAL"}) unsetenv(name);
        if (report) os::ReadLines(reportFile, *report);
        os::ReadLines(journalFile_, journal_);
        return status;
    }

    // Every row of every table: (table, row, key, field) -> value.
    std::map<std::string, std::string> Rows() {
        rlx::CloseHostDb();
        rlx::SetHostDatabasePath(db_);
        std::map<std::string, std::string> rows;
        rlx::Statement st(rlx::HostDb(), "SELECT table_name, row_no, row_key, field_name, value FROM table_rows");
        while (st.Step())
            rows[st.Text(0) + "/" + std::to_string(st.Int(1)) + "/" + st.Text(2) + "/" + st.Text(3)] = st.Text(4);
        return rows;
    }

    std::pair<int, int> FailedAndLocked(const char* user) {
        rlx::CloseHostDb();
        rlx::SetHostDatabasePath(db_);
        rlx::Statement st(rlx::HostDb(), "SELECT failed_logons, locked FROM users WHERE user_id = ?");
        st.Bind(1, std::string(user));
        return st.Step() ? std::make_pair(static_cast<int>(st.Int(0)), static_cast<int>(st.Int(1))) : std::make_pair(-1, -1);
    }

    void ExpectNoSecretInJournal(const std::vector<std::string>& secrets) {
        ASSERT_FALSE(journal_.empty());
        // The kit echoes the script's own commands ("> type ..."); every other line is checked.
        for (const std::string& line : journal_) {
            if (line.rfind("> ", 0) == 0) continue;
            for (const std::string& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }

    int Count(const std::string& text) {
        int n = 0;
        for (const std::string& line : journal_) n += line.find(text) != std::string::npos;
        return n;
    }

    std::string dir_, db_, journalFile_;
    std::map<std::string, std::string> rows_;
    std::vector<std::string> journal_;
};

TEST_F(DemoEndToEndTest, DemoSignsOnConnectsFinAndStoresOnlyTheSelectedLine) {
    // Three wrong passwords end the first run without a sign-on and without a lock.
    std::vector<std::string> report;
    EXPECT_EQ(Run(SignOn("DEMO", "wrong1") + SignOn("DEMO", "wrong2") + SignOn("DEMO", "wrong3"), {"FIN"}, &report), 2);
    EXPECT_EQ(Count("gatein sign-on refused for DEMO: INVALID PASSWORD"), 3);
    ExpectNoSecretInJournal({"wrong1", "wrong2", "wrong3"});
    EXPECT_EQ(FailedAndLocked("DEMO"), std::make_pair(3, 0));

    // The account used after them signs on, connects FIN and stores one line of V100.
    std::string script = SignOn("demo", "demo1234") + ConnectPanels("DEMO", "demo1234") +
                         "type VEND.VEND_NUM \"V100\"\ntype VEND.PRICE \"5.25\"\npress VEND.OK\n";
    ASSERT_EQ(Run(script, {"FIN", "VEND"}, &report), 0) << ::testing::PrintToString(report);
    EXPECT_EQ(FailedAndLocked("DEMO"), std::make_pair(0, 0));
    std::vector<std::string> expected = {
        "signed on DEMO",
        "Financials connected successfully.",
        "read V100 line 1: PAPER|Copier paper, A4|4.50",
        "read V100 line 2: TONER|Toner cartridge|61.00",
        "store V100 -> 0",
        "again V100 line 1: PAPER|Copier paper, A4|5.25",
        "again V100 line 2: TONER|Toner cartridge|61.00",
    };
    EXPECT_EQ(report, expected);
    EXPECT_EQ(Count("open GATEIN_DESKTOP_1 \"HALCYON Demo Sign-on\""), 1);
    EXPECT_EQ(Count("gatein profile DEMO.PRO loaded"), 1);
    ExpectNoSecretInJournal({"demo1234"});

    // Only the selected line changed: no row lost, no blank row added.
    std::map<std::string, std::string> after = Rows();
    std::map<std::string, std::string> want = rows_;
    for (auto& [where, value] : want)
        if (where.rfind("VEND/", 0) == 0 && where.find("/V100/PRICE") != std::string::npos && value == "4.50") value = "5.25";
    EXPECT_EQ(after, want);
}

TEST_F(DemoEndToEndTest, EveryDemoAccountSignsOnWithItsProfileAndConnectsFin) {
    struct Account {
        const char* user;
        const char* password;
    } accounts[] = {{"DEMO", "demo1234"}, {"CLERK", "clerk123"}, {"ADMIN", "admin123"}};
    for (const Account& a : accounts) {
        std::vector<std::string> report;
        EXPECT_EQ(Run(SignOn(a.user, a.password) + ConnectPanels(a.user, a.password), {"FIN"}, &report), 0) << a.user;
        EXPECT_EQ(report, (std::vector<std::string>{std::string("signed on ") + a.user, "Financials connected successfully."}));
        EXPECT_EQ(Count(std::string("gatein profile ") + a.user + ".PRO loaded"), 1) << a.user;
    }
}

TEST_F(DemoEndToEndTest, PersonnelConnectsThroughItsFrontEnd) {
    std::string frontEnd = "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"bad9\"\n"
                           "press GATEIN_SECTION_SIGNON.OK\n"
                           "type GATEIN_RESIGNON.PASSWORD \"demo1234\"\npress GATEIN_RESIGNON.OK\n";
    std::vector<std::string> report;
    EXPECT_EQ(Run(SignOn("DEMO", "demo1234") + "press GATEIN_SECTION_SIGNON.OK\n" + frontEnd, {"HR"}, &report), 0);
    EXPECT_EQ(report, (std::vector<std::string>{"signed on DEMO", "front-end logon status 8", "front-end logon status 0",
                                                "Personnel connected successfully."}));
    ExpectNoSecretInJournal({"demo1234", "bad9"});
    // CLERK has no grant for the personnel application.
    EXPECT_NE(Run(SignOn("CLERK", "clerk123"), {"HR"}, &report), 0);
}

TEST_F(DemoEndToEndTest, AConnectionNobodyAnswersUsesTheStoredProfileButNeverResendsARefusedPassword) {
    // Signed on, with no panel answered: the host session's panel takes the server pair the
    // profile holds, so FIN connects.
    std::vector<std::string> report;
    EXPECT_EQ(Run(SignOn("CLERK", "clerk123"), {"FIN"}, &report), 0);
    EXPECT_EQ(report.back(), "Financials connected successfully.");

    // A wrong server password typed into the session's panel: the host refuses it once and the
    // server panel, which nobody answers, cancels instead of sending it again.
    std::string script = SignOn("CLERK", "clerk123") +
                         "type GATEIN_SECTION_SIGNON.USERID \"CLERK\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"stale1\"\n"
                         "press GATEIN_SECTION_SIGNON.OK\n";
    EXPECT_EQ(Run(script, {"FIN"}, &report), 3);
    EXPECT_EQ(FailedAndLocked("CLERK"), std::make_pair(1, 0));
    EXPECT_EQ(Count("gatein panel GATEIN_SERVER_SIGNON_1 unanswered: Cancel"), 1);
    ExpectNoSecretInJournal({"clerk123", "stale1"});
}

}  // namespace
